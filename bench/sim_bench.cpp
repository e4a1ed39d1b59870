// The simulation's cost. A design point is a worker process that loads
// ngspice, shoots onto the periodic steady state and computes the figures;
// the floor is plain ngspice running a fixed 10-period deck of the same
// design, also as a process, timed in the same run: each benchmark's
// floorRatio is its time over that floor. The in-process run shows what the
// process costs. Counters give the errors against the fine-step fixture of
// tests/sim/finestep, and the periods and iterations of the shooting.
// Targets: one steady corner in a worker 0.7× the floor, a full verify on
// four workers 1.0× (with its switch-on runs at most 1.3× the same verify
// without them), a 200-point curve with all corners within 1.2× of
// points × runs × one corner's time ÷ workers (busyRatio).
//
//   bench_sim --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ngspiceengine.h"
#include "sim/netlist.h"
#include "sim/simdefaults.h"
#include "sim/sizing.h"
#include "sim/sweep.h"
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
    state.counters["iterations"] = r.model.iterations;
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

// Plain ngspice, started in an empty folder, on a fixed 10-period deck of
// the fixture's design from its precharge.
class PlainNgspice {
public:
    PlainNgspice()
    {
        SimModel model = FixtureRequest().model;
        model.windowEnd = 10.0 * model.Period();
        model.windowStart = model.windowEnd - model.Period();
        std::filesystem::create_directories(folder_);
        std::ofstream deck(folder_ / "deck.cir");
        deck << JoinLines(BuildNetlist(model, model.windowEnd, DeckUse::PlainProgram));
    }
    ~PlainNgspice() { std::filesystem::remove_all(folder_); }

