#pragma once
#include <span>
#include <string_view>

#include "commandline.h"
#include "sim/core.h"
#include "sim/quickdesign.h"

// The switch-on options of verify and size: the mains' impedance and the
// core, in the order the help lists them, and the flag for ideal mains.
std::span<const std::string_view> SwitchOnOptionNames();
std::span<const std::string_view> SwitchOnFlagNames();

// The choices the options give; the protection's go into `choices`. Throws
// UsageError naming the option and its range.
SwitchOnInputs ReadSwitchOnInputs(const CommandLine& line);
void ReadProtectionInputs(const CommandLine& line, SimulationChoices& choices);
