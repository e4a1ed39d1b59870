#include "sim/verification.h"

#include <stdexcept>

#include "calc/circuitcatalogue.h"
#include "calc/diodeselection.h"
#include "calc/numbertext.h"

namespace {

// The family whose table gave the quick method's drop; empty for an entered one.
std::string DiodeSeriesUsed(std::int16_t diodeSelectMode, std::string_view diodeSeriesName,
                            const std::optional<float>& newDrop, float current)
{
    if (!newDrop)
        return {};
    if (diodeSelectMode != 0)
        return std::string(current > 1.0f ? Diode1N5400Series : Diode1N4000Series);
    return std::string(diodeSeriesName);
}

void ApplyChoices(const SimulationChoices& choices, DesignInputs& in)
{
    const SimDefaults& d = DefaultSimDefaults();
    in.type = choices.type;
    in.mainsTolerancePercent = choices.mainsTolerancePercent.value_or(d.mainsTolerancePercent);
    in.copperRise = choices.copperRise.value_or(d.copperRise);
    in.esr = choices.esr;
    in.inductorResistance = choices.inductorResistance;
    in.leakageInductance = choices.leakageInductance.value_or(0.0);
}

bool AllCompleted(const std::vector<PointResult>& results)
{
    for (const PointResult& r : results)
        if (!r.completed)
            return false;
    return true;
}

}  // namespace

DesignInputs PowerDesignInputs(std::string_view circuitName, const RectifierInputs& inputs,
                               std::int16_t diodeSelectMode, std::string_view diodeSeriesName,
                               const RectifierOutcome& outcome, const SimulationChoices& choices)
{
    const int circuit = RectifierCircuitIndexOf(circuitName);
    if (RectifierCircuitNameOf(circuit) != circuitName)
        throw std::invalid_argument("unknown circuit " + std::string(circuitName));
    if (!outcome.result)
        throw std::invalid_argument("the quick calculation gave no results");
    const RectifierResult& r = *outcome.result;
    // Each float goes on as its shortest text reads (0.7, not 0.699999988),
    // the number the page shows.
    DesignInputs in;
    in.page = SimPage::Power;
    in.circuit = circuit;
    in.ratedMains = DecimalValue(inputs.RatedInputVoltage);
    in.frequency = DecimalValue(inputs.SupplyFrequency);
    in.diodeDrop = DecimalValue(outcome.newDiodeDrop.value_or(inputs.DiodeDrop));
    in.diodeSeries = DiodeSeriesUsed(diodeSelectMode, diodeSeriesName, outcome.newDiodeDrop, inputs.OutputCurrent);
    in.outputVoltage = DecimalValue(inputs.OutputVoltage);
    in.outputCurrent = DecimalValue(inputs.OutputCurrent);
    in.capacitanceMicrofarad = DecimalValue(inputs.Capacitance);
    in.quickSecondaryVoltage = r.SecondaryVoltage ? DecimalValue(r.SecondaryVoltage->value) : 0.0;
    in.quickTransformerPower = r.TransformerPower ? DecimalValue(r.TransformerPower->value) : 0.0;
    // The LC filter the quick method designs: three times the critical
    // inductance, with the capacitance it gives for that.
    if (r.CriticalInductance) {
        in.inductanceMillihenry = 3.0 * DecimalValue(r.CriticalInductance->value);
        in.capacitanceMicrofarad = r.CapacitanceAt3Lc ? DecimalValue(r.CapacitanceAt3Lc->value) : 0.0;
    }
    ApplyChoices(choices, in);
    return in;
}

DesignInputs RegulatedDesignInputs(std::string_view circuitName, const RegulatedInputs& inputs,
                                   std::int16_t diodeSelectMode, std::string_view diodeSeriesName,
                                   const RegulatedOutcome& outcome, const SimulationChoices& choices)
{
    const int circuit = RegulatorCircuitIndexOf(circuitName);
    if (RegulatorCircuitNameOf(circuit) != circuitName)
        throw std::invalid_argument("unknown circuit " + std::string(circuitName));
    if (!outcome.result)
        throw std::invalid_argument("the quick calculation gave no results");
    const RegulatedResult& r = *outcome.result;
    DesignInputs in;
    in.page = SimPage::Regulated;
    in.circuit = circuit;
    in.ratedMains = DecimalValue(inputs.RatedInputVoltage);
    in.lowestMains = DecimalValue(inputs.LowestInputVoltage);
    in.frequency = DecimalValue(inputs.SupplyFrequency);
    in.diodeDrop = DecimalValue(outcome.newDiodeDrop.value_or(inputs.DiodeDrop));
    in.diodeSeries = DiodeSeriesUsed(diodeSelectMode, diodeSeriesName, outcome.newDiodeDrop, inputs.OutputCurrent);
    in.regulatorDropout = DecimalValue(inputs.RegulatorDropout);
    in.outputVoltage = DecimalValue(inputs.OutputVoltage);
    in.outputCurrent = DecimalValue(inputs.OutputCurrent);
    in.capacitanceMicrofarad = DecimalValue(inputs.Capacitance);
    in.quickSecondaryVoltage = DecimalValue(r.SecondaryVoltage.value);
    in.quickTransformerPower = DecimalValue(r.TransformerPower.value);
    ApplyChoices(choices, in);
    return in;
}

VerificationResult RunSizing(const DesignSetup& setup, TransformerType type, PointRunner& runner)
{
    VerificationResult result;
    SizingResult sizing = SizeTransformer(setup, type, runner);
    result.transformer = sizing.transformer;
    result.failed = sizing.failed;
    if (sizing.failed)
        result.corners.push_back(sizing.failure);
    else
        result.corners = sizing.points;
    result.sizing = std::move(sizing);
    result.json = VerificationJson(setup, result, true);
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
            result.json = VerificationJson(setup, result, false);
            return result;
        }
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
        result.ratings = ComputeRatings(setup, result.corners, *result.switchOn, setup.NoLoadPeak(result.transformer));
    result.json = VerificationJson(setup, result, false);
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

Json VerificationJson(const DesignSetup& setup, const VerificationResult& result, bool sizeOnly)
{
    Json json = Json::object();
    Json used = setup.UsedDefaults();
    used["tables"] = ToJson(setup.Defaults());
    json["defaults"] = used;
    const TransformerChoice& t = result.transformer;
    json["transformer"] = Json{{"type", TransformerTypeName(t.type)},
                               {"va", t.va},
                               {"secondaryVoltage", t.secondaryVoltage},
                               {"regulationPercent", t.regulationPercent},
                               {"windingResistance", t.windingResistance},
                               {"emfRms", t.emfRms},
                               {"given", !result.sizing.has_value()}};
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
    if (!sizeOnly)
        json["ratings"] = result.ratings ? ToJson(*result.ratings) : Json(nullptr);
    json["assumptions"] = setup.Assumptions();
    if (result.sizing && !result.sizing->failed)
        json["sizing"] = ToJson(*result.sizing);
    return json;
}
