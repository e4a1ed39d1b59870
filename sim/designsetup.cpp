#include "sim/designsetup.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "calc/numbertext.h"
#include "sim/diodefit.h"

namespace {

// The simulation's circuit of a catalogue record: the one place the two
// vocabularies meet.
Topology SimTopology(CircuitTopology topology)
{
    switch (topology) {
    case CircuitTopology::None: return Topology::Direct;
    case CircuitTopology::HalfWave: return Topology::HalfWave;
    case CircuitTopology::Bridge: return Topology::Bridge;
    case CircuitTopology::CentreTap: return Topology::CentreTap;
    case CircuitTopology::BridgeOnCentreTap: return Topology::BridgeCentreTap;
    }
    return Topology::Bridge;
}

FilterKind SimFilter(CircuitFilter filter)
{
    switch (filter) {
    case CircuitFilter::None: return FilterKind::None;
    case CircuitFilter::Capacitor: return FilterKind::Capacitor;
    case CircuitFilter::Lc: return FilterKind::Lc;
    }
    return FilterKind::Capacitor;
}

// The diodes (by the numbers ProbesOf gives them) that conduct together,
// one path a half-cycle; a two-rail bridge's rails charge through one diode each.
using DiodePaths = std::vector<std::vector<std::size_t>>;
const DiodePaths& ConductionPaths(Topology topology)
{
    static const DiodePaths none, halfWave{{0}}, bridge{{0, 3}, {1, 2}}, centreTap{{0}, {1}},
        twoRails{{0}, {1}, {2}, {3}};
    switch (topology) {
    case Topology::Direct: return none;
    case Topology::HalfWave: return halfWave;
    case Topology::Bridge: return bridge;
    case Topology::CentreTap: return centreTap;
    case Topology::BridgeCentreTap: return twoRails;
    }
    return none;
}

int DiodesInPath(Topology topology)
{
    const DiodePaths& paths = ConductionPaths(topology);
    return paths.empty() ? 0 : static_cast<int>(paths.front().size());
}

// U²/S of one winding (each half of a centre tap rated S/2); 0 without a rating.
double BaseImpedance(double va, double secondaryVoltage, int halves)
{
    const double ratedCurrent = RatedWindingCurrent(va, secondaryVoltage, halves);
    return ratedCurrent > 0.0 ? secondaryVoltage / ratedCurrent : 0.0;
}

// An inductance in the unit a designer reads it in: µH below 1 mH.
std::string InductanceText(double henry)
{
    return henry < 1e-3 ? ThreeSignificantText(henry * 1e6) + " µH" : ThreeSignificantText(henry * 1e3) + " mH";
}

}  // namespace

Json ToJson(const TransformerChoice& t)
{
    return Json{{"type", TransformerTypeName(t.type)},
                {"va", t.va},
                {"secondaryVoltage", t.secondaryVoltage},
                {"regulationPercent", t.regulationPercent},
                {"windingResistance", t.windingResistance},
                {"emfRms", t.emfRms},
                {"leakageInductance", t.leakageInductance}};
}

std::string_view CornerName(Corner corner)
{
    switch (corner) {
    case Corner::Low: return "low";
    case Corner::Rated: return "rated";
    case Corner::High: return "high";
    }
    return "rated";
}

DesignSetup::DesignSetup(const DesignInputs& inputs, const SimDefaults& defaults)
    : in_(inputs), defaults_(defaults), circuit_(::CircuitOf(inputs.page, inputs.circuit))
{
    topology_ = SimTopology(circuit_.topology);
    filter_ = SimFilter(circuit_.filter);
    negative_ = circuit_.polarity == CircuitPolarity::Negative;
    if (topology_ != Topology::Direct) {
        if (inputs.diodeSeries.empty()) {
            diode_ = CustomDiode(inputs.diodeDrop, inputs.outputCurrent);
            diodeSource_ = "entered drop at the output current, N and RS of the " +
                           std::string(inputs.outputCurrent > 1.0 ? "1N5400系列" : "1N4000系列") + " fit";
        } else {
            diode_ = FamilyDiode(inputs.diodeSeries);
            diodeSource_ = "least-squares fit to the " + inputs.diodeSeries + " table";
        }
    } else {
        diode_.TNOM = defaults.diodeTnom;
    }
    if (filter_ != FilterKind::None) {
        capacitance_ = inputs.capacitanceMicrofarad * 1e-6;
        esr_ = inputs.esr.value_or(ValueBySize(defaults.esrByCapacitance, inputs.capacitanceMicrofarad));
    }
    if (filter_ == FilterKind::Lc) {
        inductance_ = inputs.inductanceMillihenry * 1e-3;
        inductorResistance_ = inputs.inductorResistance.value_or(
            ValueBySize(defaults.inductorResistanceByInductance, inputs.inductanceMillihenry));
    }
}

