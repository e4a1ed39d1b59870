#include "verify/curvesetup.h"

#include <algorithm>
#include <deque>
#include <string>

#include <QSettings>

#include "sim/figuretable.h"
#include "verify/verifysetup.h"

namespace {

const char* SpacingKey(SweepSpacing spacing)
{
    switch (spacing) {
    case SweepSpacing::Linear: return "linear";
    case SweepSpacing::Logarithmic: return "log";
    case SweepSpacing::E12: return "e12";
    }
    return "linear";
}

}  // namespace

const std::vector<CurveResult>& CurveResults()
{
    // Every page's curve figures once, in reading order; their texts are kept
    // here for the C strings the results hand on.
    static std::deque<std::string> texts;
    static const std::vector<CurveResult> results = [] {
        auto kept = [](std::string_view text) { return texts.emplace_back(text).c_str(); };
        std::vector<CurveResult> list;
        for (const bool regulated : {true, false})
            for (const FigureRow* row : CurveFigures(regulated))
                if (std::none_of(list.begin(), list.end(), [row](const CurveResult& r) { return r.key == row->key; }))
                    list.push_back({kept(row->key), kept(row->CurveCaption(false)), kept(row->unit),
                                    kept(row->CurveCaption(true))});
        return list;
    }();
    return results;
}

QString CurveResult::Label(bool regulated) const
{
    return QString::fromUtf8(regulated && regulatedLabel ? regulatedLabel : label);
}

const CurveResult* CurveResultOf(const QString& key)
{
    for (const CurveResult& result : CurveResults())
        if (key == QLatin1String(result.key))
            return &result;
    return nullptr;
}

const std::vector<CurveInput>& CurveInputs()
{
    static const std::vector<CurveInput> inputs = {
        {SweepInput::Capacitance, "capacitance", "滤波电容 C", "μF", 470, 10000, SweepSpacing::Logarithmic},
        {SweepInput::OutputCurrent, "outputCurrent", "输出电流 Io", "A", 0.1, 3},
        {SweepInput::OutputVoltage, "outputVoltage", "输出电压 Uo", "V", 5, 24},
        {SweepInput::MainsVoltage, "mains", "电网电压", "V", 180, 250},
        {SweepInput::WindingResistance, "windingResistance", "绕组电阻", "Ω", 0.1, 3},
        {SweepInput::Regulation, "regulation", "电压调整率", "%", 5, 30},
        {SweepInput::Ambient, "ambient", "环境温度", "°C", 20, 70},
        {SweepInput::RippleRating, "rippleRating", "电容额定纹波电流 I0", "A", 0.5, 5},
        // From the stiff mains to a long thin line, and over the standard soft starts.
        {SweepInput::MainsResistance, "mainsResistance", "电网内阻", "Ω", 0, 2},
        {SweepInput::ThermistorR25, "thermistorR25", "NTC R25", "Ω", 1, 47, SweepSpacing::Logarithmic},
    };
    return inputs;
}

const CurveInput& CurveInputOf(SweepInput input)
{
    for (const CurveInput& entry : CurveInputs())
        if (entry.input == input)
            return entry;
    return CurveInputs().front();
}

void CurveSetup::Load()
{
    QSettings store = VerifyStore();
    store.beginGroup(QStringLiteral("curves"));
    const CurveSetup defaults;
    const QString inputKey = store.value(QStringLiteral("input")).toString();
    input = defaults.input;
    for (const CurveInput& entry : CurveInputs())
        if (inputKey == QLatin1String(entry.key))
            input = entry.input;
    // A value outside its field's limits (a hand-edited file) falls back to the default.
    auto number = [&](const char* key, const char* field, double fallback) {
        bool ok = false;
        const double value = store.value(QString::fromLatin1(key), fallback).toDouble(&ok);
        const FieldLimits& limits = LimitsOf(field);
        return ok && value >= limits.low && value <= limits.high ? value : fallback;
    };
    start = number("start", "txtCurveStart", defaults.start);
    stop = number("stop", "txtCurveStop", defaults.stop);
    points = static_cast<int>(number("points", "txtCurvePoints", defaults.points));
    const QString spacingKey = store.value(QStringLiteral("spacing")).toString();
    spacing = defaults.spacing;
    for (const SweepSpacing candidate : {SweepSpacing::Linear, SweepSpacing::Logarithmic, SweepSpacing::E12})
        if (spacingKey == QLatin1String(SpacingKey(candidate)))
            spacing = candidate;
    for (int i = 0; i < 3; ++i) {
        const QVariant stored = store.value(QStringLiteral("result%1").arg(i + 1));
        if (stored.isValid())
            results[i] = CurveResultOf(stored.toString()) ? stored.toString() : QString();
    }
    resize = store.value(QStringLiteral("resize"), defaults.resize).toBool();
    allCorners = store.value(QStringLiteral("allCorners"), defaults.allCorners).toBool();
}

void CurveSetup::Save() const
{
    QSettings store = VerifyStore();
    store.beginGroup(QStringLiteral("curves"));
    store.setValue(QStringLiteral("input"), QString::fromLatin1(CurveInputOf(input).key));
    store.setValue(QStringLiteral("start"), start);
    store.setValue(QStringLiteral("stop"), stop);
    store.setValue(QStringLiteral("points"), points);
    store.setValue(QStringLiteral("spacing"), QString::fromLatin1(SpacingKey(spacing)));
    for (int i = 0; i < 3; ++i)
        store.setValue(QStringLiteral("result%1").arg(i + 1), results[i]);
    store.setValue(QStringLiteral("resize"), resize);
    store.setValue(QStringLiteral("allCorners"), allCorners);
}

std::vector<double> CurveValues(const CurveSetup& setup)
{
    std::vector<double> values = SweepValues(setup.start, setup.stop, std::min(setup.points, 200), setup.spacing);
    if (values.size() > 200)
        values.resize(200);
    return values;
}
