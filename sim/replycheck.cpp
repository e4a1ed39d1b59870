#include "sim/replycheck.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace {

// Whether every number of a document is finite; if not, `path` is where the
// first one that is not stands (built only then: waveforms hold many).
bool AllFinite(const Json& json, std::string& path)
{
    if (json.is_number_float())
        return std::isfinite(json.get<double>());
    if (json.is_object()) {
        for (const auto& [key, value] : json.items())
            if (!AllFinite(value, path)) {
                path = "." + key + path;
                return false;
            }
    } else if (json.is_array()) {
        for (std::size_t i = 0; i < json.size(); ++i)
            if (!AllFinite(json[i], path)) {
                path = "[" + std::to_string(i) + "]" + path;
                return false;
            }
    }
    return true;
}

// The figures a completed steady run of this circuit and page computes.
std::vector<std::string_view> ExpectedFigures(const PointRequest& request)
{
    const SimModel& m = request.model;
    std::vector<std::string_view> names = {"inputPower", "windingLoss",   "secondaryRms", "secondaryPeak",
                                           "terminalVA", "transformerVA", "primaryRms",   "primaryPeak",
                                           "loadPower"};
    if (m.HasDiodes())
        names.insert(names.end(), {"diodePeak", "diodeAverage", "diodeRms", "diodeReverse", "diodeLoss"});
    if (m.topology == Topology::Direct) {
        names.push_back("outputRms");
    } else {
        names.insert(names.end(), {"outputDc", "rippleP2P"});
        if (m.HasCapacitor())
            names.insert(names.end(), {"capacitorMin", "capacitorPeak", "capacitorRippleRms", "esrLoss"});
    }
    if (request.context.regulatorOutput)
        names.insert(names.end(), {"regulatorLoss", "headroom"});
    if (m.filter == FilterKind::Lc)
        names.push_back("inductorLoss");
    if (m.thermistorResistance > 0.0)
        names.push_back("thermistorLoss");
    if (const std::optional<ThermalContext>& heat = request.context.thermal) {
        if (request.context.ratedWindingCurrent > 0)
            names.push_back("copperLossRatio");
        if (m.HasDiodes())
            names.insert(names.end(), {"diodeDissipation", "diodeJunction"});
        if (m.HasCapacitor() && m.topology != Topology::Direct) {
            names.push_back("capacitorRippleEffective");
            if (heat->capacitorRippleRating)
                names.insert(names.end(), {"capacitorCoreTemperature", "capacitorLife"});
        }
        if (request.context.regulatorOutput && heat->regulator)
            names.push_back("regulatorDissipation");
    }
    return names;
}

// Figures that are magnitudes, losses of a resistance or ratios of them.
constexpr std::string_view NonNegativeFigures[] = {
    "outputRms",     "rippleP2P",    "secondaryRms", "secondaryPeak", "primaryRms", "transformerVA",
    "terminalVA",    "formFactor",   "diodePeak",    "diodeRms",      "diodeReverse", "capacitorRippleRms",
    "windingLoss",   "esrLoss",      "inductorLoss", "regulatorDissipation", "capacitorRippleEffective",
    "capacitorLife", "capacitorRatingNeeded", "diodeDissipation", "copperLossRatio", "primaryPeak", "thermistorLoss",
    "inrushPrimaryPeak", "inrushPrimaryI2tHalf", "inrushPrimaryI2t", "inrushPrimaryBound", "inrushDiodePeak",
    "inrushDiodeI2tHalf",
};

// Figures that only some circuits or pages have.
// The heat sink's figures need some dissipation; the rating for the target
// life, an ambient that leaves the capacitor any life to spend.
constexpr std::string_view OptionalFigures[] = {"formFactor", "heatSinkRequired", "regulatorJunction",
                                                "capacitorRatingNeeded"};

bool Expected(const std::vector<std::string_view>& names, std::string_view name)
{
    for (std::string_view n : names)
        if (n == name)
            return true;
    for (std::string_view n : OptionalFigures)
        if (n == name)
            return true;
    return false;
}

