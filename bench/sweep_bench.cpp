// A simulated design curve against the same design points one after
// another: 20 capacitances of the bridge capacitor circuit with a given
// transformer, each point a full verification (three corners and the
// switch-on run). The sweep runs on four workers; the floor is the same 20
// verifications in turn on one. The target is a sweep within 0.35× of it.
//
//   bench_sweep --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "calc/circuitcatalogue.h"
#include "calc/rectifiercalculation.h"
#include "sim/simdefaults.h"
#include "sim/sweep.h"
#include "sim/verification.h"
#include "sim/workerpool.h"

namespace {

constexpr int Points = 20;

// The designs of the curve: 12 V at 1 A from 2200 μF up in steps of 500 μF,
// the quick calculations in order sharing their engine state, as the
// command line runs them.
const std::vector<std::unique_ptr<DesignSetup>>& Designs()
{
    static const std::vector<std::unique_ptr<DesignSetup>> designs = [] {
        std::vector<std::unique_ptr<DesignSetup>> list;
        EngineState engine;
        for (int i = 0; i < Points; ++i) {
            const RectifierInputs in{220.0f, 50.0f, 0.7f, 12.0f, 1.0f, 2200.0f + 500.0f * static_cast<float>(i)};
            const QuickDesign quick = DesignOfPage({Page::Power, 4, in, {}}, {0, "定制"}, engine, {});
            list.push_back(std::make_unique<DesignSetup>(quick.design.value(), DefaultSimDefaults()));
        }
        return list;
    }();
    return designs;
}

const GivenTransformer Given{TransformerType::Toroidal, 30.0, 12.0, std::nullopt, std::nullopt};

WorkerOptions Workers(int jobs)
{
    return WorkerOptions{VOLMIRA_SIM_PROGRAM, jobs, 120.0, {}};
}

void BM_SweepOnFourWorkers(benchmark::State& state)
{
    std::vector<const DesignSetup*> designs;
    for (const auto& d : Designs())
        designs.push_back(d.get());
    VerificationSweepOptions options;
    options.given = Given;
    for (auto _ : state) {
        int failed = 0;
        RunVerificationSweep(designs, options, Workers(4),
                             [&failed](std::size_t, const VerificationResult& r) { failed += r.failed ? 1 : 0; });
        if (failed > 0)
            state.SkipWithError("a point failed");
    }
    state.counters["points"] = Points;
}
BENCHMARK(BM_SweepOnFourWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: one verification after the other, one worker.
void BM_SingleVerificationsInTurn(benchmark::State& state)
{
    WorkerPool pool(Workers(1));
    for (auto _ : state) {
        for (const auto& design : Designs())
            if (RunVerification(*design, Given, pool, false).failed)
                state.SkipWithError("a point failed");
    }
    state.counters["points"] = Points;
}
BENCHMARK(BM_SingleVerificationsInTurn)->Unit(benchmark::kMillisecond)->UseRealTime();

// For comparison: single verifications in turn, each with four workers for
// its four runs, as 20 separate `verify --jobs 4` would run them.
void BM_SingleVerificationsInTurnFourWorkersEach(benchmark::State& state)
{
    WorkerPool pool(Workers(4));
    for (auto _ : state) {
        for (const auto& design : Designs())
            if (RunVerification(*design, Given, pool, false).failed)
                state.SkipWithError("a point failed");
    }
    state.counters["points"] = Points;
}
BENCHMARK(BM_SingleVerificationsInTurnFourWorkersEach)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
