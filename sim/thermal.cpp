#include "sim/thermal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

struct PackageNames {
    RegulatorPackage package;
    std::string_view name;
    std::string_view shortName;  // what a command line types
};

constexpr PackageNames RegulatorPackages[] = {
    {RegulatorPackage::To220, "TO-220", "to220"}, {RegulatorPackage::To3, "TO-3", "to3"},
    {RegulatorPackage::To247, "TO-247", "to247"}, {RegulatorPackage::D2pak, "D2PAK", "d2pak"},
    {RegulatorPackage::Entered, "entered", "entered"},
};

ThermalDefaults MakeDefaults()
{
    ThermalDefaults d;
    const auto row = [](RegulatorPackage package, double thetaJC, double thetaJA) {
        return PackageThermal{package, RegulatorPackageName(package), thetaJC, thetaJA};
    };
    d.packages = {row(RegulatorPackage::To220, 5.0, 50.0), row(RegulatorPackage::To3, 2.0, 35.0),
                  row(RegulatorPackage::To247, 1.5, 40.0),
                  row(RegulatorPackage::D2pak, 4.0, 60.0)};  // D2PAK on a small copper pad
    d.rippleMultipliers = {{50, 0.80},   {60, 0.82},    {100, 1.00},   {120, 1.00},
                           {300, 1.10},  {1000, 1.30},  {10000, 1.40}, {100000, 1.50}};
    d.temperatureMultipliers = {{0, 1.00}, {20, 1.70}, {35, 2.00}, {45, 2.20}};
    // An entered drop is taken as an axial part like the 1N4000's.
    d.diodePackages = {{"1N4000系列", 50.0, 150.0}, {"1N5400系列", 20.0, 150.0}, {"", 50.0, 150.0}};
    return d;
}

// The factor of a table linear in `axis(key)` between its rows (sorted by
// key), the end rows' beyond its ends; a table without rows weighs nothing.
template <typename Row, typename Axis>
double HeldLinear(const std::vector<Row>& rows, double Row::*key, double x, Axis axis)
{
    if (rows.empty())
        return 1.0;
    if (x <= rows.front().*key)
        return rows.front().factor;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Row& below = rows[i - 1];
        const Row& above = rows[i];
        if (x <= above.*key) {
            const double t = (axis(x) - axis(below.*key)) / (axis(above.*key) - axis(below.*key));
            return below.factor + t * (above.factor - below.factor);
        }
    }
    return rows.back().factor;
}

const PackageThermal* PackageOf(const ThermalDefaults& d, RegulatorPackage package)
{
    for (const PackageThermal& row : d.packages)
        if (row.package == package)
            return &row;
    return nullptr;
}

const ThermalDefaults::DiodePackage& DiodePackageOf(const ThermalDefaults& d, std::string_view series)
{
    const ThermalDefaults::DiodePackage* entered = nullptr;
    for (const ThermalDefaults::DiodePackage& row : d.diodePackages) {
        if (row.series == series)
            return row;
        if (row.series.empty())
            entered = &row;
    }
    if (!entered)
        throw std::invalid_argument("the thermal defaults have no row for an entered diode");
    return *entered;
}

// The context's fields as keys, for its JSON both ways.
constexpr std::pair<const char*, double ThermalContext::*> ContextNumbers[] = {
    {"ambient", &ThermalContext::ambient},
    {"quiescentCurrent", &ThermalContext::quiescentCurrent},
    {"thetaJC", &ThermalContext::thetaJC},
    {"thetaCS", &ThermalContext::thetaCS},
    {"thetaJA", &ThermalContext::thetaJA},
    {"tjMax", &ThermalContext::tjMax},
    {"margin", &ThermalContext::margin},
    {"capacitorRatedTemperature", &ThermalContext::capacitorRatedTemperature},
    {"capacitorRatedLife", &ThermalContext::capacitorRatedLife},
    {"capacitorRise", &ThermalContext::capacitorRise},
    {"targetLife", &ThermalContext::targetLife},
    {"diodeThetaJA", &ThermalContext::diodeThetaJA},
    {"diodeTjMax", &ThermalContext::diodeTjMax},
};
constexpr std::pair<const char*, std::optional<double> ThermalContext::*> ContextOptionals[] = {
    {"heatSink", &ThermalContext::heatSink},
    {"capacitorRippleRating", &ThermalContext::capacitorRippleRating},
};
constexpr std::pair<const char*, bool ThermalContext::*> ContextFlags[] = {
    {"regulator", &ThermalContext::regulator},
    {"lifeRequired", &ThermalContext::lifeRequired},
    {"junctionRequired", &ThermalContext::junctionRequired},
};

