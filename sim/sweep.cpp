#include "sim/sweep.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>
#include <utility>
#include <variant>

#include "calc/numbertext.h"
#include "sim/designsetup.h"
#include "sim/simdefaults.h"

namespace {

void SetPageInput(SweepInput input, double x, float& capacitance, float& current, float& voltage)
{
    switch (input) {
    case SweepInput::Capacitance: capacitance = static_cast<float>(x); break;
    case SweepInput::OutputCurrent: current = static_cast<float>(x); break;
    case SweepInput::OutputVoltage: voltage = static_cast<float>(x); break;
    default: break;
    }
}

template <typename Result>
std::string RefusalOf(const CalculationOutcome<Result>& outcome)
{
    for (const UserMessage& message : outcome.messages)
        if (!message.text.empty())
            return message.text;
    return "快速计算没有结果";
}

// The quick figures as their shortest texts read, as the page shows them.
std::optional<double> ValueOf(const std::optional<ResultValue>& value)
{
    if (!value)
        return std::nullopt;
    return DecimalValue(value->value);
}

QuickNumbers NumbersOf(const RectifierResult& r)
{
    return {ValueOf(r.SecondaryVoltage), ValueOf(r.SecondaryCurrent), ValueOf(r.TransformerPower),
            ValueOf(r.RippleVoltage)};
}

QuickNumbers NumbersOf(const RegulatedResult& r)
{
    return {DecimalValue(r.SecondaryVoltage.value), DecimalValue(r.SecondaryCurrent.value),
            DecimalValue(r.TransformerPower.value), DecimalValue(r.RippleVoltage.value)};
}

std::string FirstMessage(const PointResult& result)
{
    return result.messages.empty() ? std::string("仿真失败") : result.messages.back();
}

}  // namespace

namespace {

// Sets a swept input that is a simulation choice; the refusal in words when
// the value lies outside the choice's range.
std::string SetChoice(SweepInput input, double x, SimulationChoices& choices)
{
    auto within = [x](InputLimit limit, const char* name) {
        return x >= limit.low && x <= limit.high
                   ? std::string()
                   : std::string(name) + "应在 " + DoubleToText(limit.low) + " Ω 到 " + DoubleToText(limit.high) +
                         " Ω 之间";
    };
    switch (input) {
    case SweepInput::Ambient: choices.thermal.ambient = x; break;
    case SweepInput::RippleRating: choices.thermal.capacitorRippleRating = x; break;
    case SweepInput::MainsResistance:
        // Ideal mains swept keeps its inductance away: only the resistance varies.
        if (choices.switchOn.idealMains)
            choices.switchOn.mainsInductance = 0.0;
        choices.switchOn.idealMains = false;
        choices.switchOn.mainsResistance = x;
        return within(SwitchOnLimits::MainsResistance, "电网内阻");
    case SweepInput::ThermistorR25: {
        // Each point's part is the standard one of its R25: an entered part's
        // data-sheet points belong to that one part alone.
        ThermistorInputs& part = choices.thermistor;
        part = ThermistorInputs{SoftStart::Fixed, x, std::nullopt, std::nullopt, part.exponent, std::nullopt};
        return within(ProtectionLimits::ThermistorR25, "NTC R25 ");
    }
    default: break;
    }
    return {};
}

// The quick calculation of one design, and the simulation's design from it;
// `change` sets one page input first. The engine state carries on.
PreparedPoint Prepare(const SweepBase& base, std::optional<std::pair<SweepInput, double>> change, EngineState& engine)
{
    PreparedPoint point;
    QuickInputs inputs = base.inputs;
    if (change) {
        point.x = change->second;
        if (inputs.page == Page::Regulated)
            SetPageInput(change->first, change->second, inputs.regulated.Capacitance, inputs.regulated.OutputCurrent,
                         inputs.regulated.OutputVoltage);
        else
            SetPageInput(change->first, change->second, inputs.power.Capacitance, inputs.power.OutputCurrent,
                         inputs.power.OutputVoltage);
    }
    // Heat and life, the mains and the soft start are no page inputs: they move the choices.
    SimulationChoices choices = base.choices;
    if (change)
        if (std::string refusal = SetChoice(change->first, change->second, choices); !refusal.empty()) {
            point.refusal = std::move(refusal);
            return point;
        }
    try {
        QuickDesign quick = DesignOfPage(inputs, base.diode, engine, choices);
        std::visit(
            [&point](const auto& outcome) {
                if (outcome.result)
                    point.quick = NumbersOf(*outcome.result);
                else
                    point.refusal = RefusalOf(outcome);
            },
            quick.outcome);
        if (!quick.refusal.empty())
            point.refusal = quick.refusal;
        point.design = std::move(quick.design);
        // A sweep's points are themselves the alternatives; sizing two more
        // transformers a point would triple its runs for nothing.
        if (change && point.design)
            point.design->largerCapacitors.clear();
    } catch (const std::exception& error) {
        point.design.reset();
        point.refusal = error.what();
    }
    return point;
}

}  // namespace

