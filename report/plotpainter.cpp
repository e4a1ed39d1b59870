#include "report/plotpainter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor SeriesColours[] = {QColor(0x1f, 0x4e, 0x9c), QColor(0xc0, 0x39, 0x2b), QColor(0x27, 0x8a, 0x3c),
                                QColor(0x8e, 0x44, 0xad), QColor(0xd3, 0x84, 0x00), QColor(0x16, 0x8b, 0x8b)};

struct Range {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    void Take(double value)
    {
        if (!std::isfinite(value))
            return;
        low = std::min(low, value);
        high = std::max(high, value);
    }
    // An empty or flat range still gets an axis of some width.
    void Settle()
    {
        if (!(low <= high)) {
            low = 0;
            high = 1;
        } else if (low == high) {
            const double pad = low == 0 ? 1 : std::abs(low) * 0.05;
            low -= pad;
            high += pad;
        }
    }
};

QString TickText(double value, double step)
{
    if (std::abs(value) < step * 1e-6)
        value = 0;
    return QString::number(value, 'g', 4);
}

}  // namespace

std::vector<double> NiceTicks(double low, double high, int wanted)
{
    std::vector<double> ticks;
    if (!(high > low) || wanted < 1)
        return ticks;
    const double rough = (high - low) / wanted;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= rough)
            break;
    }
    const double first = std::floor(low / step + 1e-9) * step;
    for (double tick = first; tick <= high + step * 1e-9; tick += step)
        if (tick >= low - step * 1e-9)
            ticks.push_back(tick);
    return ticks;
}

void DrawPlot(QPainter& painter, const QRectF& area, const ReportPlot& plot)
{
    painter.save();
    QFont font = painter.font();
    font.setPointSizeF(7.5);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const double line = metrics.height();

    Range xs, ys;
    for (const ReportSeries& series : plot.series) {
        const std::size_t count = std::min(series.x.size(), series.y.size());
        for (std::size_t i = 0; i < count; ++i) {
            if (std::isfinite(series.x[i]) && std::isfinite(series.y[i])) {
                xs.Take(series.x[i]);
                ys.Take(series.y[i]);
            }
        }
    }
    xs.Settle();
    ys.Settle();
    const std::vector<double> xTicks = NiceTicks(xs.low, xs.high, 6);
    std::vector<double> yTicks = NiceTicks(ys.low, ys.high, 5);
    // The y axis spans whole ticks, so the curve never touches the frame.
    if (!yTicks.empty()) {
        const double step = yTicks.size() > 1 ? yTicks[1] - yTicks[0] : 1;
        if (yTicks.front() > ys.low)
            yTicks.insert(yTicks.begin(), yTicks.front() - step);
        if (yTicks.back() < ys.high)
            yTicks.push_back(yTicks.back() + step);
        ys.low = yTicks.front();
        ys.high = yTicks.back();
    }

    double yLabelWidth = 0;
    for (double tick : yTicks)
        yLabelWidth = std::max(yLabelWidth, metrics.horizontalAdvance(TickText(tick, 1e-300)));
    const double legendHeight = plot.series.size() > 1 ? line * 1.4 : 0;
    const QRectF frame(area.left() + yLabelWidth + line * 1.8, area.top() + line * 1.6,
                       area.width() - yLabelWidth - line * 2.4,
                       area.height() - line * 4.4 - legendHeight);

    QFont titleFont = font;
    titleFont.setBold(true);
    titleFont.setPointSizeF(8.5);
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), line * 1.4), Qt::AlignCenter, plot.title);
    painter.setFont(font);

    auto toX = [&](double x) { return frame.left() + (x - xs.low) / (xs.high - xs.low) * frame.width(); };
    auto toY = [&](double y) { return frame.bottom() - (y - ys.low) / (ys.high - ys.low) * frame.height(); };

    QPen grid(QColor(0xd8, 0xd8, 0xd8));
    grid.setWidthF(0.3);
    for (double tick : xTicks) {
        painter.setPen(grid);
        painter.drawLine(QPointF(toX(tick), frame.top()), QPointF(toX(tick), frame.bottom()));
        painter.setPen(Qt::black);
        const double step = xTicks.size() > 1 ? xTicks[1] - xTicks[0] : 1;
        painter.drawText(QRectF(toX(tick) - 40, frame.bottom() + 2, 80, line), Qt::AlignHCenter | Qt::AlignTop,
                         TickText(tick, step));
    }
    for (double tick : yTicks) {
        painter.setPen(grid);
        painter.drawLine(QPointF(frame.left(), toY(tick)), QPointF(frame.right(), toY(tick)));
        painter.setPen(Qt::black);
        const double step = yTicks.size() > 1 ? yTicks[1] - yTicks[0] : 1;
        painter.drawText(QRectF(frame.left() - yLabelWidth - 4, toY(tick) - line / 2, yLabelWidth, line),
                         Qt::AlignRight | Qt::AlignVCenter, TickText(tick, step));
    }
    QPen framePen(Qt::black);
    framePen.setWidthF(0.6);
    painter.setPen(framePen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);

    painter.drawText(QRectF(frame.left(), frame.bottom() + line * 1.1, frame.width(), line), Qt::AlignCenter,
                     plot.xLabel);
    painter.save();
    painter.translate(area.left() + line * 0.2, frame.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-frame.height() / 2, 0, frame.height(), line), Qt::AlignCenter, plot.yLabel);
    painter.restore();

    painter.save();
    painter.setClipRect(frame);
    for (std::size_t s = 0; s < plot.series.size(); ++s) {
        const ReportSeries& series = plot.series[s];
        QPen pen(SeriesColours[s % std::size(SeriesColours)]);
        pen.setWidthF(0.8);
        painter.setPen(pen);
        // A gap (a value that is not finite) breaks the line.
        QPainterPath path;
        bool drawing = false;
        const std::size_t count = std::min(series.x.size(), series.y.size());
        for (std::size_t i = 0; i < count; ++i) {
            if (!std::isfinite(series.x[i]) || !std::isfinite(series.y[i])) {
                drawing = false;
                continue;
            }
            const QPointF point(toX(series.x[i]), toY(series.y[i]));
            if (drawing)
                path.lineTo(point);
            else
                path.moveTo(point);
            drawing = true;
        }
        painter.drawPath(path);
    }
    painter.restore();

    if (plot.series.size() > 1) {
        double x = frame.left();
        const double y = area.bottom() - legendHeight + line * 0.2;
        for (std::size_t s = 0; s < plot.series.size(); ++s) {
            QPen pen(SeriesColours[s % std::size(SeriesColours)]);
            pen.setWidthF(1.2);
            painter.setPen(pen);
            painter.drawLine(QPointF(x, y + line / 2), QPointF(x + line * 1.5, y + line / 2));
            painter.setPen(Qt::black);
            const double width = metrics.horizontalAdvance(plot.series[s].name);
            painter.drawText(QRectF(x + line * 1.8, y, width + 2, line), Qt::AlignLeft | Qt::AlignVCenter,
                             plot.series[s].name);
            x += line * 3 + width;
        }
    }
    painter.restore();
}
