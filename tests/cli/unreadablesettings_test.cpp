// A settings file that is there and cannot be read: volmira-calc says so and
// why, and never calls it damaged or missing. Permissions never stop the
// superuser, so as root the program runs as nobody through setpriv.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "settings/settingsfile.h"
#include "tests/common/runningprocess.h"
#include "tests/settings/tempfolder.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* Setpriv = "/usr/bin/setpriv";

// The command line that runs volmira-calc as a user whom permissions stop.
std::vector<std::string> Unprivileged(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), VOLMIRA_CALC_PROGRAM);
    if (geteuid() == 0)
        arguments.insert(arguments.begin(), {Setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"});
    return arguments;
}

struct Ended {
    int status = -1;
    std::string err;
};

std::optional<Ended> RunToEnd(const std::vector<std::string>& argv)
{
    const TempFolder streams;
    RunningProcess run(argv, {}, streams.Path());
    const std::optional<int> status = run.WaitUntil(RunningProcess::Clock::now() + std::chrono::seconds(30));
    if (!status || !WIFEXITED(*status))
        return std::nullopt;
    return Ended{WEXITSTATUS(*status), run.Err()};
}

TEST(UnreadableSettings, IsToldWithItsReasonNeverAsDamaged)
{
    if (geteuid() == 0) {
        if (access(Setpriv, X_OK) != 0)
            GTEST_SKIP() << "running as root without " << Setpriv << ": root's reads are never refused";
        const std::optional<Ended> probe = RunToEnd(Unprivileged({"--version"}));
        if (!probe || probe->status != 0)
            GTEST_SKIP() << "nobody (65534) cannot run " << VOLMIRA_CALC_PROGRAM << ": root's reads are never refused";
    }
    TempFolder folder;
    ASSERT_TRUE(WriteSettingsFile(folder.Path(), SettingsRecord{}).ok());
    chmod(folder.Path().c_str(), 0755);
    chmod(folder.File("Cini.dat").c_str(), 0200);
    const std::string file = folder.File("Cini.dat");
    const std::vector<std::string> commands[] = {
        {"settings", file},
        {"settings", folder.Path()},
        {"power", "--settings", file},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command.back());
        const std::optional<Ended> run = RunToEnd(Unprivileged(command));
        ASSERT_TRUE(run.has_value()) << "volmira-calc did not end by itself";
        EXPECT_EQ(run->status, 64);
        EXPECT_EQ(run->err, "volmira-calc: cannot read settings file " + file + ": Permission denied\n");
        EXPECT_THAT(run->err, Not(HasSubstr("damaged")));
    }
}

}  // namespace