std::string SteadyDamage(const PointRequest& request, const PointResult& result)
{
    const Figures& f = result.figures;
    const std::vector<std::string_view> expected = ExpectedFigures(request);
    for (std::string_view name : expected)
        if (!FigureNamed(f, name))
            return "the figure " + std::string(name) + " is missing";
    const Json present = ToJson(f);
    for (const auto& [name, value] : present.items())
        if (!Expected(expected, name))
            return "the figure " + name + " does not belong to this circuit";
    for (std::string_view name : NonNegativeFigures)
        if (const auto value = FigureNamed(f, name); value && *value < 0.0)
            return "the figure " + std::string(name) + " is negative";
    if (static_cast<int>(f.rails.size()) != request.model.Rails())
        return "it has " + std::to_string(f.rails.size()) + " rails, not " + std::to_string(request.model.Rails());
    for (const RailFigures& rail : f.rails) {
        if (rail.rippleP2P < 0.0)
            return "a rail's ripple is negative";
        if (rail.capacitorPeak < rail.capacitorMin)
            return "a rail's capacitor peak lies below its minimum";
        if (rail.headroom.has_value() != request.context.regulatorOutput.has_value())
            return request.context.regulatorOutput ? "a rail has no headroom" : "a rail has a headroom";
    }
    if (result.inrushPeak || result.switchOnCapacitorPeak)
        return "a steady run has switch-on peaks";
    return {};
}

std::string SwitchOnDamage(const PointRequest& request, const PointResult& result)
{
    if (!result.inrushPeak)
        return "the inrush peak is missing";
    if (*result.inrushPeak < 0.0)
        return "the inrush peak is negative";
    if (result.switchOnCapacitorPeak.has_value() != request.model.HasCapacitor())
        return request.model.HasCapacitor() ? "the capacitor peak is missing" : "a circuit without capacitor has its peak";
    if (result.switchOnCapacitorPeak && *result.switchOnCapacitorPeak < 0.0)
        return "the capacitor peak is negative";
    std::vector<std::string_view> expected;
    if (request.model.core)
        expected = {"inrushPrimaryPeak", "inrushPrimaryI2tHalf", "inrushPrimaryI2t", "inrushPrimaryBound"};
    if (request.model.HasDiodes())
        expected.insert(expected.end(), {"inrushDiodePeak", "inrushDiodeI2tHalf"});
    const Json present = ToJson(result.figures);
    for (const auto& [name, value] : present.items())
        if (std::find(expected.begin(), expected.end(), name) == expected.end())
            return "a switch-on run has the figure " + name;
    for (std::string_view name : expected)
        if (!present.contains(name))
            return "the switch-on figure " + std::string(name) + " is missing";
    if (!result.figures.rails.empty())
        return "a switch-on run has rails";
    for (std::string_view name : NonNegativeFigures)
        if (const auto value = FigureNamed(result.figures, name); value && *value < 0.0)
            return "the figure " + std::string(name) + " is negative";
    return {};
}

std::string WaveformDamage(const PointRequest& request, const Waveforms& w)
{
    if (w.time.empty())
        return "the waveforms are empty";
    for (const std::vector<double>* v : {&w.secondaryVoltage, &w.capacitorVoltage, &w.windingCurrent})
        if (v->size() != w.time.size())
            return "the waveforms differ in length";
    if (w.diodeCurrent.size() != (request.model.HasDiodes() ? w.time.size() : 0))
        return "the diode current differs in length";
    if (w.primaryCurrent.size() != (request.model.core ? w.time.size() : 0))
        return "the primary current differs in length";
    for (std::size_t i = 1; i < w.time.size(); ++i)
        if (w.time[i] < w.time[i - 1])
            return "the waveforms' time runs backwards";
    return {};
}

}  // namespace

std::string ReplyDamage(const PointRequest& request, const PointResult& result)
{
    if (result.corner != request.corner)
        return "it answers the corner " + result.corner + ", not " + request.corner;
    if (std::string path; !AllFinite(ToJson(result), path))
        return "the number reply" + path + " is not finite";
    if (!result.completed)
        return result.messages.empty() ? "a failed run gives no reason" : std::string();
    const SimModel& m = result.model;
    if (!(m.windowStart >= 0.0 && m.windowEnd > m.windowStart))
        return "its window runs from " + std::to_string(m.windowStart) + " s to " + std::to_string(m.windowEnd) + " s";
    if (result.waveforms.has_value() != request.waveforms)
        return request.waveforms ? "the waveforms are missing" : "it has waveforms nobody asked for";
    if (result.waveforms)
        if (std::string damage = WaveformDamage(request, *result.waveforms); !damage.empty())
            return damage;
    return request.kind == RunKind::Steady ? SteadyDamage(request, result) : SwitchOnDamage(request, result);
}
