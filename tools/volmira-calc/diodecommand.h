#pragma once
#include <span>

// `diode --series 1N4000|1N5400 --current-ma X [--json]`: the forward drop of
// one diode of the series at a load current. Returns the exit status; throws
// UsageError.
int RunDiodeCommand(std::span<char* const> arguments);
