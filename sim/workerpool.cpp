#include "sim/workerpool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

#include "sim/replycheck.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Real replies, waveforms included, are a few hundred kilobytes; anything
// beyond this is a worker gone wrong, not a result to buffer.
constexpr std::size_t ReplyLimit = std::size_t{64} << 20;
constexpr std::size_t ErrorsKept = std::size_t{64} << 10;  // of a worker's stderr
// Folders of ours this old belong to no living run: a parent killed outright
// cannot remove its workers' folders itself.
constexpr auto StaleFolderAge = std::chrono::hours(24);
constexpr std::string_view FolderPrefix = "volmira-sim-";

// A descriptor closed when its holder goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Fd() { Close(); }
    int Get() const { return fd_; }
    bool Open() const { return fd_ >= 0; }
    void Close()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

struct Pipe {
    Fd read, write;
};

// False (errno set) when the descriptors ran out.
bool MakePipe(Pipe& p)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    p.read = Fd(fds[0]);
    p.write = Fd(fds[1]);
    return true;
}

// Why a worker was ended before it finished by itself.
enum class Ending { None, TimedOut, Cancelled, TooLarge };

// The workers of every pool in this process that hold descriptors, from
// their first pipe until their folder is gone.
std::atomic<int> LiveWorkers{0};

// Two descriptors held back for removing a worker's folder (its own and the
// worker's inside it) however short descriptors run: starts, which take
// descriptors, and removals, which first give the two back, take turns.
class FolderReserve {
public:
    static FolderReserve& Get()
    {
        static FolderReserve reserve;
        return reserve;
    }
    std::unique_lock<std::mutex> Hold() { return std::unique_lock(mutex_); }
    void Remove(const fs::path& folder)
    {
        // Mostly empty (the worker removes its own folder inside): that
        // takes no descriptor at all.
        if (rmdir(folder.c_str()) == 0 || errno == ENOENT)
            return;
        const std::lock_guard lock(mutex_);
        for (Fd& fd : spare_)
            fd.Close();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        Refill();
    }

private:
    FolderReserve() { Refill(); }
    void Refill()
    {
        for (Fd& fd : spare_)
            if (!fd.Open())
                fd = Fd(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    std::mutex mutex_;
    Fd spare_[2];
};

// The write end stays open in this process until it ends, however it ends;
// every worker holds the read end as descriptor 3 and exits at its hang-up.
// Above the standard descriptors, so that the spawn's dup2 always copies it
// (and so clears close-on-exec) for the worker alone.
int ParentLifeline()
{
    static const int readEnd = [] {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return -1;
        const int high = fcntl(fds[0], F_DUPFD_CLOEXEC, 10);
        close(fds[0]);
        return high;  // the write end fds[1] is never closed
    }();
    return readEnd;
}

// The caller's environment without what would make ngspice read files the
// user controls; HOME and TMPDIR point at the private folder.
std::vector<std::string> WorkerEnvironment(const fs::path& folder, bool lifeline, const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // None of ours passes: the lifeline is set below.
        if (entry.starts_with("HOME=") || entry.starts_with("TMPDIR=") || entry.starts_with("SPICE_") ||
            entry.starts_with("NGSPICE_") || entry.starts_with("VOLMIRA_SIM_"))
            continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + folder.string());
    env.push_back("TMPDIR=" + folder.string());
    if (lifeline)
        env.push_back(std::string(ParentFdVariable) + "=3");
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::string Seconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// A reply that is no result: what became of the worker, in words.
std::string FailureText(const WorkerOptions& options, Ending ending, int status, std::string errors)
{
    while (!errors.empty() && (errors.back() == '\n' || errors.back() == '\r'))
        errors.pop_back();
    switch (ending) {
    case Ending::Cancelled: return std::string(CancelledMessage);
    case Ending::TimedOut:
        return "the simulation worker did not finish within " + Seconds(options.timeLimitSeconds) +
               " s and was stopped";
    case Ending::TooLarge:
        return "reply too large: the simulation worker wrote over " + std::to_string(ReplyLimit >> 20) +
               " MiB and was stopped";
    case Ending::None: break;
    }
    if (WIFSIGNALED(status))
        return "the simulation worker ended by signal " + std::to_string(WTERMSIG(status)) +
               (errors.empty() ? "" : ": " + errors);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && errors.find("libngspice") != std::string::npos)
        return "the ngspice shared library (Debian package libngspice0) is missing: " + errors;
    return "the simulation worker gave no result (exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
           ")" + (errors.empty() ? "" : ": " + errors);
}

// Reads what a pipe holds now, a bounded amount, so that a worker writing
// without pause cannot keep the loop here: at most a full pipe, which is all
// a worker that has ended can have left. False at its end or on an error.
bool ReadAvailable(int fd, std::string& sink, std::size_t keep)
{
    char buffer[65536];
    for (int chunk = 0; chunk < 16; ++chunk) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            if (sink.size() <= keep)
                sink.append(buffer, std::min(static_cast<std::size_t>(n), keep + 1 - sink.size()));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && errno == EAGAIN;
    }
    return true;
}

