#include "sim/verification.h"

#include <algorithm>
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

VerificationResult RunVerification(const DesignSetup& setup, const std::optional<GivenTransformer>& given,
                                   PointRunner& runner, bool wantWaveforms, std::string_view netlistCorner)
{
    VerificationResult result;
    if (given) {
        result.transformer = setup.Transformer(given->type, given->va, given->secondaryVoltage,
                                               given->regulationPercent, given->windingResistance);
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

    std::vector<PointRequest> requests;
    for (const Corner corner : {Corner::Low, Corner::Rated, Corner::High})
        requests.push_back(setup.CornerRequest(result.transformer, corner));
    requests.push_back(setup.SwitchOnRequest(result.transformer));
    for (PointRequest& request : requests) {
        request.waveforms = wantWaveforms;
        request.netlist = !netlistCorner.empty() && netlistCorner == request.corner;
    }
    std::vector<PointResult> results = runner.Run(requests);
    if (results.size() != requests.size())
        throw std::logic_error("the runner lost design points");
    result.failed = !AllCompleted(results);
    result.switchOn = std::move(results.back());
    results.pop_back();
    result.corners = std::move(results);
    if (!result.failed)
        result.ratings = ComputeRatings(setup, result.corners, &*result.switchOn, setup.NoLoadPeak(result.transformer));
    result.heat = HeatAndLifeOf(setup.Thermal(), result.corners);
    return result;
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