TransformerChoice DesignSetup::Transformer(TransformerType type, double va, double secondaryVoltage,
                                           std::optional<double> regulationPercent,
                                           std::optional<double> windingResistance) const
{
    TransformerChoice t;
    t.type = type;
    t.va = va;
    t.secondaryVoltage = secondaryVoltage;
    const double ratedCurrent = RatedWindingCurrent(va, secondaryVoltage, Halves());
    if (windingResistance) {
        t.windingResistance = *windingResistance;
        t.regulationPercent = 100.0 * ratedCurrent * *windingResistance / secondaryVoltage;
    } else {
        t.regulationPercent = regulationPercent.value_or(TypicalRegulation(defaults_, type, va));
        t.windingResistance = t.regulationPercent / 100.0 * secondaryVoltage / ratedCurrent;
    }
    t.emfRms = secondaryVoltage * (1.0 + t.regulationPercent / 100.0);
    t.leakageInductance = in_.leakageInductance.value_or(TypicalLeakageShare(defaults_, type) *
                                                         BaseImpedance(va, secondaryVoltage, Halves()) /
                                                         (2.0 * std::numbers::pi * in_.frequency));
    return t;
}

std::optional<double> DesignSetup::UsedLeakage(const TransformerChoice& transformer) const
{
    return transformer.va > 0.0 ? std::optional(transformer.leakageInductance) : in_.leakageInductance;
}

std::optional<double> DesignSetup::LeakageShare(const TransformerChoice& transformer) const
{
    if (transformer.va <= 0.0)
        return in_.leakageInductance ? std::nullopt : std::optional(TypicalLeakageShare(defaults_, in_.type));
    return 2.0 * std::numbers::pi * in_.frequency * transformer.leakageInductance /
           BaseImpedance(transformer.va, transformer.secondaryVoltage, Halves());
}

double DesignSetup::MainsScale(Corner corner) const
{
    const double tolerance = in_.mainsTolerancePercent / 100.0;
    switch (corner) {
    case Corner::Low: return Regulated() ? in_.lowestMains / in_.ratedMains : 1.0 - tolerance;
    case Corner::Rated: return 1.0;
    case Corner::High: return 1.0 + tolerance;
    }
    return 1.0;
}

double DesignSetup::CapacitancePercent(Corner corner) const
{
    switch (corner) {
    case Corner::Low: return defaults_.capacitorLowPercent;
    case Corner::Rated: return 0.0;
    case Corner::High: return defaults_.capacitorHighPercent;
    }
    return 0.0;
}

CornerConditions DesignSetup::Conditions(Corner corner) const
{
    CornerConditions conditions;
    conditions.mainsVoltage = in_.ratedMains * MainsScale(corner);
    if (filter_ != FilterKind::None)
        conditions.capacitancePercent = CapacitancePercent(corner);
    return conditions;
}

ClosedFormCircuit DesignSetup::ClosedForm(double windingResistance, double load) const
{
    ClosedFormCircuit c;
    c.pulses = topology_ == Topology::HalfWave ? 1 : 2;
    c.diodesInPath = DiodesInPath(topology_);
    c.pulsesPerWinding = (topology_ == Topology::Bridge || topology_ == Topology::BridgeCentreTap) ? 2 : 1;
    if (topology_ == Topology::HalfWave)
        c.pulsesPerWinding = 1;
    c.diodeDrop = ForwardVoltage(diode_, std::max(in_.outputCurrent, 1e-3));
    c.seriesResistance = windingResistance + c.diodesInPath * diode_.RS + esr_;
    c.load = load;
    return c;
}

