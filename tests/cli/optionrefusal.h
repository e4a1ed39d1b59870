#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "clirunner.h"

// A command line whose options are refused before any simulation.
struct OptionRefusal {
    const char* name;
    const char* command;  // "verify" or "size"
    bool regulated;
    std::vector<std::string> options;
    const char* message;
};

inline void PrintTo(const OptionRefusal& c, std::ostream* os) { *os << c.name; }

// A usage error (exit 64) naming the option and what it takes, and nothing
// on standard output.
inline void ExpectRefused(const OptionRefusal& c)
{
    std::vector<std::string> args = {c.command, c.regulated ? "regulated" : "power", "--circuit", "0",
                                     "--rated-voltage", "220", "--frequency", "50", "--diode-drop", "0.7",
                                     "--output-voltage", "12", "--output-current", "1", "--capacitance", "4700",
                                     "--jobs", "1"};
    if (c.regulated)
        args.insert(args.end(), {"--lowest-voltage", "198", "--regulator-drop", "2"});
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, 64) << run.err;
    EXPECT_THAT(run.err, ::testing::HasSubstr(c.message));
    EXPECT_EQ(run.out, "");
}
