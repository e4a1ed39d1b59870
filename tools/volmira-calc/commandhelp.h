#pragma once
#include <string>
#include <string_view>

// The help of one command (power, regulated, diode, settings, verify, size):
// every option with its unit, range and default, and the circuits by number
// and name. Empty for a name that is no command. The options are the ones
// the command accepts, so one without a line here is a fault of the program
// (std::logic_error), not a gap in the help.
std::string CommandHelp(std::string_view command);
