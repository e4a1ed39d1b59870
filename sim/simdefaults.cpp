#include "sim/simdefaults.h"

#include <cmath>

namespace {

SimDefaults MakeDefaults()
{
    SimDefaults d;
    d.regulationToroidal = {{10, 18}, {15, 16}, {20, 14}, {30, 12}, {50, 10}, {80, 9},
                            {100, 8}, {160, 7}, {225, 6.5}, {300, 6}, {500, 5}, {1000, 4}, {1500, 3.5}};
    d.regulationEi = {{5, 35}, {10, 28}, {15, 24}, {20, 21}, {30, 17}, {50, 14},
                      {80, 12}, {100, 11}, {160, 9}, {250, 8}, {500, 6}, {1000, 5}, {1500, 4.5}};
    d.esrByCapacitance = {{100, 0.8}, {470, 0.3}, {1000, 0.15}, {2200, 0.08},
                          {4700, 0.05}, {10000, 0.03}, {1e300, 0.02}};
    d.inductorResistanceByInductance = {{1, 0.05}, {10, 0.2}, {50, 0.5}, {100, 1.0}, {500, 3.0}, {1e300, 8.0}};
    d.standardVA = {5, 10, 15, 20, 25, 30, 40, 50, 60, 80, 100, 120, 160, 200, 225, 250, 300, 400, 500, 625, 800, 1000, 1200, 1500};
    d.standardSecondaryVoltage = {3, 4.5, 6, 7.5, 9, 10, 12, 15, 18, 20, 22, 24, 25, 28, 30,
                                  35, 40, 45, 50, 55, 60, 70, 80, 100, 115, 120, 140, 160, 180, 200, 220, 230, 240};
    d.diodeFamilies = {{"1N4000系列", 15e-12, 1000.0, 1.0, 30.0},
                       {"1N5400系列", 50e-12, 1000.0, 3.0, 200.0}};
    d.retries = {{IntegrationMethod::Trap, 1.0, 1e-4},
                 {IntegrationMethod::Gear, 1.0, 1e-4},
                 {IntegrationMethod::Trap, 0.5, 1e-4},
                 {IntegrationMethod::Gear, 0.5, 1e-4},
                 {IntegrationMethod::Trap, 1.0, 1e-3}};
    d.capacitorVoltageSeries = {6.3, 10, 16, 25, 35, 50, 63, 80, 100, 160, 200, 250, 350, 400, 450, 500};
    d.diodeReverseSeries = {50, 100, 200, 400, 600, 800, 1000, 1200, 1600, 2000};
    d.thermal = DefaultThermalDefaults();
    d.core = DefaultCoreDefaults();
    d.switchOn = DefaultSwitchOnDefaults();
    return d;
}

Json Rows(const std::vector<SizeRow>& rows, const char* sizeName, const char* valueName)
{
    Json json = Json::array();
    for (const SizeRow& row : rows)
        json.push_back(Json{{sizeName, row.size < 1e299 ? Json(row.size) : Json(nullptr)}, {valueName, row.value}});
    return json;
}

}  // namespace

std::string_view TransformerTypeName(TransformerType type)
{
    return type == TransformerType::Toroidal ? "toroidal" : "ei";
}

const SimDefaults& DefaultSimDefaults()
{
    static const SimDefaults defaults = MakeDefaults();
    return defaults;
}

double TypicalRegulation(const SimDefaults& defaults, TransformerType type, double va)
{
    const std::vector<SizeRow>& rows = type == TransformerType::Toroidal ? defaults.regulationToroidal
                                                                         : defaults.regulationEi;
    if (va <= rows.front().size)
        return rows.front().value;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (va <= rows[i].size) {
            const double x = std::log(va / rows[i - 1].size) / std::log(rows[i].size / rows[i - 1].size);
            return rows[i - 1].value + x * (rows[i].value - rows[i - 1].value);
        }
    }
    return rows.back().value;
}

double TypicalLeakageShare(const SimDefaults& defaults, TransformerType type)
{
    return type == TransformerType::Toroidal ? defaults.leakageToroidal : defaults.leakageEi;
}

std::string_view RegulatorTypeName(RegulatorType type)
{
    return type == RegulatorType::Adjustable ? "adjustable" : "fixed";
}

double RegulatorInputLimit(const SimDefaults& d, RegulatorType type, double outputVoltage)
{
    if (type == RegulatorType::Adjustable)
        return outputVoltage + d.adjustableRegulatorDifferential;
    return outputVoltage <= d.fixedRegulatorSplit ? d.fixedRegulatorInputLow : d.fixedRegulatorInputHigh;
}

const DiodeFamilyConstants* DiodeFamilyOf(const SimDefaults& d, std::string_view series)
{
    for (const DiodeFamilyConstants& family : d.diodeFamilies)
        if (family.name == series)
            return &family;
    return nullptr;
}