double DesignSetup::EquivalentLoad(double outputDc) const
{
    if (!Regulated())
        return in_.outputVoltage / in_.outputCurrent;
    return std::max(outputDc, 0.1) / in_.outputCurrent;
}

double DesignSetup::RequiredLevel() const
{
    return Regulated() ? in_.outputVoltage + in_.regulatorDropout : in_.outputVoltage;
}

double DesignSetup::EstimatedEmf(double windingResistance) const
{
    const Corner corner = RequirementCorner();
    const double scale = MainsScale(corner);
    const double hot = corner == Corner::Low ? 1.0 + defaults_.copperCoefficient * in_.copperRise : 1.0;
    const double rw = windingResistance * hot;
    if (filter_ == FilterKind::Capacitor) {
        // The DC that leaves the capacitor's minimum at the level wanted.
        const double c = capacitance_ * (1.0 + CapacitancePercent(corner) / 100.0);
        const int pulses = topology_ == Topology::HalfWave ? 1 : 2;
        const double ripple = in_.outputCurrent / (pulses * in_.frequency * c);
        const double dc = Regulated() ? RequiredLevel() + 0.5 * ripple : RequiredLevel();
        const double emf = ClosedFormEmf(ClosedForm(rw, EquivalentLoad(dc)), dc);
        return emf / scale;
    }
    // Resistive and LC circuits: the quick voltage plus the drop of the
    // winding at the quick method's current.
    const double current = in_.outputCurrent * (topology_ == Topology::HalfWave ? 1.571 : 1.111);
    return (in_.quickSecondaryVoltage + current * rw) / scale;
}

double DesignSetup::LeakageDamping(double henry) const
{
    const double cjo = diode_.CJO > 0.0 ? diode_.CJO : 1e-12;
    return std::max(defaults_.leakageDamping, 0.5 * std::sqrt(henry / cjo));
}

void DesignSetup::ReferMains(SimModel& m, const TransformerChoice& transformer, double times) const
{
    const ResolvedCore core = Core(transformer);
    const double n = transformer.emfRms / in_.ratedMains;
    m.mainsResistance = times * core.mainsResistance * n * n;
    m.mainsInductance = times * core.mainsInductance * n * n;
    m.leakageDamping = LeakageDamping(transformer.leakageInductance + m.mainsInductance);
}

SimModel DesignSetup::BaseModel(const TransformerChoice& transformer) const
{
    SimModel m;
    m.topology = topology_;
    m.filter = filter_;
    m.negative = negative_;
    m.frequency = in_.frequency;
    m.windingResistance = transformer.windingResistance;
    m.leakageInductance = transformer.leakageInductance;
    // In series with each half; the halves of a "±" supply conduct at once, so
    // the mains carry both rails' currents and each half sees their impedance twice.
    ReferMains(m, transformer, topology_ == Topology::BridgeCentreTap ? 2.0 : 1.0);
    m.diode = diode_;
    m.capacitance = capacitance_;
    m.esr = esr_;
    m.inductance = inductance_;
    m.inductorResistance = inductorResistance_;
    for (int rail = 0; rail < (topology_ == Topology::BridgeCentreTap ? 2 : 1); ++rail) {
        if (Regulated())
            m.loads.push_back({LoadKind::Current, in_.outputCurrent});
        else
            m.loads.push_back({LoadKind::Resistor, in_.outputVoltage / in_.outputCurrent});
    }
    m.reltol = defaults_.reltol;
    m.maxStep = 1.0 / (in_.frequency * defaults_.stepsPerPeriod);
    return m;
}

double DesignSetup::PrechargeEstimate(const SimModel& model) const
{
    const double load = in_.outputVoltage / in_.outputCurrent;
    const double drops = DiodesInPath(topology_) * ForwardVoltage(diode_, std::max(in_.outputCurrent, 1e-3));
    if (filter_ == FilterKind::Lc) {
        // Continuous inductor current: the mean of the rectified sine less the drops.
        const double dc = 2.0 * std::sqrt(2.0) / std::numbers::pi * model.emfRms - drops;
        return std::max(0.0, dc * load / (load + model.SeriesResistance() + model.inductorResistance));
    }
    double dc = std::sqrt(2.0) * model.emfRms - drops;
    for (int i = 0; i < 3; ++i)
        dc = ClosedFormFigures(ClosedForm(model.SeriesResistance(), EquivalentLoad(dc)),
                               model.emfRms)
                 .outputDc;
    return std::max(0.0, dc);
}

