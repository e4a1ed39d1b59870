#include "verify/verifysetup.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <QSettings>

#include "report/wholefile.h"
#include "sim/inputlimits.h"
#include "sim/tolerance.h"

namespace {

const FieldLimits Limits[] = {
    {"txtSecondary", SimulationLimits::SecondaryVoltage.low, SimulationLimits::SecondaryVoltage.high, false,
     "次级电压应在 1 V 到 1000 V 之间。"},
    {"txtVA", SimulationLimits::Va.low, SimulationLimits::Va.high, false, "变压器容量应在 1 VA 到 5000 VA 之间。"},
    // Below the floors the model is no transformer and its runs fail.
    {"txtRegulation", SimulationLimits::Regulation.low, SimulationLimits::Regulation.high, false,
     "电压调整率应在 1% 到 60% 之间：低于 1% 的变压器并不存在，仿真也会失败。"},
    {"txtResistance", SimulationLimits::WindingResistance.low, SimulationLimits::WindingResistance.high, false,
     "绕组电阻应在 0.0001 Ω 到 100 Ω 之间：没有电阻的绕组不是真实的变压器，仿真也会失败。"},
    {"txtTolerance", SimulationLimits::MainsTolerance.low, SimulationLimits::MainsTolerance.high, false,
     "电网电压容差应在 0% 到 30% 之间。"},
    {"txtCopperRise", SimulationLimits::CopperRise.low, SimulationLimits::CopperRise.high, false,
     "铜温升应在 0 K 到 120 K 之间。"},
    {"txtEsr", SimulationLimits::Esr.low, SimulationLimits::Esr.high, true, "电容 ESR 应在 0 Ω 到 10 Ω 之间；不填则按电容量取典型值。"},
    {"txtCurveStart", 0, 1000000, false, "起点应在 0 到 1000000 之间。"},
    {"txtCurveStop", 0, 1000000, false, "终点应在 0 到 1000000 之间。"},
    {"txtCurvePoints", 2, 200, false, "点数应在 2 到 200 之间。"},
    {"txtSamples", 1, MaxToleranceSamples, false, "样本数应在 1 到 5000 之间。"},
    {"txtSeed", 0, 999999999, false, "随机种子应为 0 到 999999999 之间的整数。"},
    {"txtInductorResistance", SimulationLimits::InductorResistance.low, SimulationLimits::InductorResistance.high, true,
      "电感电阻应在 0 Ω 到 100 Ω 之间；不填则按电感量取典型值。"},
    {"txtLeakage", SimulationLimits::LeakageMillihenry.low, SimulationLimits::LeakageMillihenry.high, true,
     "漏感应在 0 mH 到 3000000 mH 之间；不填则按铁芯类型取典型值，0 表示不计漏感。"},
    {"txtRegulatorLimit", 1, 1000, true, "稳压器输入电压上限应在 1 V 到 1000 V 之间；不填则按稳压器类型和输出电压取值。"},
    {"txtAmbient", ThermalLimits::Ambient.low, ThermalLimits::Ambient.high, true,
     "环境温度应在 -40 °C 到 150 °C 之间；不填则取默认值。"},
    {"txtThetaJc", ThermalLimits::ThermalResistance.low, ThermalLimits::ThermalResistance.high, true,
     "稳压器 θJC 应在 0 K/W 到 100 K/W 之间；不填则按封装取典型值。"},
    {"txtThetaJa", ThermalLimits::ThermalResistance.low, ThermalLimits::ThermalResistance.high, true,
     "稳压器 θJA 应在 0 K/W 到 100 K/W 之间；不填则按封装取典型值。"},
    {"txtThetaCs", ThermalLimits::ThermalResistance.low, ThermalLimits::ThermalResistance.high, true,
     "θCS 应在 0 K/W 到 100 K/W 之间；不填则取默认值（加垫片或导热硅脂）。"},
    {"txtTjMax", ThermalLimits::JunctionMaximum.low, ThermalLimits::JunctionMaximum.high, true,
     "稳压器最高结温应在 50 °C 到 250 °C 之间；不填则取默认值。"},
    // The quiescent current in mA, the ripple rating from the field's smallest step above 0.
    {"txtQuiescent", 1000 * ThermalLimits::QuiescentCurrent.low, 1000 * ThermalLimits::QuiescentCurrent.high, true,
     "静态电流应在 0 mA 到 1000 mA 之间；不填则取默认值。"},
    {"txtJunctionMargin", ThermalLimits::JunctionMargin.low, ThermalLimits::JunctionMargin.high, true,
     "结温余量应在 0 K 到 100 K 之间；不填则取默认值。"},
    {"txtHeatSink", ThermalLimits::ThermalResistance.low, ThermalLimits::ThermalResistance.high, true,
     "散热器 θSA 应在 0 K/W 到 100 K/W 之间；不填表示未选散热器，结果给出所需的 θSA。"},
    {"txtCapacitorLife", ThermalLimits::Life.low, ThermalLimits::Life.high, true,
     "电容额定寿命应在 1 h 到 10000000 h 之间；不填则取默认值。"},
    {"txtRippleRating", 0.001, ThermalLimits::RippleRating.high, true,
     "额定纹波电流 I0 应在 0.001 A 到 1000 A 之间；不填则给出达到目标寿命所需的最小 I0。"},
    {"txtCapacitorRise", ThermalLimits::CapacitorRise.low, ThermalLimits::CapacitorRise.high, true,
     "芯温升 ΔT0 应在 0.1 K 到 50 K 之间；不填则取默认值。"},
    {"txtTargetLife", ThermalLimits::Life.low, ThermalLimits::Life.high, true,
     "目标寿命应在 1 h 到 10000000 h 之间；不填则取默认值。"},
    {"txtDiodeThetaJa", ThermalLimits::ThermalResistance.low, ThermalLimits::ThermalResistance.high, true,
     "整流管 θJA 应在 0 K/W 到 100 K/W 之间；不填则按整流管系列或桥堆取典型值。"},
    {"txtDiodeTjMax", ThermalLimits::JunctionMaximum.low, ThermalLimits::JunctionMaximum.high, true,
     "整流管最高结温应在 50 °C 到 250 °C 之间；不填则按整流管系列或桥堆取典型值。"},
    // The switch-on inputs in the fields' units: mH, and % of the shares.
    {"txtMainsResistance", SwitchOnLimits::MainsResistance.low, SwitchOnLimits::MainsResistance.high, true,
     "电网电阻应在 0 Ω 到 100 Ω 之间；不填则取 IEC 60725 的参考阻抗 0.4 Ω。"},
    {"txtMainsInductance", 1000 * SwitchOnLimits::MainsInductance.low, 1000 * SwitchOnLimits::MainsInductance.high, true,
     "电网电感应在 0 mH 到 100 mH 之间；不填则取 IEC 60725 的参考阻抗 0.8 mH。"},
    {"txtPrimaryResistance", SwitchOnLimits::PrimaryResistance.low, SwitchOnLimits::PrimaryResistance.high, true,
     "初级电阻应在 0.001 Ω 到 10000 Ω 之间；不填则取绕组电阻的一半（折算到初级）。"},
    {"txtNoLoadCurrent", 100 * SwitchOnLimits::NoLoadShare.low, 100 * SwitchOnLimits::NoLoadShare.high, true,
     "空载电流应在额定初级电流的 0.1% 到 100% 之间；不填则按铁芯类型取典型值。"},
    {"txtSaturationRatio", SwitchOnLimits::SaturationRatio.low, SwitchOnLimits::SaturationRatio.high, true,
     "饱和磁通与工作磁通之比应在 1.05 到 3 之间；不填则按铁芯类型取典型值。"},
    {"txtRemanence", 100 * SwitchOnLimits::Remanence.low, 100 * SwitchOnLimits::Remanence.high, true,
     "剩磁应在饱和磁通的 0% 到 95% 之间；不填则按铁芯类型取典型值。"},
    {"txtAirReactance", 100 * SwitchOnLimits::AirReactance.low, 100 * SwitchOnLimits::AirReactance.high, true,
     "空心电抗应在 U1²/S 的 0.01% 到 100% 之间；不填则按铁芯类型取典型值。"},
    // The measured switch-on, the source at the primary in Ω and mH; a fit asks for the first three.
    {"txtMeasuredInrush", MeasuredInrushLimits::Peak.low, MeasuredInrushLimits::Peak.high, true,
     "实测浪涌峰值应在 0.001 A 到 10000 A 之间（初级电流）。"},
    {"txtMeasuredMains", MeasuredInrushLimits::Mains.low, MeasuredInrushLimits::Mains.high, true,
     "实测时的电网电压应在 50 V 到 500 V 之间。"},
    {"txtMeasuredPhase", MeasuredInrushLimits::Phase.low, MeasuredInrushLimits::Phase.high, true,
     "接通相位应在 0° 到 360° 之间（0° 为电压上升过零）。"},
    {"txtMeasuredSourceR", SwitchOnLimits::MainsResistance.low, SwitchOnLimits::MainsResistance.high, true,
     "实测电源的电阻应在 0 Ω 到 100 Ω 之间；不填则取本设计的电网内阻。"},
    {"txtMeasuredSourceL", 1000 * SwitchOnLimits::MainsInductance.low, 1000 * SwitchOnLimits::MainsInductance.high,
     true, "实测电源的电感应在 0 mH 到 100 mH 之间；不填则取本设计的电网内阻。"},
    // The fuse's shares in %.
    {"txtFuseDerating", 100 * ProtectionLimits::FuseDerating.low, 100 * ProtectionLimits::FuseDerating.high, true,
     "保险丝降额应在额定电流的 10% 到 100% 之间；不填则取 75%。"},
    {"txtFusePulseFactor", 100 * ProtectionLimits::PulseFactor.low, 100 * ProtectionLimits::PulseFactor.high, true,
     "保险丝脉冲系数应在熔断前 I²t 的 1% 到 100% 之间；不填则取 29%。"},
    // Empty while the part is being chosen; a fixed part without one is refused at the run.
    {"txtNtcR25", ProtectionLimits::ThermistorR25.low, ProtectionLimits::ThermistorR25.high, true,
     "NTC 的 R25 应在 0.1 Ω 到 1000 Ω 之间。"},
    {"txtNtcMaxCurrent", ProtectionLimits::ThermistorCurrent.low, ProtectionLimits::ThermistorCurrent.high, true,
     "NTC 的最大电流应在 0.01 A 到 50 A 之间；不填则取该 R25 典型元件的值。"},
    {"txtNtcResidual", ProtectionLimits::ThermistorResidual.low, ProtectionLimits::ThermistorResidual.high, true,
     "NTC 在最大电流下的残余电阻应在 0.001 Ω 到 100 Ω 之间；不填则取该 R25 典型元件的值。"},
    {"txtNtcRunning", ProtectionLimits::RunningResistance.low, ProtectionLimits::RunningResistance.high, true,
     "NTC 的工作电阻应在 0 Ω 到 1000 Ω 之间；不填则按数据手册的两点由电流算出。"},
    {"txtDiodeI2t", ProtectionLimits::DiodeI2t.low, ProtectionLimits::DiodeI2t.high, true,
     "整流管的 I²t 应在 0.01 A²s 到 100000 A²s 之间；不填则由 IFSM 按半个电网周期的半正弦算出。"},
};

using T = ThermalInputs;
const ThermalField Thermal[] = {
    {"ambient", "txtAmbient", &T::ambient, 1},
    {"thetaJC", "txtThetaJc", &T::thetaJC, 1},
    {"thetaJA", "txtThetaJa", &T::thetaJA, 1},
    {"thetaCS", "txtThetaCs", &T::thetaCS, 1},
    {"tjMax", "txtTjMax", &T::tjMax, 1},
    {"quiescentCurrent", "txtQuiescent", &T::quiescentCurrent, 1000},
    {"junctionMargin", "txtJunctionMargin", &T::junctionMargin, 1},
    {"heatSink", "txtHeatSink", &T::heatSink, 1},
    {"capacitorRatedLife", "txtCapacitorLife", &T::capacitorRatedLife, 1},
    {"capacitorRippleRating", "txtRippleRating", &T::capacitorRippleRating, 1},
    {"capacitorRise", "txtCapacitorRise", &T::capacitorRise, 1},
    {"targetLife", "txtTargetLife", &T::targetLife, 1},
    {"diodeThetaJA", "txtDiodeThetaJa", &T::diodeThetaJA, 1},
    {"diodeTjMax", "txtDiodeTjMax", &T::diodeTjMax, 1},
};

using S = SwitchOnInputs;
const SwitchOnField SwitchOn[] = {
    {"mainsResistance", "txtMainsResistance", &S::mainsResistance, 1},
    {"mainsInductance", "txtMainsInductance", &S::mainsInductance, 1000},
    {"primaryResistance", "txtPrimaryResistance", &S::primaryResistance, 1},
    {"noLoadShare", "txtNoLoadCurrent", &S::noLoadShare, 100},
    {"saturationRatio", "txtSaturationRatio", &S::saturationRatio, 1},
    {"remanence", "txtRemanence", &S::remanence, 100},
    {"airReactance", "txtAirReactance", &S::airReactance, 100},
};

using M = InrushMeasurement;
const MeasurementField Measurement[] = {
    {"measuredPeak", "txtMeasuredInrush", &M::peak, 1},
    {"measuredMains", "txtMeasuredMains", &M::mains, 1},
    {"measuredPhase", "txtMeasuredPhase", &M::phase, 1},
    {"measuredSourceResistance", "txtMeasuredSourceR", &M::sourceResistance, 1},
    {"measuredSourceInductance", "txtMeasuredSourceL", &M::sourceInductance, 1000},
};

const FuseField Fuse[] = {
    {"fuseDerating", "txtFuseDerating", &FuseInputs::derating, 100},
    {"fusePulseFactor", "txtFusePulseFactor", &FuseInputs::pulseFactor, 100},
};

using N = ThermistorInputs;
const ThermistorField Ntc[] = {
    {"ntcR25", "txtNtcR25", &N::r25, 1},
    {"ntcMaxCurrent", "txtNtcMaxCurrent", &N::maxCurrent, 1},
    {"ntcResidual", "txtNtcResidual", &N::resistanceAtMax, 1},
    {"ntcRunning", "txtNtcRunning", &N::runningResistance, 1},
};

const ListChoice<SoftStart> SoftStarts[] = {
    {SoftStart::None, "none"}, {SoftStart::Fixed, "fixed"}, {SoftStart::Choose, "choose"}};

const ListChoice<RegulatorPackage> Packages[] = {
    {RegulatorPackage::To220, "to220"}, {RegulatorPackage::To3, "to3"},         {RegulatorPackage::To247, "to247"},
    {RegulatorPackage::D2pak, "d2pak"}, {RegulatorPackage::Entered, "entered"},
};
const ListChoice<DiodeMounting> Mountings[] = {{DiodeMounting::Discrete, "discrete"}, {DiodeMounting::Block, "block"}};

// The choice kept under a key; the first for none or an unknown one.
template <typename Value>
Value ChoiceKept(const QSettings& store, const char* key, std::span<const ListChoice<Value>> choices)
{
    const QString kept = store.value(QString::fromLatin1(key)).toString();
    for (const ListChoice<Value>& choice : choices)
        if (kept == QLatin1String(choice.key))
            return choice.value;
    return choices.front().value;
}

template <typename Value>
QString KeyOf(Value value, std::span<const ListChoice<Value>> choices)
{
    return QString::fromLatin1(choices[static_cast<std::size_t>(ChoiceIndex(value, choices))].key);
}

}  // namespace

