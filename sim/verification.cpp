#include "sim/verification.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "sim/heatfigures.h"

namespace {

bool AllCompleted(const std::vector<PointResult>& results)
{
    for (const PointResult& r : results)
        if (!r.completed)
            return false;
    return true;
}

// Sizes the design with each of its larger capacitors, and runs the high
// corner of each transformer found for its regulator's dissipation.
std::vector<LargerCapacitorSizing> SizeLargerCapacitors(const DesignSetup& setup, TransformerType type,
                                                        PointRunner& runner)
{
    std::vector<LargerCapacitorSizing> sized;
    for (const DesignInputs& inputs : setup.Inputs().largerCapacitors) {
        const DesignSetup larger(inputs, setup.Defaults());
        LargerCapacitorSizing s;
        s.capacitanceMicrofarad = inputs.capacitanceMicrofarad;
        s.sizing = SizeTransformer(larger, type, runner);
        if (LargerCapacitorFound(s)) {
            for (const PointResult& point : s.sizing.points)
                if (point.corner == CornerName(Corner::Rated) && point.completed)
                    s.ripple = point.figures.rippleP2P;
            if (larger.Regulated()) {
                const std::vector<PointResult> high =
                    runner.Run({larger.CornerRequest(s.sizing.transformer, Corner::High)});
                if (!high.empty() && high.front().completed)
                    s.regulatorDissipation = RegulatorDissipation(larger, high.front());
            }
        }
        sized.push_back(std::move(s));
    }
    return sized;
}

Json LargerCapacitorsJson(const std::vector<LargerCapacitorSizing>& sizings)
{
    Json json = Json::array();
    for (const LargerCapacitorSizing& s : sizings) {
        Json entry{{"capacitanceMicrofarad", s.capacitanceMicrofarad},
                   {"meets", s.sizing.meets},
                   {"reason", s.sizing.failed ? std::string("the sizing ended before it found one") : s.sizing.reason}};
        if (LargerCapacitorFound(s)) {
            const TransformerChoice& t = s.sizing.transformer;
            entry["transformer"] = Json{{"type", TransformerTypeName(t.type)},
                                        {"va", t.va},
                                        {"secondaryVoltage", t.secondaryVoltage},
                                        {"regulationPercent", t.regulationPercent}};
        }
        if (s.ripple)
            entry["rippleP2P"] = *s.ripple;
        if (s.regulatorDissipation)
            entry["regulatorDissipation"] = *s.regulatorDissipation;
        json.push_back(std::move(entry));
    }
    return json;
}

}  // namespace

bool LargerCapacitorFound(const LargerCapacitorSizing& sizing)
{
    return !sizing.sizing.failed && sizing.sizing.transformer.va > 0;
}

VerificationResult RunSizing(const DesignSetup& setup, TransformerType type, PointRunner& runner)
{
    VerificationResult result;
    result.sizeOnly = true;
    SizingResult sizing = SizeTransformer(setup, type, runner);
    result.transformer = sizing.transformer;
    result.failed = sizing.failed;
    if (sizing.failed)
        result.corners.push_back(sizing.failure);
    else
        result.corners = sizing.points;
    result.sizing = std::move(sizing);
    if (!result.failed)
        result.largerCapacitors = SizeLargerCapacitors(setup, type, runner);
    if (!result.failed && result.sizing->meets) {
        // Heat and life ask for the worst corner, which a sizing need not have run.
        if (std::none_of(result.corners.begin(), result.corners.end(),
                         [](const PointResult& p) { return p.corner == CornerName(Corner::High); })) {
            std::vector<PointResult> high = runner.Run({setup.CornerRequest(result.transformer, Corner::High)});
            result.corners.insert(result.corners.end(), high.begin(), high.end());
        }
        result.heat = HeatAndLifeOf(setup.Thermal(), result.corners);
    }
    return result;
}

namespace {

// Runs requests with the verification's wishes for waveforms and decks.
struct VerifyRuns {
    PointRunner& runner;
    bool waveforms = false;
    std::string_view netlistCorner;

