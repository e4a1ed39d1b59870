#include "sim/simmodel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

template <typename Enum, std::size_t Count>
Enum EnumFromName(const Json& json, const char* key, const std::pair<Enum, std::string_view> (&names)[Count])
{
    const std::string text = json.at(key).get<std::string>();
    for (const auto& [value, name] : names)
        if (name == text)
            return value;
    throw std::runtime_error(std::string("unknown ") + key + " '" + text + "'");
}

constexpr std::pair<Topology, std::string_view> TopologyNames[] = {
    {Topology::Direct, "direct"},
    {Topology::HalfWave, "half-wave"},
    {Topology::Bridge, "bridge"},
    {Topology::CentreTap, "centre-tap"},
    {Topology::BridgeCentreTap, "bridge-centre-tap"},
};
constexpr std::pair<FilterKind, std::string_view> FilterNames[] = {
    {FilterKind::None, "none"},
    {FilterKind::Capacitor, "capacitor"},
    {FilterKind::Lc, "lc"},
};
constexpr std::pair<IntegrationMethod, std::string_view> MethodNames[] = {
    {IntegrationMethod::Trap, "trap"},
    {IntegrationMethod::Gear, "gear"},
};
constexpr std::pair<Settling, std::string_view> SettlingNames[] = {
    {Settling::Shooting, "shooting"},
    {Settling::Chunked, "chunked"},
    {Settling::SwitchOn, "switch-on"},
};
constexpr std::pair<LoadKind, std::string_view> LoadNames[] = {
    {LoadKind::Resistor, "resistor"},
    {LoadKind::Current, "current"},
};

template <typename Enum, std::size_t Count>
std::string_view NameOf(Enum value, const std::pair<Enum, std::string_view> (&names)[Count])
{
    for (const auto& [v, name] : names)
        if (v == value)
            return name;
    return {};
}

}  // namespace

std::string_view TopologyName(Topology topology)
{
    return NameOf(topology, TopologyNames);
}

std::string_view FilterName(FilterKind filter)
{
    return NameOf(filter, FilterNames);
}

std::string_view MethodName(IntegrationMethod method)
{
    return NameOf(method, MethodNames);
}

std::string_view SettlingName(Settling settling)
{
    return NameOf(settling, SettlingNames);
}

DiodeModel SimModel::DiodeAt(std::size_t i) const
{
    DiodeModel d = diode;
    if (!diodeIsFactors.empty())
        d.IS *= diodeIsFactors.at(i);
    return d;
}

bool SimModel::DiodesAlike() const
{
    return std::adjacent_find(diodeIsFactors.begin(), diodeIsFactors.end(), std::not_equal_to<>()) ==
           diodeIsFactors.end();
}

Json ToJson(const DiodeModel& diode)
{
    return Json{{"IS", diode.IS}, {"N", diode.N}, {"RS", diode.RS},
                {"CJO", diode.CJO}, {"BV", diode.BV}, {"TNOM", diode.TNOM}};
}

Json ToJson(const SimModel& model)
{
    Json loads = Json::array();
    for (const SimLoad& load : model.loads)
        loads.push_back(Json{{"kind", NameOf(load.kind, LoadNames)}, {"value", load.value}});
    Json json{
        {"topology", TopologyName(model.topology)},
        {"filter", FilterName(model.filter)},
        {"polarity", model.negative ? "negative" : "positive"},
        {"frequency", model.frequency},
        {"mainsScale", model.mainsScale},
        {"emfRms", model.emfRms},
        {"switchOnPhase", model.switchOnPhase},
        {"windingResistance", model.windingResistance},
        {"leakageInductance", model.leakageInductance},
        {"leakageDamping", model.leakageDamping},
        {"mainsResistance", model.mainsResistance},
        {"mainsInductance", model.mainsInductance},
        {"thermistorResistance", model.thermistorResistance},
        {"diode", ToJson(model.diode)},
        {"capacitance", model.capacitance},
        {"esr", model.esr},
        {"precharge", model.precharge},
        {"inductance", model.inductance},
        {"inductorResistance", model.inductorResistance},
        {"inductorPrecharge", model.inductorPrecharge},
        {"startState", model.startState},
        {"startNodes", model.startNodes},
        {"loads", loads},
        {"maxStep", model.maxStep},
        {"method", MethodName(model.method)},
        {"reltol", model.reltol},
        {"cycles", model.cycles},
        {"window", Json::array({model.windowStart, model.windowEnd})},
        {"retries", model.retries},
        {"settling", SettlingName(model.settling)},
        {"iterations", model.iterations},
        {"imbalance", model.imbalance},
    };
    if (model.core)
        json["core"] = ToJson(*model.core);
    // Only a tolerance sample's diodes differ: every other model reads as before.
    if (!model.diodeIsFactors.empty())
        json["diodeIsFactors"] = model.diodeIsFactors;
    return json;
}