QSettings VerifyStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Volmira"),
                     QStringLiteral("verify"));
}

namespace {

std::optional<double> OptionalNumber(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!value.isValid() || value.toString().isEmpty() || !ok)
        return std::nullopt;
    return number;
}

}  // namespace

std::span<const ThermalField> ThermalFields()
{
    return Thermal;
}

std::span<const SwitchOnField> SwitchOnFields()
{
    return SwitchOn;
}

std::span<const MeasurementField> MeasurementFields()
{
    return Measurement;
}

std::optional<MeasuredInrush> MeasuredOf(const InrushMeasurement& typed)
{
    if (!typed.peak || !typed.mains || !typed.phase)
        return std::nullopt;
    MeasuredInrush measured;
    measured.peak = *typed.peak;
    measured.mains = *typed.mains;
    measured.phase = *typed.phase;
    measured.sourceResistance = typed.sourceResistance;
    measured.sourceInductance = typed.sourceInductance;
    return measured;
}

std::span<const FuseField> FuseFields()
{
    return Fuse;
}

std::span<const ThermistorField> ThermistorFields()
{
    return Ntc;
}

std::span<const ListChoice<SoftStart>> SoftStartChoices()
{
    return SoftStarts;
}

std::span<const ListChoice<RegulatorPackage>> PackageChoices()
{
    return Packages;
}

