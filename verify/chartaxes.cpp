#include "verify/chartaxes.h"

#include <cmath>

#include <QCategoryAxis>
#include <QValueAxis>

void ApplyScale(QValueAxis& axis, const AxisScale& scale)
{
    axis.setRange(scale.low, scale.high);
    if (scale.ticks.empty())
        return;
    // Anchored at a tick, so the marks stand on the round values whatever
    // the range's ends are (a zoom ends anywhere).
    axis.setTickType(QValueAxis::TicksDynamic);
    axis.setTickAnchor(scale.ticks.front());
    axis.setTickInterval(scale.step);
    axis.setLabelFormat(QStringLiteral("%.%1f").arg(TickDecimals(scale, scale.ticks.front())));
}

void ApplyLogScale(QCategoryAxis& axis, const AxisScale& scale)
{
    for (const QString& label : axis.categoriesLabels())
        axis.remove(label);
    axis.setRange(std::log10(scale.low), std::log10(scale.high));
    // The first category ends on the first tick, so it must begin before it.
    axis.setStartValue(std::log10(scale.low) - 1e-3);
    axis.setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (const double tick : scale.ticks)
        axis.append(TickText(scale, tick), std::log10(tick));
}
