#include "sim/workerpool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// One started worker.
struct Worker {
    std::size_t index = 0;
    pid_t pid = -1;
    int in = -1, out = -1, err = -1;
    std::string request;
    std::size_t written = 0;
    std::string reply, errors;
    std::filesystem::path folder;
    Clock::time_point deadline;
    bool killed = false;     // past its time limit
    bool cancelled = false;  // by Cancel()
};

// The caller's environment without what would make ngspice read files the
// user controls, HOME pointing at the private folder.
std::vector<std::string> WorkerEnvironment(const std::filesystem::path& folder, const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // The injected failures of the tests pass through; nothing else of ours.
        if (entry.starts_with("HOME=") || entry.starts_with("SPICE_") || entry.starts_with("NGSPICE_") ||
            (entry.starts_with("VOLMIRA_SIM_") && !entry.starts_with("VOLMIRA_SIM_FAIL_ATTEMPTS=")))
            continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + folder.string());
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// A reply that is no result: what became of the worker, in words.
std::string FailureText(const WorkerOptions& options, const Worker& w, int status)
{
    std::string errors = w.errors;
    while (!errors.empty() && (errors.back() == '\n' || errors.back() == '\r'))
        errors.pop_back();
    if (w.cancelled)
        return std::string(CancelledMessage);
    if (w.killed)
        return "the simulation worker did not finish within " +
               std::to_string(static_cast<int>(options.timeLimitSeconds)) + " s and was stopped";
    if (WIFSIGNALED(status))
        return "the simulation worker ended by signal " + std::to_string(WTERMSIG(status)) +
               (errors.empty() ? "" : ": " + errors);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && errors.find("libngspice") != std::string::npos)
        return "the ngspice shared library (Debian package libngspice0) is missing: " + errors;
    return "the simulation worker gave no result (exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
           ")" + (errors.empty() ? "" : ": " + errors);
}

}  // namespace

WorkerPool::WorkerPool(WorkerOptions options) : options_(std::move(options))
{
    if (options_.jobs < 1)
        options_.jobs = 1;
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_[0] = wake_[1] = -1;
}

WorkerPool::~WorkerPool()
{
    CloseFd(wake_[0]);
    CloseFd(wake_[1]);
}

