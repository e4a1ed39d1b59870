#include "optionnumber.h"

#include <algorithm>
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

std::vector<NumberPair> NumberPairs(const CommandLine& line, std::string_view option, std::string_view form)
{
    std::vector<NumberPair> pairs;
    const auto text = line.Value(option);
    for (std::size_t start = 0; text && start <= text->size();) {
        const std::size_t end = std::min(text->find(',', start), text->size());
        const std::string_view row = text->substr(start, end - start);
        start = end + 1;
        const std::size_t colon = row.find(':');
        if (colon == std::string_view::npos)
            throw UsageError(std::string(option) + ": give " + std::string(form) + "[," + std::string(form) +
                             "…], not '" + Echo(row) + "'");
        pairs.push_back({OptionNumber(option, row.substr(0, colon)), OptionNumber(option, row.substr(colon + 1)), row});
    }
    return pairs;
}
