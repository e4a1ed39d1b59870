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
    // The last row is the last value that does not pass STOP, the values as
    // ValueAt makes them: the division alone may fall a hair short of a step
    // that is not exact in binary (0.1:0.3:0.1), or reach one that lies a hair
    // beyond STOP.
    double whole = std::floor((stop - range.start) / range.step);
    if (whole <= static_cast<double>(MaxSweepRows)) {
        auto passes = [&](double row) {
            const double value = range.ValueAt(static_cast<std::size_t>(row));
            return range.step > 0.0 ? value > stop : value < stop;
        };
        if (!passes(whole + 1))
            whole += 1;
        else if (whole > 0 && passes(whole))
            whole -= 1;
    }
    if (!(whole < static_cast<double>(MaxSweepRows)))
        throw UsageError(std::string(option) + ": a sweep has at most " + std::to_string(MaxSweepRows) + " rows");
    range.rows = static_cast<std::size_t>(whole) + 1;
    return range;
}