void WorkerPool::Cancel()
{
    cancelled_.store(true);
    if (wake_[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = write(wake_[1], &byte, 1);
    }
}

std::string WorkerPool::Unavailable() const
{
    if (access(options_.workerPath.c_str(), X_OK) != 0)
        return "the simulation worker volmira-sim was not found at " + options_.workerPath;
    return {};
}

std::vector<PointResult> WorkerPool::Run(const std::vector<PointRequest>& requests)
{
    std::vector<PointResult> results(requests.size());
    std::vector<Worker> running;
    std::size_t next = 0;

    auto fail = [&](std::size_t index, std::string message) {
        results[index] = FailedPoint(requests[index], std::move(message));
        if (onResult)
            onResult(index, results[index]);
    };

    auto start = [&](std::size_t index) {
        Worker w;
        w.index = index;
        w.request = ToJson(requests[index]).dump(-1, ' ', false, Json::error_handler_t::replace);
        std::error_code noTemp;
        std::string pattern = (std::filesystem::temp_directory_path(noTemp) / "volmira-sim-XXXXXX").string();
        if (noTemp)
            pattern = "/tmp/volmira-sim-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {  // 0700, private
            fail(index, std::string("no private folder for the worker: ") + std::strerror(errno));
            return;
        }
        w.folder = pattern;
        int inPipe[2], outPipe[2], errPipe[2];
        if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
            fail(index, "no pipes for the worker");
            std::filesystem::remove_all(w.folder);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
        posix_spawn_file_actions_addchdir_np(&actions, w.folder.c_str());
        std::vector<std::string> env = WorkerEnvironment(w.folder, options_.environment);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string path = options_.workerPath;
        char* argv[] = {path.data(), nullptr};
        const int spawned = posix_spawn(&w.pid, path.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(inPipe[0]);
        close(outPipe[1]);
        close(errPipe[1]);
        w.in = inPipe[1];
        w.out = outPipe[0];
        w.err = errPipe[0];
        if (spawned != 0) {
            CloseFd(w.in), CloseFd(w.out), CloseFd(w.err);
            std::filesystem::remove_all(w.folder);
            fail(index, "the simulation worker " + options_.workerPath + " could not be started: " +
                            std::strerror(spawned));
            return;
        }
        fcntl(w.in, F_SETFL, O_NONBLOCK);
        w.deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(options_.timeLimitSeconds));
        running.push_back(std::move(w));
    };

    auto finish = [&](Worker& w) {
        int status = 0;
        waitpid(w.pid, &status, 0);
        CloseFd(w.in), CloseFd(w.out), CloseFd(w.err);
        std::error_code ignored;
        std::filesystem::remove_all(w.folder, ignored);
        PointResult result;
        bool parsed = false;
        if (!w.killed && !w.cancelled && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            try {
                result = PointResultFromJson(Json::parse(w.reply));
                parsed = true;
            } catch (const std::exception& error) {
                result = FailedPoint(requests[w.index],
                                     std::string("the simulation worker's reply cannot be read: ") + error.what());
                parsed = true;
            }
        }
        if (!parsed)
            result = FailedPoint(requests[w.index], FailureText(options_, w, status));
        results[w.index] = std::move(result);
        if (onResult)
            onResult(w.index, results[w.index]);
    };

    // SIGPIPE from a worker that died before reading its request must not end
    // us. Ignored for good, once: pools run side by side on several threads,
    // and one restoring the old action would expose the others.
    static std::once_flag ignoreSigpipe;
    std::call_once(ignoreSigpipe, [] {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, nullptr);
    });

    while (next < requests.size() || !running.empty()) {
        if (cancelled_.load()) {
            for (Worker& w : running) {
                kill(w.pid, SIGKILL);
                w.cancelled = true;
                CloseFd(w.in), CloseFd(w.out), CloseFd(w.err);
                finish(w);
            }
            running.clear();
            for (; next < requests.size(); ++next)
                fail(next, std::string(CancelledMessage));
            break;
        }
        while (next < requests.size() && static_cast<int>(running.size()) < options_.jobs)
            start(next++);
        if (running.empty())
            continue;
        std::vector<pollfd> fds;
        for (Worker& w : running) {
            fds.push_back({w.in, POLLOUT, 0});
            fds.push_back({w.out, POLLIN, 0});
            fds.push_back({w.err, POLLIN, 0});
        }
        fds.push_back({wake_[0], POLLIN, 0});
        int wait = 1000;
        const auto now = Clock::now();
        for (const Worker& w : running)
            wait = std::min<int>(wait, static_cast<int>(std::max<long long>(
                                           0, std::chrono::duration_cast<std::chrono::milliseconds>(w.deadline - now)
                                                      .count() + 1)));
        poll(fds.data(), fds.size(), wait);
        char buffer[65536];
        if (fds.back().revents & POLLIN)
            while (read(wake_[0], buffer, sizeof buffer) > 0) {
            }
        if (cancelled_.load())
            continue;
        for (std::size_t k = 0; k < running.size(); ++k) {
            Worker& w = running[k];
            if (w.in >= 0 && (fds[3 * k].revents & (POLLOUT | POLLERR | POLLHUP))) {
                const ssize_t n = write(w.in, w.request.data() + w.written, w.request.size() - w.written);
                if (n > 0)
                    w.written += static_cast<std::size_t>(n);
                if (n < 0 || w.written == w.request.size())
                    CloseFd(w.in);
            }
            for (int s = 1; s <= 2; ++s) {
                int& fd = s == 1 ? w.out : w.err;
                if (fd < 0 || !(fds[3 * k + s].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n > 0)
                    (s == 1 ? w.reply : w.errors).append(buffer, static_cast<std::size_t>(n));
                else
                    CloseFd(fd);
            }
            if (!w.killed && Clock::now() >= w.deadline) {
                kill(w.pid, SIGKILL);
                w.killed = true;
                CloseFd(w.in);
            }
        }
        for (std::size_t k = running.size(); k-- > 0;) {
            Worker& w = running[k];
            if (w.out < 0 && w.err < 0) {
                finish(w);
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
    }
    return results;
}

std::string DefaultWorkerPath()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / "volmira-sim").string();
}