    std::vector<PointResult> operator()(std::vector<PointRequest> requests) const
    {
        for (PointRequest& request : requests) {
            request.waveforms = waveforms;
            request.netlist = !netlistCorner.empty() && netlistCorner == request.corner;
        }
        std::vector<PointResult> results = runner.Run(requests);
        if (results.size() != requests.size())
            throw std::logic_error("the runner lost design points");
        return results;
    }
};

constexpr Corner CornerOrder[] = {Corner::Low, Corner::Rated, Corner::High};

std::vector<PointRequest> CornerRequests(const DesignSetup& setup, const std::vector<Corner>& corners,
                                         const CornerRequester& request)
{
    std::vector<PointRequest> requests;
    for (const Corner corner : corners)
        requests.push_back(request(setup, corner));
    return requests;
}

// Runs again, side by side, each result for which `again` gives a request.
void RunAgain(std::vector<PointResult>& results, const std::function<std::optional<PointRequest>(std::size_t)>& again,
              const VerifyRuns& run)
{
    std::vector<PointRequest> requests;
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < results.size(); ++i)
        if (std::optional<PointRequest> request = again(i)) {
            requests.push_back(std::move(*request));
            which.push_back(i);
        }
    std::vector<PointResult> rerun = run(requests);
    for (std::size_t k = 0; k < which.size(); ++k)
        results[which[k]] = std::move(rerun[k]);
}

// A fixed soft start's running resistance follows the primary current the
// corners found: a corner whose part ran more than 1 % off it runs again.
void SettleThermistor(const DesignSetup& setup, const TransformerChoice& transformer,
                      const std::vector<PointRequest>& requests, std::vector<PointResult>& corners,
                      const VerifyRuns& run)
{
    const std::optional<Thermistor> part = setup.FixedThermistor();
    if (!part)
        return;
    RunAgain(
        corners,
        [&](std::size_t i) -> std::optional<PointRequest> {
            const PointResult& corner = corners[i];
            if (i >= requests.size() || !corner.completed || !corner.figures.primaryRms)
                return std::nullopt;
            PointRequest request = requests[i];
            setup.SetThermistor(request, transformer, RunningResistance(*part, *corner.figures.primaryRms));
            const double used = corner.model.thermistorResistance;
            if (std::fabs(request.model.thermistorResistance - used) <= 0.01 * used)
                return std::nullopt;
            return request;
        },
        run);
}

// Requests run in one batch with the corners; `runs` and `beside` take the
// results apart.
using BesideRequests = std::function<std::vector<PointRequest>(const DesignSetup&)>;

std::vector<PointRequest> RunBatch(const DesignSetup& design, const std::vector<Corner>& corners,
                                   const CornerRequester& request, const BesideRequests& beside,
                                   DesignCorners& result, const VerifyRuns& run)
{
    const std::vector<PointRequest> requests = CornerRequests(design, corners, request);
    std::vector<PointRequest> all = requests;
    if (beside)
        for (PointRequest& extra : beside(design))
            all.push_back(std::move(extra));
    std::vector<PointResult> results = run(all);
    result.beside.assign(std::make_move_iterator(results.begin() + static_cast<std::ptrdiff_t>(requests.size())),
                         std::make_move_iterator(results.end()));
    results.resize(requests.size());
    result.runs = std::move(results);
    return requests;
}

