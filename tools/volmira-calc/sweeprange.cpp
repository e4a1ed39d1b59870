#include "sweeprange.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "calc/numbertext.h"
#include "calc/singleprecision.h"
#include "usageerror.h"
#include "utf8text.h"

namespace {

double ReadPart(std::string_view option, std::string_view part, const char* what)
{
    if (!IsNumericText(part))
        throw UsageError(std::string(option) + ": " + what + " '" + Echo(part) + "' is not a number");
    const double value = TextToDouble(part);
    if (!IsFiniteSingle(RoundToSingle(value)))
        throw UsageError(std::string(option) + ": " + what + " '" + Echo(part) +
                         "' is beyond the single-precision range");
    return value;
}

// The number of whole steps from start to stop. Counted on the decimals as
// typed where double holds them as whole numbers, so that 0.1:0.3:0.1 reaches
// 0.3; otherwise in double with a hair of slack for steps not exact in binary.
double WholeSteps(double start, double stop, double step, int decimals)
{
    if (decimals <= 15) {
        double power = 1.0;  // exact: 10^15 is a whole double
        for (int i = 0; i < decimals; ++i)
            power *= 10.0;
        const double from = std::round(start * power), to = std::round(stop * power), by = std::round(step * power);
        constexpr double Exact = 9007199254740992.0;  // 2^53
        if (std::max({std::fabs(from), std::fabs(to), std::fabs(by)}) < Exact && by != 0.0)
            return std::floor((to - from) / by);
    }
    const double steps = (stop - start) / step;
    return std::floor(steps + 1e-9 * std::fmax(1.0, steps));
}

}  // namespace

double SweepRange::ValueAt(std::size_t row) const
{
    return RoundedToDecimals(start + static_cast<double>(row) * step, decimals);
}

bool IsSweepText(std::string_view text)
{
    return text.find(':') != std::string_view::npos;
}

SweepRange ParseSweepRange(std::string_view option, std::string_view text)
{
    const std::size_t first = text.find(':');
    const std::size_t second = text.find(':', first + 1);
    if (second == std::string_view::npos || text.find(':', second + 1) != std::string_view::npos)
        throw UsageError(std::string(option) + ": a sweep is START:STOP:STEP, not '" + Echo(text) + "'");
    SweepRange range;
    range.start = ReadPart(option, text.substr(0, first), "START");
    const double stop = ReadPart(option, text.substr(first + 1, second - first - 1), "STOP");
    range.step = ReadPart(option, text.substr(second + 1), "STEP");
    if (range.step == 0.0 || !((stop - range.start) / range.step >= 0.0))
        throw UsageError(std::string(option) + ": STEP must lead from START to STOP");
    range.decimals = std::max(DecimalPlaces(range.start), DecimalPlaces(range.step));
    const double whole =
        WholeSteps(range.start, stop, range.step, std::max(range.decimals, DecimalPlaces(stop)));
    if (!(whole < static_cast<double>(MaxSweepRows)))
        throw UsageError(std::string(option) + ": a sweep has at most " + std::to_string(MaxSweepRows) + " rows");
    range.rows = static_cast<std::size_t>(whole) + 1;
    return range;
}
