#pragma once
#include <functional>
#include <string>
#include <vector>

#include "sim/pointrunner.h"

struct WorkerOptions {
    std::string workerPath;   // the volmira-sim executable
    int jobs = 1;             // workers at once
    double timeLimitSeconds = 120.0;  // one worker; then it is killed
    // Extra NAME=VALUE entries for the workers' environment.
    std::vector<std::string> environment;
};

// Runs each design point in a volmira-sim process of its own, started in a
// fresh private empty folder (removed afterwards) with HOME pointing there
// and no SPICE_ settings, so no start-up file the user controls is read.
class WorkerPool : public PointRunner {
public:
    explicit WorkerPool(WorkerOptions options);

    std::vector<PointResult> Run(const std::vector<PointRequest>& requests) override;

    // Called as each result arrives (index into the requests).
    std::function<void(std::size_t, const PointResult&)> onResult;

    // Empty when the worker can be started; otherwise the one message that
    // says why not.
    std::string Unavailable() const;

private:
    WorkerOptions options_;
};

// The volmira-sim beside a program (the folder of /proc/self/exe).
std::string DefaultWorkerPath();