// The corners of a design; a part to choose is chosen on the corners without
// it and the corners run again with the part chosen. Without one they stand.
// `beside` runs with the corners of the design as it ends up, once a part to
// choose is known.
DesignCorners RunCorners(const DesignSetup& setup, const TransformerChoice& transformer,
                         const std::vector<Corner>& corners, const CornerRequester& request, bool chooseSoftStart,
                         const VerifyRuns& run, const BesideRequests& beside = {})
{
    DesignCorners result;
    const bool choosing = chooseSoftStart && setup.Inputs().thermistor.mode == SoftStart::Choose;
    std::vector<PointRequest> requests =
        RunBatch(setup, corners, request, choosing ? BesideRequests() : beside, result, run);
    if (choosing && AllCompleted(result.runs)) {
        result.softStart = ChooseSoftStart(setup, transformer, result.runs.back(), run.runner);
        if (result.softStart->r25) {
            DesignInputs in = setup.Inputs();
            in.thermistor.mode = SoftStart::Fixed;
            in.thermistor.r25 = result.softStart->r25;
            result.withPart.emplace(in, setup.Defaults());
            requests = RunBatch(*result.withPart, corners, request, beside, result, run);
        }
    }
    SettleThermistor(result.Ran(setup), transformer, requests, result.runs, run);
    return result;
}

double SteadyPrimaryPeak(const PointResult& high)
{
    return high.completed ? high.figures.primaryPeak.value_or(0.0) : 0.0;
}

// Both switch-on runs; with a soft start, the worse of them for the fuse
// again with the part still at its running resistance: a short interruption.
// `early` are the runs started beside the corners, before their steady peak
// was known, so each stopped at its shortest time: one whose primary had not
// yet fallen to the settled share of that peak runs again with it (and so
// does any missing run). One that failed within its shortest time would fail
// alike with the peak.
void SwitchOnRuns(const DesignSetup& setup, VerificationResult& result, std::vector<PointResult> early,
                  const VerifyRuns& run)
{
    const PointResult& high = result.corners.back();
    const double steady = SteadyPrimaryPeak(high);
    const std::vector<PointRequest> requests = setup.SwitchOnRequests(result.transformer, steady);
    std::vector<PointResult> switchOns = early.size() == requests.size() ? std::move(early)
                                                                         : std::vector<PointResult>(requests.size());
    RunAgain(
        switchOns,
        [&](std::size_t i) -> std::optional<PointRequest> {
            const PointResult& r = switchOns[i];
            const bool missing = r.corner.empty();
            if (missing || (r.completed && r.switchOnLastPeak &&
                            !SwitchOnSettled(*r.switchOnLastPeak, steady, setup.Defaults())))
                return requests[i];
            return std::nullopt;
        },
        run);
    result.switchOn = std::move(switchOns.front());
    result.switchOnZero = std::move(switchOns.back());
    const std::optional<Thermistor> part = setup.FixedThermistor();
    if (!part || !result.switchOn->completed || !result.switchOnZero->completed || !high.figures.primaryRms)
        return;
    const auto pulse = [](const PointResult& r) { return r.figures.inrushPrimaryI2tHalf.value_or(0.0); };
    PointRequest restart = pulse(*result.switchOnZero) > pulse(*result.switchOn) ? requests.back() : requests.front();
    restart.corner = RestartRunName;
    setup.SetThermistor(restart, result.transformer, RunningResistance(*part, *high.figures.primaryRms));
    result.switchOnRestart = std::move(run({restart}).front());
}

std::vector<PointResult> SwitchOnsOf(const VerificationResult& result)
{
    std::vector<PointResult> runs;
    for (const std::optional<PointResult>* run : {&result.switchOn, &result.switchOnZero, &result.switchOnRestart})
        if (*run)
            runs.push_back(**run);
    return runs;
}

// The switch-on runs, the ratings and the heat of a design whose
// transformer and corners the result holds.
void FinishDesign(const DesignSetup& setup, VerificationResult& result, std::vector<PointResult> early,
                  const VerifyRuns& run)
{
    if (!setup.Inputs().switchOn.leftOut)
        SwitchOnRuns(setup, result, std::move(early), run);
    const std::vector<PointResult> switchOns = SwitchOnsOf(result);
    result.failed = !AllCompleted(result.corners) || !AllCompleted(switchOns);
    if (!result.failed)
        result.ratings = ComputeRatings(setup, result.corners, switchOns, setup.NoLoadPeak(result.transformer));
    result.heat = HeatAndLifeOf(setup.Thermal(), result.corners);
}

}  // namespace