PreparedPoint PreparePage(const SweepBase& base)
{
    EngineState engine = base.engine;
    return Prepare(base, std::nullopt, engine);
}

std::vector<PreparedPoint> PrepareSweep(const SweepBase& base, SweepInput input, const std::vector<double>& values)
{
    std::vector<PreparedPoint> points;
    EngineState engine = base.engine;
    for (const double x : values)
        points.push_back(Prepare(base, std::pair{input, x}, engine));
    return points;
}

std::vector<double> SweepValues(double start, double stop, int count, SweepSpacing spacing)
{
    std::vector<double> values;
    if (spacing == SweepSpacing::E12) {
        // The series' two digits; a value is these times a power of ten.
        static constexpr int Series[] = {10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82};
        const double low = std::min(start, stop), high = std::max(start, stop);
        if (!(low > 0))
            return values;
        for (int power = static_cast<int>(std::floor(std::log10(low))) - 2;
             power < static_cast<int>(std::ceil(std::log10(high))); ++power)
            for (const int digits : Series) {
                // The double nearest the series' own number (0.12, not 0.12000000000000001), so
                // that limits typed as series values are among them.
                const double value = RoundedToDecimals(digits * std::pow(10.0, power), std::max(0, -power));
                if (value >= low && value <= high)
                    values.push_back(value);
            }
        if (start > stop)
            std::reverse(values.begin(), values.end());
        return values;
    }
    if (count < 1)
        return values;
    if (count == 1)
        return {start};
    const bool logarithmic = spacing == SweepSpacing::Logarithmic && start > 0 && stop > 0;
    // Even steps are start + i × step, rounded to the decimals start and step
    // need: 0.1 to 0.5 in five points is 0.1, 0.2, 0.3 …, not 0.30000000000000004.
    const double step = (stop - start) / (count - 1);
    const int decimals = std::max(DecimalPlaces(start), DecimalPlaces(step));
    for (int i = 0; i < count; ++i) {
        const double share = static_cast<double>(i) / (count - 1);
        values.push_back(logarithmic ? std::exp(std::log(start) + share * (std::log(stop) - std::log(start)))
                                     : RoundedToDecimals(start + i * step, decimals));
    }
    values.back() = stop;
    return values;
}

namespace {

// A swept mains moves the whole run, as a share of the transformer's rated
// mains at the corner's own tolerance; the start charge follows the EMF.
PointRequest AtAppliedMains(PointRequest request, const PreparedPoint& point, const SweepOptions& options,
                            const DesignSetup& setup, Corner corner)
{
    if (options.input != SweepInput::MainsVoltage || point.design->ratedMains <= 0)
        return request;
    const double scale = point.x / point.design->ratedMains * setup.MainsScale(corner);
    const double factor = scale / request.model.mainsScale;
    request.model.precharge *= factor;
    request.model.emfRms *= factor;
    request.model.mainsScale = scale;
    return request;
}

// Both switch-on runs after the high corner (the last one run), and the
// ratings when every run completed; `setup` is the design the corners ran
// with, the part it chose included.
void RunSwitchOns(const DesignSetup& setup, const TransformerChoice& transformer, const PreparedPoint& point,
                  const SweepOptions& options, PointRunner& runner, SweepPointResult& result)
{
    const PointResult& high = result.corners.back();
    std::vector<PointRequest> requests;
    for (PointRequest& request : setup.SwitchOnRequests(transformer, high.figures.primaryPeak.value_or(0.0)))
        requests.push_back(AtAppliedMains(std::move(request), point, options, setup, Corner::High));
    result.switchOns = runner.Run(requests);
    const auto completed = [](const PointResult& run) { return run.completed; };
    if (std::all_of(result.corners.begin(), result.corners.end(), completed) &&
        std::all_of(result.switchOns.begin(), result.switchOns.end(), completed))
        result.ratings = ComputeRatings(setup, result.corners, result.switchOns, setup.NoLoadPeak(transformer));
}

}  // namespace