// Starts the worker in its folder, leading a group of its own, with the
// pipes as its standard streams and the lifeline as descriptor 3; the
// signals this process ignores or blocks are back at their defaults there.
// Returns posix_spawn's error.
int Spawn(const std::string& workerPath, const fs::path& folder, const Pipe& in, const Pipe& out, const Pipe& err,
          const std::vector<std::string>& extra, pid_t& pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read.Get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write.Get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write.Get(), STDERR_FILENO);
    const int lifeline = ParentLifeline();
    if (lifeline >= 0)
        posix_spawn_file_actions_adddup2(&actions, lifeline, 3);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<std::string> env = WorkerEnvironment(folder, lifeline >= 0, extra);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = workerPath;
    char* argv[] = {path.data(), nullptr};
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawned;
}

void RemoveStaleFolders(const fs::path& temp)
{
    std::error_code error;
    const auto oldest = fs::file_time_type::clock::now() - StaleFolderAge;
    for (fs::directory_iterator it(temp, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        const fs::path path = it->path();
        if (!path.filename().string().starts_with(FolderPrefix))
            continue;
        struct stat info {};
        // lstat: a link is never followed, whatever it points at.
        if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
            continue;
        std::error_code ignored;
        if (fs::last_write_time(path, ignored) < oldest && !ignored)
            fs::remove_all(path, ignored);
    }
}

fs::path TempFolder()
{
    std::error_code noTemp;
    fs::path temp = fs::temp_directory_path(noTemp);
    return noTemp ? fs::path("/tmp") : temp;
}

// One worker from its start to its reaping. It leads a process group of its
// own, so that whatever it starts ends with it.
class Worker {
public:
    enum class Start { Started, Failed, NoDescriptors };

    Worker(std::size_t index, const PointRequest& request)
        : index_(index), request_(ToJson(request).dump(-1, ' ', false, Json::error_handler_t::replace))
    {
    }
    std::size_t Index() const { return index_; }
    bool Reaped() const { return status_.has_value(); }

    // Makes its private folder and pipes and starts it there; on Failed,
    // `failure` says why. Unless Started, nothing of it is left.
    Start Spawn(const WorkerOptions& options, const fs::path& temp, std::string& failure);
    // Its four descriptors for the poll; `wait` lowered to what its deadline allows.
    void Watch(std::vector<pollfd>& fds, int& wait, Clock::time_point now) const;
    // After the poll (`polled` its four entries): feeds and drains its pipes,
    // stops it at its deadline or a reply too large, reaps it once ended.
    void Pump(const pollfd* polled);
    // Ends it early: the whole group is killed and its pipes are no longer read.
    void Stop(Ending why);
    // Once reaped: every descriptor closed, the folder gone; its result, or
    // the failure in words.
    PointResult Finish(const WorkerOptions& options, const PointRequest& request);

private:
    void Reap();
    void ReleaseFolder()
    {
        FolderReserve::Get().Remove(folder_);
        --LiveWorkers;
    }

    std::size_t index_;
    std::string request_;
    std::size_t written_ = 0;
    pid_t pid_ = -1;
    Fd pidfd_;  // readable when the worker ends; without it the loop looks every few milliseconds
    Fd in_, out_, err_;
    std::string reply_, errors_;
    fs::path folder_;
    Clock::time_point deadline_;
    Ending ending_ = Ending::None;
    std::optional<int> status_;  // once reaped
};

Worker::Start Worker::Spawn(const WorkerOptions& options, const fs::path& temp, std::string& failure)
{
    std::string pattern = (temp / (std::string(FolderPrefix) + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {  // 0700, private
        failure = std::string("no private folder for the worker: ") + std::strerror(errno);
        return Start::Failed;
    }
    folder_ = pattern;
    // Counted from its first descriptor on, so that another pool short of
    // descriptors waits for this one instead of failing its point.
    ++LiveWorkers;
    std::unique_lock descriptors = FolderReserve::Get().Hold();
    Pipe in, out, err;
    int why = 0;
    if (!MakePipe(in) || !MakePipe(out) || !MakePipe(err)) {
        why = errno;
        failure = std::string("no pipes for the worker: ") + std::strerror(why);
    } else if ((why = ::Spawn(options.workerPath, folder_, in, out, err, options.environment, pid_)) != 0) {
        failure = "the simulation worker " + options.workerPath + " could not be started: " + std::strerror(why);
    }
    if (why != 0) {
        in = {}, out = {}, err = {};
        descriptors.unlock();
        ReleaseFolder();
        return why == EMFILE || why == ENFILE ? Start::NoDescriptors : Start::Failed;
    }
    in_ = std::move(in.write);
    out_ = std::move(out.read);
    err_ = std::move(err.read);
    for (const Fd* fd : {&in_, &out_, &err_})
        fcntl(fd->Get(), F_SETFL, O_NONBLOCK);
    pidfd_ = Fd(static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)));
    descriptors.unlock();
    deadline_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(options.timeLimitSeconds));
    return Start::Started;
}

