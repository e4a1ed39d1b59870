#include "sim/transientrun.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "sim/netlist.h"

namespace {

std::string Format(const char* format, double a, double b = 0.0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// The mean of the quantity that shows the steady state over the last period:
// the output voltage, or its square for the AC output.
double LastPeriodLevel(const SimModel& model, TransientEngine& engine)
{
    const std::span<const double> time = engine.Vector("time");
    const double end = time.back();
    const WindowSamples window(time, end - model.Period(), end);
    const RailProbe rail = ProbesOf(model).rails.front();
    const VectorSource vectors = [&engine](const std::string& name) { return engine.Vector(name); };
    std::vector<double> v = window.Take(vectors, "v(" + rail.output + ")");
    if (model.topology == Topology::Direct)
        for (double& value : v)
            value *= value;
    return window.Mean(v);
}

bool ReachedTime(TransientEngine& engine, double stopTime)
{
    const std::span<const double> time = engine.Vector("time");
    return !time.empty() && time.back() >= stopTime * (1.0 - 1e-9);
}

// The vectors of the last two periods (or the whole switch-on run).
Waveforms TakeWaveforms(const SimModel& model, TransientEngine& engine, double start)
{
    const CircuitProbes probes = ProbesOf(model);
    const VectorSource vectors = [&engine](const std::string& name) { return engine.Vector(name); };
    const std::span<const double> time = engine.Vector("time");
    const WindowSamples window(time, std::max(start, time.front()), time.back());
    Waveforms w;
    w.time = window.Time();
    const WindingProbe& winding = probes.windings.front();
    w.secondaryVoltage = Voltage(window, vectors, winding.terminalPlus, winding.terminalMinus);
    w.capacitorVoltage = Voltage(window, vectors, probes.rails.front().output, "");
    w.windingCurrent = window.Take(vectors, winding.current);
    for (double& value : w.windingCurrent)
        value = -value;
    if (!probes.diodes.empty())
        w.diodeCurrent = window.Take(vectors, probes.diodes.front().current);
    return w;
}

// One try with the model's method, step and tolerance; false with the reason.
bool Attempt(const PointRequest& request, SimModel& model, TransientEngine& engine, const SimDefaults& defaults,
             bool sabotage, std::string& message)
{
    const double period = model.Period();
    const bool steady = request.kind == RunKind::Steady;
    const int cap = steady ? defaults.maxPeriods : defaults.switchOnPeriods;
    std::vector<std::string> deck = BuildNetlist(model, cap * period, DeckUse::SharedLibrary);
    if (sabotage)
        deck.insert(deck.end() - 1, "xbroken ea 0 nosuchsubcircuit");
    if (!engine.Load(deck, message))
        return false;
    const int chunk = steady ? defaults.chunkPeriods : defaults.switchOnPeriods;
    std::optional<double> previous;
    for (int periods = chunk; periods <= cap; periods += chunk) {
        const double stop = periods * period;
        if (!engine.RunUntil(stop, defaults.attemptSeconds, message))
            return false;
        if (!ReachedTime(engine, stop)) {
            message = Format("the run ended at %.6g s before its stop time %.6g s", engine.Vector("time").empty()
                                                                                      ? 0.0
                                                                                      : engine.Vector("time").back(),
                             stop);
            return false;
        }
        model.cycles = periods;
        if (!steady)
            return true;
        const double level = LastPeriodLevel(model, engine);
        if (previous && std::fabs(level - *previous) <= defaults.steadyTolerance * std::fabs(level))
            return true;
        previous = level;
    }
    message = Format("no steady state within %.0f mains periods", cap);
    return false;
}

}  // namespace

PointResult RunPoint(const PointRequest& request, TransientEngine& engine, const SimDefaults& defaults,
                     int failAttempts)
{
    PointResult result;
    result.corner = request.corner;
    result.model = request.model;
    const double step = request.model.maxStep;
    for (std::size_t attempt = 0; attempt < defaults.retries.size(); ++attempt) {
        const RetryStep& retry = defaults.retries[attempt];
        SimModel model = request.model;
        model.method = retry.method;
        model.maxStep = step * retry.stepFactor;
        model.reltol = retry.reltol;
        model.retries = static_cast<int>(attempt);
        std::string message;
        const bool ok = Attempt(request, model, engine, defaults, static_cast<int>(attempt) < failAttempts, message);
        if (!ok) {
            result.messages.push_back("try " + std::to_string(attempt + 1) + " (" + std::string(MethodName(model.method)) +
                                      Format(", step %.3g s, reltol %.0e): ", model.maxStep, model.reltol) + message);
            result.model = model;
            engine.Unload();
            continue;
        }
        const std::span<const double> time = engine.Vector("time");
        const double end = time.back();
        model.windowEnd = end;
        model.windowStart = request.kind == RunKind::Steady ? end - model.Period() : time.front();
        const VectorSource vectors = [&engine](const std::string& name) { return engine.Vector(name); };
        try {
            if (request.kind == RunKind::Steady) {
                result.figures = ComputeFigures(model, request.context, vectors);
            } else {
                result.inrushPeak = PeakWindingCurrent(model, vectors);
                if (model.HasCapacitor())
                    result.switchOnCapacitorPeak = PeakCapacitorVoltage(model, vectors);
            }
            if (request.waveforms)
                result.waveforms =
                    TakeWaveforms(model, engine, request.kind == RunKind::Steady ? end - 2.0 * model.Period() : 0.0);
        } catch (const std::exception& error) {
            result.messages.push_back(std::string("the figures could not be formed: ") + error.what());
            result.model = model;
            engine.Unload();
            return result;
        }
        if (request.netlist)
            result.netlist = JoinLines(BuildNetlist(model, model.windowEnd, DeckUse::PlainProgram));
        result.model = model;
        result.completed = true;
        engine.Unload();
        return result;
    }
    return result;
}
