// The one sweep runner: a cancel from another thread ends the sweep with
// every point not done failed, and a point's exception reaches the caller
// only once the other points have ended.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "sim/sweep.h"
#include "simhelpers.h"
#include "tests/settings/tempfolder.h"

namespace {

std::size_t LinesIn(const std::string& path)
{
    std::ifstream file(path);
    std::size_t lines = 0;
    for (std::string line; std::getline(file, line);)
        ++lines;
    return lines;
}

// Two workers that never answer are running when the cancel comes from
// another thread: both are stopped, the three points not started fail
// unstarted, and no further worker starts.
TEST(SweepRunner, ACancelFromAnotherThreadEndsTheSweepAndFailsThePointsNotDone)
{
    TempFolder folder;
    const std::string worker = folder.File("worker.sh"), started = folder.File("started");
    {
        std::ofstream script(worker);
        script << "#!/bin/sh\necho started >> \"$SWEEP_STARTED\"\nexec sleep 60\n";
    }
    std::filesystem::permissions(worker, std::filesystem::perms::owner_all);
    SweepRunner runner(WorkerOptions{worker, 2, 120.0, {"SWEEP_STARTED=" + started}});

    std::vector<PreparedPoint> points(5);
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i].x = 1000.0 * static_cast<double>(i + 1);
        points[i].design = PowerDesign(4, 12.0, 1.0, points[i].x);
    }
    SweepOptions options;
    options.transformer = GivenTransformer{TransformerType::Toroidal, 30, 12, std::nullopt, std::nullopt};

    std::thread canceller([&] {
        // Bounded, so that a runner that never starts both fails below instead of hanging.
        for (int look = 0; look < 6000 && LinesIn(started) < 2; ++look)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        runner.Cancel();
    });
    std::mutex mutex;
    std::vector<int> reported(points.size(), 0);
    std::vector<SweepPointResult> results(points.size());
    RunSweep(runner, points, options, [&](const SweepPointResult& point) {
        const std::lock_guard lock(mutex);
        ++reported.at(point.index);
        results[point.index] = point;
    });
    canceller.join();

    EXPECT_TRUE(runner.Cancelled());
    EXPECT_FALSE(ProcessPools().Cancelled()) << "the runner's cancel stays its own";
    EXPECT_EQ(LinesIn(started), 2u) << "two workers at once, and none after the cancel";
    int simulated = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(reported[i], 1) << "point " << i;
        EXPECT_EQ(results[i].x, points[i].x) << "point " << i;
        EXPECT_EQ(results[i].failure, CancelledMessage) << "point " << i;
        if (!results[i].corners.empty()) {
            ++simulated;
            EXPECT_EQ(results[i].corners.front().messages, std::vector<std::string>{std::string(CancelledMessage)});
        }
    }
    EXPECT_EQ(simulated, 2) << "the two running points were stopped, the rest never started";

    std::atomic<int> later{0};
    RunSweep(runner, points, options, [&](const SweepPointResult& point) {
        ++later;
        EXPECT_EQ(point.failure, CancelledMessage);
    });
    EXPECT_EQ(later.load(), static_cast<int>(points.size())) << "a cancelled runner fails every point of a later sweep";
}

// Point 0 throws once point 1 has begun; point 1 then still runs a real
// worker to its end before the exception reaches the caller.
TEST(SweepRunner, APointsExceptionIsRethrownOnceTheOtherPointsHaveEnded)
{
    SweepRunner runner(TestWorkers());
    const DesignSetup setup(PowerDesign(4, 12.0, 1.0, 4700.0), DefaultSimDefaults());
    const PointRequest request = setup.CornerRequest(
        setup.Transformer(TransformerType::Toroidal, 30, 12, std::nullopt, std::nullopt), Corner::Rated);

    std::mutex mutex;
    std::condition_variable changed;
    bool secondBegun = false, thrown = false;
    auto waitFor = [&](const bool& flag) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return flag; });
        return flag;
    };
    auto set = [&](bool& flag) {
        const std::lock_guard lock(mutex);
        flag = true;
        changed.notify_all();
    };
    std::atomic<int> running{0};
    std::vector<int> completed(2, -1);
    try {
        runner.Run(2, [&](std::size_t i, PointRunner& pool) {
            ++running;
            if (i == 0) {
                EXPECT_TRUE(waitFor(secondBegun)) << "the two points run side by side";
                --running;
                set(thrown);
                throw std::runtime_error("point 0 broke");
            }
            set(secondBegun);
            EXPECT_TRUE(waitFor(thrown));
            completed[i] = pool.Run({request}).front().completed ? 1 : 0;
            --running;
        });
        ADD_FAILURE() << "the point's exception was not rethrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "point 0 broke");
        EXPECT_EQ(running.load(), 0) << "rethrown while a point still ran";
    }
    EXPECT_EQ(completed[1], 1) << "the other point ran to its end";
    EXPECT_FALSE(runner.Cancelled());
}

}  // namespace
