#pragma once
#include <cstddef>
#include <string>

// What stderr says when a signal stopped a command whose first `written`
// of `rows` rows went out, e.g. "interrupted: rows 1–3 of 10 written".
std::string InterruptionText(std::size_t written, std::size_t rows);

// Ends a command that SignalWatch caught a signal in: stdout flushed (what
// was written stays), the text on stderr as the last output, and the exit
// status 128 + the signal.
int ReportInterruption(std::size_t written, std::size_t rows);
