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

namespace {

// Where a plot's parts stand in its area, and the scales of its axes.
struct PlotLayout {
    AxisScale x, y;
    double line = 0;         // the height of a line of text
    double yLabelWidth = 0;  // the widest tick label of the y axis
    double swatch = 0, gap = 0;
    std::vector<QPointF> legendAt;  // each legend entry, from the legend's origin
    double legendHeight = 0;
    QRectF frame;

    double ToX(double value) const { return frame.left() + AxisFraction(x, value) * frame.width(); }
    double ToY(double value) const { return frame.bottom() - AxisFraction(y, value) * frame.height(); }
};

void ScalePlot(const ReportPlot& plot, PlotLayout& layout)
{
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
    layout.x = ScaleAxis(xs.low, xs.high, plot.logarithmicX, AxisFit::Data, 6);
    // The y axis spans whole ticks, so a curve never touches the frame, and
    // a requirement on the frame's edge gets a step of room to be seen.
    layout.y = ScaleAxis(ys.low, ys.high, false, AxisFit::WholeSteps, 5);
    for (const ReportSeries& series : plot.series)
        if (series.requirement)
            for (const double y : series.y)
                KeepInside(layout.y, y);
}

PlotLayout LayOut(const QRectF& area, const ReportPlot& plot, const QFontMetricsF& metrics)
{
    PlotLayout layout;
    ScalePlot(plot, layout);
    const double line = layout.line = metrics.height();
    for (double tick : layout.y.ticks)
        layout.yLabelWidth = std::max(layout.yLabelWidth, metrics.horizontalAdvance(TickText(layout.y, tick)));
    // The legend wraps into as many rows as its entries need, each entry whole.
    layout.swatch = line * 1.5;
    layout.gap = line * 0.3;
    if (plot.series.size() > 1) {
        std::vector<double> widths;
        for (const ReportSeries& series : plot.series)
            widths.push_back(layout.swatch + layout.gap + metrics.horizontalAdvance(series.name));
        layout.legendAt = FlowEntries(widths, area.width(), line * 1.2, line * 1.2);
    }
    layout.legendHeight = layout.legendAt.empty() ? 0 : layout.legendAt.back().y() + line * 1.4;
    layout.frame = QRectF(area.left() + layout.yLabelWidth + line * 1.8, area.top() + line * 1.6,
                          area.width() - layout.yLabelWidth - line * 2.4,
                          area.height() - line * 4.4 - layout.legendHeight);
    return layout;
}

void DrawTitle(QPainter& painter, const QRectF& area, const QString& title, double line)
{
    const QFont font = painter.font();
    QFont titleFont = font;
    titleFont.setBold(true);
    titleFont.setPointSizeF(8.5);
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), line * 1.4), Qt::AlignCenter, title);
    painter.setFont(font);
}

void DrawGrid(QPainter& painter, const PlotLayout& layout)
{
    const QRectF& frame = layout.frame;
    QPen grid(QColor(0xd8, 0xd8, 0xd8));
    grid.setWidthF(0.3);
    for (double tick : layout.x.ticks) {
        painter.setPen(grid);
        painter.drawLine(QPointF(layout.ToX(tick), frame.top()), QPointF(layout.ToX(tick), frame.bottom()));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(layout.ToX(tick) - 40, frame.bottom() + 2, 80, layout.line),
                         Qt::AlignHCenter | Qt::AlignTop, TickText(layout.x, tick));
    }
    for (double tick : layout.y.ticks) {
        painter.setPen(grid);
        painter.drawLine(QPointF(frame.left(), layout.ToY(tick)), QPointF(frame.right(), layout.ToY(tick)));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(frame.left() - layout.yLabelWidth - 4, layout.ToY(tick) - layout.line / 2,
                                layout.yLabelWidth, layout.line),
                         Qt::AlignRight | Qt::AlignVCenter, TickText(layout.y, tick));
    }
}

void DrawFrame(QPainter& painter, const QRectF& area, const PlotLayout& layout, const ReportPlot& plot)
{
    const QRectF& frame = layout.frame;
    QPen framePen(Qt::black);
    framePen.setWidthF(0.6);
    painter.setPen(framePen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    painter.drawText(QRectF(frame.left(), frame.bottom() + layout.line * 1.1, frame.width(), layout.line),
                     Qt::AlignCenter, plot.xLabel);
    painter.save();
    painter.translate(area.left() + layout.line * 0.2, frame.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-frame.height() / 2, 0, frame.height(), layout.line), Qt::AlignCenter, plot.yLabel);
    painter.restore();
}

// A gap (a value that is not finite) breaks the line.
QPainterPath PathOf(const ReportSeries& series, const PlotLayout& layout)
{
    QPainterPath path;
    bool drawing = false;
    const std::size_t count = std::min(series.x.size(), series.y.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(series.x[i]) || !std::isfinite(series.y[i])) {
            drawing = false;
            continue;
        }
        const QPointF point(layout.ToX(series.x[i]), layout.ToY(series.y[i]));
        if (drawing)
            path.lineTo(point);
        else
            path.moveTo(point);
        drawing = true;
    }
    return path;
}

void DrawSeries(QPainter& painter, const PlotLayout& layout, const ReportPlot& plot)
{
    painter.save();
    painter.setClipRect(layout.frame);
    // Requirements last, so no curve hides them.
    for (const bool requirements : {false, true}) {
        for (std::size_t s = 0; s < plot.series.size(); ++s) {
            if (plot.series[s].requirement != requirements)
                continue;
            painter.setPen(PenOf(plot, s));
            painter.drawPath(PathOf(plot.series[s], layout));
        }
    }
    painter.restore();
}

void DrawLegend(QPainter& painter, const QRectF& area, const PlotLayout& layout, const ReportPlot& plot,
                const QFontMetricsF& metrics)
{
    const double line = layout.line;
    const QPointF origin(area.left(), area.bottom() - layout.legendHeight + line * 0.2);
    for (std::size_t s = 0; s < layout.legendAt.size(); ++s) {
        const QPointF at = origin + layout.legendAt[s];
        QPen pen = PenOf(plot, s);
        pen.setWidthF(pen.widthF() * 1.5);
        painter.setPen(pen);
        painter.drawLine(QPointF(at.x(), at.y() + line / 2), QPointF(at.x() + layout.swatch, at.y() + line / 2));
        painter.setPen(Qt::black);
        const QString& name = plot.series[s].name;
        painter.drawText(
            QRectF(at.x() + layout.swatch + layout.gap, at.y(), metrics.horizontalAdvance(name) + 2, line),
            Qt::AlignLeft | Qt::AlignVCenter, name);
    }
}

}  // namespace

void DrawPlot(QPainter& painter, const QRectF& area, const ReportPlot& plot)
{
    painter.save();
    QFont font = painter.font();
    font.setPointSizeF(7.5);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const PlotLayout layout = LayOut(area, plot, metrics);
    DrawTitle(painter, area, plot.title, layout.line);
    DrawGrid(painter, layout);
    DrawFrame(painter, area, layout, plot);
    DrawSeries(painter, layout, plot);
    DrawLegend(painter, area, layout, plot, metrics);
    painter.restore();
}
