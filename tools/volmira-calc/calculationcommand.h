#pragma once
#include <span>

#include "pagedescription.h"

// `power` and `regulated`: the arguments after the command name; returns the
// exit status. Throws UsageError.
int RunCalculationCommand(const PageDescription& page, std::span<char* const> arguments);
