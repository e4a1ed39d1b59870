#pragma once
#include <span>

// `settings [FILE] [--json]`: the whole record of a Cini.dat, by default the
// one beside the program. Returns the exit status; throws UsageError.
int RunSettingsCommand(std::span<char* const> arguments);
