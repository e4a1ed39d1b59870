/*
 * Turns ranges of values into axes with round tick values, and places and labels values on them.
 * ScaleAxis sorts and checks a range and hands it to a linear or a logarithmic builder, while
 * ScaleOnSharedZero fits several linear axes so that their zeros line up. The resulting AxisScale
 * goes to AxisFraction for positions and to TickText for labels; KeepInside can still extend a
 * linear one between those steps. Steps come from the row 1, 2, 5 times a power of ten, and
 * comparisons allow a small relative tolerance.
 */
#include "report/axisscale.h"

#include <algorithm>
#include <cmath>

namespace {

// A hair of a step: room for the rounding of values that are meant to be
// round, such as a swept 0.1 that went through a float (0.100000001).
constexpr double Slack = 1e-6;

double PowerOfTen(int exponent)
{
    // Divided rather than multiplied below one, so 0.2 is the double nearest 0.2.
    return exponent >= 0 ? std::pow(10.0, exponent) : 1 / std::pow(10.0, -exponent);
}

// Gives the smallest step of the 1-2-5 row that is not below the rough one, which must be
// positive. For 0.3 the exponent is -1, and 0.1 and 0.2 are too small, so the result is 0.5; for 7
// none of 1, 2, 5 reaches it and the result is 10.
double StepAtLeast(double rough)
{
    const int exponent = static_cast<int>(std::floor(std::log10(rough)));
    for (const int factor : {1, 2, 5})
        if (factor * PowerOfTen(exponent) >= rough * (1 - Slack))
            return factor * PowerOfTen(exponent);
    return PowerOfTen(exponent + 1);
}

// The next finer step of the 1-2-5 row: 5 → 2 → 1 → 0.5.
double FinerStep(double step)
{
    // Without Slack, a logarithm a hair below 3 for a step of 1000 would give exponent 2 and
    // mantissa 10, and the result would be 50 instead of 500.
    const int exponent = static_cast<int>(std::floor(std::log10(step) + Slack));
    const long mantissa = std::lround(step / PowerOfTen(exponent));
    return mantissa == 5 ? 2 * PowerOfTen(exponent) : mantissa == 2 ? PowerOfTen(exponent) : 5 * PowerOfTen(exponent - 1);
}

// The next coarser step of the 1-2-5 row: 1 → 2 → 5 → 10.
double CoarserStep(double step)
{
    // The same rounding guard matters here for progress: a mantissa of 10 would return the step
    // unchanged, and the loop in ScaleOnSharedZero that collects ever coarser steps would not end.
    const int exponent = static_cast<int>(std::floor(std::log10(step) + Slack));
    const long mantissa = std::lround(step / PowerOfTen(exponent));
    return mantissa == 1 ? 2 * PowerOfTen(exponent) : mantissa == 2 ? 5 * PowerOfTen(exponent) : PowerOfTen(exponent + 1);
}

// For 0 to 7 with 5 wanted, the rough step 1.4 becomes 2. WholeSteps ends the axis on a tick, at
// 8; otherwise the ticks are 0, 2, 4, 6 and the axis stops at 7.
AxisScale LinearScale(double low, double high, AxisFit fit, int wanted)
{
    AxisScale scale;
    // A single value gets some width: 20 becomes 19 to 21, and 0 becomes -1 to 1.
    if (!(high > low)) {
        const double pad = low == 0 ? 1 : std::abs(low) * 0.05;
        low -= pad;
        high += pad;
    }
    double step = StepAtLeast((high - low) / std::max(wanted, 2));
    for (;;) {
        // Ticks are counted as whole multiples of the step. 0.3 / 0.1 is slightly below 3 in
        // doubles, and without Slack the last tick would be lost.
        double first = std::ceil(low / step - Slack);
        double last = std::floor(high / step + Slack);
        if (fit == AxisFit::WholeSteps) {
            // Slack has the opposite sign here, so an end that misses a tick by rounding does not
            // add an empty interval.
            first = std::floor(low / step + Slack);
            last = std::ceil(high / step - Slack);
        }
        // At least three ticks are required. From 9.5 to 20.5 with 2 wanted, step 10 gives just 10
        // and 20, so the next round uses 5 and gets 10, 15, 20.
        if (last - first >= 2) {
            scale.step = step;
            // Multiplying avoids the error that repeated adding would build up, and the explicit
            // 0.0 avoids a negative zero.
            for (double i = first; i <= last; ++i)
                scale.ticks.push_back(i == 0 ? 0.0 : i * step);
            scale.low = fit == AxisFit::WholeSteps ? scale.ticks.front() : low;
            scale.high = fit == AxisFit::WholeSteps ? scale.ticks.back() : high;
            return scale;
        }
        step = FinerStep(step);
    }
}

// The round values of a logarithmic axis from one decade below `low` to one
// above `high`, every `decades`-th decade, with the given mantissas.
std::vector<double> LogCandidates(double low, double high, std::initializer_list<int> mantissas, int decades)
{
    std::vector<double> values;
    const int from = static_cast<int>(std::floor(std::log10(low))) - 1;
    const int to = static_cast<int>(std::ceil(std::log10(high))) + 1;
    // Rounds the start down to a multiple of decades, also for negative exponents, where % alone
    // gives a negative remainder: from -4 with 3 decades starts at -6. The values come out
    // ascending, which the searches in LogScale rely on.
    for (int exponent = from - (from % decades + decades) % decades; exponent <= to; exponent += decades)
        for (const int mantissa : mantissas)
            values.push_back(mantissa * PowerOfTen(exponent));
    return values;
}

// Needs low above zero. The ticks are the candidates that lie within the final ends.
AxisScale LogScale(double low, double high, AxisFit fit, int wanted)
{
    AxisScale scale;
    scale.logarithmic = true;
    if (!(high > low)) {
        low /= 1.2;
        high *= 1.2;
    }
    auto inside = [&](double value, double from, double to) {
        return value >= from * (1 - Slack) && value <= to * (1 + Slack);
    };
    // 1-2-5 in each decade; only the decades, or every few, where those crowd.
    const int crowded = 2 * wanted + 2;
    std::vector<double> candidates = LogCandidates(low, high, {1, 2, 5}, 1);
    const auto count = [&](const std::vector<double>& values) {
        return std::count_if(values.begin(), values.end(), [&](double v) { return inside(v, low, high); });
    };
    if (count(candidates) > crowded) {
        int decades = 1;
        do
            candidates = LogCandidates(low, high, {1}, decades++);
        while (count(candidates) > crowded);
    }
    // Too few round values inside: widen to the next ones outside, below and
    // above in turn, until three stand on the axis.
    auto below = [&](double value) {
        auto it = std::find_if(candidates.rbegin(), candidates.rend(), [&](double c) { return c < value * (1 - Slack); });
        return it == candidates.rend() ? value / 10 : *it;
    };
    auto above = [&](double value) {
        auto it = std::find_if(candidates.begin(), candidates.end(), [&](double c) { return c > value * (1 + Slack); });
        return it == candidates.end() ? value * 10 : *it;
    };
    // An end that already stands on a candidate stays; another moves outward, so 3 to 700 becomes
    // 2 to 1000.
    if (fit == AxisFit::WholeSteps) {
        if (!std::count_if(candidates.begin(), candidates.end(), [&](double c) { return std::abs(c / low - 1) < Slack; }))
            low = below(low);
        if (!std::count_if(candidates.begin(), candidates.end(), [&](double c) { return std::abs(c / high - 1) < Slack; }))
            high = above(high);
    }
    // A single value of 10 arrives here as 8.33 to 12 when the ends are free. Lowering to 5 gives
    // two ticks, raising to 20 gives the third.
    for (bool lowEnd = true; count(candidates) < 3; lowEnd = !lowEnd)
        (lowEnd ? low : high) = lowEnd ? below(low) : above(high);
    scale.low = low;
    scale.high = high;
    for (const double value : candidates)
        if (inside(value, low, high))
            scale.ticks.push_back(value);
    return scale;
}

}  // namespace

