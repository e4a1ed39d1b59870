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

QStringList SwitchOnProtectionLines(const VerificationResult& result, std::string_view diodeSeries)
{
    QStringList lines;
    if (!result.ratings)
        return lines;
    const Ratings& r = *result.ratings;
    if (r.fuse)
        lines << QString::fromStdString(FuseWords(*r.fuse));
    if (r.restartI2t && r.restartFuseI2t)
        lines << QStringLiteral("热态重新接通（热敏电阻未冷却）时前半周期初级 I²t %1 A²s，所选保险丝熔断前 I²t %2 A²s")
                     .arg(ThreeSignificant(r.restartI2t), ThreeSignificant(r.restartFuseI2t));
    if (const std::optional<SurgeCheck>& surge = r.surge) {
        QString line = QStringLiteral("整流管浪涌：峰值 %1 A，前半周期 I²t %2 A²s（等效半正弦峰值 %3 A），%4 的 IFSM %5 A、I²t %6 A²s")
                           .arg(ThreeSignificant(surge->peak), ThreeSignificant(surge->i2t),
                                ThreeSignificant(surge->equivalentPeak), QString::fromUtf8(diodeSeries.data(), static_cast<qsizetype>(diodeSeries.size())),
                                ThreeSignificant(surge->limit.peak), ThreeSignificant(surge->limit.i2t));
        if (!surge->Met())
            line += QStringLiteral("：") + QString::fromStdString(SurgeWords(*surge, diodeSeries));
        lines << line;
    }
    if (result.softStart)
        lines << QString::fromStdString(SoftStartWords(*result.softStart));
    return lines;
}