void Worker::Watch(std::vector<pollfd>& fds, int& wait, Clock::time_point now) const
{
    fds.push_back({in_.Get(), POLLOUT, 0});
    fds.push_back({out_.Get(), POLLIN, 0});
    fds.push_back({err_.Get(), POLLIN, 0});
    fds.push_back({pidfd_.Get(), POLLIN, 0});
    if (!pidfd_.Open() || ending_ != Ending::None)
        wait = std::min(wait, 10);
    else
        wait = std::min(wait, static_cast<int>(std::max<long long>(
                                  0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now).count() +
                                         1)));
}

void Worker::Pump(const pollfd* polled)
{
    if (in_.Open() && (polled[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
        const ssize_t n = write(in_.Get(), request_.data() + written_, request_.size() - written_);
        if (n > 0)
            written_ += static_cast<std::size_t>(n);
        if ((n < 0 && errno != EAGAIN) || written_ == request_.size())
            in_.Close();
    }
    if (out_.Open() && (polled[1].revents & (POLLIN | POLLHUP | POLLERR)) &&
        !ReadAvailable(out_.Get(), reply_, ReplyLimit))
        out_.Close();
    if (err_.Open() && (polled[2].revents & (POLLIN | POLLHUP | POLLERR)) &&
        !ReadAvailable(err_.Get(), errors_, ErrorsKept))
        err_.Close();
    if (reply_.size() > ReplyLimit)
        Stop(Ending::TooLarge);
    if (Clock::now() >= deadline_)
        Stop(Ending::TimedOut);
    Reap();
}

// Ended, not yet reaped: the group is killed while the worker's pid still
// names it, then what the pipes hold is taken, without waiting for an end
// that a process left behind may never give.
void Worker::Reap()
{
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0)
        return;
    killpg(pid_, SIGKILL);
    if (out_.Open())
        ReadAvailable(out_.Get(), reply_, ReplyLimit);
    if (err_.Open())
        ReadAvailable(err_.Get(), errors_, ErrorsKept);
    if (reply_.size() > ReplyLimit)
        ending_ = Ending::TooLarge;
    int status = 0;
    waitpid(pid_, &status, 0);  // a zombie: returns at once
    status_ = status;
}

void Worker::Stop(Ending why)
{
    if (ending_ != Ending::None || status_)
        return;
    ending_ = why;
    killpg(pid_, SIGKILL);
    in_.Close(), out_.Close(), err_.Close();
}

PointResult Worker::Finish(const WorkerOptions& options, const PointRequest& request)
{
    in_.Close(), out_.Close(), err_.Close(), pidfd_.Close();
    ReleaseFolder();
    const int status = *status_;
    if (ending_ != Ending::None || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return FailedPoint(request, FailureText(options, ending_, status, std::move(errors_)));
    PointResult result;
    try {
        result = PointResultFromJson(Json::parse(reply_));
    } catch (const std::exception& error) {
        return FailedPoint(request, std::string("the simulation worker's reply cannot be read: ") + error.what());
    }
    if (const std::string damage = ReplyDamage(request, result); !damage.empty())
        return FailedPoint(request, "the simulation worker's reply is damaged: " + damage);
    return result;
}

// Waits until a worker's pipe or end, its deadline, or a cancel needs the
// loop (a starved pool looks again soon); the poll's entries, four per
// worker and the wake pipe's last.
std::vector<pollfd> WaitForWorkers(const std::vector<Worker>& running, int wake, bool starved)
{
    std::vector<pollfd> fds;
    const auto now = Clock::now();
    int wait = starved ? 20 : 1000;
    for (const Worker& w : running)
        w.Watch(fds, wait, now);
    fds.push_back({wake, POLLIN, 0});
    poll(fds.data(), fds.size(), wait);
    if (fds.back().revents & POLLIN) {
        char drain[64];
        while (read(wake, drain, sizeof drain) > 0) {
        }
    }
    return fds;
}

// One Run's points: the workers running, the next point to start, the
// results as they arrive.
class Batch {
public:
    Batch(const WorkerOptions& options, const std::vector<PointRequest>& requests,
          const std::function<void(std::size_t, const PointResult&)>& onResult)
        : options_(options), requests_(requests), onResult_(onResult), results_(requests.size()),
          capacity_(static_cast<std::size_t>(options.jobs))
    {
    }
    bool Done() const { return next_ == requests_.size() && running_.empty(); }
    bool Idle() const { return running_.empty(); }
    std::vector<PointResult> TakeResults() { return std::move(results_); }

    // Stops the running workers and fails the points not started.
    void Cancel()
    {
        for (Worker& w : running_)
            w.Stop(Ending::Cancelled);
        for (; next_ < requests_.size(); ++next_)
            Fail(next_, std::string(CancelledMessage));
    }
    // Starts points while workers are free. True when a point waits for a
    // worker of another pool to give descriptors back.
    bool Start(const fs::path& temp);
    // Waits for the running workers and moves them on; reports the reaped.
    void Pump(int wake, bool starved);

private:
    void Report(std::size_t index, PointResult result)
    {
        results_[index] = std::move(result);
        if (onResult_)
            onResult_(index, results_[index]);
    }
    void Fail(std::size_t index, std::string message) { Report(index, FailedPoint(requests_[index], message)); }

    const WorkerOptions& options_;
    const std::vector<PointRequest>& requests_;
    const std::function<void(std::size_t, const PointResult&)>& onResult_;
    std::vector<PointResult> results_;
    std::vector<Worker> running_;
    std::size_t next_ = 0;
    std::size_t capacity_;  // lowered to the workers that could start when descriptors ran short
};

bool Batch::Start(const fs::path& temp)
{
    while (next_ < requests_.size() && running_.size() < capacity_) {
        Worker w(next_, requests_[next_]);
        std::string failure;
        const Worker::Start started = w.Spawn(options_, temp, failure);
        if (started == Worker::Start::Started) {
            running_.push_back(std::move(w));
        } else if (started == Worker::Start::NoDescriptors && !running_.empty()) {
            capacity_ = running_.size();
            return false;
        } else if (started == Worker::Start::NoDescriptors && LiveWorkers.load() > 0) {
            return true;
        } else if (started == Worker::Start::NoDescriptors) {
            Fail(next_, "the simulation worker could not be started: too few file descriptors are left (" +
                            std::string(std::strerror(EMFILE)) + ")");
        } else {
            Fail(next_, failure);
        }
        ++next_;
    }
    return false;
}

void Batch::Pump(int wake, bool starved)
{
    const std::vector<pollfd> fds = WaitForWorkers(running_, wake, starved);
    for (std::size_t k = 0; k < running_.size(); ++k)
        running_[k].Pump(&fds[4 * k]);
    for (std::size_t k = running_.size(); k-- > 0;)
        if (running_[k].Reaped()) {
            const std::size_t index = running_[k].Index();
            Report(index, running_[k].Finish(options_, requests_[index]));
            running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(k));
        }
}

// SIGPIPE from a worker that died before reading its request must not end
// us. Ignored for good, once: pools run side by side on several threads,
// and one restoring the old action would expose the others.
void IgnoreSigpipe()
{
    static std::once_flag ignoreSigpipe;
    std::call_once(ignoreSigpipe, [] {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, nullptr);
    });
}

}  // namespace