double ValueBySize(const std::vector<SizeRow>& rows, double size)
{
    for (const SizeRow& row : rows)
        if (size <= row.size)
            return row.value;
    return rows.back().value;
}

double NextInSeries(const std::vector<double>& series, double minimum)
{
    for (const double value : series)
        if (value >= minimum)
            return value;
    return minimum;
}

Json ToJson(const SimDefaults& d)
{
    Json families = Json::array();
    for (const DiodeFamilyConstants& f : d.diodeFamilies)
        families.push_back(Json{{"series", f.name},
                                {"CJO", f.CJO},
                                {"BV", f.BV},
                                {"TNOM", d.diodeTnom},
                                {"averageCurrent", f.averageCurrent},
                                {"surgeCurrent", f.surgeCurrent},
                                {"currentSource", "the series' data sheets: IF(AV); IFSM over one 8.3 ms half-sine"}});
    Json retries = Json::array();
    for (const RetryStep& r : d.retries)
        retries.push_back(Json{{"method", MethodName(r.method)}, {"stepFactor", r.stepFactor}, {"reltol", r.reltol}});
    return Json{
        {"regulationPercent",
         Json{{"toroidal", Rows(d.regulationToroidal, "va", "percent")},
              {"ei", Rows(d.regulationEi, "va", "percent")},
              {"between", "interpolated on log VA, the end values beyond the table"}}},
        {"esr", Rows(d.esrByCapacitance, "upToMicrofarad", "ohm")},
        {"inductorResistance", Rows(d.inductorResistanceByInductance, "upToMillihenry", "ohm")},
        {"standardVA", d.standardVA},
        {"standardSecondaryVoltage", d.standardSecondaryVoltage},
        {"copperCoefficientPerKelvin", d.copperCoefficient},
        {"copperRiseKelvin", d.copperRise},
        {"mainsTolerancePercent", d.mainsTolerancePercent},
        {"capacitorTolerancePercent", Json{{"low", d.capacitorLowPercent}, {"high", d.capacitorHighPercent}}},
        {"leakageShareOfBaseImpedance",
         Json{{"toroidal", d.leakageToroidal},
              {"ei", d.leakageEi},
              {"of", "U^2/S at the mains frequency, per half of a centre tap (S/2 a half), referred to the secondary"},
              {"source", "the reactive part of small mains transformers' typical short-circuit impedance: toroids "
                         "about 1 % (most of their few per cent is resistance), EI stacks 3-5 %"}}},
        {"leakageDamping", d.leakageDamping},
        {"diodeFamilies", families},
        {"noLoadDiodeCurrent", d.noLoadCurrent},
        {"stepsPerPeriod", d.stepsPerPeriod},
        {"stepsPerConduction", d.stepsPerConduction},
        {"reltol", d.reltol},
        {"steadyCharge", d.steadyCharge},
        {"shootingPerturbation", d.shootingPerturbation},
        {"shootingMaxStep", d.shootingMaxStep},
        {"shootingIterations", d.shootingIterations},
        {"chunkPeriods", d.chunkPeriods},
        {"maxPeriods", d.maxPeriods},
        {"switchOnShortest", d.switchOnShortest},
        {"switchOnLongest", d.switchOnLongest},
        {"switchOnSettledRatio", d.switchOnSettledRatio},
        {"switchOnStepFactor", d.switchOnStepFactor},
        {"retries", retries},
        {"ratings",
         Json{{"capacitorVoltageMargin", d.capacitorVoltageMargin},
              {"capacitorVoltageSeries", d.capacitorVoltageSeries},
              {"diodeAverageMargin", d.diodeAverageMargin},
              {"diodeRepetitivePeakMargin", d.diodeRepetitivePeakMargin},
              {"diodeSurgeMargin", d.diodeSurgeMargin},
              {"diodeReverseMargin", d.diodeReverseMargin},
              {"diodeReverseSeries", d.diodeReverseSeries},
              {"regulatorDissipationMargin", d.regulatorDissipationMargin}}},
        {"regulatorInputLimit",
         Json{{"fixedUpToSplit", d.fixedRegulatorInputLow},
              {"fixedAboveSplit", d.fixedRegulatorInputHigh},
              {"fixedSplitOutputVoltage", d.fixedRegulatorSplit},
              {"adjustableAboveOutput", d.adjustableRegulatorDifferential},
              {"source", "three-terminal regulators' data sheets, absolute maximum input voltage (fixed) and "
                         "input-output differential (adjustable)"}}},
        {"thermal", ToJson(d.thermal)},
        {"core", ToJson(d.core)},
        {"switchOn", ToJson(d.switchOn)},
    };
}
