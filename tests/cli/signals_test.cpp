// SIGINT, SIGTERM and SIGHUP to volmira-calc while its workers run: the
// workers are stopped and their folders removed, the rows already out stay,
// stderr says which, and the status is 128 + the signal.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "clirunner.h"
#include "tests/common/runningprocess.h"
#include "tests/settings/tempfolder.h"

namespace {

namespace fs = std::filesystem;
struct SignalCase {
    const char* name;
    int signal;
    bool toGroup;            // to the whole process group, as a terminal's Ctrl-C
    // The swept input: below 1200 μF the quick method refuses, so those rows go out at once.
    const char* capacitance;
    int exitStatus;
    const char* message;     // stderr's last line
    std::size_t outLines;    // the CSV header and the rows written
    friend void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }
};

class SignalDuringSweep : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalDuringSweep, StopsTheWorkersKeepsTheRowsWrittenAndSaysWhich)
{
    const SignalCase& c = GetParam();
    const TempFolder tmpdir;
    const TempFolder streams;
    constexpr std::size_t Workers = 2;
    RunningProcess cli({VOLMIRA_CALC_PROGRAM, "size", "power", "--circuit", "2", "--rated-voltage", "220", "--frequency", "50", "--diode-drop",
                    "0.7", "--output-voltage", "12", "--output-current", "1", "--capacitance", c.capacitance, "--csv",
                    "--jobs", std::to_string(Workers), "--worker", VOLMIRA_CLI_TEST_DIR "/slowworker.sh"},
                       {"TMPDIR=" + tmpdir.Path()}, streams.Path());
    ASSERT_GT(cli.Pid(), 0) << "cannot start volmira-calc";

    // Both workers running, each in its folder, before the signal.
    const std::vector<pid_t> workers = WaitForSlowWorkers(tmpdir.Path(), Workers);
    ASSERT_EQ(workers.size(), Workers) << "the workers did not start\n" << cli.Err();

    ASSERT_NO_FATAL_FAILURE(SignalAndExpectACleanEnd(cli, c.signal, c.toGroup, c.exitStatus, workers, tmpdir.Path()));
    const std::vector<std::string> err = Lines(cli.Err());
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.back(), c.message);
    const std::string out = cli.Out();
    const std::vector<std::string> rows = Lines(out);
    ASSERT_EQ(rows.size(), c.outLines) << out;
    EXPECT_THAT(rows.front(), testing::StartsWith("Capacitance,status,"));
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_THAT(CsvFields(rows[i]).at(1), testing::StartsWith("stopped: ")) << rows[i];
    EXPECT_TRUE(out.ends_with('\n')) << "a row cut short";

    EXPECT_TRUE(fs::is_empty(tmpdir.Path())) << "anything at all left in TMPDIR";
}

INSTANTIATE_TEST_SUITE_P(
    Cli, SignalDuringSweep,
    testing::Values(
        SignalCase{"SigintAfterFourRows", SIGINT, false, "1000:1300:50", 130, "volmira-calc: interrupted: rows 1–4 of 7 written", 5},
        SignalCase{"SigtermAfterOneRow", SIGTERM, false, "1000:5000:1000", 143, "volmira-calc: interrupted: row 1 of 5 written", 2},
        SignalCase{"SighupBeforeAnyRow", SIGHUP, false, "2000:5000:1000", 129, "volmira-calc: interrupted: no rows of 4 written", 1},
        SignalCase{"SigintToTheGroup", SIGINT, true, "1000:5000:1000", 130, "volmira-calc: interrupted: row 1 of 5 written", 2},
        SignalCase{"SigtermToTheGroup", SIGTERM, true, "2000:5000:1000", 143, "volmira-calc: interrupted: no rows of 4 written", 1}),
    [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

}  // namespace
