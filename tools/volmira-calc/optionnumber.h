#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "commandline.h"
#include "sim/inputlimits.h"

// A number an option's text holds (one of several in a list, too). Throws
// UsageError naming the option when the text is no number or lies beyond
// double's range.
double OptionNumber(std::string_view option, std::string_view text);

// The option's number, none when it is not given; below `minimum` (or at it,
// unless `inclusive`) it is out of range. Throws UsageError.
std::optional<double> Number(const CommandLine& line, std::string_view option, double minimum, bool inclusive);

// "A:B,A:B…": the option's pairs of numbers in order, each row as typed
// beside it for messages; empty when the option is not given. `form` names
// the pair in the message for a row without its colon ("HZ:K").
struct NumberPair {
    double first, second;
    std::string_view row;
};
std::vector<NumberPair> NumberPairs(const CommandLine& line, std::string_view option, std::string_view form);

// A choice within the range the window accepts too; a value outside it is
// told with the range. `aboveLow` leaves the low end itself out.
std::optional<double> NumberIn(const CommandLine& line, std::string_view option, InputLimit limit,
                               bool aboveLow = false);
