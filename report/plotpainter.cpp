#include "report/plotpainter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "report/axisscale.h"

namespace {

// No red among them: red is the requirement's alone.
const QColor SeriesColours[] = {QColor(0x1f, 0x4e, 0x9c), QColor(0x27, 0x8a, 0x3c), QColor(0x8e, 0x44, 0xad),
                                QColor(0xd3, 0x84, 0x00), QColor(0x16, 0x8b, 0x8b), QColor(0x8c, 0x56, 0x4b)};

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
};

QPen PenOf(const ReportPlot& plot, std::size_t s)
{
    if (plot.series[s].requirement) {
        QPen pen(RequirementColour());
        pen.setWidthF(1.0);
        pen.setStyle(Qt::DashLine);
        return pen;
    }
    std::size_t colour = 0;
    for (std::size_t i = 0; i < s; ++i)
        colour += plot.series[i].requirement ? 0 : 1;
    QPen pen(SeriesColours[colour % std::size(SeriesColours)]);
    pen.setWidthF(0.8);
    return pen;
}

}  // namespace

std::vector<QPointF> FlowEntries(const std::vector<double>& widths, double available, double spacing,
                                 double rowStep)
{
    std::vector<QPointF> at;
    double x = 0, y = 0;
    for (const double width : widths) {
        if (x > 0 && x + width > available) {
            x = 0;
            y += rowStep;
        }
        at.emplace_back(x, y);
        x += width + spacing;
    }
    return at;
}

QColor RequirementColour()
{
    return QColor(0xc0, 0x00, 0x00);
}

QString RequirementColourName()
{
    return QStringLiteral("红色");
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
    const AxisScale xScale = ScaleAxis(xs.low, xs.high, plot.logarithmicX, AxisFit::Data, 6);
    // The y axis spans whole ticks, so a curve never touches the frame, and
    // a requirement on the frame's edge gets a step of room to be seen.
    AxisScale yScale = ScaleAxis(ys.low, ys.high, false, AxisFit::WholeSteps, 5);
    for (const ReportSeries& series : plot.series)
        if (series.requirement)
            for (const double y : series.y)
                KeepInside(yScale, y);

    double yLabelWidth = 0;
    for (double tick : yScale.ticks)
        yLabelWidth = std::max(yLabelWidth, metrics.horizontalAdvance(TickText(yScale, tick)));

    // The legend wraps into as many rows as its entries need, each entry whole.
    const double swatch = line * 1.5, gap = line * 0.3;
    std::vector<QPointF> legendAt;
    if (plot.series.size() > 1) {
        std::vector<double> widths;
        for (const ReportSeries& series : plot.series)
            widths.push_back(swatch + gap + metrics.horizontalAdvance(series.name));
        legendAt = FlowEntries(widths, area.width(), line * 1.2, line * 1.2);
    }
    const double legendHeight = legendAt.empty() ? 0 : legendAt.back().y() + line * 1.4;
    const QRectF frame(area.left() + yLabelWidth + line * 1.8, area.top() + line * 1.6,
                       area.width() - yLabelWidth - line * 2.4, area.height() - line * 4.4 - legendHeight);

    QFont titleFont = font;
    titleFont.setBold(true);
    titleFont.setPointSizeF(8.5);
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), line * 1.4), Qt::AlignCenter, plot.title);
    painter.setFont(font);

    auto toX = [&](double x) { return frame.left() + AxisFraction(xScale, x) * frame.width(); };
    auto toY = [&](double y) { return frame.bottom() - AxisFraction(yScale, y) * frame.height(); };

    QPen grid(QColor(0xd8, 0xd8, 0xd8));
    grid.setWidthF(0.3);
    for (double tick : xScale.ticks) {
        painter.setPen(grid);
        painter.drawLine(QPointF(toX(tick), frame.top()), QPointF(toX(tick), frame.bottom()));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(toX(tick) - 40, frame.bottom() + 2, 80, line), Qt::AlignHCenter | Qt::AlignTop,
                         TickText(xScale, tick));
    }
    for (double tick : yScale.ticks) {
        painter.setPen(grid);
        painter.drawLine(QPointF(frame.left(), toY(tick)), QPointF(frame.right(), toY(tick)));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(frame.left() - yLabelWidth - 4, toY(tick) - line / 2, yLabelWidth, line),
                         Qt::AlignRight | Qt::AlignVCenter, TickText(yScale, tick));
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
    // Requirements last, so no curve hides them.
    for (const bool requirements : {false, true}) {
        for (std::size_t s = 0; s < plot.series.size(); ++s) {
            const ReportSeries& series = plot.series[s];
            if (series.requirement != requirements)
                continue;
            painter.setPen(PenOf(plot, s));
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
    }
    painter.restore();

    const QPointF legendOrigin(area.left(), area.bottom() - legendHeight + line * 0.2);
    for (std::size_t s = 0; s < legendAt.size(); ++s) {
        const QPointF at = legendOrigin + legendAt[s];
        QPen pen = PenOf(plot, s);
        pen.setWidthF(pen.widthF() * 1.5);
        painter.setPen(pen);
        painter.drawLine(QPointF(at.x(), at.y() + line / 2), QPointF(at.x() + swatch, at.y() + line / 2));
        painter.setPen(Qt::black);
        const QString& name = plot.series[s].name;
        painter.drawText(QRectF(at.x() + swatch + gap, at.y(), metrics.horizontalAdvance(name) + 2, line),
                         Qt::AlignLeft | Qt::AlignVCenter, name);
    }
    painter.restore();
}