const Json& Member(const Json& json, const char* key)
{
    if (!json.is_object() || !json.contains(key))
        throw std::runtime_error(std::string("thermal context: '") + key + "' is missing");
    return json.at(key);
}

double NumberAt(const Json& json, const char* key)
{
    const Json& value = Member(json, key);
    if (!value.is_number())
        throw std::runtime_error(std::string("thermal context: '") + key + "' is not a number");
    return value.get<double>();
}

template <typename Row>
std::vector<Row> RowsAt(const Json& json, const char* key, const char* x)
{
    const Json& rows = Member(json, key);
    if (!rows.is_array())
        throw std::runtime_error(std::string("thermal context: '") + key + "' is not a list");
    std::vector<Row> table;
    for (const Json& row : rows)
        table.push_back(Row{NumberAt(row, x), NumberAt(row, "factor")});
    return table;
}

void PutOptional(Json& json, const char* key, const std::optional<double>& value)
{
    if (value)
        json[key] = *value;
}

Json RippleRows(const std::vector<RippleMultiplier>& table)
{
    Json rows = Json::array();
    for (const RippleMultiplier& row : table)
        rows.push_back(Json{{"hertz", row.hertz}, {"factor", row.factor}});
    return rows;
}

Json TemperatureRows(const std::vector<TemperatureMultiplier>& table)
{
    Json rows = Json::array();
    for (const TemperatureMultiplier& row : table)
        rows.push_back(Json{{"belowRated", row.belowRated}, {"factor", row.factor}});
    return rows;
}

}  // namespace

std::string_view RegulatorPackageName(RegulatorPackage package)
{
    for (const PackageNames& names : RegulatorPackages)
        if (names.package == package)
            return names.name;
    return {};
}

std::optional<RegulatorPackage> RegulatorPackageNamed(std::string_view name)
{
    for (const PackageNames& names : RegulatorPackages)
        if (names.name == name || names.shortName == name)
            return names.package;
    return std::nullopt;
}

std::string_view DiodeMountingName(DiodeMounting mounting)
{
    return mounting == DiodeMounting::Block ? "block" : "discrete";
}

std::optional<DiodeMounting> DiodeMountingNamed(std::string_view name)
{
    if (name == "discrete")
        return DiodeMounting::Discrete;
    if (name == "block")
        return DiodeMounting::Block;
    return std::nullopt;
}

const ThermalDefaults& DefaultThermalDefaults()
{
    static const ThermalDefaults defaults = MakeDefaults();
    return defaults;
}

