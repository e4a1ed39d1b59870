#pragma once
#include <span>
#include <string_view>

#include "commandline.h"
#include "sim/core.h"
#include "sim/quickdesign.h"
#include "sim/inrushfit.h"

// The switch-on options of verify and size: the mains' impedance and the
// core, in the order the help lists them, and the flag for ideal mains.
std::span<const std::string_view> SwitchOnOptionNames();
std::span<const std::string_view> SwitchOnFlagNames();

// The choices the options give; the protection's go into `choices`. Throws
// UsageError naming the option and its range.
SwitchOnInputs ReadSwitchOnInputs(const CommandLine& line);
void ReadProtectionInputs(const CommandLine& line, SimulationChoices& choices);
// The switch-on measured on the bench, to fit the air reactance to: none
// without --measured-inrush. Throws UsageError as above, and for a part of
// the measurement without the rest or beside --air-reactance.
std::optional<MeasuredInrush> ReadMeasuredInrush(const CommandLine& line);