PointRequest DesignSetup::CornerRequest(const TransformerChoice& transformer, Corner corner) const
{
    PointRequest request =
        SteadyRequest(transformer, RunConditions{MainsScale(corner), corner == Corner::Low, CapacitancePercent(corner)});
    request.corner = std::string(CornerName(corner));
    // Until a run tells it, the primary carries about the quick method's power.
    if (const std::optional<Thermistor> part = FixedThermistor())
        SetThermistor(request, transformer,
                      RunningResistance(*part, in_.quickTransformerPower / (in_.ratedMains * MainsScale(corner))));
    return request;
}

PointRequest DesignSetup::SteadyRequest(const TransformerChoice& transformer, const RunConditions& conditions) const
{
    PointRequest request;
    request.kind = RunKind::Steady;
    SimModel m = BaseModel(transformer);
    m.mainsScale = conditions.mainsScale;
    m.emfRms = transformer.emfRms * m.mainsScale;
    if (conditions.hotWindings)
        m.windingResistance *= 1.0 + defaults_.copperCoefficient * in_.copperRise;
    m.capacitance *= 1.0 + conditions.capacitancePercent / 100.0;
    if (filter_ != FilterKind::None) {
        m.precharge = PrechargeEstimate(m);
        if (filter_ == FilterKind::Lc)
            m.inductorPrecharge = m.precharge / (in_.outputVoltage / in_.outputCurrent);
        if (filter_ == FilterKind::Capacitor) {
            // Short charging pulses need finer steps than a thousandth of the period.
            const double theta =
                ConductionHalfAngle(ClosedForm(m.SeriesResistance(), EquivalentLoad(m.precharge)));
            const double conduction = 2.0 * theta / (2.0 * std::numbers::pi * in_.frequency);
            if (conduction > 0.0)
                m.maxStep = std::min(m.maxStep, conduction / defaults_.stepsPerConduction);
        }
    }
    request.model = m;
    request.context.ratedSecondaryVoltage = transformer.secondaryVoltage;
    request.context.turnsRatio = transformer.emfRms / in_.ratedMains;
    if (Regulated()) {
        request.context.regulatorOutput = in_.outputVoltage;
        request.context.regulatorDropout = in_.regulatorDropout;
    }
    request.context.ratedWindingCurrent = RatedWindingCurrent(transformer.va, transformer.secondaryVoltage, Halves());
    request.context.thermal = Thermal();
    return request;
}

ResolvedCore DesignSetup::Core(const TransformerChoice& transformer) const
{
    return ResolveCore(in_.switchOn, defaults_.core, transformer.type, transformer.windingResistance,
                       transformer.emfRms / in_.ratedMains);
}

Thermistor DesignSetup::ThermistorOf(double r25) const
{
    return ResolveThermistor(in_.thermistor, defaults_.switchOn, r25);
}

std::optional<Thermistor> DesignSetup::FixedThermistor() const
{
    if (in_.thermistor.mode != SoftStart::Fixed || !in_.thermistor.r25)
        return std::nullopt;
    return ThermistorOf(*in_.thermistor.r25);
}

void DesignSetup::SetThermistor(PointRequest& request, const TransformerChoice& transformer, double ohms) const
{
    const double n = transformer.emfRms / in_.ratedMains;
    // A "±" supply's halves each see the primary's series resistance twice, as the mains'.
    const double times = topology_ == Topology::BridgeCentreTap && !request.model.core ? 2.0 : 1.0;
    request.model.thermistorResistance = times * ohms * n * n;
}

