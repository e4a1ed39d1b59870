#include "verify/waveformchart.h"

#include <algorithm>
#include <cmath>

#include <QChart>
#include <QLineSeries>
#include <QMouseEvent>
#include <QValueAxis>

#include "verify/chartaxes.h"
#include "verify/chartlegend.h"

WaveformChart::WaveformChart(const char* objectName, const QString& title, QWidget* parent) : QChartView(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    auto* chart = new QChart;
    chart->setTitle(title);
    xAxis_ = new QValueAxis;
    voltAxis_ = new QValueAxis;
    voltAxis_->setTitleText(QStringLiteral("V"));
    ampereAxis_ = new QValueAxis;
    ampereAxis_->setTitleText(QStringLiteral("A"));
    // The amperes' ticks stand on the volts' grid lines only while both are
    // whole; zoomed, two grids would cross.
    ampereAxis_->setGridLineVisible(false);
    chart->addAxis(xAxis_, Qt::AlignBottom);
    chart->addAxis(voltAxis_, Qt::AlignLeft);
    chart->addAxis(ampereAxis_, Qt::AlignRight);
    setChart(chart);
    legend_ = new ChartLegend(this, 4);
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::RectangleRubberBand);
    setMinimumSize(320, 220);
    // A zoom changes the x range: draw that range again from the full data.
    connect(xAxis_, &QValueAxis::rangeChanged, this, [this] {
        if (!redrawing_)
            Redraw();
    });
    // A zoom ends anywhere; its ticks stand on round values inside it.
    for (QValueAxis* axis : {xAxis_, voltAxis_, ampereAxis_})
        connect(axis, &QValueAxis::rangeChanged, this, [this, axis](double low, double high) {
            if (!redrawing_)
                ApplyScale(*axis, ScaleAxis(low, high, false, AxisFit::Data));
        });
}

void WaveformChart::Clear()
{
    data_ = {};
    chart()->removeAllSeries();
    legend_->SetEntries({});
}

void WaveformChart::SetData(WaveformData data, double timeScale, const QString& timeUnit)
{
    data_ = std::move(data);
    timeScale_ = timeScale;
    xAxis_->setTitleText(QStringLiteral("t (%1)").arg(timeUnit));
    chart()->removeAllSeries();
    legend_->SetEntries({});
    if (data_.time.empty())
        return;
    std::vector<ChartLegend::Entry> legend;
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
        legend.push_back({signal.name, QPen(series->color(), 2)});
    }
    legend_->SetEntries(std::move(legend));
    // Ranges before points: the other way round costs a redraw per point.
    // Volts and amperes share their zero; an axis without signals is hidden.
    std::vector<std::pair<double, double>> spans;
    for (int axis = 0; axis < 2; ++axis)
        if (low[axis] <= high[axis])
            spans.emplace_back(low[axis], high[axis]);
    const std::vector<AxisScale> shared = ScaleOnSharedZero(spans);
    for (int axis = 0, next = 0; axis < 2; ++axis) {
        const bool shown = low[axis] <= high[axis];
        (axis == 0 ? voltAxis_ : ampereAxis_)->setVisible(shown);
        if (shown)
            fullScale_[axis + 1] = shared[static_cast<std::size_t>(next++)];
    }
    // A run that starts a step after zero is shown from zero, so the first
    // tick reads 0 rather than a fraction of a step.
    const double span = data_.time.back() - data_.time.front();
    const double start = data_.time.front() > 0 && data_.time.front() < span * 1e-3 ? 0.0 : data_.time.front();
    fullScale_[0] = ScaleAxis(start * timeScale_, data_.time.back() * timeScale_, false, AxisFit::Data, 6);
    ShowWhole();
}

void WaveformChart::ShowWhole()
{
    redrawing_ = true;
    QValueAxis* axes[3] = {xAxis_, voltAxis_, ampereAxis_};
    for (int axis = 0; axis < 3; ++axis)
        if (axes[axis]->isVisible())
            ApplyScale(*axes[axis], fullScale_[axis]);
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
        ShowWhole();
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
