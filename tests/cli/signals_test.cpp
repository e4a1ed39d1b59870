// SIGINT, SIGTERM and SIGHUP to volmira-calc while its workers run: the
// workers are stopped and their folders removed, the rows already out stay,
// stderr says which, and the status is 128 + the signal.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "clirunner.h"
#include "tests/settings/tempfolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// volmira-calc started in a process group of its own, with TMPDIR set to a
// private folder and both streams into files, so that the test can look at
// its workers while it runs.
class RunningCli {
public:
    RunningCli(const std::vector<std::string>& arguments, const std::string& tmpdir, const TempFolder& streams)
        : outPath_(streams.File("out")), errPath_(streams.File("err"))
    {
        std::vector<std::string> all{VOLMIRA_CALC_PROGRAM};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> env{"TMPDIR=" + tmpdir};
        for (char** e = environ; *e != nullptr; ++e)
            if (!std::string_view(*e).starts_with("TMPDIR="))
                env.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Its own group, as a shell's job is; the signals at their defaults.
        sigset_t defaults;
        sigemptyset(&defaults);
        for (const int s : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&defaults, s);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
        if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RunningCli()
    {
        if (pid_ > 0 && !status_) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    RunningCli(const RunningCli&) = delete;
    RunningCli& operator=(const RunningCli&) = delete;

    pid_t Pid() const { return pid_; }
    // The wait status once it ended within the limit; none when it did not.
    std::optional<int> WaitUntil(Clock::time_point limit)
    {
        while (!status_ && Clock::now() < limit) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_)
                status_ = status;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status_;
    }
    std::string Out() const { return ReadText(outPath_); }
    std::string Err() const { return ReadText(errPath_); }

private:
    std::string outPath_, errPath_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// The process ids the slow worker left in its folders under `tmpdir`.
std::vector<pid_t> StartedWorkers(const std::string& tmpdir)
{
    std::vector<pid_t> pids;
    std::error_code ignored;
    for (const fs::directory_entry& folder : fs::directory_iterator(tmpdir, ignored)) {
        std::ifstream started(folder.path() / "started");
        pid_t pid = 0;
        if (started >> pid)
            pids.push_back(pid);
    }
    return pids;
}

bool ProcessGone(pid_t pid)
{
    return kill(pid, 0) != 0 && errno == ESRCH;
}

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
    RunningCli cli({"size", "power", "--circuit", "2", "--rated-voltage", "220", "--frequency", "50", "--diode-drop",
                    "0.7", "--output-voltage", "12", "--output-current", "1", "--capacitance", c.capacitance, "--csv",
                    "--jobs", std::to_string(Workers), "--worker", VOLMIRA_CLI_TEST_DIR "/slowworker.sh"},
                   tmpdir.Path(), streams);
    ASSERT_GT(cli.Pid(), 0) << "cannot start volmira-calc";

    // Both workers running, each in its folder, before the signal.
    std::vector<pid_t> workers;
    for (const auto limit = Clock::now() + std::chrono::seconds(30);
         workers.size() < Workers && Clock::now() < limit; workers = StartedWorkers(tmpdir.Path()))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(workers.size(), Workers) << "the workers did not start\n" << cli.Err();

    ASSERT_EQ(kill(c.toGroup ? -cli.Pid() : cli.Pid(), c.signal), 0);
    // The slow worker sleeps 30 s: a run that ends well before is one the signal ended.
    const std::optional<int> status = cli.WaitUntil(Clock::now() + std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value()) << "volmira-calc was still running 10 s after the signal";

    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), c.exitStatus);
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

    EXPECT_TRUE(ProcessGone(-cli.Pid())) << "processes are left in the group";
    for (const pid_t worker : workers)
        EXPECT_TRUE(ProcessGone(worker)) << "worker " << worker << " still runs";
    EXPECT_TRUE(fs::is_empty(tmpdir.Path())) << "folders are left in TMPDIR";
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
