// A tolerance analysis of 1000 samples on W = min(4, cores) workers against
// the pool kept busy: its wall time within 1.1 × (the runs the samples
// need × one steady run ÷ W). One steady run is measured here as a whole
// worker process, start included: the mean of the first samples' runs, one
// after the other on one worker. The design is the regulated bridge, 12 V
// at 1 A from 4700 μF with a given 50 VA, 15 V transformer: two runs per
// sample, at its own and at rated mains.
//
//   bench_tolerance            (counters: oneRun_s, runs, target_s, ratio)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "calc/rectifiercalculation.h"
#include "sim/simdefaults.h"
#include "sim/sweep.h"
#include "sim/tolerance.h"
#include "sim/verification.h"
#include "sim/workerpool.h"

namespace {

constexpr std::size_t Samples = 1000;
constexpr std::size_t TimedSamples = 20;  // whose runs give one steady run's time

WorkerOptions Workers(int jobs)
{
    return WorkerOptions{VOLMIRA_SIM_PROGRAM, jobs, 120.0, {}};
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ToleranceOnThePool(benchmark::State& state)
{
    EngineState engine;
    const RegulatedInputs in{220.0f, 198.0f, 50.0f, 0.7f, 2.0f, 12.0f, 1.0f, 4700.0f};
    const QuickDesign quick = DesignOfPage({Page::Regulated, 0, {}, in}, {0, "定制"}, engine, {});
    const DesignSetup setup(quick.design.value(), DefaultSimDefaults());
    const GivenTransformer given{TransformerType::Toroidal, 50.0, 15.0, std::nullopt, std::nullopt};
    WorkerPool single(Workers(1));
    const TransformerChoice transformer = RunVerification(setup, given, single, false).transformer;
    TolerancePlan plan = DefaultTolerancePlan(setup);
    plan.samples = Samples;
    const std::vector<DrawnParameters> drawn = DrawSamples(plan);
    std::size_t runs = 0;
    for (const DrawnParameters& d : drawn)
        runs += SampleRequests(setup, transformer, plan, d).size();
    const int workers = static_cast<int>(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));

    for (auto _ : state) {
        // One steady run: each request of the first samples in a process of
        // its own, one at a time.
        std::size_t timedRuns = 0;
        const auto serial = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < TimedSamples; ++i)
            for (const PointRequest& request : SampleRequests(setup, transformer, plan, drawn[i])) {
                if (!single.Run({request}).front().completed)
                    state.SkipWithError("a timed run failed");
                ++timedRuns;
            }
        const double oneRun = SecondsSince(serial) / static_cast<double>(timedRuns);

        SweepRunner runner(Workers(workers));
        const auto start = std::chrono::steady_clock::now();
        const ToleranceResult result = RunTolerance(setup, transformer, plan, runner);
        const double wall = SecondsSince(start);
        state.SetIterationTime(wall);
        if (result.failed > 0)
            state.SkipWithError("a sample failed");
        const double target = 1.1 * static_cast<double>(runs) * oneRun / static_cast<double>(workers);
        state.counters["workers"] = workers;
        state.counters["runs"] = static_cast<double>(runs);
        state.counters["oneRun_s"] = oneRun;
        state.counters["wall_s"] = wall;
        state.counters["target_s"] = target;
        state.counters["ratio"] = wall / target;  // at most 1: the target holds
    }
}
BENCHMARK(BM_ToleranceOnThePool)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