SimModel SimModelFromJson(const Json& json)
{
    SimModel model;
    model.topology = EnumFromName(json, "topology", TopologyNames);
    model.filter = EnumFromName(json, "filter", FilterNames);
    model.negative = json.value("polarity", std::string("positive")) == "negative";
    model.frequency = json.at("frequency").get<double>();
    model.mainsScale = json.at("mainsScale").get<double>();
    model.emfRms = json.at("emfRms").get<double>();
    model.switchOnPhase = json.at("switchOnPhase").get<double>();
    model.windingResistance = json.at("windingResistance").get<double>();
    model.leakageInductance = json.at("leakageInductance").get<double>();
    model.leakageDamping = json.at("leakageDamping").get<double>();
    model.mainsResistance = json.value("mainsResistance", 0.0);
    model.mainsInductance = json.value("mainsInductance", 0.0);
    model.thermistorResistance = json.value("thermistorResistance", 0.0);
    if (json.contains("core"))
        model.core = CoreModelFromJson(json.at("core"));
    const Json& diode = json.at("diode");
    model.diode = DiodeModel{diode.at("IS").get<double>(),  diode.at("N").get<double>(),
                             diode.at("RS").get<double>(),  diode.at("CJO").get<double>(),
                             diode.at("BV").get<double>(),  diode.at("TNOM").get<double>()};
    if (json.contains("diodeIsFactors")) {
        model.diodeIsFactors = json.at("diodeIsFactors").get<std::vector<double>>();
        if (!std::all_of(model.diodeIsFactors.begin(), model.diodeIsFactors.end(),
                         [](double f) { return std::isfinite(f) && f > 0.0; }))
            throw std::runtime_error("model: diodeIsFactors must be positive numbers");
    }
    model.capacitance = json.at("capacitance").get<double>();
    model.esr = json.at("esr").get<double>();
    model.precharge = json.at("precharge").get<double>();
    model.inductance = json.at("inductance").get<double>();
    model.inductorResistance = json.at("inductorResistance").get<double>();
    model.inductorPrecharge = json.value("inductorPrecharge", 0.0);
    if (json.contains("startState"))
        model.startState = json.at("startState").get<std::map<std::string, double>>();
    if (json.contains("startNodes"))
        model.startNodes = json.at("startNodes").get<std::map<std::string, double>>();
    for (const Json& load : json.at("loads"))
        model.loads.push_back(SimLoad{EnumFromName(load, "kind", LoadNames), load.at("value").get<double>()});
    model.maxStep = json.at("maxStep").get<double>();
    model.method = EnumFromName(json, "method", MethodNames);
    model.reltol = json.at("reltol").get<double>();
    model.cycles = json.value("cycles", 0);
    if (json.contains("window")) {
        model.windowStart = json.at("window").at(0).get<double>();
        model.windowEnd = json.at("window").at(1).get<double>();
    }
    model.retries = json.value("retries", 0);
    if (json.contains("settling"))
        model.settling = EnumFromName(json, "settling", SettlingNames);
    model.iterations = json.value("iterations", 0);
    model.imbalance = json.value("imbalance", 0.0);
    if (model.frequency <= 0.0 || model.maxStep <= 0.0 || model.loads.size() != static_cast<std::size_t>(model.Rails()))
        throw std::runtime_error("model: frequency, maxStep and one load per rail are required");
    return model;
}
