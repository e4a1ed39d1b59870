#pragma once
#include <string>
#include <string_view>

// The files volmira-calc writes beside its standard output (waveforms,
// netlists, the report) go through the report library's whole-file writer,
// as the window's exports do.

// Throws OutputError naming the file when something other than a regular
// file lies at the path (a folder, a named pipe, a device) or its folder is
// missing; looks, never opens, so it is asked before any simulation runs.
void CheckOutputTarget(const std::string& path);
// Writes the file whole or not at all: on failure the old file stays and
// OutputError names the file and the reason.
void WriteOutputFile(const std::string& path, std::string_view bytes);
// The OutputError of a file that was not written.
[[noreturn]] void ThrowNotWritten(const std::string& path, const std::string& reason);
