#pragma once
#include <span>
#include <string_view>

#include "commandline.h"
#include "sim/thermal.h"

// The heat-and-life options of verify and size: those with a value, in the
// order the help lists them, and the flags that make requirements.
std::span<const std::string_view> ThermalOptionNames();
std::span<const std::string_view> ThermalFlagNames();

// The choices the options give; the regulator's are for the regulated page.
// Throws UsageError naming the option and its range or its words.
ThermalInputs ReadThermalInputs(const CommandLine& line, bool regulated);
