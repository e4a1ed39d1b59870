#include "sim/designpoint.h"

namespace {

Json ToJson(const FigureContext& c)
{
    Json json{{"ratedSecondaryVoltage", c.ratedSecondaryVoltage}, {"turnsRatio", c.turnsRatio}};
    if (c.regulatorOutput)
        json["regulatorOutput"] = *c.regulatorOutput;
    if (c.regulatorDropout)
        json["regulatorDropout"] = *c.regulatorDropout;
    if (c.ratedWindingCurrent > 0)
        json["ratedWindingCurrent"] = c.ratedWindingCurrent;
    if (c.thermal)
        json["thermal"] = ToJson(*c.thermal);
    if (c.steadyPrimaryPeak > 0)
        json["steadyPrimaryPeak"] = c.steadyPrimaryPeak;
    return json;
}

FigureContext ContextFromJson(const Json& json)
{
    FigureContext c;
    c.ratedSecondaryVoltage = json.at("ratedSecondaryVoltage").get<double>();
    c.turnsRatio = json.at("turnsRatio").get<double>();
    if (json.contains("regulatorOutput"))
        c.regulatorOutput = json.at("regulatorOutput").get<double>();
    if (json.contains("regulatorDropout"))
        c.regulatorDropout = json.at("regulatorDropout").get<double>();
    c.ratedWindingCurrent = json.value("ratedWindingCurrent", 0.0);
    if (json.contains("thermal"))
        c.thermal = ThermalContextFromJson(json.at("thermal"));
    c.steadyPrimaryPeak = json.value("steadyPrimaryPeak", 0.0);
    return c;
}

constexpr std::pair<const char*, std::vector<double> Waveforms::*> WaveformFields[] = {
    {"time", &Waveforms::time},
    {"secondaryVoltage", &Waveforms::secondaryVoltage},
    {"capacitorVoltage", &Waveforms::capacitorVoltage},
    {"windingCurrent", &Waveforms::windingCurrent},
    {"diodeCurrent", &Waveforms::diodeCurrent},
    {"primaryCurrent", &Waveforms::primaryCurrent},
};

}  // namespace

Json ToJson(const PointRequest& request)
{
    return Json{{"corner", request.corner},
                {"kind", request.kind == RunKind::Steady ? "steady" : "switchOn"},
                {"model", ToJson(request.model)},
                {"context", ToJson(request.context)},
                {"waveforms", request.waveforms},
                {"netlist", request.netlist}};
}

PointRequest PointRequestFromJson(const Json& json)
{
    PointRequest request;
    request.corner = json.at("corner").get<std::string>();
    request.kind = json.at("kind").get<std::string>() == "switchOn" ? RunKind::SwitchOn : RunKind::Steady;
    request.model = SimModelFromJson(json.at("model"));
    request.context = ContextFromJson(json.at("context"));
    request.waveforms = json.value("waveforms", false);
    request.netlist = json.value("netlist", false);
    return request;
}

Json ToJson(const PointResult& result)
{
    Json json{{"corner", result.corner},
              {"status", result.completed ? "completed" : "failed"},
              {"messages", result.messages},
              {"model", ToJson(result.model)}};
    if (result.completed) {
        // Every rail, one included: the caller's figures need them all.
        json["figures"] = ToJson(result.figures);
        json["rails"] = RailsToJson(result.figures);
    }
    if (result.inrushPeak)
        json["inrushPeak"] = *result.inrushPeak;
    if (result.switchOnCapacitorPeak)
        json["capacitorPeak"] = *result.switchOnCapacitorPeak;
    if (result.switchOnLastPeak)
        json["lastPeak"] = *result.switchOnLastPeak;
    if (result.waveforms) {
        Json w = Json::object();
        for (const auto& [name, field] : WaveformFields)
            w[name] = (*result.waveforms).*field;
        json["waveforms"] = w;
    }
    if (!result.netlist.empty())
        json["netlist"] = result.netlist;
    return json;
}

PointResult PointResultFromJson(const Json& json)
{
    PointResult result;
    result.corner = json.at("corner").get<std::string>();
    result.completed = json.at("status").get<std::string>() == "completed";
    result.messages = json.at("messages").get<std::vector<std::string>>();
    result.model = SimModelFromJson(json.at("model"));
    if (result.completed)
        result.figures = FiguresFromJson(json.at("figures"), json.contains("rails") ? json.at("rails") : Json());
    if (json.contains("inrushPeak"))
        result.inrushPeak = json.at("inrushPeak").get<double>();
    if (json.contains("capacitorPeak"))
        result.switchOnCapacitorPeak = json.at("capacitorPeak").get<double>();
    if (json.contains("lastPeak"))
        result.switchOnLastPeak = json.at("lastPeak").get<double>();
    if (json.contains("waveforms")) {
        Waveforms w;
        for (const auto& [name, field] : WaveformFields)
            w.*field = json.at("waveforms").at(name).get<std::vector<double>>();
        result.waveforms = std::move(w);
    }
    result.netlist = json.value("netlist", std::string());
    return result;
}

PointResult FailedPoint(const PointRequest& request, std::string message)
{
    PointResult result;
    result.corner = request.corner;
    result.model = request.model;
    result.messages.push_back(std::move(message));
    return result;
}