AxisScale ScaleAxis(double low, double high, bool logarithmic, AxisFit fit, int wanted)
{
    if (low > high)
        std::swap(low, high);
    // A range that touches zero or goes below it has no logarithm and gets a linear axis even if a
    // logarithmic one was asked for.
    if (logarithmic && low > 0 && std::isfinite(low) && std::isfinite(high))
        return LogScale(low, high, fit, wanted);
    // An infinite or NaN end would break the step search, so such a range is replaced by 0 to 1.
    if (!std::isfinite(low) || !std::isfinite(high)) {
        low = 0;
        high = 1;
    }
    return LinearScale(low, high, fit, wanted);
}

// Gives the axes equal numbers of intervals below and above zero, each with its own step. For 0 to
// 10 and -1 to 4, steps 2 and 1 win: the axes run from -2 to 10 and from -1 to 5, with zero one
// interval up out of six on both.
std::vector<AxisScale> ScaleOnSharedZero(const std::vector<std::pair<double, double>>& spans)
{
    // Each axis reaches zero; a flat zero still has a width.
    std::vector<std::pair<double, double>> reach;
    for (const auto& [low, high] : spans) {
        const double from = std::min(0.0, std::isfinite(low) ? low : 0.0);
        const double to = std::max(0.0, std::isfinite(high) ? high : 0.0);
        reach.emplace_back(from, to > from ? to : from + 1);
    }
    // Every axis tries the steps that give it 2 to 10 intervals; the search
    // over their combinations is small (a handful of steps per axis).
    std::vector<std::vector<double>> steps;
    for (const auto& [from, to] : reach) {
        std::vector<double> choices{StepAtLeast((to - from) / 10)};
        while (choices.back() * 2 < (to - from) * (1 - Slack))
            choices.push_back(CoarserStep(choices.back()));
        steps.push_back(choices);
    }
    // The steps below and above zero that every axis of a choice of steps needs.
    auto counts = [&](const std::vector<std::size_t>& pick) {
        int below = 0, above = 0;
        for (std::size_t a = 0; a < reach.size(); ++a) {
            const double step = steps[a][pick[a]];
            below = std::max(below, static_cast<int>(std::ceil(-reach[a].first / step - Slack)));
            above = std::max(above, static_cast<int>(std::ceil(reach[a].second / step - Slack)));
        }
        return std::pair{below, above};
    };
    // Starts at the finest steps, which also remain the answer if no combination gives 3 to 8
    // intervals.
    std::vector<std::size_t> pick(reach.size(), 0), best = pick;
    double bestEmpty = INFINITY;
    for (;;) {
        const auto [below, above] = counts(pick);
        const int intervals = below + above;
        if (intervals >= 3 && intervals <= 8) {
            // The empty share of every axis; ties go to fewer ticks.
            double empty = intervals * 1e-3;
            for (std::size_t a = 0; a < reach.size(); ++a)
                empty += 1 - (reach[a].second - reach[a].first) / (intervals * steps[a][pick[a]]);
            if (empty < bestEmpty) {
                bestEmpty = empty;
                best = pick;
            }
        }
        // Counts through the combinations like an odometer: an index that reaches its end returns
        // to 0 and carries to the next axis. A carry past the last axis ends the search.
        std::size_t a = 0;
        while (a < pick.size() && ++pick[a] == steps[a].size())
            pick[a++] = 0;
        if (a == pick.size())
            break;
    }
    const auto [below, above] = counts(best);
    std::vector<AxisScale> scales(reach.size());
    for (std::size_t a = 0; a < reach.size(); ++a) {
        scales[a].step = steps[a][best[a]];
        for (int i = -below; i <= above; ++i)
            scales[a].ticks.push_back(i * scales[a].step);
        scales[a].low = scales[a].ticks.front();
        scales[a].high = scales[a].ticks.back();
    }
    return scales;
}

