#include "verify/verifysetup.h"

#include <cstring>
#include <stdexcept>

#include <QSettings>

#include "report/wholefile.h"
#include "sim/inputlimits.h"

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
    {"txtInductorResistance", SimulationLimits::InductorResistance.low, SimulationLimits::InductorResistance.high, true,
      "电感电阻应在 0 Ω 到 100 Ω 之间；不填则按电感量取典型值。"},
    {"txtLeakage", SimulationLimits::LeakageMillihenry.low, SimulationLimits::LeakageMillihenry.high, true,
     "漏感应在 0 mH 到 3000000 mH 之间；不填则按铁芯类型取典型值，0 表示不计漏感。"},
    {"txtRegulatorLimit", 1, 1000, true, "稳压器输入电压上限应在 1 V 到 1000 V 之间；不填则按稳压器类型和输出电压取值。"},
};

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
    auto optional = [&](const char* key, const char* field) -> std::optional<double> {
        const std::optional<double> value = OptionalNumber(store.value(QString::fromLatin1(key)));
        const FieldLimits& limits = LimitsOf(field);
        if (value && *value >= limits.low && *value <= limits.high)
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
}

void VerifySetup::Save() const
{
    QSettings store = VerifyStore();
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
    store.setValue(QStringLiteral("esr"), esr ? QVariant(*esr) : QVariant(QString()));
    store.setValue(QStringLiteral("inductorResistance"),
                   inductorResistance ? QVariant(*inductorResistance) : QVariant(QString()));
    store.setValue(QStringLiteral("leakageMillihenry"),
                   leakageMillihenry ? QVariant(*leakageMillihenry) : QVariant(QString()));
    store.setValue(QStringLiteral("currentCorner"), currentAtHighMains ? QStringLiteral("high") : QStringLiteral("rated"));
    store.setValue(QStringLiteral("regulator"), adjustableRegulator ? QStringLiteral("adjustable") : QStringLiteral("fixed"));
    store.setValue(QStringLiteral("regulatorInputLimit"),
                   regulatorInputLimit ? QVariant(*regulatorInputLimit) : QVariant(QString()));
}