QStringList FailedRunLines(const VerificationResult& result)
{
    std::vector<const PointResult*> runs;
    for (const PointResult& corner : result.corners)
        runs.push_back(&corner);
    for (const std::optional<PointResult>* run : {&result.switchOn, &result.switchOnZero})
        if (*run)
            runs.push_back(&**run);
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

namespace {

void AddRegulator(const RegulatorHeat& r, std::vector<HeatLine>& lines)
{
    const double limit = r.tjMax - r.margin;
    lines.push_back({QStringLiteral("稳压器（%1）：耗散 %2 W（每只，含静态电流）")
                         .arg(CornerWord(r.corner), ThreeSignificant(r.dissipation))});
    const QString kept = QStringLiteral("结温不超过 %1 °C（最高结温 %2 °C 减余量 %3 K）")
                             .arg(ThreeSignificant(limit), ThreeSignificant(r.tjMax), ThreeSignificant(r.margin));
    if (r.tooLarge)
        lines.push_back({QStringLiteral("封装散热能力不足：即使散热器 θSA 为 0（θJC %1 K/W，θCS %2 K/W），也不能使%3；"
                                        "减小压差、换变压器或加预稳压")
                             .arg(ThreeSignificant(r.thetaJC), ThreeSignificant(r.thetaCS), kept),
                         true});
    else if (r.noHeatSinkNeeded)
        lines.push_back({QStringLiteral("无需散热器：自由空气中结温 %1 °C（θJA %2 K/W），%3")
                             .arg(ThreeSignificant(r.junctionFreeAir), ThreeSignificant(r.thetaJA), kept)});
    else
        lines.push_back({QStringLiteral("需散热器 θSA ≤ %1 K/W（θJC %2 K/W，θCS %3 K/W），使%4；无散热器时结温将达 %5 °C")
                             .arg(ThreeSignificant(r.requiredHeatSink), ThreeSignificant(r.thetaJC),
                                  ThreeSignificant(r.thetaCS), kept, ThreeSignificant(r.junctionFreeAir))});
    if (!r.junctionWithHeatSink)
        return;
    if (r.heatSink) {
        const bool hot = r.heatSinkTooSmall;
        lines.push_back({QStringLiteral("用所选散热器 θSA %1 K/W：结温 %2 °C%3")
                             .arg(ThreeSignificant(r.heatSink), ThreeSignificant(*r.junctionWithHeatSink),
                                  hot ? QStringLiteral("，超过 %1 °C").arg(ThreeSignificant(limit)) : QString()),
                         hot});
    } else if (!r.noHeatSinkNeeded && !r.tooLarge) {
        lines.push_back({QStringLiteral("用所需的散热器：结温 %1 °C").arg(ThreeSignificant(*r.junctionWithHeatSink))});
    }
}

void AddCapacitor(const CapacitorHeat& c, double ambient, std::vector<HeatLine>& lines)
{
    lines.push_back({QStringLiteral("滤波电容（%1）：纹波电流 %2 A，按频率系数折算为 %3 A")
                         .arg(CornerWord(c.corner), ThreeSignificant(c.rippleRms), ThreeSignificant(c.rippleEffective))});
    const QString rated = QStringLiteral("额定 %1 °C、%2 h").arg(ThreeSignificant(c.ratedTemperature), ThreeSignificant(c.ratedLife));
    if (!c.rippleRating) {
        if (c.smallestRating)
            lines.push_back({QStringLiteral("未给出额定纹波电流 I0：达到目标寿命 %1 h 需要 I0 ≥ %2 A（100/120 Hz，%3，ΔT0 %4 K）")
                                 .arg(ThreeSignificant(c.targetLife), ThreeSignificant(c.smallestRating), rated,
                                      ThreeSignificant(c.rise))});
        else
            lines.push_back({QStringLiteral("未给出额定纹波电流 I0；环境温度 %1 °C 下，%2的电容即使没有纹波也达不到目标寿命 %3 h")
                                 .arg(ThreeSignificant(ambient), rated, ThreeSignificant(c.targetLife)),
                             true});
        return;
    }
    if (c.coreTemperature)
        lines.push_back({QStringLiteral("芯温 %1 °C（I0 %2 A，%3，ΔT0 %4 K）")
                             .arg(ThreeSignificant(*c.coreTemperature), ThreeSignificant(c.rippleRating), rated, ThreeSignificant(c.rise))});
    if (c.lifeHours) {
        const bool belowTarget = c.belowTarget;
        lines.push_back({QStringLiteral("预期寿命 %1 h，约 %2 年连续工作（目标 %3 h%4）")
                             .arg(ThreeSignificant(c.lifeHours), ThreeSignificant(*c.lifeHours / HoursPerYear),
                                  ThreeSignificant(c.targetLife), belowTarget ? QStringLiteral("，达不到") : QString()),
                         belowTarget});
    }
    if (c.overRipple)
        lines.push_back({c.allowedRipple ? QStringLiteral("纹波电流 %1 A 超过允许值 %2 A（I0 乘环境温度下的系数）")
                                               .arg(ThreeSignificant(c.rippleEffective), ThreeSignificant(c.allowedRipple))
                                         : QStringLiteral("纹波电流 %1 A 超过 I0 在这一环境温度下允许的值")
                                               .arg(ThreeSignificant(c.rippleEffective)),
                         true});
}

void AddDiodes(const DiodeHeat& d, DiodeMounting mounting, std::vector<HeatLine>& lines)
{
    const bool block = mounting == DiodeMounting::Block;
    lines.push_back({QStringLiteral("%1（%2）：每只管子平均电流 %3 A，有效值 %4 A；耗散 %5 W%6")
                         .arg(block ? QStringLiteral("整流桥堆") : QStringLiteral("整流管"), CornerWord(d.corner),
                              ThreeSignificant(d.average), ThreeSignificant(d.rms), ThreeSignificant(d.dissipation),
                              block ? QStringLiteral("（整个桥堆）") : QStringLiteral("（每只）"))});
    lines.push_back({QStringLiteral("结温 %1 °C（θJA %2 K/W，最高结温 %3 °C%4）")
                         .arg(ThreeSignificant(d.junction), ThreeSignificant(d.thetaJA), ThreeSignificant(d.tjMax),
                              d.overMax ? QStringLiteral("，已超过") : QString()),
                     d.overMax});
}

}  // namespace

std::vector<HeatLine> HeatLines(const VerifiedDesign& design)
{
    std::vector<HeatLine> lines;
    const std::optional<HeatAndLife>& heat = design.result.heat;
    if (!heat)
        return lines;
    lines.push_back({QStringLiteral("环境温度 %1 °C；每项取最不利的工况。").arg(ThreeSignificant(heat->ambient))});
    if (heat->regulator)
        AddRegulator(*heat->regulator, lines);
    if (heat->capacitor)
        AddCapacitor(*heat->capacitor, heat->ambient, lines);
    if (heat->diodes)
        AddDiodes(*heat->diodes, design.thermal.diodeMounting, lines);
    if (const std::optional<TransformerHeat>& t = heat->transformer)
        lines.push_back({QStringLiteral("变压器（%1）：铜损 %2 W，额定电流时 %3 W（%4 %）")
                             .arg(CornerWord(t->corner), ThreeSignificant(t->copperLoss), ThreeSignificant(t->ratedLoss),
                                  ThreeSignificant(t->lossRatio * 100))});
    return lines;
}

QString PackageWords(RegulatorPackage package)
{
    switch (package) {
    case RegulatorPackage::To220: return QStringLiteral("TO-220");
    case RegulatorPackage::To3: return QStringLiteral("TO-3");
    case RegulatorPackage::To247: return QStringLiteral("TO-247");
    case RegulatorPackage::D2pak: return QStringLiteral("D²PAK");
    case RegulatorPackage::Entered: return QStringLiteral("自定义");
    }
    return {};
}

QString MountingWords(DiodeMounting mounting)
{
    return mounting == DiodeMounting::Block ? QStringLiteral("桥堆") : QStringLiteral("分立");
}
