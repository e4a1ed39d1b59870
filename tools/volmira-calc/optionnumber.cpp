#include "optionnumber.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calc/numbertext.h"
#include "usageerror.h"
#include "utf8text.h"

double OptionNumber(std::string_view option, std::string_view text)
{
    if (!IsNumericText(text))
        throw UsageError(std::string(option) + ": '" + Echo(text) + "' is not a number");
    // strtod, not stod: a value beyond double's range is out of range here,
    // never an exception that ends the program.
    const double value = std::strtod(std::string(text).c_str(), nullptr);
    if (!std::isfinite(value))
        throw UsageError(std::string(option) + ": '" + Echo(text) + "' is out of range");
    return value;
}

std::optional<double> Number(const CommandLine& line, std::string_view option, double minimum, bool inclusive)
{
    const auto text = line.Value(option);
    if (!text)
        return std::nullopt;
    const double value = OptionNumber(option, *text);
    if (value < minimum || (!inclusive && value == minimum))
        throw UsageError(std::string(option) + ": '" + Echo(*text) + "' is out of range");
    return value;
}

std::optional<double> NumberIn(const CommandLine& line, std::string_view option, InputLimit limit, bool aboveLow)
{
    const std::optional<double> value = Number(line, option, -HUGE_VAL, true);
    if (value && (*value < limit.low || (aboveLow && *value == limit.low) || *value > limit.high)) {
        char range[80];
        std::snprintf(range, sizeof range, aboveLow ? " (above %g, at most %g)" : " (%g to %g)", limit.low,
                      limit.high);
        throw UsageError(std::string(option) + ": '" + Echo(*line.Value(option)) + "' is out of range" + range);
    }
    return value;
}
