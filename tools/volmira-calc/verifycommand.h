#pragma once
#include <span>

#include "pagedescription.h"

enum class VerifyMode {
    Verify,  // all corners and the switch-on run, of a given or a sized transformer
    Size,    // the transformer to buy
};

// `verify` and `size`: the arguments after the command name, the page name
// first; returns the exit status. Throws UsageError.
int RunVerifyCommand(VerifyMode mode, std::span<char* const> arguments);