SweepPointResult RunSweepPoint(const PreparedPoint& point, std::size_t index, const SweepOptions& options,
                               PointRunner& runner)
{
    SweepPointResult result;
    result.index = index;
    result.x = point.x;
    if (!point.design) {
        result.failure = point.refusal;
        return result;
    }
    const DesignSetup setup(*point.design, DefaultSimDefaults());
    TransformerChoice transformer;
    if (options.resize) {
        const SizingResult sizing = SizeTransformer(setup, point.design->type, runner);
        if (sizing.failed) {
            result.corners = {sizing.failure};
            result.failure = FirstMessage(sizing.failure);
            return result;
        }
        transformer = sizing.transformer;
    } else if (options.transformer) {
        GivenTransformer given = *options.transformer;
        if (options.input == SweepInput::WindingResistance) {
            given.windingResistance = point.x;
            given.regulationPercent.reset();
        } else if (options.input == SweepInput::Regulation) {
            given.regulationPercent = point.x;
            given.windingResistance.reset();
        }
        transformer = TransformerOf(setup, given);
    } else {
        result.failure = "没有指定变压器";
        return result;
    }
    result.transformer = transformer;

    std::vector<Corner> corners = options.allCorners ? std::vector<Corner>{Corner::Low, Corner::Rated, Corner::High}
                                                     : std::vector<Corner>{Corner::Rated};
    // The fuse is chosen for the steady current at high mains, and the
    // switch-on runs last until the primary has fallen near its steady peak.
    if (options.switchOn && !options.allCorners)
        corners.push_back(Corner::High);
    // A design that chooses its soft start chooses it where the point is
    // switched on, as the verification does: its corners then carry the part.
    DesignCorners ran = RunDesignCorners(
        setup, transformer, corners,
        [&](const DesignSetup& design, Corner corner) {
            return AtAppliedMains(design.CornerRequest(transformer, corner), point, options, design, corner);
        },
        options.switchOn, runner);
    result.corners = std::move(ran.runs);
    if (options.switchOn && !result.corners.empty() && result.corners.back().completed)
        RunSwitchOns(ran.Ran(setup), transformer, point, options, runner, result);
    for (const auto* runs : {&result.corners, &result.switchOns})
        for (const PointResult& run : *runs)
            if (!run.completed && result.failure.empty())
                result.failure = FirstMessage(run);
    return result;
}

SweepRunner::SweepRunner(WorkerOptions workers) : workers_(std::move(workers))
{
    workers_.jobs = std::max(1, workers_.jobs);
}

std::string SweepRunner::Unavailable() const
{
    return WorkerPool(workers_).Unavailable();
}

namespace {

// Runs work(0) on the calling thread and work(1) … work(threads - 1) on threads
// of their own, and waits for all; the first exception any of them threw is
// thrown here once every thread has ended.
void RunOnThreads(int threads, const std::function<void(int)>& work)
{
    std::mutex errorMutex;
    std::exception_ptr error;
    auto guarded = [&](int thread) {
        try {
            work(thread);
        } catch (...) {
            const std::lock_guard lock(errorMutex);
            if (!error)
                error = std::current_exception();
        }
    };
    std::vector<std::thread> running;
    for (int t = 1; t < threads; ++t)
        running.emplace_back(guarded, t);
    if (threads > 0)
        guarded(0);
    for (std::thread& thread : running)
        thread.join();
    if (error)
        std::rethrow_exception(error);
}

}  // namespace

void SweepRunner::Run(std::size_t count, const std::function<void(std::size_t, PointRunner&)>& point,
                      const std::function<void(std::size_t)>& skipped)
{
    const int jobs = workers_.jobs;
    const int threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(jobs), count));
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    RunOnThreads(threads, [&](int thread) {
        try {
            // The workers shared out so that their sum is the limit.
            WorkerOptions share = workers_;
            share.jobs = jobs / threads + (thread < jobs % threads ? 1 : 0);
            WorkerPool pool(share);
            const CancelList::Entry listed(pools_, pool);
            const CancelList::Entry everywhere(ProcessPools(), pool);
            for (std::size_t i = next++; i < count && !stop; i = next++)
                if (!pool.Cancelled())
                    point(i, pool);
                else if (skipped)
                    skipped(i);
        } catch (...) {
            stop = true;  // the other threads take no further point
            throw;
        }
    });
}

void RunSweep(SweepRunner& runner, const std::vector<PreparedPoint>& points, const SweepOptions& options,
              const std::function<void(const SweepPointResult&)>& onPoint)
{
    auto failed = [&points](std::size_t i, std::string failure) {
        SweepPointResult result;
        result.index = i;
        result.x = points[i].x;
        result.failure = std::move(failure);
        return result;
    };
    runner.Run(
        points.size(),
        [&](std::size_t i, PointRunner& pool) {
            SweepPointResult result;
            try {
                result = RunSweepPoint(points[i], i, options, pool);
            } catch (const std::exception& error) {
                result = failed(i, error.what());
            }
            if (runner.Cancelled() && result.failure.empty() && result.corners.empty())
                result.failure = std::string(CancelledMessage);
            onPoint(result);
        },
        [&](std::size_t i) { onPoint(failed(i, std::string(CancelledMessage))); });
}

void RunVerificationSweep(const std::vector<const DesignSetup*>& designs, const VerificationSweepOptions& options,
                          const WorkerOptions& workers,
                          const std::function<void(std::size_t, const VerificationResult&)>& onPoint)
{
    SweepRunner runner(workers);
    runner.Run(
        designs.size(),
        [&](std::size_t i, PointRunner& pool) {
            const DesignSetup& setup = *designs[i];
            onPoint(i, options.sizeOnly ? RunSizing(setup, setup.Inputs().type, pool)
                                        : RunVerification(setup, options.given, pool, options.wantWaveforms,
                                                          options.netlistCorner));
        });
}