std::span<const ListChoice<DiodeMounting>> MountingChoices()
{
    return Mountings;
}

const FieldLimits& LimitsOf(const char* name)
{
    for (const FieldLimits& limits : Limits)
        if (std::strcmp(limits.name, name) == 0)
            return limits;
    throw std::logic_error(std::string("no limits for ") + name);
}

bool WriteText(const QString& path, const QString& text, QString& error)
{
    return SaveWholeFile(path, text.toUtf8(), error);
}

void VerifySetup::Load()
{
    QSettings store = VerifyStore();
    const VerifySetup defaults;
    // A value outside its limits (a hand-edited file) falls back to the default.
    auto number = [&](const char* key, const char* field, double fallback) {
        bool ok = false;
        const double value = store.value(QString::fromLatin1(key), fallback).toDouble(&ok);
        const FieldLimits& limits = LimitsOf(field);
        return ok && value >= limits.low && value <= limits.high ? value : fallback;
    };
    // `scale`: the field's unit per the value's.
    auto optional = [&](const char* key, const char* field, double scale = 1) -> std::optional<double> {
        const std::optional<double> value = OptionalNumber(store.value(QString::fromLatin1(key)));
        const FieldLimits& limits = LimitsOf(field);
        if (value && *value * scale >= limits.low && *value * scale <= limits.high)
            return value;
        return std::nullopt;
    };
    core = store.value(QStringLiteral("core")).toString() == QLatin1String("ei") ? Core::Laminated : Core::Toroidal;
    autoSize = store.value(QStringLiteral("autoSize"), defaults.autoSize).toBool();
    secondaryVoltage = number("secondaryVoltage", "txtSecondary", defaults.secondaryVoltage);
    va = number("va", "txtVA", defaults.va);
    loss = store.value(QStringLiteral("loss")).toString() == QLatin1String("resistance") ? Loss::WindingResistance
                                                                                           : Loss::Regulation;
    regulationPercent = number("regulationPercent", "txtRegulation", defaults.regulationPercent);
    windingResistance = number("windingResistance", "txtResistance", defaults.windingResistance);
    mainsTolerancePercent = number("mainsTolerancePercent", "txtTolerance", defaults.mainsTolerancePercent);
    copperRise = number("copperRise", "txtCopperRise", defaults.copperRise);
    esr = optional("esr", "txtEsr");
    inductorResistance = optional("inductorResistance", "txtInductorResistance");
    leakageMillihenry = optional("leakageMillihenry", "txtLeakage");
    currentAtHighMains = store.value(QStringLiteral("currentCorner")).toString() == QLatin1String("high");
    adjustableRegulator = store.value(QStringLiteral("regulator")).toString() == QLatin1String("adjustable");
    regulatorInputLimit = optional("regulatorInputLimit", "txtRegulatorLimit");
    auto fields = [&optional](auto& inputs, const auto& table) {
        inputs = {};
        for (const auto& field : table)
            inputs.*field.member = optional(field.key, field.field, field.scale);
    };
    fields(thermal, Thermal);
    fields(switchOn, SwitchOn);
    fields(fuse, Fuse);
    fields(thermistor, Ntc);
    fields(measured, Measurement);
    // Only a reactance kept beside it can have been fitted.
    switchOn.airReactanceFitted =
        switchOn.airReactance && store.value(QStringLiteral("airReactanceFitted"), false).toBool();
    thermistor.mode = ChoiceKept(store, "softStart", SoftStartChoices());
    diodeI2t = optional("diodeI2t", "txtDiodeI2t");
    switchOn.idealMains = store.value(QStringLiteral("idealMains"), false).toBool();
    thermal.package = ChoiceKept(store, "regulatorPackage", PackageChoices());
    thermal.diodeMounting = ChoiceKept(store, "diodeMounting", MountingChoices());
    const std::optional<double> rated = OptionalNumber(store.value(QStringLiteral("capacitorRatedTemperature")));
    if (rated && std::ranges::find(CapacitorTemperatures, *rated) != std::end(CapacitorTemperatures))
        thermal.capacitorRatedTemperature = rated;
    thermal.lifeRequired = store.value(QStringLiteral("lifeRequired"), false).toBool();
    thermal.junctionRequired = store.value(QStringLiteral("junctionRequired"), false).toBool();
}