    bool Run() const
    {
        std::string program = "ngspice", batch = "-b", deck = (folder_ / "deck.cir").string();
        char* argv[] = {program.data(), batch.data(), deck.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
        pid_t pid = 0;
        const bool started = posix_spawnp(&pid, "ngspice", &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        return started && waitpid(pid, &status, 0) == pid;
    }

private:
    std::filesystem::path folder_ = std::filesystem::temp_directory_path() / "volmira-bench-floor";
};

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double MedianSeconds(const std::function<void()>& work, int times)
{
    std::vector<double> seconds;
    for (int i = 0; i < times; ++i)
        seconds.push_back(Seconds(work));
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// The floor, timed just before and after the work it is the floor of, as the
// machine's load drifts.
double FloorSeconds()
{
    static const PlainNgspice plain;
    return MedianSeconds([] { plain.Run(); }, 5);
}

// Times the benchmark's iterations itself, for the ratio to the floor.
void TimedLoop(benchmark::State& state, const std::function<void()>& work)
{
    double total = 0.0, floor = 0.5 * FloorSeconds();
    for (auto _ : state)
        total += Seconds(work);
    floor += 0.5 * FloorSeconds();
    state.counters["floorRatio"] = total / static_cast<double>(state.iterations()) / floor;
}

void BM_PlainNgspiceFloor(benchmark::State& state)
{
    const PlainNgspice plain;
    for (auto _ : state)
        if (!plain.Run())
            state.SkipWithError("plain ngspice cannot be started");
    state.counters["periods"] = 10;
}
BENCHMARK(BM_PlainNgspiceFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

int FourWorkers()
{
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

void BM_DesignPointWorker(benchmark::State& state)
{
    const PointRequest request = FixtureRequest();
    WorkerPool pool(Workers(1));
    PointResult last;
    TimedLoop(state, [&] {
        last = pool.Run({request}).front();
        if (!last.completed)
            state.SkipWithError(last.messages.back().c_str());
    });
    ReportErrors(state, last);
}
BENCHMARK(BM_DesignPointWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DesignPointInProcess(benchmark::State& state)
{
    const PointRequest request = FixtureRequest();
    PointResult last;
    TimedLoop(state, [&] {
        last = RunPoint(request, Engine(), DefaultSimDefaults());
        if (!last.completed)
            state.SkipWithError(last.messages.back().c_str());
    });
    ReportErrors(state, last);
}
BENCHMARK(BM_DesignPointInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

DesignInputs BridgeDesign(bool regulated)
{
    DesignInputs in;
    in.page = regulated ? Page::Regulated : Page::Power;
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

const GivenTransformer Given{TransformerType::Toroidal, 30, 12, std::nullopt, std::nullopt};

// Three corners and the switch-on run of a given transformer, four workers.
void BM_VerifyGivenTransformer(benchmark::State& state)
{
    const DesignSetup setup(BridgeDesign(false), DefaultSimDefaults());
    WorkerPool pool(Workers(FourWorkers()));
    TimedLoop(state, [&] {
        if (RunVerification(setup, Given, pool, false).failed)
            state.SkipWithError("a run failed");
    });
    state.counters["workers"] = FourWorkers();
}
BENCHMARK(BM_VerifyGivenTransformer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same verify with its switch-on runs (argument 1) and with them left
// out (0), four workers: with them it should take at most 1.3 times as long.
void BM_VerifySwitchOn(benchmark::State& state)
{
    DesignInputs in = BridgeDesign(false);
    in.switchOn.leftOut = state.range(0) == 0;
    const DesignSetup setup(in, DefaultSimDefaults());
    WorkerPool pool(Workers(FourWorkers()));
    TimedLoop(state, [&] {
        const VerificationResult r = RunVerification(setup, Given, pool, false);
        if (r.failed || r.switchOn.has_value() == in.switchOn.leftOut)
            state.SkipWithError("a run failed, or the switch-on was not as asked");
    });
    state.SetLabel(in.switchOn.leftOut ? "without switch-on" : "with switch-on");
    state.counters["workers"] = FourWorkers();
}
BENCHMARK(BM_VerifySwitchOn)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// A curve of 200 capacitances, each point a full verification (three corners
// and the switch-on run) on the four workers shared along the curve, against
// the time its runs would take if each ran as long as one rated corner in a
// worker and the workers never waited.
void BM_Curve200Points(benchmark::State& state)
{
    constexpr int Points = 200, RunsPerPoint = 4;
    std::vector<std::unique_ptr<DesignSetup>> setups;
    std::vector<const DesignSetup*> designs;
    for (int i = 0; i < Points; ++i) {
        DesignInputs in = BridgeDesign(false);
        in.capacitanceMicrofarad = 2200.0 + 25.0 * i;
        setups.push_back(std::make_unique<DesignSetup>(in, DefaultSimDefaults()));
        designs.push_back(setups.back().get());
    }
    const DesignSetup& middle = *setups[Points / 2];
    const PointRequest corner =
        middle.CornerRequest(middle.Transformer(Given.type, Given.va, Given.secondaryVoltage, std::nullopt, std::nullopt),
                             Corner::Rated);
    WorkerPool one(Workers(1));
    VerificationSweepOptions options;
    options.given = Given;
    // The corner's time before and after each curve, as the machine's load drifts.
    double total = 0.0, cornerSeconds = 0.0, floor = 0.0;
    for (auto _ : state) {
        int failed = 0;
        floor += FloorSeconds();
        cornerSeconds += 0.5 * MedianSeconds([&] { one.Run({corner}); }, 9);
        total += Seconds([&] {
            RunVerificationSweep(designs, options, Workers(FourWorkers()),
                                 [&failed](std::size_t, const VerificationResult& r) { failed += r.failed ? 1 : 0; });
        });
        cornerSeconds += 0.5 * MedianSeconds([&] { one.Run({corner}); }, 9);
        if (failed > 0)
            state.SkipWithError("a point failed");
    }
    cornerSeconds /= static_cast<double>(state.iterations());
    floor /= static_cast<double>(state.iterations());
    const double ideal = Points * RunsPerPoint * cornerSeconds / FourWorkers();
    state.counters["busyRatio"] = total / static_cast<double>(state.iterations()) / ideal;
    state.counters["floorRatio"] = total / static_cast<double>(state.iterations()) / floor;
    state.counters["cornerMs"] = 1e3 * cornerSeconds;
    state.counters["workers"] = FourWorkers();
}
BENCHMARK(BM_Curve200Points)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
