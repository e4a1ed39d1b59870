#include "sim/transientrun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "sim/netlist.h"
#include "sim/periodicsolver.h"

namespace {

std::string Format(const char* format, double a, double b = 0.0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

bool ReachedTime(TransientEngine& engine, double stopTime)
{
    const std::span<const double> time = engine.Vector("time");
    return !time.empty() && time.back() >= stopTime * (1.0 - 1e-9);
}

// The vectors of the last two periods (or the whole switch-on run).
Waveforms TakeWaveforms(const SimModel& model, const FigureContext& context, TransientEngine& engine, double start)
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
    if (!probes.primaryCurrent.empty()) {
        // Referred to the winding, and drawn from the source: the primary's own current into the transformer.
        w.primaryCurrent = window.Take(vectors, probes.primaryCurrent);
        for (double& value : w.primaryCurrent)
            value *= -context.turnsRatio;
    }
    return w;
}

// Loads the model's deck, which ends at stopTime.
bool LoadDeck(const SimModel& model, double stopTime, TransientEngine& engine, std::string& message)
{
    engine.Unload();
    return engine.Load(BuildNetlist(model, stopTime, DeckUse::SharedLibrary), message);
}

// Runs the loaded circuit on to stopTime; false when it failed or stopped short.
bool RunTo(double stopTime, TransientEngine& engine, const SimDefaults& defaults, std::string& message)
{
    if (!engine.RunUntil(stopTime, defaults.attemptSeconds, message))
        return false;
    if (ReachedTime(engine, stopTime))
        return true;
    const std::span<const double> time = engine.Vector("time");
    message = Format("the run ended at %.6g s before its stop time %.6g s", time.empty() ? 0.0 : time.back(), stopTime);
    return false;
}

bool RunFromStart(const SimModel& model, int periods, TransientEngine& engine, const SimDefaults& defaults,
                  std::string& message)
{
    const double stop = periods * model.Period();
    return LoadDeck(model, stop, engine, message) && RunTo(stop, engine, defaults, message);
}

// The DC current a rail's load draws, near enough to scale a tolerance.
double RailCurrent(const SimModel& model, int rail)
{
    const SimLoad& load = model.loads[static_cast<std::size_t>(rail)];
    if (load.kind == LoadKind::Current)
        return std::max(load.value, 1e-9);
    const double level = model.precharge > 0.0 ? model.precharge : std::sqrt(2.0) * model.emfRms;
    return std::max(level, 1e-3) / load.value;
}

// How far each state element may move over a period and still count as
// settled: a capacitor's charge by steadyCharge · Io · T, an inductor's
// current by steadyCharge · Io.
std::vector<double> Tolerances(const SimModel& model, const std::vector<StateElement>& states, const SimDefaults& defaults)
{
    double total = 0.0;
    for (int rail = 0; rail < model.Rails(); ++rail)
        total += RailCurrent(model, rail);
    std::vector<double> tolerance;
    for (const StateElement& state : states)
        tolerance.push_back(state.capacitor ? defaults.steadyCharge * RailCurrent(model, state.rail) * model.Period() /
                                                  model.capacitance
                                            : defaults.steadyCharge * total);
    return tolerance;
}

// The state's values on its elements, and on the capacitors' plates where
// node voltages are carried.
void SetStart(SimModel& model, const std::vector<StateElement>& states, const std::vector<double>& values)
{
    for (std::size_t i = 0; i < states.size(); ++i) {
        model.startState[states[i].name] = values[i];
        if (!model.startNodes.empty() && !states[i].plate.empty())
            model.startNodes[states[i].plate] = values[i];
    }
}

// The state elements' values at `time` of the run so far, interpolated.
std::vector<double> StateAt(const std::vector<StateElement>& states, TransientEngine& engine, double time)
{
    const std::span<const double> t = engine.Vector("time");
    const std::size_t after = static_cast<std::size_t>(std::lower_bound(t.begin(), t.end(), time) - t.begin());
    std::vector<double> values;
    for (const StateElement& state : states) {
        const std::span<const double> x = engine.Vector(state.vector);
        if (x.size() != t.size())
            throw std::runtime_error("vector " + state.vector + " is missing");
        if (after == 0 || after == t.size()) {
            values.push_back(after == 0 ? x.front() : x.back());
            continue;
        }
        const double w = (time - t[after - 1]) / (t[after] - t[after - 1]);
        values.push_back(x[after - 1] + w * (x[after] - x[after - 1]));
    }
    return values;
}

// Every node's voltage at the end of the run: where the next period starts.
std::map<std::string, double> NodesAtEnd(const SimModel& model, TransientEngine& engine)
{
    std::map<std::string, double> nodes;
    for (const std::string& node : NodesOf(BuildNetlist(model, model.Period(), DeckUse::SharedLibrary))) {
        const std::span<const double> v = engine.Vector("v(" + node + ")");
        if (!v.empty())
            nodes[node] = v.back();
    }
    return nodes;
}

// The fallback: one run in chunks until the last period moved the state
// within its tolerances.
bool RunInChunks(SimModel& model, TransientEngine& engine, const SimDefaults& defaults, std::string& message)
{
    const double period = model.Period();
    const std::vector<StateElement> states = ProbesOf(model).states;
    const std::vector<double> tolerance = Tolerances(model, states, defaults);
    if (!LoadDeck(model, defaults.maxPeriods * period, engine, message))
        return false;
    const int first = model.cycles;
    for (int periods = defaults.chunkPeriods; periods <= defaults.maxPeriods; periods += defaults.chunkPeriods) {
        if (!RunTo(periods * period, engine, defaults, message))
            return false;
        model.cycles = first + periods;
        const double end = engine.Vector("time").back();
        const std::vector<double> before = StateAt(states, engine, end - period), after = StateAt(states, engine, end);
        double worst = 0.0;
        for (std::size_t i = 0; i < states.size(); ++i)
            worst = std::max(worst, std::fabs(after[i] - before[i]) / tolerance[i]);
        model.imbalance = worst;
        if (worst <= 1.0)
            return true;
    }
    message = Format("no steady state within %.0f mains periods", defaults.maxPeriods);
    return false;
}

// The primary current's peak over the last period up to `end`; none for a
// model without a primary.
std::optional<double> LastPrimaryPeak(const SimModel& model, const FigureContext& context, TransientEngine& engine,
                                      double end)
{
    const std::string current = ProbesOf(model).primaryCurrent;
    if (current.empty())
        return std::nullopt;
    const std::span<const double> t = engine.Vector("time"), i = engine.Vector(current);
    if (i.size() != t.size())
        throw std::runtime_error("vector " + current + " is missing");
    double peak = 0.0;
    for (std::size_t k = t.size(); k-- > 0 && t[k] >= end - model.Period();)
        peak = std::max(peak, std::fabs(i[k]) * context.turnsRatio);
    return peak;
}

// Whether the last period up to `end` has the primary current within the
// settled ratio of its steady peak; a run without a primary or a steady peak
// to judge by has settled.
bool PrimarySettled(const SimModel& model, const FigureContext& context, TransientEngine& engine, double end,
                    const SimDefaults& defaults)
{
    if (context.steadyPrimaryPeak <= 0.0)
        return true;
    const std::optional<double> peak = LastPrimaryPeak(model, context, engine, end);
    return !peak || SwitchOnSettled(*peak, context.steadyPrimaryPeak, defaults);
}

// The switch-on run from empty capacitors: its shortest time, then period by
// period until the primary has settled, at most its longest.
bool SwitchOn(const PointRequest& request, SimModel& model, TransientEngine& engine, const SimDefaults& defaults,
              std::string& message)
{
    model.settling = Settling::SwitchOn;
    const double period = model.Period();
    const int longest = static_cast<int>(std::floor(defaults.switchOnLongest / period + 1e-9));
    int periods = std::min(longest, static_cast<int>(std::ceil(defaults.switchOnShortest / period - 1e-9)));
    if (!LoadDeck(model, longest * period, engine, message) || !RunTo(periods * period, engine, defaults, message))
        return false;
    while (periods < longest && !PrimarySettled(model, request.context, engine, periods * period, defaults))
        if (!RunTo(++periods * period, engine, defaults, message))
            return false;
    model.cycles = periods;
    return true;
}

// One try with the model's method, step and tolerance; false with the reason.
// A steady corner is shot onto its periodic state, run in chunks where that
// fails; the switch-on run starts empty.
bool Attempt(const PointRequest& request, SimModel& model, TransientEngine& engine, const SimDefaults& defaults,
             std::string& message)
{
    if (request.kind != RunKind::Steady)
        return SwitchOn(request, model, engine, defaults, message);
    const std::vector<StateElement> states = ProbesOf(model).states;
    ShootingSettings settings;
    settings.tolerance = Tolerances(model, states, defaults);
    settings.maxIterations = defaults.shootingIterations;
    for (const StateElement& state : states) {
        settings.start.push_back(StartValue(model, state));
        const double scale = state.capacitor ? std::max(std::fabs(settings.start.back()), 1.0)
                                             : std::max(std::fabs(settings.start.back()), RailCurrent(model, 0));
        settings.perturbation.push_back(defaults.shootingPerturbation * scale);
        settings.maxStep.push_back(defaults.shootingMaxStep * scale);
        settings.chargeSign.push_back(!state.capacitor ? 0.0 : settings.start.back() < 0.0 ? -1.0 : 1.0);
    }
    // The first period starts with the model's node voltages (uic's zeros
    // unless given), each later one where the period before left them; `used`
    // are those of the last run.
    std::map<std::string, double> nodes = model.startNodes, used;
    const PeriodMap map = [&](const std::vector<double>& state, std::vector<double>& end, std::string& why) {
        SimModel run = model;
        run.startNodes = nodes;
        SetStart(run, states, state);
        used = run.startNodes;
        if (!RunFromStart(run, 1, engine, defaults, why))
            return false;
        end = StateAt(states, engine, model.Period());
        nodes = NodesAtEnd(model, engine);
        return true;
    };
    const ShootingOutcome shot = Shoot(settings, map);
    if (shot.status == ShootingOutcome::RunFailed) {
        message = shot.message;
        return false;
    }
    model.startNodes = used;
    SetStart(model, states, shot.state);
    model.cycles = shot.periods;
    model.iterations = shot.iterations;
    model.imbalance = shot.worstShare;
    if (shot.status == ShootingOutcome::NotConverged) {
        model.settling = Settling::Chunked;
        return RunInChunks(model, engine, defaults, message);
    }
    model.settling = Settling::Shooting;
    if (!request.waveforms)
        return true;
    // The waveforms show two periods: the converged one once more before it.
    model.cycles += 2;
    return RunFromStart(model, 2, engine, defaults, message);
}

}  // namespace