void VerifySetup::Save() const
{
    QSettings store = VerifyStore();
    // An empty text stands for none.
    auto keep = [&store](const char* key, std::optional<double> value) {
        store.setValue(QString::fromLatin1(key), value ? QVariant(*value) : QVariant(QString()));
    };
    store.setValue(QStringLiteral("core"), core == Core::Laminated ? QStringLiteral("ei") : QStringLiteral("toroidal"));
    store.setValue(QStringLiteral("autoSize"), autoSize);
    store.setValue(QStringLiteral("secondaryVoltage"), secondaryVoltage);
    store.setValue(QStringLiteral("va"), va);
    store.setValue(QStringLiteral("loss"),
                   loss == Loss::WindingResistance ? QStringLiteral("resistance") : QStringLiteral("regulation"));
    store.setValue(QStringLiteral("regulationPercent"), regulationPercent);
    store.setValue(QStringLiteral("windingResistance"), windingResistance);
    store.setValue(QStringLiteral("mainsTolerancePercent"), mainsTolerancePercent);
    store.setValue(QStringLiteral("copperRise"), copperRise);
    keep("esr", esr);
    keep("inductorResistance", inductorResistance);
    keep("leakageMillihenry", leakageMillihenry);
    store.setValue(QStringLiteral("currentCorner"), currentAtHighMains ? QStringLiteral("high") : QStringLiteral("rated"));
    store.setValue(QStringLiteral("regulator"), adjustableRegulator ? QStringLiteral("adjustable") : QStringLiteral("fixed"));
    keep("regulatorInputLimit", regulatorInputLimit);
    auto fields = [&keep](const auto& inputs, const auto& table) {
        for (const auto& field : table)
            keep(field.key, inputs.*field.member);
    };
    fields(thermal, Thermal);
    fields(switchOn, SwitchOn);
    fields(fuse, Fuse);
    fields(thermistor, Ntc);
    fields(measured, Measurement);
    store.setValue(QStringLiteral("idealMains"), switchOn.idealMains);
    store.setValue(QStringLiteral("airReactanceFitted"), switchOn.airReactanceFitted);
    store.setValue(QStringLiteral("softStart"), KeyOf(thermistor.mode, SoftStartChoices()));
    keep("diodeI2t", diodeI2t);
    store.setValue(QStringLiteral("regulatorPackage"), KeyOf(thermal.package, PackageChoices()));
    store.setValue(QStringLiteral("diodeMounting"), KeyOf(thermal.diodeMounting, MountingChoices()));
    keep("capacitorRatedTemperature", thermal.capacitorRatedTemperature);
    store.setValue(QStringLiteral("lifeRequired"), thermal.lifeRequired);
    store.setValue(QStringLiteral("junctionRequired"), thermal.junctionRequired);
}
