#pragma once
// A program started in a process group of its own, as a shell's job is, so
// that a test can signal it (or its group) while it runs and then look at
// what it left: its status, its two streams, its workers.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace runningprocess {

// What the file holds; as much as could be read when it went away meanwhile
// (a process's /proc entry), never an exception.
inline std::string ReadText(const std::string& path)
{
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

}  // namespace runningprocess

class RunningProcess {
public:
    using Clock = std::chrono::steady_clock;

    // `environment` entries (NAME=VALUE) replace the test's own of that name;
    // stdout and stderr go to files in `streamsFolder`. SIGINT, SIGTERM and
    // SIGHUP start at their default actions.
    RunningProcess(std::vector<std::string> argv, const std::vector<std::string>& environment,
                   const std::string& streamsFolder)
        : outPath_(streamsFolder + "/stdout"), errPath_(streamsFolder + "/stderr")
    {
        std::vector<char*> args;
        for (std::string& argument : argv)
            args.push_back(argument.data());
        args.push_back(nullptr);
        std::vector<std::string> env = environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view entry = *e;
            bool replaced = false;
            for (const std::string& own : environment)
                replaced = replaced || entry.substr(0, entry.find('=') + 1) == own.substr(0, own.find('=') + 1);
            if (!replaced)
                env.emplace_back(entry);
        }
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
        sigset_t defaults;
        sigemptyset(&defaults);
        for (const int s : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&defaults, s);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
        if (posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RunningProcess()
    {
        if (pid_ > 0 && !status_) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // The wait status once it ended before `limit`; none while it runs on.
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
    std::string Out() const { return runningprocess::ReadText(outPath_); }
    std::string Err() const { return runningprocess::ReadText(errPath_); }

private:
    std::string outPath_, errPath_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// The process ids that tests/cli/slowworker.sh left in its folders under
// `tmpdir`, once at least `count` of them are there (or 30 s have passed).
inline std::vector<pid_t> WaitForSlowWorkers(const std::string& tmpdir, std::size_t count)
{
    std::vector<pid_t> pids;
    const auto limit = RunningProcess::Clock::now() + std::chrono::seconds(30);
    for (;;) {
        pids.clear();
        std::error_code ignored;
        for (const std::filesystem::directory_entry& folder : std::filesystem::directory_iterator(tmpdir, ignored)) {
            std::ifstream started(folder.path() / "started");
            pid_t pid = 0;
            if (started >> pid)
                pids.push_back(pid);
        }
        if (pids.size() >= count || RunningProcess::Clock::now() >= limit)
            return pids;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// No process of that id is left.
inline bool ProcessGone(pid_t pid)
{
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// One process as its /proc/PID/stat line shows it.
struct ProcessState {
    pid_t pid;
    char state;  // 'Z' for a zombie
    pid_t parent;
    pid_t group;
    std::string command;
};

// Every process of the machine as /proc shows it now; one gone meanwhile is
// left out.
inline std::vector<ProcessState> Processes()
{
    std::vector<ProcessState> all;
    std::error_code ignored;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = runningprocess::ReadText((entry.path() / "stat").string());
        // pid (command) state ppid pgrp …; the command may hold spaces and parentheses.
        const std::size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        char state = '?';
        long parent = 0, pgrp = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %ld %ld", &state, &parent, &pgrp) == 3)
            all.push_back({static_cast<pid_t>(std::stol(name)), state, static_cast<pid_t>(parent),
                           static_cast<pid_t>(pgrp), stat.substr(open + 1, close - open - 1)});
    }
    return all;
}

// The processes of a process group, each as its id, state and command
// ("1234 S sleep"), zombies included.
inline std::vector<std::string> ProcessesInGroup(pid_t group)
{
    std::vector<std::string> found;
    for (const ProcessState& p : Processes())
        if (p.group == group)
            found.push_back(std::to_string(p.pid) + " " + p.state + " " + p.command);
    return found;
}

// The worker folders (volmira-sim-XXXXXX) left in `tmpdir`.
inline std::vector<std::string> WorkerFoldersIn(const std::string& tmpdir)
{
    std::vector<std::string> left;
    std::error_code ignored;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(tmpdir, ignored))
        if (entry.path().filename().string().starts_with("volmira-sim-"))
            left.push_back(entry.path().string());
    return left;
}

// Sends `signal` to the process (or its whole group) and checks how it
// ended: by itself within 10 s with `exitStatus`, leaving no process in its
// group, none of `workers` and no worker folder in `tmpdir`.
inline void SignalAndExpectACleanEnd(RunningProcess& process, int signal, bool toGroup, int exitStatus,
                                     const std::vector<pid_t>& workers, const std::string& tmpdir)
{
    ASSERT_EQ(kill(toGroup ? -process.Pid() : process.Pid(), signal), 0);
    // The slow worker sleeps 30 s: a run that ends well before is one the signal ended.
    const std::optional<int> status = process.WaitUntil(RunningProcess::Clock::now() + std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value()) << "still running 10 s after the signal";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << "\n" << process.Err();
    EXPECT_EQ(WEXITSTATUS(*status), exitStatus) << process.Err();
    EXPECT_EQ(ProcessesInGroup(process.Pid()), std::vector<std::string>{}) << "processes are left in the group";
    for (const pid_t worker : workers)
        EXPECT_TRUE(ProcessGone(worker)) << "worker " << worker << " still runs";
    EXPECT_EQ(WorkerFoldersIn(tmpdir), std::vector<std::string>{});
}
