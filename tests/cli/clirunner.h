#pragma once
#include <string>
#include <vector>

// One run of the built volmira-calc with its exit status and both streams.
struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// stdoutPath, when given, is opened as the program's stdout in place of the
// pipe (out then stays empty).
CliRun RunCli(const std::vector<std::string>& arguments, const char* stdoutPath = nullptr);
