#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/pointrunner.h"
#include "sim/simdefaults.h"

struct WorkerOptions {
    std::string workerPath;   // the volmira-sim executable
    int jobs = 1;             // workers at once
    double timeLimitSeconds = DefaultSimDefaults().workerSeconds;  // one worker; then it is killed
    // Extra NAME=VALUE entries for the workers' environment.
    std::vector<std::string> environment;
};

// Runs each design point in a volmira-sim process of its own, started in a
// fresh private empty folder (removed afterwards) with HOME and TMPDIR
// pointing there and no SPICE_ settings, so no start-up file the user
// controls is read. Each worker leads a process group of its own, killed
// whole when its run ends; the time limit holds whatever the worker does
// with its pipes, and a reply over 64 MiB fails its point. While file
// descriptors are short fewer workers run: a point waits while another
// worker of this process holds them, and fails alone when none does. The
// first Run removes our own folders of
// workers older than a day, which a parent killed outright leaves behind.
class WorkerPool : public PointRunner {
public:
    explicit WorkerPool(WorkerOptions options);
    ~WorkerPool() override;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    std::vector<PointResult> Run(const std::vector<PointRequest>& requests) override;

    // Called on Run's thread as each result arrives (index into that Run's
    // requests), cancelled ones included.
    std::function<void(std::size_t, const PointResult&)> onResult;

    // Safe from any thread: kills the running workers and makes Run return
    // at once, every point not completed failed with CancelledMessage. The
    // pool stays cancelled: later Runs fail every point the same way, so a
    // sizing of many Runs ends too.
    void Cancel();
    bool Cancelled() const { return cancelled_.load(); }

    // Empty when the worker can be started; otherwise the one message that
    // says why not.
    std::string Unavailable() const;

private:
    WorkerOptions options_;
    std::atomic<bool> cancelled_{false};
    int wake_[2] = {-1, -1};  // Cancel() writes here to end Run's wait
    bool staleFoldersRemoved_ = false;
};

inline constexpr std::string_view CancelledMessage = "已取消";

// Names, in a worker's environment, the descriptor it holds of a pipe whose
// other end only its parent has: the worker exits when that pipe hangs up,
// so it never outlives its parent, even one killed outright.
inline constexpr std::string_view ParentFdVariable = "VOLMIRA_SIM_PARENT_FD";

// The volmira-sim beside a program (the folder of /proc/self/exe).
std::string DefaultWorkerPath();