PointResult RunPoint(const PointRequest& request, TransientEngine& engine, const SimDefaults& defaults)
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
        bool ok = false;
        try {
            ok = Attempt(request, model, engine, defaults, message);
        } catch (const std::exception& error) {  // a state vector the run did not give
            message = error.what();
        }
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
        // The first sample of a run is the start that uic imposes, its currents
        // not yet consistent with the circuit; a steady window shot from t = 0
        // begins at the step after it.
        model.windowStart = request.kind == RunKind::Steady ? std::max(end - model.Period(), time[1]) : time.front();
        const VectorSource vectors = [&engine](const std::string& name) { return engine.Vector(name); };
        try {
            if (request.kind == RunKind::Steady) {
                result.figures = ComputeFigures(model, request.context, vectors);
            } else {
                result.figures = ComputeSwitchOnFigures(model, request.context, vectors);
                result.inrushPeak = PeakWindingCurrent(model, vectors);
                result.switchOnLastPeak =
                    LastPrimaryPeak(model, request.context, engine, model.cycles * model.Period());
                if (model.HasCapacitor())
                    result.switchOnCapacitorPeak = PeakCapacitorVoltage(model, vectors);
            }
            if (request.waveforms)
                result.waveforms =
                    TakeWaveforms(model, request.context, engine, request.kind == RunKind::Steady ? end - 2.0 * model.Period() : 0.0);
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
