#include "report/verifytexts.h"

#include <string_view>
#include <vector>

#include "report/verifytable.h"
#include "sim/figuretable.h"

namespace {

using P = RectifierInputs;
using R = RegulatedInputs;
constexpr PageInputWords InputWords[] = {
    {"RatedInputVoltage", "额定输入电压", "V", &P::RatedInputVoltage, &R::RatedInputVoltage},
    {"LowestInputVoltage", "最低输入电压", "V", nullptr, &R::LowestInputVoltage},
    {"SupplyFrequency", "频率", "Hz", &P::SupplyFrequency, &R::SupplyFrequency},
    {"DiodeDrop", "整流管压降", "V", &P::DiodeDrop, &R::DiodeDrop},
    {"RegulatorDropout", "稳压器最小压差", "V", nullptr, &R::RegulatorDropout},
    {"OutputVoltage", "输出电压 Uo", "V", &P::OutputVoltage, &R::OutputVoltage},
    {"OutputCurrent", "输出电流 Io", "A", &P::OutputCurrent, &R::OutputCurrent},
    {"Capacitance", "滤波电容 C", "μF", &P::Capacitance, &R::Capacitance},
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

QStringList LargerCapacitorLines(const VerifiedDesign& design)
{
    QStringList lines;
    const QString prefix = design.centreTap ? QStringLiteral("2×") : QString();
    for (const LargerCapacitorSizing& s : design.result.largerCapacitors) {
        const QString head = QStringLiteral("加大滤波电容到 %1 μF：").arg(ThreeSignificant(s.capacitanceMicrofarad));
        if (!LargerCapacitorFound(s) || !s.sizing.meets) {
            lines << head + QStringLiteral("标准系列中没有满足要求的变压器");
            continue;
        }
        QString line = head + QStringLiteral("变压器 %1 VA，次级 %2%3 V")
                                  .arg(ThreeSignificant(s.sizing.transformer.va), prefix,
                                       ThreeSignificant(s.sizing.transformer.secondaryVoltage));
        if (s.ripple)
            line += QStringLiteral("，纹波 %1 V").arg(ThreeSignificant(s.ripple));
        if (s.regulatorDissipation)
            line += QStringLiteral("，稳压器 %1 W（最高电网）").arg(ThreeSignificant(s.regulatorDissipation));
        lines << line;
    }
    return lines;
}

namespace {

// What the sized transformer was held to, in the order the sizing asks it.
QString MetLine(const VerifiedDesign& design)
{
    const QString currentAt = design.currentCorner == Corner::High ? QStringLiteral("最高电网") : QStringLiteral("额定电网");
    if (design.page != Page::Regulated)
        return QStringLiteral("满足要求：额定电网时输出电压不低于 Uo，%1时次级电流不超过额定电流").arg(currentAt);
    QString line = QStringLiteral("满足要求：最低电网时稳压余量不小于零，%1时次级电流不超过额定电流").arg(currentAt);
    if (design.regulatorInputLimit)
        line += QStringLiteral("，最高电网空载时稳压器输入不超过 %1 V").arg(ThreeSignificant(design.regulatorInputLimit));
    return line;
}

}  // namespace

QStringList TransformerLines(const VerifiedDesign& design)
{
    const TransformerChoice* sized = design.Sized();
    const TransformerChoice& transformer = design.result.transformer;
    const QString type = transformer.type == TransformerType::Ei ? QStringLiteral("EI 型(叠片)") : QStringLiteral("环形");
    const QString prefix = design.centreTap ? QStringLiteral("2×") : QString();
    QStringList lines;
    lines << QStringLiteral("%1%2变压器 %3 VA，次级 %4%5 V（满载）")
                 .arg(sized ? QString() : QStringLiteral("指定的"), type, ThreeSignificant(transformer.va), prefix,
                      ThreeSignificant(transformer.secondaryVoltage));
    lines << QStringLiteral("%1电压调整率 %2%，绕组电阻 %3 Ω（折算到次级%4）")
                 .arg(sized ? QStringLiteral("设定") : QString(), ThreeSignificant(transformer.regulationPercent),
                      ThreeSignificant(transformer.windingResistance),
                      design.centreTap ? QStringLiteral("，每半绕组") : QString());
    if (design.centreTap)
        lines << QStringLiteral("容量按整个次级绕组（两个半绕组）计");
    // The sizing's own reason is for scripts; the user reads what was asked.
    if (!sized)
        lines << QStringLiteral("未选型：按指定的变压器校核");
    else if (!design.result.sizing->meets)
        lines << QStringLiteral("标准系列中没有满足要求的变压器；以上是最接近要求的规格");
    else
        lines << MetLine(design);
    return lines;
}

QStringList PartRatingLines(const std::optional<Ratings>& ratings)
{
    QStringList lines;
    if (!ratings)
        return lines;
    for (const RatingRow& row : RatingTable())
        if (!row.reportLine.empty())
            if (const std::optional<double>& value = (*ratings).*row.field)
                lines << QString::fromUtf8(row.reportLine).arg(ThreeSignificant(value));
    return lines;
}

QStringList FailedRunLines(const VerificationResult& result)
{
    std::vector<const PointResult*> runs;
    for (const PointResult& corner : result.corners)
        runs.push_back(&corner);
    if (result.switchOn)
        runs.push_back(&*result.switchOn);
    QStringList lines;
    for (const PointResult* run : runs) {
        if (run->completed)
            continue;
        QStringList messages;
        for (const std::string& message : run->messages)
            messages << QString::fromStdString(message);
        lines << QStringLiteral("%1：仿真失败 — %2").arg(QString::fromStdString(run->corner), messages.join(QLatin1Char(' ')));
    }
    return lines;
}