Json ToJson(const ThermalDefaults& d)
{
    Json packages = Json::array();
    for (const PackageThermal& p : d.packages)
        packages.push_back(Json{{"package", p.name}, {"thetaJC", p.thetaJC}, {"thetaJA", p.thetaJA}});
    Json diodes = Json::array();
    for (const ThermalDefaults::DiodePackage& p : d.diodePackages)
        diodes.push_back(Json{{"series", p.series}, {"thetaJA", p.thetaJA}, {"tjMax", p.tjMax}});
    return Json{
        {"ambient", d.ambient},
        {"regulatorPackages",
         Json{{"rows", packages},
              {"source", "typical three-terminal regulator and power-package data sheets: junction-to-case and "
                         "junction-to-free-air"}}},
        {"regulatorLimits",
         Json{{"tjMax", d.regulatorTjMax},
              {"thetaCS", d.thetaCS},
              {"source", "three-terminal regulators' data sheets: maximum operating junction temperature; "
                         "case-to-sink with a pad or paste"}}},
        {"quiescentCurrent", d.quiescentCurrent},
        {"quiescentCurrentSource", "three-terminal regulators' data sheets: a fixed type's quiescent current, a few mA; "
                                   "an adjustable one's adjust-pin current is far less, so this errs on the warm side"},
        {"junctionMargin", d.junctionMargin},
        {"junctionMarginSource", "a designer's allowance below the maximum junction temperature for the spread of "
                                 "θ and ambient, not a data-sheet figure"},
        {"capacitor",
         Json{{"ratedTemperature", d.capacitorRatedTemperature},
              {"ratedLife", d.capacitorRatedLife},
              {"rise", d.capacitorRise},
              {"source", "general-purpose 105 °C aluminium electrolytic series' data sheets: endurance at the rated "
                         "temperature with rated ripple, core rise at rated ripple"}}},
        {"rippleMultipliers",
         Json{{"rows", RippleRows(d.rippleMultipliers)},
              {"between", "interpolated on log frequency, the end factors beyond the table"},
              {"source", "a typical general-purpose aluminium electrolytic series' frequency multipliers "
                         "(6.3–100 V), relative to 100/120 Hz"}}},
        {"temperatureMultipliers",
         Json{{"rows", TemperatureRows(d.temperatureMultipliers)},
              {"between", "interpolated in kelvin, the last factor beyond the table, none above the rated "
                          "temperature"},
              {"source", "a typical general-purpose series' ambient-temperature multipliers of the rated ripple, "
                         "relative to the rated temperature"}}},
        {"life",
         Json{{"targetLife", d.targetLife},
              {"rule", "L = L0 · 2^((T0 + ΔT0 − Tcore)/10)"},
              {"source", "the 10 K rule capacitor makers publish (Arrhenius)"}}},
        {"diodes",
         Json{{"packages", diodes},
              {"block", Json{{"thetaJA", d.blockThetaJA}, {"tjMax", d.blockTjMax}}},
              {"source", "the series' data sheets: θJA at 9.5 mm lead length on a board, maximum junction "
                         "temperature; a typical 4–6 A bridge block in free air"}}},
    };
}

ThermalContext ResolveThermal(const ThermalInputs& in, const ThermalDefaults& d, bool regulated,
                              std::string_view diodeSeries, bool bridge)
{
    const PackageThermal* package = PackageOf(d, in.package);
    if (!package)
        package = PackageOf(d, RegulatorPackage::To220);  // an entered package's missing figures
    if (!package)
        throw std::invalid_argument("the thermal defaults have no TO-220 row");
    ThermalContext c;
    c.ambient = in.ambient.value_or(d.ambient);
    c.regulator = regulated;
    c.package = in.package;
    c.quiescentCurrent = in.quiescentCurrent.value_or(d.quiescentCurrent);
    c.thetaJC = in.thetaJC.value_or(package->thetaJC);
    c.thetaCS = in.thetaCS.value_or(d.thetaCS);
    c.thetaJA = in.thetaJA.value_or(package->thetaJA);
    c.tjMax = in.tjMax.value_or(d.regulatorTjMax);
    c.margin = in.junctionMargin.value_or(d.junctionMargin);
    c.heatSink = in.heatSink;
    c.capacitorRatedTemperature = in.capacitorRatedTemperature.value_or(d.capacitorRatedTemperature);
    c.capacitorRatedLife = in.capacitorRatedLife.value_or(d.capacitorRatedLife);
    c.capacitorRise = in.capacitorRise.value_or(d.capacitorRise);
    c.targetLife = in.targetLife.value_or(d.targetLife);
    c.capacitorRippleRating = in.capacitorRippleRating;
    c.rippleMultipliers = in.rippleMultipliers.empty() ? d.rippleMultipliers : in.rippleMultipliers;
    c.temperatureMultipliers = d.temperatureMultipliers;
    const bool block = in.diodeMounting == DiodeMounting::Block && bridge;
    c.diodeMounting = block ? DiodeMounting::Block : DiodeMounting::Discrete;
    if (block) {
        c.diodeThetaJA = in.diodeThetaJA.value_or(d.blockThetaJA);
        c.diodeTjMax = in.diodeTjMax.value_or(d.blockTjMax);
    } else {
        const ThermalDefaults::DiodePackage& row = DiodePackageOf(d, diodeSeries);
        c.diodeThetaJA = in.diodeThetaJA.value_or(row.thetaJA);
        c.diodeTjMax = in.diodeTjMax.value_or(row.tjMax);
    }
    c.lifeRequired = in.lifeRequired;
    c.junctionRequired = in.junctionRequired;
    return c;
}

