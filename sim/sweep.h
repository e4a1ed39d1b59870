#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "calc/enginestate.h"
#include "sim/cancellist.h"
#include "sim/verification.h"
#include "sim/workerpool.h"

// What a design curve varies.
enum class SweepInput {
    Capacitance,        // μF, a page input
    OutputCurrent,      // A, a page input
    OutputVoltage,      // V, a page input
    MainsVoltage,       // V applied, against the transformer's rated mains
    WindingResistance,  // Ω, of the fixed transformer
    Regulation,         // %, of the fixed transformer
    Ambient,            // °C, heat and life
    RippleRating,       // A, the capacitor's I0
    MainsResistance,    // Ω at the primary, the mains' own
    ThermistorR25,      // Ω, a fixed soft start's cold resistance
};

// A page's design as the sweep starts from it.
struct SweepBase {
    QuickInputs inputs;
    DiodeChoice diode;
    SimulationChoices choices;
    EngineState engine;  // the conduction state the first quick calculation starts from
};

// The quick method's figures of one point; absent where the page shows none.
struct QuickNumbers {
    std::optional<double> secondaryVoltage, secondaryCurrent, transformerPower, ripple;
};

// One point before it is simulated.
struct PreparedPoint {
    double x = 0.0;
    std::optional<DesignInputs> design;  // none when the quick method refused the point
    std::optional<QuickNumbers> quick;
    std::string refusal;  // the quick method's message
};

// The page's design as it stands, from the engine state the base holds.
PreparedPoint PreparePage(const SweepBase& base);

// The points in input order, each quick calculation after the one before,
// as successive calculations share their conduction state.
std::vector<PreparedPoint> PrepareSweep(const SweepBase& base, SweepInput input, const std::vector<double>& values);

// The values from start to stop: `count` points evenly spaced, or evenly on
// a logarithmic scale; or the E12 values from start to stop.
enum class SweepSpacing { Linear, Logarithmic, E12 };
std::vector<double> SweepValues(double start, double stop, int count, SweepSpacing spacing);

struct SweepOptions {
    SweepInput input = SweepInput::Capacitance;
    // The transformer held along the curve; with resize, each point sizes its own.
    std::optional<GivenTransformer> transformer;
    bool resize = false;
    bool allCorners = false;  // low, rated and high; otherwise rated only
    // Also the switch-on runs and the ratings from them, with the high corner they need.
    bool switchOn = false;
};

struct SweepPointResult {
    std::size_t index = 0;
    double x = 0.0;
    std::vector<PointResult> corners;                // rated, or low, rated, high; with switch-on also high
    std::vector<PointResult> switchOns;              // at the voltage peak and at its zero, when asked for
    std::optional<Ratings> ratings;                  // from the corners and the switch-ons, when all completed
    std::optional<TransformerChoice> transformer;    // the one simulated
    std::string failure;                             // why the point has no figures
};

// Runs points side by side in worker processes, at most workers.jobs at
// once in all: one thread per point at a time, each with its share of the
// workers, so that a single point keeps them all for its runs. Every pool it
// takes is on its own cancel list and on ProcessPools(), so that Cancel and a
// signal to the process both stop it.
class SweepRunner {
public:
    explicit SweepRunner(WorkerOptions workers);

    // point(i, runner) runs point i on its thread's workers and reports it;
    // it is called from the sweep's threads, the calling one among them.
    // Once the sweep is cancelled, the points not yet started go to
    // skipped(i), if given, instead. An exception of a point stops the sweep
    // taking new points and is rethrown here once every thread has ended.
    void Run(std::size_t count, const std::function<void(std::size_t, PointRunner&)>& point,
             const std::function<void(std::size_t)>& skipped = {});
    // Safe from any thread: ends the running workers; the points not done
    // fail. The runner stays cancelled.
    void Cancel() { pools_.Cancel(); }
    // By Cancel or by a signal to the process.
    bool Cancelled() const { return pools_.Cancelled() || ProcessPools().Cancelled(); }
    // Empty when the worker can run; otherwise why not.
    std::string Unavailable() const;

private:
    WorkerOptions workers_;
    CancelList pools_;
};

// The prepared points of a curve on the runner. onPoint is called from the
// sweep's threads as each point ends, cancelled and failed ones included.
void RunSweep(SweepRunner& runner, const std::vector<PreparedPoint>& points, const SweepOptions& options,
              const std::function<void(const SweepPointResult&)>& onPoint);

// One point: the held transformer at its corners, or its own sizing; with
// options.switchOn also its switch-on runs and ratings.
SweepPointResult RunSweepPoint(const PreparedPoint& point, std::size_t index, const SweepOptions& options,
                               PointRunner& runner);

// A swept verification: each design verified in full (its transformer sized
// first unless one is given), or with sizeOnly only sized.
struct VerificationSweepOptions {
    std::optional<GivenTransformer> given;
    bool sizeOnly = false;
    bool wantWaveforms = false;
    std::string netlistCorner;  // as RunVerification's
};

// Runs the designs on a SweepRunner of `workers`. onPoint gets the index
// into `designs` and is called from the sweep's threads as each design ends,
// in the order they end; once ProcessPools() is cancelled no further design
// starts (and none is reported). An exception of a point is rethrown once
// every thread has ended.
void RunVerificationSweep(const std::vector<const DesignSetup*>& designs, const VerificationSweepOptions& options,
                          const WorkerOptions& workers,
                          const std::function<void(std::size_t, const VerificationResult&)>& onPoint);