SoftStartChoice ChooseSoftStart(const DesignSetup& setup, const TransformerChoice& transformer,
                                const PointResult& high, PointRunner& runner)
{
    const DesignInputs& in = setup.Inputs();
    const double window = 0.5 / in.frequency;
    const double n = transformer.emfRms / in.ratedMains;
    const auto at = [&](double r25) {
        std::vector<PointRequest> requests = setup.SwitchOnRequests(transformer, SteadyPrimaryPeak(high));
        for (PointRequest& request : requests)
            setup.SetThermistor(request, transformer, r25);
        std::vector<SwitchOnFigures> figures;
        for (const PointResult& r : runner.Run(requests)) {
            SwitchOnFigures f = SwitchOnFiguresOf(r, n);
            // A run that failed can show nothing safe: it bears no fuse.
            if (!r.completed)
                f.primaryI2tHalfPeriod = f.diodeI2tHalfPeriod = f.diodePeak = std::numeric_limits<double>::infinity();
            figures.push_back(f);
        }
        return WorstOf(figures);
    };
    std::optional<SurgeLimit> surge;
    if (const DiodeFamilyConstants* family = DiodeFamilyOf(setup.Defaults(), in.diodeSeries);
        family && setup.CircuitTopology() != Topology::Direct)
        surge = SurgeLimitOf(family->surgeCurrent, in.diodeI2t, window);
    return ChooseThermistor(at, high.figures.primaryRms.value_or(0.0), ResolveFuse(in.fuse, setup.Defaults().switchOn),
                            surge, window, setup.Defaults().switchOn);
}

TransformerChoice TransformerOf(const DesignSetup& setup, const GivenTransformer& given)
{
    return setup.Transformer(given.type, given.va, given.secondaryVoltage, given.regulationPercent,
                             given.windingResistance);
}

VerificationResult RunVerification(const DesignSetup& setup, const std::optional<GivenTransformer>& given,
                                   PointRunner& runner, bool wantWaveforms, std::string_view netlistCorner)
{
    VerificationResult result;
    if (given) {
        result.transformer = TransformerOf(setup, *given);
    } else {
        result.sizing = SizeTransformer(setup, setup.Inputs().type, runner);
        result.transformer = result.sizing->transformer;
        if (result.sizing->failed) {
            result.failed = true;
            result.corners.push_back(result.sizing->failure);
            return result;
        }
        result.largerCapacitors = SizeLargerCapacitors(setup, setup.Inputs().type, runner);
    }

    const VerifyRuns run{runner, wantWaveforms, netlistCorner};
    // The switch-on runs start beside the corners; FinishDesign runs again
    // any that the high corner's steady peak says stopped too early.
    const bool switchOn = !setup.Inputs().switchOn.leftOut;
    const TransformerChoice& transformer = result.transformer;
    BesideRequests switchOns;
    if (switchOn)
        switchOns = [&transformer](const DesignSetup& s) { return s.SwitchOnRequests(transformer, 0.0); };
    DesignCorners corners = RunCorners(
        setup, transformer, {std::begin(CornerOrder), std::end(CornerOrder)},
        [&transformer](const DesignSetup& s, Corner c) { return s.CornerRequest(transformer, c); }, switchOn, run,
        switchOns);
    result.corners = std::move(corners.runs);
    result.softStart = std::move(corners.softStart);
    FinishDesign(corners.Ran(setup), result, std::move(corners.beside), run);
    return result;
}

DesignCorners RunDesignCorners(const DesignSetup& setup, const TransformerChoice& transformer,
                               const std::vector<Corner>& corners, const CornerRequester& request,
                               bool chooseSoftStart, PointRunner& runner)
{
    return RunCorners(setup, transformer, corners, request, chooseSoftStart, VerifyRuns{runner, false, {}});
}

