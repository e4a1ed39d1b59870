#include "verify/waveformchart.h"

#include <algorithm>
#include <cmath>

#include <QChart>
#include <QLineSeries>
#include <QMouseEvent>
#include <QValueAxis>

WaveformChart::WaveformChart(const char* objectName, const QString& title, QWidget* parent) : QChartView(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    xAxis_ = new QValueAxis;
    voltAxis_ = new QValueAxis;
    voltAxis_->setTitleText(QStringLiteral("V"));
    ampereAxis_ = new QValueAxis;
    ampereAxis_->setTitleText(QStringLiteral("A"));
    // Zoomed ranges keep tidy labels.
    for (QValueAxis* axis : {xAxis_, voltAxis_, ampereAxis_})
        axis->setLabelFormat(QStringLiteral("%.4g"));
    chart->addAxis(xAxis_, Qt::AlignBottom);
    chart->addAxis(voltAxis_, Qt::AlignLeft);
    chart->addAxis(ampereAxis_, Qt::AlignRight);
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::RectangleRubberBand);
    setMinimumSize(320, 220);
    // A zoom changes the x range: draw that range again from the full data.
    connect(xAxis_, &QValueAxis::rangeChanged, this, [this] {
        if (!redrawing_)
            Redraw();
    });
}

void WaveformChart::Clear()
{
    data_ = {};
    chart()->removeAllSeries();
}

void WaveformChart::SetData(WaveformData data, double timeScale, const QString& timeUnit)
{
    data_ = std::move(data);
    timeScale_ = timeScale;
    xAxis_->setTitleText(QStringLiteral("t (%1)").arg(timeUnit));
    chart()->removeAllSeries();
    if (data_.time.empty())
        return;
    double low[2] = {INFINITY, INFINITY}, high[2] = {-INFINITY, -INFINITY};
    for (const WaveformSignal& signal : data_.signalList) {
        const int axis = signal.current ? 1 : 0;
        for (double value : signal.values) {
            low[axis] = std::min(low[axis], value);
            high[axis] = std::max(high[axis], value);
        }
        auto* series = new QLineSeries;
        series->setName(signal.name);
        chart()->addSeries(series);
        series->attachAxis(xAxis_);
        series->attachAxis(signal.current ? ampereAxis_ : voltAxis_);
    }
    redrawing_ = true;
    // Ranges before points: the other way round costs a redraw per point.
    QValueAxis* axes[2] = {voltAxis_, ampereAxis_};
    for (int axis = 0; axis < 2; ++axis) {
        axes[axis]->setVisible(low[axis] <= high[axis]);
        if (low[axis] <= high[axis]) {
            // Both axes symmetric about zero with a grid line there, so volts
            // and amperes share their zero; steps of 1, 2 or 5 times ten to a power.
            const double reach = std::max({std::abs(low[axis]), std::abs(high[axis]), 1e-9}) * 1.02;
            const double raw = reach / 2;
            const double power = std::pow(10.0, std::floor(std::log10(raw)));
            const double step = raw <= power ? power : raw <= 2 * power ? 2 * power : raw <= 5 * power ? 5 * power
                                                                                                      : 10 * power;
            axes[axis]->setRange(-2 * step, 2 * step);
            axes[axis]->setTickCount(5);
        }
    }
    // A run that starts a step after zero is shown from zero, so the first
    // tick reads 0 rather than a fraction of a step.
    const double span = data_.time.back() - data_.time.front();
    const double start = data_.time.front() > 0 && data_.time.front() < span * 1e-3 ? 0.0 : data_.time.front();
    xAxis_->setRange(start * timeScale_, data_.time.back() * timeScale_);
    for (int axis = 0; axis < 3; ++axis) {
        const QValueAxis* a = axis == 0 ? xAxis_ : axis == 1 ? voltAxis_ : ampereAxis_;
        fullRange_[axis] = {a->min(), a->max()};
    }
    redrawing_ = false;
    Redraw();
}

void WaveformChart::Redraw()
{
    if (data_.time.empty())
        return;
    redrawing_ = true;
    std::vector<double> scaled(data_.time.size());
    std::transform(data_.time.begin(), data_.time.end(), scaled.begin(), [&](double t) { return t * timeScale_; });
    const int columns = std::max(50, static_cast<int>(chart()->plotArea().width()));
    const QList<QAbstractSeries*> series = chart()->series();
    for (int i = 0; i < series.size() && i < static_cast<int>(data_.signalList.size()); ++i) {
        const std::vector<QPointF> points =
            DecimateMinMax(scaled, data_.signalList[i].values, xAxis_->min(), xAxis_->max(), columns);
        static_cast<QLineSeries*>(series[i])->replace(QList<QPointF>(points.begin(), points.end()));
    }
    redrawing_ = false;
}

void WaveformChart::mouseReleaseEvent(QMouseEvent* event)
{
    // A right-click goes back to the whole waveform at once, not half a zoom.
    if (event->button() == Qt::RightButton && !data_.time.empty()) {
        redrawing_ = true;
        QValueAxis* axes[3] = {xAxis_, voltAxis_, ampereAxis_};
        for (int axis = 0; axis < 3; ++axis)
            axes[axis]->setRange(fullRange_[axis].first, fullRange_[axis].second);
        redrawing_ = false;
        Redraw();
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void WaveformChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    Redraw();
}