Json ToJson(const ThermalContext& c)
{
    Json json = Json::object();
    for (const auto& [key, field] : ContextFlags)
        json[key] = c.*field;
    json["package"] = RegulatorPackageName(c.package);
    for (const auto& [key, field] : ContextNumbers)
        json[key] = c.*field;
    for (const auto& [key, field] : ContextOptionals)
        PutOptional(json, key, c.*field);
    json["rippleMultipliers"] = RippleRows(c.rippleMultipliers);
    json["temperatureMultipliers"] = TemperatureRows(c.temperatureMultipliers);
    json["diodeMounting"] = DiodeMountingName(c.diodeMounting);
    return json;
}

ThermalContext ThermalContextFromJson(const Json& json)
{
    ThermalContext c;
    for (const auto& [key, field] : ContextFlags) {
        const Json& value = Member(json, key);
        if (!value.is_boolean())
            throw std::runtime_error(std::string("thermal context: '") + key + "' is not true or false");
        c.*field = value.get<bool>();
    }
    for (const auto& [key, field] : ContextNumbers)
        c.*field = NumberAt(json, key);
    for (const auto& [key, field] : ContextOptionals)
        if (json.contains(key))
            c.*field = NumberAt(json, key);
    const Json& package = Member(json, "package");
    const std::optional<RegulatorPackage> named =
        package.is_string() ? RegulatorPackageNamed(package.get<std::string>()) : std::nullopt;
    if (!named)
        throw std::runtime_error("thermal context: 'package' names no package");
    c.package = *named;
    const Json& mounting = Member(json, "diodeMounting");
    const std::optional<DiodeMounting> mountingNamed =
        mounting.is_string() ? DiodeMountingNamed(mounting.get<std::string>()) : std::nullopt;
    if (!mountingNamed)
        throw std::runtime_error("thermal context: 'diodeMounting' names no mounting");
    c.diodeMounting = *mountingNamed;
    c.rippleMultipliers = RowsAt<RippleMultiplier>(json, "rippleMultipliers", "hertz");
    c.temperatureMultipliers = RowsAt<TemperatureMultiplier>(json, "temperatureMultipliers", "belowRated");
    return c;
}

// --- the formulas ----------------------------------------------------------

double RequiredHeatSink(double tjMax, double margin, double ambient, double dissipation, double thetaJC,
                        double thetaCS)
{
    if (dissipation <= 0.0)
        return std::numeric_limits<double>::infinity();
    return (tjMax - margin - ambient) / dissipation - thetaJC - thetaCS;
}

double JunctionTemperature(double ambient, double dissipation, double thetaTotal)
{
    return ambient + dissipation * thetaTotal;
}

double CapacitorCoreTemperature(double ambient, double rise, double rippleEffective, double rippleRating)
{
    const double share = rippleEffective / rippleRating;
    return ambient + rise * share * share;
}

double CapacitorLife(double ratedLife, double ratedTemperature, double rise, double coreTemperature)
{
    return ratedLife * std::exp2((ratedTemperature + rise - coreTemperature) / 10.0);
}

std::optional<double> SmallestRippleRating(double rippleEffective, double ambient, double rise,
                                           double ratedTemperature, double ratedLife, double targetLife)
{
    // The core may rise this far above the ambient and still reach the target.
    const double allowedRise = ratedTemperature + rise - 10.0 * std::log2(targetLife / ratedLife) - ambient;
    if (!(allowedRise > 0.0))
        return std::nullopt;
    if (rippleEffective == 0.0)
        return 0.0;
    return rippleEffective * std::sqrt(rise / allowedRise);
}

double RippleMultiplierAt(const std::vector<RippleMultiplier>& table, double hertz)
{
    return HeldLinear(table, &RippleMultiplier::hertz, hertz, [](double f) { return std::log10(f); });
}

