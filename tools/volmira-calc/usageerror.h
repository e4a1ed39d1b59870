#pragma once
#include <stdexcept>
#include <string>

// A command line that cannot be run as given; main() prints the reason on one
// line of stderr and exits with ExitUsage.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& reason) : std::runtime_error(reason) {}
};