std::vector<PointRequest> DesignSetup::SwitchOnRequests(const TransformerChoice& transformer,
                                                        double steadyPrimaryPeak) const
{
    PointRequest request = CornerRequest(transformer, Corner::High);
    request.kind = RunKind::SwitchOn;
    request.model.precharge = 0.0;
    request.model.inductorPrecharge = 0.0;
    request.model.maxStep *= defaults_.switchOnStepFactor;
    // The primary's path is the halves' common one here.
    ReferMains(request.model, transformer, 1.0);
    request.model.core = MagnetisingBranch(Core(transformer), transformer.va, transformer.emfRms, in_.ratedMains,
                                           in_.frequency);
    request.context.thermal.reset();  // heat and life are a steady state's
    request.context.steadyPrimaryPeak = steadyPrimaryPeak;
    if (const std::optional<Thermistor> part = FixedThermistor())
        SetThermistor(request, transformer, part->part.r25);  // cold
    PointRequest peak = request, zero = request;
    peak.corner = "switchOn";
    peak.model.switchOnPhase = 90.0;
    peak.model.core->startFlux = 0.0;
    zero.corner = "switchOnZero";
    zero.model.switchOnPhase = 0.0;
    return {peak, zero};
}

double DesignSetup::NoLoadPeak(const TransformerChoice& transformer) const
{
    SimModel m = BaseModel(transformer);
    m.emfRms = transformer.emfRms * MainsScale(Corner::High);
    return NoLoadPeak(m);
}

double DesignSetup::NoLoadPeak(const SimModel& model) const
{
    std::optional<double> drop;
    for (const std::vector<std::size_t>& path : ConductionPaths(model.topology)) {
        double sum = 0.0;
        for (const std::size_t diode : path)
            sum += ForwardVoltage(model.DiodeAt(diode), defaults_.noLoadCurrent);
        drop = std::min(drop.value_or(sum), sum);
    }
    return std::sqrt(2.0) * model.emfRms - drop.value_or(0.0);
}

std::optional<double> DesignSetup::RegulatorInputLimit() const
{
    if (!Regulated() || filter_ == FilterKind::None)
        return std::nullopt;
    return in_.regulatorInputLimit.value_or(::RegulatorInputLimit(defaults_, in_.regulator, in_.outputVoltage));
}

ThermalContext DesignSetup::Thermal() const
{
    const bool bridge = topology_ == Topology::Bridge || topology_ == Topology::BridgeCentreTap;
    return ResolveThermal(in_.thermal, defaults_.thermal, Regulated(), in_.diodeSeries, bridge);
}

Json DesignSetup::UsedDefaults(const TransformerChoice& transformer) const
{
    Json used = Json::object();
    used["transformerType"] = TransformerTypeName(in_.type);
    used["mainsTolerancePercent"] = in_.mainsTolerancePercent;
    used["copperRiseKelvin"] = in_.copperRise;
    // Without a transformer (none was found) only the rule may be known.
    const std::optional<double> henry = UsedLeakage(transformer);
    if (henry)
        used["leakageInductance"] = *henry;
    if (const std::optional<double> share = LeakageShare(transformer))
        used["leakagePercent"] = 100.0 * *share;
    used["leakageSource"] = in_.leakageInductance ? "given" : "table";
    if (henry.value_or(1.0) > 0.0)
        used["leakageDamping"] = LeakageDamping(henry.value_or(0.0));
    used["currentCorner"] = CornerName(CurrentCorner());
    if (const std::optional<double> limit = RegulatorInputLimit()) {
        used["regulator"] = RegulatorTypeName(in_.regulator);
        used["regulatorInputLimit"] = *limit;
        used["regulatorInputLimitSource"] = in_.regulatorInputLimit ? "given" : "table";
    }
    if (topology_ != Topology::Direct) {
        used["diode"] = ToJson(diode_);
        used["diodeSource"] = diodeSource_;
    }
    if (filter_ != FilterKind::None) {
        used["capacitance"] = capacitance_;
        used["esr"] = esr_;
        used["esrSource"] = in_.esr ? "given" : "table";
    }
    if (filter_ == FilterKind::Lc) {
        used["inductance"] = inductance_;
        used["inductorResistance"] = inductorResistance_;
        used["inductorResistanceSource"] = in_.inductorResistance ? "given" : "table";
    }
    return used;
}

