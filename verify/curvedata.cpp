#include "verify/curvedata.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "calc/numbertext.h"
#include "sim/figuretable.h"

std::vector<double> Crossings(const std::vector<double>& x, const std::vector<std::optional<double>>& y, double level,
                              bool logarithmic)
{
    std::vector<double> found;
    const std::size_t count = std::min(x.size(), y.size());
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (!y[i] || !y[i + 1])
            continue;
        const double a = *y[i] - level, b = *y[i + 1] - level;
        if (a == 0 && (i == 0 || !y[i - 1] || *y[i - 1] != level))
            found.push_back(x[i]);
        else if (a != 0 && b != 0 && (a < 0) != (b < 0)) {
            const double share = a / (a - b);
            found.push_back(logarithmic && x[i] > 0 && x[i + 1] > 0
                                ? x[i] * std::pow(x[i + 1] / x[i], share)
                                : x[i] + (x[i + 1] - x[i]) * share);
        }
    }
    if (count > 0 && y[count - 1] && *y[count - 1] == level && (count == 1 || !y[count - 2] || *y[count - 2] != level))
        found.push_back(x[count - 1]);
    return found;
}

QString SweptValueText(double x)
{
    return QString::fromStdString(DoubleToText(x));
}

std::optional<double> PointValue(const SweepPointResult& point, const QString& key, const char* corner)
{
    const FigureRow* row = FigureRowOf(key.toStdString());
    if (!row)
        return std::nullopt;
    // The switch-on runs and the ratings give a point one value, read as its rated line.
    if (row->NeedsSwitchOn() && std::string_view(corner) != "rated")
        return std::nullopt;
    if (row->ratingField)
        return point.ratings ? *point.ratings.*row->ratingField : std::nullopt;
    if (row->switchOn) {
        std::optional<double> worst;
        for (const PointResult& run : point.switchOns)
            if (const std::optional<double> value = run.completed ? row->Value(run.figures, nullptr) : std::nullopt)
                worst = std::max(worst.value_or(*value), *value);
        return worst;
    }
    const PointResult* run = nullptr;
    for (const PointResult& candidate : point.corners)
        if (candidate.corner == corner)
            run = &candidate;
    if (!run || !run->completed)
        return std::nullopt;
    return row->Value(run->figures, point.transformer ? &*point.transformer : nullptr);
}

QString MissingReason(const SweepPointResult& point, const QString& key)
{
    const FigureRow* row = FigureRowOf(key.toStdString());
    // No fuse of the series fits: the choice says why, and what would do.
    if (row && row->ratingField == &Ratings::primaryFuse && point.ratings && point.ratings->fuse &&
        !point.ratings->primaryFuse)
        return QString::fromStdString(FuseWords(*point.ratings->fuse));
    return {};
}

std::optional<double> QuickValue(const QuickNumbers& quick, const QString& key)
{
    const FigureRow* row = FigureRowOf(key.toStdString());
    const std::optional<double>* value = row ? QuickCounterpartIn(quick, row->quick) : nullptr;
    return value ? *value : std::nullopt;
}

bool HasQuickCounterpart(const QString& key)
{
    const FigureRow* row = FigureRowOf(key.toStdString());
    return row && row->quick != QuickCounterpart::None;
}
