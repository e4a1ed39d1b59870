#pragma once
#include <string>
#include <vector>

// One run of the built volmira-calc with its exit status and both streams.
struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

CliRun RunCli(const std::vector<std::string>& arguments);
