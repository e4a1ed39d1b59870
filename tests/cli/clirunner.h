#pragma once
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

// One run of the built volmira-calc with its exit status and both streams.
struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// stdoutPath, when given, is opened as the program's stdout in place of the
// pipe (out then stays empty). fileSizeLimit, when given, is the program's
// RLIMIT_FSIZE. The program starts with SIGXFSZ at its default action,
// whatever the test process did with it.
CliRun RunCli(const std::vector<std::string>& arguments, const char* stdoutPath = nullptr,
              std::optional<rlim_t> fileSizeLimit = std::nullopt);

// The lines of an output, without their line ends.
std::vector<std::string> Lines(const std::string& text);
// One CSV record; quoted fields may hold commas and doubled quotes.
std::vector<std::string> CsvFields(const std::string& line);
