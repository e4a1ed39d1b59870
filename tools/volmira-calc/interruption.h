#pragma once
#include <cstddef>

// Ends a command that SignalWatch caught a signal in, whose first `written`
// of `rows` rows went out: stdout flushed (what was written stays), the last
// output a line on stderr that says which ("interrupted: rows 1–3 of 10
// written"), and the exit status 128 + the signal.
int ReportInterruption(std::size_t written, std::size_t rows);