// Adds whole steps until the value lies strictly inside, so 10 on an axis from 0 to 10 with step 2
// moves the end to 12. Logarithmic scales and values that are not finite change nothing. The tick
// list must not be empty.
void KeepInside(AxisScale& scale, double value)
{
    if (scale.logarithmic || !(scale.step > 0) || !std::isfinite(value))
        return;
    const double margin = scale.step * Slack;
    while (value <= scale.low + margin) {
        // Extends from the outermost tick, not from the axis end, because a free end can lie
        // between ticks.
        scale.low = scale.ticks.front() - scale.step;
        scale.ticks.insert(scale.ticks.begin(), std::abs(scale.low) < margin ? 0.0 : scale.low);
    }
    while (value >= scale.high - margin) {
        scale.high = scale.ticks.back() + scale.step;
        scale.ticks.push_back(std::abs(scale.high) < margin ? 0.0 : scale.high);
    }
}

// Gives 0 at the low end and 1 at the high end, and goes beyond them for values outside. On a
// logarithmic axis from 1 to 100, 10 lies at 0.5.
double AxisFraction(const AxisScale& scale, double value)
{
    if (scale.logarithmic)
        return std::log10(value / scale.low) / std::log10(scale.high / scale.low);
    return (value - scale.low) / (scale.high - scale.low);
}

int TickDecimals(const AxisScale& scale, double value)
{
    // A linear axis uses one number of decimals throughout, so step 0.05 gives 2. On a logarithmic
    // axis each tick has its own: 0.2 gets 1 and 50 gets none.
    const double size = scale.logarithmic ? value : scale.step;
    if (!(size > 0))
        return 0;
    return std::max(0, static_cast<int>(std::ceil(-std::log10(size) - Slack)));
}

QString TickText(const AxisScale& scale, double value)
{
    // Rounding residue around zero would otherwise print as "-0.0".
    if (!scale.logarithmic && std::abs(value) < scale.step * 1e-6)
        value = 0;
    return QString::number(value, 'f', TickDecimals(scale, value));
}

// Returns ticks within the range without moving its ends. For 3 to 17 with 5 wanted the step is 5;
// the loop starts at 0, skips it and keeps 5, 10 and 15. An empty or reversed range gives no
// ticks.
std::vector<double> NiceTicks(double low, double high, int wanted)
{
    std::vector<double> ticks;
    if (!(high > low) || wanted < 1)
        return ticks;
    const double step = StepAtLeast((high - low) / wanted);
    const double first = std::floor(low / step + Slack) * step;
    for (double tick = first; tick <= high + step * Slack; tick += step)
        if (tick >= low - step * Slack)
            ticks.push_back(tick);
    return ticks;
}
