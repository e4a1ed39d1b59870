#include "report/verifytexts.h"

#include <string_view>
#include <utility>
#include <vector>

#include <QJsonArray>

#include "report/verifytable.h"

namespace {

std::optional<double> Number(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

constexpr PageInputWords InputWords[] = {
    {"RatedInputVoltage", "额定输入电压", "V"}, {"LowestInputVoltage", "最低输入电压", "V"},
    {"SupplyFrequency", "频率", "Hz"},          {"DiodeDrop", "整流管压降", "V"},
    {"RegulatorDropout", "稳压器最小压差", "V"}, {"OutputVoltage", "输出电压 Uo", "V"},
    {"OutputCurrent", "输出电流 Io", "A"},      {"Capacitance", "滤波电容 C", "μF"},
};

}  // namespace

std::span<const PageInputWords> PageInputWordList()
{
    return InputWords;
}

const PageInputWords* PageInputWordsOf(const char* key)
{
    for (const PageInputWords& words : InputWords)
        if (std::string_view(words.key) == key)
            return &words;
    return nullptr;
}

QStringList TransformerLines(const QJsonObject& result, bool centreTap, bool regulated)
{
    QStringList lines;
    const QJsonObject sizing = result.value(QStringLiteral("sizing")).toObject();
    const QJsonObject transformer = sizing.isEmpty() ? result.value(QStringLiteral("transformer")).toObject() : sizing;
    if (transformer.isEmpty())
        return lines;
    const QString type = transformer.value(QStringLiteral("type")).toString() == QLatin1String("ei")
                             ? QStringLiteral("EI 型(叠片)")
                             : QStringLiteral("环形");
    const QString prefix = centreTap ? QStringLiteral("2×") : QString();
    lines << QStringLiteral("%1%2变压器 %3 VA，次级 %4%5 V（满载）")
                 .arg(sizing.isEmpty() ? QStringLiteral("指定的") : QString(), type,
                      ThreeSignificant(Number(transformer, "va")), prefix,
                      ThreeSignificant(Number(transformer, "secondaryVoltage")));
    lines << QStringLiteral("%1电压调整率 %2%，绕组电阻 %3 Ω（折算到次级%4）")
                 .arg(sizing.isEmpty() ? QString() : QStringLiteral("设定"),
                      ThreeSignificant(Number(transformer, "regulationPercent")),
                      ThreeSignificant(Number(transformer, "windingResistance")),
                      centreTap ? QStringLiteral("，每半绕组") : QString());
    if (centreTap)
        lines << QStringLiteral("容量按整个次级绕组（两个半绕组）计");
    // The sizing's own reason is for scripts; the user reads what was asked.
    if (sizing.isEmpty())
        lines << QStringLiteral("未选型：按指定的变压器校核");
    else if (!sizing.value(QStringLiteral("meets")).toBool())
        lines << QStringLiteral("标准系列中没有满足要求的变压器；以上是试过的最大规格");
    else if (regulated)
        lines << QStringLiteral("满足要求：最低电网时稳压余量不小于零，额定电网时次级电流不超过额定电流");
    else
        lines << QStringLiteral("满足要求：额定电网时输出电压不低于 Uo，次级电流不超过额定电流");
    return lines;
}

QStringList PartRatingLines(const QJsonObject& ratings)
{
    struct Item {
        const char* key;
        const char* text;
    };
    const Item items[] = {
        {"capacitorVoltage", "滤波电容耐压 ≥ %1 V"},
        {"capacitorRippleCurrent", "滤波电容纹波电流 ≥ %1 A"},
        {"diodeAverage", "整流管平均电流 ≥ %1 A"},
        {"diodeRepetitivePeak", "整流管重复峰值电流 ≥ %1 A"},
        {"diodeSurge", "整流管浪涌电流 ≥ %1 A"},
        {"diodeReverseVoltage", "整流管反向耐压 ≥ %1 V"},
        {"regulatorDissipation", "稳压器耗散功率 %1 W（最高电网）"},
    };
    QStringList lines;
    for (const Item& item : items)
        if (const std::optional<double> value = Number(ratings, item.key))
            lines << QString::fromUtf8(item.text).arg(ThreeSignificant(value));
    return lines;
}

QStringList FailedRunLines(const QJsonObject& result)
{
    std::vector<std::pair<QString, QJsonObject>> runs;
    for (const QJsonValue corner : result.value(QStringLiteral("corners")).toArray())
        runs.emplace_back(corner.toObject().value(QStringLiteral("name")).toString(), corner.toObject());
    if (result.value(QStringLiteral("switchOn")).isObject())
        runs.emplace_back(QStringLiteral("switchOn"), result.value(QStringLiteral("switchOn")).toObject());
    QStringList lines;
    for (const auto& [name, run] : runs) {
        if (run.value(QStringLiteral("status")).toString() == QLatin1String("completed"))
            continue;
        QStringList messages;
        for (const QJsonValue message : run.value(QStringLiteral("messages")).toArray())
            messages << message.toString();
        lines << QStringLiteral("%1：仿真失败 — %2").arg(name, messages.join(QLatin1Char(' ')));
    }
    return lines;
}