std::string DesignSetup::LeakageText(const TransformerChoice& transformer) const
{
    if (UsedLeakage(transformer).value_or(1.0) <= 0.0)
        return "不计变压器漏感。";
    const std::string where = CentreTap() ? "（折算到次级，每半绕组）" : "（折算到次级）";
    const std::optional<double> share = LeakageShare(transformer);
    const std::string shareText = share ? DoubleToText(RoundedToDecimals(100.0 * *share, 2)) + " %" : "";
    const bool found = transformer.va > 0.0;
    std::string text;
    if (in_.leakageInductance) {
        text = "变压器漏感按给定值 " + InductanceText(*in_.leakageInductance) + where + "计算" +
               (share ? "，其工频电抗是基准阻抗 U²/S 的 " + shareText : "") + "。";
    } else {
        const TransformerType type = found ? transformer.type : in_.type;
        text = "变压器漏感取铁芯类型（" + std::string(type == TransformerType::Ei ? "EI 型(叠片)" : "环形") +
               "）的典型值：工频电抗为基准阻抗 U²/S 的 " + shareText +
               (found ? "，即 " + InductanceText(transformer.leakageInductance) + where : "") + "。";
    }
    const double damping = LeakageDamping(UsedLeakage(transformer).value_or(0.0));
    return text + "漏感上并联一个 " + DoubleToText(RoundedToDecimals(damping, 1)) + " Ω 电阻（至少 " +
           DoubleToText(defaults_.leakageDamping) +
           " Ω，且不小于漏感工频电抗的 10 倍），用来阻尼它和二极管电容之间的振荡；这个电阻的损耗计入绕组损耗（windingLoss）。";
}

// In the program's language: the report and the window show them as they are.
std::string DesignSetup::MainsText(const TransformerChoice& transformer) const
{
    const ResolvedCore core = Core(transformer);
    if (core.mainsResistance == 0.0 && core.mainsInductance == 0.0)
        return "电网电压是额定频率的纯正弦波，不计电网内阻（理想电网）。";
    const bool given = in_.switchOn.mainsResistance || in_.switchOn.mainsInductance;
    return "电网电压是额定频率的纯正弦波，电网内阻 " + ThreeSignificantText(core.mainsResistance) + " Ω 串联 " +
           ThreeSignificantText(1000.0 * core.mainsInductance) + " mH" +
           (given ? "（给定）" : "（IEC 60725 单相参考阻抗）") +
           "，折算到次级与绕组串联；“±”电路两个半绕组同时导通，每个半绕组按两倍计。";
}

std::vector<std::string> DesignSetup::Assumptions(const TransformerChoice& transformer) const
{
    std::vector<std::string> a = {
        "稳态工况中变压器按正弦电动势串联整个绕组电阻（折算到次级）计算；不计励磁电流、铁损和饱和，"
        "所以初级电流是次级电流按匝比折算的值，不含其直流分量。",
        MainsText(transformer),
        "最低电网工况用热态绕组电阻，额定和最高电网工况用冷态电阻。",
        "电容是理想电容串联等效串联电阻（ESR），不计漏电和电感。",
        "变压器功率（transformerVA）是额定次级电压乘以仿真的电流有效值，按整个次级绕组"
        "（中心抽头的两个半绕组）相加；terminalVA 用仿真的端电压。",
        "整流管是 27 °C 下的 SPICE 结型二极管模型，不计反向恢复。",
    };
    a.push_back(LeakageText(transformer));
    if (in_.switchOn.leftOut)
        a.push_back("未仿真接通过程：没有浪涌电流和 I²t，不选初级保险丝、不校核整流管浪涌、不选软启动。");
    else
        a.push_back("接通工况中绕组电阻一半在初级（或按给定的初级电阻），铁心按饱和的励磁支路计算："
                    "空载电流、饱和磁通与工作磁通之比、剩磁和饱和后的空心电感取铁心类型的典型值（可另给）；"
                    "在最高电网、冷态绕组、电容放空时接通，分别在电压峰值（无剩磁）和电压过零（剩磁与第一个半周同向）。");
    if (Regulated())
        a.push_back("每个稳压器按接在其电容上的恒流负载（输出电流）计算，不计稳压器自身的电流和旁边的小电容；"
                    "负输出给出绝对值。");
    if (filter_ == FilterKind::Lc)
        a.push_back("电感是线性电感串联其电阻，不计铁损。");
    return a;
}
