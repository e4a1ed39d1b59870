#pragma once
#include <span>
#include <string_view>

#include "pagedescription.h"

enum class VerifyMode {
    Verify,  // all corners and the switch-on run, of a given or a sized transformer
    Size,    // the transformer to buy
};

// `verify` and `size`: the arguments after the command name, the page name
// first; one input may be swept, each of its points a whole verify or size,
// run side by side and written in input order. Returns the exit status, the
// worst of the points'. Throws UsageError.
int RunVerifyCommand(VerifyMode mode, std::span<char* const> arguments);

// The simulation options verify and size accept besides a page's inputs.
std::span<const std::string_view> SimulationOptionNames();