Json CornerJson(const PointResult& r)
{
    Json json{{"name", r.corner},
              {"status", r.completed ? "completed" : "failed"},
              {"messages", r.messages},
              {"model", ToJson(r.model)}};
    if (r.completed) {
        Json figures = ToJson(r.figures);
        // A "±" supply: each rail's own figures and headroom.
        if (r.figures.rails.size() > 1)
            figures["rails"] = RailsToJson(r.figures);
        json["figures"] = figures;
    }
    if (!r.netlist.empty())
        json["netlist"] = r.netlist;
    return json;
}

Json SwitchOnJson(const PointResult& r)
{
    Json json{{"status", r.completed ? "completed" : "failed"}, {"messages", r.messages}};
    if (r.inrushPeak)
        json["inrushPeak"] = *r.inrushPeak;
    if (r.switchOnCapacitorPeak)
        json["capacitorPeak"] = *r.switchOnCapacitorPeak;
    if (r.completed)
        json["figures"] = ToJson(r.figures);
    json["model"] = ToJson(r.model);
    if (!r.netlist.empty())
        json["netlist"] = r.netlist;
    return json;
}

Verdict VerdictOf(const DesignSetup& setup, const VerificationResult& result)
{
    if (result.ratings || !result.sizeOnly || result.failed || !setup.RegulatorInputLimit())
        return Judge(RequirementsOf(setup, result.transformer), result.corners,
                     result.ratings ? &*result.ratings : nullptr);
    // A sizing alone rates no part, yet the regulator's largest input needs
    // no run of its own.
    Ratings known;
    known.capacitorNoLoadPeak = setup.NoLoadPeak(result.transformer);
    return Judge(RequirementsOf(setup, result.transformer), result.corners, &known);
}

Json VerificationJson(const DesignSetup& setup, const VerificationResult& result)
{
    Json json = Json::object();
    Json used = setup.UsedDefaults(result.transformer);
    used["thermal"] = ToJson(setup.Thermal());
    used["mainsAndCore"] = ToJson(setup.Core(result.transformer));
    used["tables"] = ToJson(setup.Defaults());
    json["defaults"] = used;
    // A sizing that ended early found no transformer: none is named.
    if (!result.sizing || !result.sizing->failed) {
        json["transformer"] = ToJson(result.transformer);
        json["transformer"]["given"] = !result.sizing.has_value();
    }
    Json corners = Json::array();
    for (const PointResult& c : result.corners) {
        Json corner = CornerJson(c);
        // The mains and the capacitor the corner ran with, for its readers'
        // column headings.
        for (const Corner k : {Corner::Low, Corner::Rated, Corner::High})
            if (c.corner == CornerName(k)) {
                const CornerConditions conditions = setup.Conditions(k);
                corner["mainsVoltage"] = conditions.mainsVoltage;
                if (conditions.capacitancePercent)
                    corner["capacitancePercent"] = *conditions.capacitancePercent;
            }
        corners.push_back(std::move(corner));
    }
    json["corners"] = corners;
    if (result.switchOn)
        json["switchOn"] = SwitchOnJson(*result.switchOn);
    if (result.switchOnZero)
        json["switchOnZero"] = SwitchOnJson(*result.switchOnZero);
    if (result.switchOnRestart)
        json["switchOnRestart"] = SwitchOnJson(*result.switchOnRestart);
    if (result.softStart)
        json["softStartChoice"] = Json{{"r25", result.softStart->r25 ? Json(*result.softStart->r25) : Json(nullptr)},
                                       {"reason", SoftStartWords(*result.softStart)}};
    if (!result.sizeOnly)
        json["ratings"] = result.ratings ? ToJson(*result.ratings) : Json(nullptr);
    json["verdict"] = ToJson(VerdictOf(setup, result));
    json["assumptions"] = setup.Assumptions(result.transformer);
    if (result.sizing && !result.sizing->failed)
        json["sizing"] = ToJson(*result.sizing);
    if (!result.largerCapacitors.empty())
        json["largerCapacitors"] = LargerCapacitorsJson(result.largerCapacitors);
    if (result.heat)
        json["heatAndLife"] = ToJson(*result.heat);
    return json;
}