WorkerPool::WorkerPool(WorkerOptions options) : options_(std::move(options))
{
    if (options_.jobs < 1)
        options_.jobs = 1;
    // Once, here: the worker starts in its private folder, where a relative
    // path would no longer lead to it.
    if (!options_.workerPath.empty() && fs::path(options_.workerPath).is_relative()) {
        std::error_code error;
        const fs::path absolute = fs::absolute(options_.workerPath, error);
        if (!error)
            options_.workerPath = absolute.lexically_normal().string();
    }
    // What every worker needs first, before this pool's own descriptors.
    FolderReserve::Get();
    ParentLifeline();
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_[0] = wake_[1] = -1;
}

WorkerPool::~WorkerPool()
{
    for (int fd : wake_)
        if (fd >= 0)
            close(fd);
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
    IgnoreSigpipe();
    const fs::path temp = TempFolder();
    if (!staleFoldersRemoved_) {
        RemoveStaleFolders(temp);
        staleFoldersRemoved_ = true;
    }
    Batch batch(options_, requests, onResult);
    while (!batch.Done()) {
        if (cancelled_.load())
            batch.Cancel();
        const bool starved = batch.Start(temp);
        if (!batch.Idle() || starved)
            batch.Pump(wake_[0], starved);
    }
    return batch.TakeResults();
}

std::string DefaultWorkerPath()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / "volmira-sim").string();
}