double TemperatureMultiplierAt(const std::vector<TemperatureMultiplier>& table, double belowRated)
{
    if (belowRated < 0.0)
        return 0.0;  // above its rated temperature a capacitor carries no rated ripple
    return HeldLinear(table, &TemperatureMultiplier::belowRated, belowRated, [](double k) { return k; });
}

double EffectiveRipple(const std::vector<double>& harmonicsRms, double fundamental, double rms,
                       const std::vector<RippleMultiplier>& table)
{
    double weighted = 0.0;
    double listed = 0.0;
    for (std::size_t i = 0; i < harmonicsRms.size(); ++i) {
        const double current = harmonicsRms[i];
        const double factor = RippleMultiplierAt(table, static_cast<double>(i + 1) * fundamental);
        weighted += (current / factor) * (current / factor);
        listed += current * current;
    }
    const double highest = static_cast<double>(std::max<std::size_t>(harmonicsRms.size(), 1)) * fundamental;
    const double last = RippleMultiplierAt(table, highest);
    const double residual = std::max(0.0, rms * rms - listed);
    return std::sqrt(weighted + residual / (last * last));
}

// --- the figures -------------------------------------------------------------

Json ToJson(const HeatAndLife& heat)
{
    Json json{{"ambient", heat.ambient}};
    if (const std::optional<RegulatorHeat>& r = heat.regulator) {
        Json part{{"corner", r->corner},
                  {"dissipation", r->dissipation},
                  {"thetaJC", r->thetaJC},
                  {"thetaCS", r->thetaCS},
                  {"thetaJA", r->thetaJA},
                  {"tjMax", r->tjMax},
                  {"margin", r->margin},
                  {"requiredHeatSink", r->requiredHeatSink},
                  {"noHeatSinkNeeded", r->noHeatSinkNeeded},
                  {"tooLarge", r->tooLarge},
                  {"junctionFreeAir", r->junctionFreeAir}};
        PutOptional(part, "heatSink", r->heatSink);
        PutOptional(part, "junctionWithHeatSink", r->junctionWithHeatSink);
        part["heatSinkTooSmall"] = r->heatSinkTooSmall;
        json["regulator"] = part;
    }
    if (const std::optional<CapacitorHeat>& c = heat.capacitor) {
        Json part{{"corner", c->corner},
                  {"rippleRms", c->rippleRms},
                  {"rippleEffective", c->rippleEffective},
                  {"ratedTemperature", c->ratedTemperature},
                  {"ratedLife", c->ratedLife},
                  {"rise", c->rise},
                  {"targetLife", c->targetLife}};
        PutOptional(part, "rippleRating", c->rippleRating);
        PutOptional(part, "coreTemperature", c->coreTemperature);
        PutOptional(part, "lifeHours", c->lifeHours);
        PutOptional(part, "allowedRipple", c->allowedRipple);
        part["overRipple"] = c->overRipple;
        part["belowTarget"] = c->belowTarget;
        PutOptional(part, "smallestRating", c->smallestRating);
        json["capacitor"] = part;
    }
    if (const std::optional<DiodeHeat>& d = heat.diodes)
        json["diodes"] = Json{{"corner", d->corner},   {"average", d->average}, {"rms", d->rms},
                              {"dissipation", d->dissipation}, {"thetaJA", d->thetaJA}, {"tjMax", d->tjMax},
                              {"junction", d->junction}, {"overMax", d->overMax}};
    if (const std::optional<TransformerHeat>& t = heat.transformer)
        json["transformer"] = Json{{"corner", t->corner},
                                   {"copperLoss", t->copperLoss},
                                   {"ratedLoss", t->ratedLoss},
                                   {"lossRatio", t->lossRatio}};
    return json;
}

std::optional<double> AllowedRipple(const ThermalContext& c)
{
    if (!c.capacitorRippleRating)
        return std::nullopt;
    return *c.capacitorRippleRating *
           TemperatureMultiplierAt(c.temperatureMultipliers, c.capacitorRatedTemperature - c.ambient);
}

bool FreeAirSuffices(const ThermalContext& c, double dissipation)
{
    return JunctionTemperature(c.ambient, dissipation, c.thetaJA) <= c.tjMax - c.margin;
}
