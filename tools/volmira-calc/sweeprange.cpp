#include "sweeprange.h"

#include <cmath>
#include <cstdlib>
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
    // The sweep's arithmetic runs in double so that a long range of decimal
    // steps still ends exactly at STOP; each row is then rounded to single
    // precision as a typed value would be.
    if (!IsFiniteSingle(TextToNumber(part)))
        throw UsageError(std::string(option) + ": " + what + " '" + Echo(part) +
                         "' is beyond the single-precision range");
    const std::string text = TrimBlanks(part);
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace

float SweepRange::ValueAt(std::size_t row) const
{
    return RoundToSingle(start + static_cast<double>(row) * step);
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
    const double steps = (stop - range.start) / range.step;
    if (range.step == 0.0 || !(steps >= 0.0))
        throw UsageError(std::string(option) + ": STEP must lead from START to STOP");
    // A step that is not exact in binary would otherwise miss STOP by a hair.
    const double whole = std::floor(steps + 1e-9 * std::fmax(1.0, steps));
    if (!(whole < static_cast<double>(MaxSweepRows)))
        throw UsageError(std::string(option) + ": a sweep has at most " + std::to_string(MaxSweepRows) + " rows");
    range.rows = static_cast<std::size_t>(whole) + 1;
    return range;
}
