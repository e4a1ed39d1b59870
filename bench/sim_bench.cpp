// The simulation's cost. A design point is a worker process that loads
// ngspice, runs to steady state and computes the figures; its floor is plain
// ngspice running the same deck for the same number of periods, also as a
// process. The in-process run shows what the process costs. Counters give
// the errors against the fine-step fixture of tests/sim/finestep.
//
//   bench_sim --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ngspiceengine.h"
#include "sim/netlist.h"
#include "sim/simdefaults.h"
#include "sim/sizing.h"
#include "sim/transientrun.h"
#include "sim/verification.h"
#include "sim/workerpool.h"

extern char** environ;

namespace {

Json ReadJson(const std::string& path)
{
    std::ifstream file(path);
    return Json::parse(file);
}

// The bridge of the fixture: 12 V, 1 A, 4700 µF, 30 VA 12 V toroidal.
PointRequest FixtureRequest()
{
    PointRequest request;
    request.corner = "rated";
    request.model = SimModelFromJson(ReadJson(std::string(VOLMIRA_SIM_FIXTURES) + "/bridge.model.json"));
    request.model.retries = 0;
    request.context.ratedSecondaryVoltage = 12.0;
    request.context.turnsRatio = request.model.emfRms / 220.0;
    return request;
}

void ReportErrors(benchmark::State& state, const PointResult& r)
{
    const Json reference = ReadJson(std::string(VOLMIRA_SIM_FIXTURES) + "/bridge.figures.json");
    auto error = [&](double value, const char* key) {
        return 100.0 * (value / reference.at(key).get<double>() - 1.0);
    };
    state.counters["dcErrorPercent"] = error(*r.figures.outputDc, "outputDc");
    state.counters["rippleErrorPercent"] = error(*r.figures.rippleP2P, "rippleP2P");
    state.counters["i2rmsErrorPercent"] = error(*r.figures.secondaryRms, "secondaryRms");
    state.counters["periods"] = r.model.cycles;
}

// ngspice is one per process.
NgspiceEngine& Engine()
{
    static NgspiceEngine engine;
    return engine;
}

WorkerOptions Workers(int jobs)
{
    return WorkerOptions{VOLMIRA_SIM_PROGRAM, jobs, 120.0, {}};
}

void BM_DesignPointWorker(benchmark::State& state)
{
    const PointRequest request = FixtureRequest();
    WorkerPool pool(Workers(1));
    PointResult last;
    for (auto _ : state) {
        last = pool.Run({request}).front();
        if (!last.completed)
            state.SkipWithError(last.messages.back().c_str());
    }
    ReportErrors(state, last);
}
BENCHMARK(BM_DesignPointWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DesignPointInProcess(benchmark::State& state)
{
    const PointRequest request = FixtureRequest();
    PointResult last;
    for (auto _ : state) {
        last = RunPoint(request, Engine(), DefaultSimDefaults());
        if (!last.completed)
            state.SkipWithError(last.messages.back().c_str());
    }
    ReportErrors(state, last);
}
BENCHMARK(BM_DesignPointInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// Plain ngspice, started in an empty folder, on the deck of the design
// point as it ran: the same step, periods and start.
void BM_PlainNgspiceFloor(benchmark::State& state)
{
    const PointRequest request = FixtureRequest();
    const PointResult ran = RunPoint(request, Engine(), DefaultSimDefaults());
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "volmira-bench-floor";
    std::filesystem::create_directories(folder);
    const std::string deckPath = (folder / "deck.cir").string();
    {
        std::ofstream deck(deckPath);
        deck << JoinLines(BuildNetlist(ran.model, ran.model.windowEnd, DeckUse::PlainProgram));
    }
    std::string program = "ngspice", batch = "-b", deck = deckPath;
    char* argv[] = {program.data(), batch.data(), deck.data(), nullptr};
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        pid_t pid = 0;
        if (posix_spawnp(&pid, "ngspice", &actions, nullptr, argv, environ) != 0)
            state.SkipWithError("plain ngspice cannot be started");
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    state.counters["periods"] = ran.model.cycles;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PlainNgspiceFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

DesignInputs BridgeDesign(bool regulated)
{
    DesignInputs in;
    in.page = regulated ? SimPage::Regulated : SimPage::Power;
    in.circuit = regulated ? 0 : 4;
    in.ratedMains = 220.0;
    in.lowestMains = 198.0;
    in.frequency = 50.0;
    in.diodeDrop = 0.8;
    in.diodeSeries = "1N4000系列";
    in.regulatorDropout = 2.0;
    in.outputVoltage = 12.0;
    in.outputCurrent = 1.0;
    in.capacitanceMicrofarad = 4700.0;
    in.quickSecondaryVoltage = regulated ? 13.0 : 10.0;
    in.quickTransformerPower = 22.0;
    return in;
}

// Three corners and the switch-on run of a given transformer, four workers.
void BM_VerifyGivenTransformer(benchmark::State& state)
{
    const DesignSetup setup(BridgeDesign(false), DefaultSimDefaults());
    WorkerPool pool(Workers(4));
    const GivenTransformer given{TransformerType::Toroidal, 30, 12, std::nullopt, std::nullopt};
    for (auto _ : state) {
        const VerificationResult r = RunVerification(setup, given, pool, false);
        if (r.failed)
            state.SkipWithError("a run failed");
    }
}
BENCHMARK(BM_VerifyGivenTransformer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The regulated bridge sized from the closed form, four workers.
void BM_Sizing(benchmark::State& state)
{
    const DesignSetup setup(BridgeDesign(true), DefaultSimDefaults());
    WorkerPool pool(Workers(4));
    int simulations = 0;
    for (auto _ : state) {
        const SizingResult r = SizeTransformer(setup, TransformerType::Toroidal, pool);
        if (r.failed || !r.meets)
            state.SkipWithError("no transformer sized");
        simulations = r.simulations;
    }
    state.counters["simulations"] = simulations;
}
BENCHMARK(BM_Sizing)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
