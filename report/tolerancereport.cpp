#include "report/tolerancereport.h"

#include <algorithm>
#include <cmath>

#include <QStringList>

#include "sim/figuretable.h"

namespace {

// How many of a requirement's sensitivities the page lists, largest first.
constexpr std::size_t ShownSensitivities = 3;

QString VariationWords(Variation v)
{
    switch (v) {
    case Variation::Mains: return QStringLiteral("电网电压");
    case Variation::Frequency: return QStringLiteral("电网频率");
    case Variation::Capacitance: return QStringLiteral("滤波电容");
    case Variation::Esr: return QStringLiteral("电容 ESR");
    case Variation::Secondary: return QStringLiteral("次级电压（额定负载）");
    case Variation::Regulation: return QStringLiteral("电压调整率");
    case Variation::Leakage: return QStringLiteral("漏感");
    case Variation::Diode: return QStringLiteral("整流管压降");
    case Variation::Dropout: return QStringLiteral("稳压器压差");
    case Variation::Ambient: return QStringLiteral("环境温度");
    }
    return {};
}

QString Number(double value)
{
    return QString::number(value, 'g', 4);
}

QString Percent(double share)
{
    return QString::number(100.0 * share, 'f', 1) + QStringLiteral(" %");
}

QString FigureName(std::string_view key, bool regulatedPage)
{
    const FigureRow* row = FigureRowOf(key);
    const std::string_view text = row ? row->Caption(regulatedPage) : key;
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString UnitOf(Variation v)
{
    const std::string_view unit = VariationUnit(v);
    return QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size()));
}

// "±10 %" for a symmetric range, else "−20 … +80 %".
QString RangeText(Variation v, const VariationRange& range)
{
    const QString unit = QStringLiteral(" ") + UnitOf(v);
    if (std::abs(range.low + range.high) <= 1e-9 * std::abs(range.high))
        return QStringLiteral("±") + Number(range.high) + unit;
    return QStringLiteral("%1 … %2").arg(Number(range.low), Number(range.high)) + unit;
}

// A sample's parameters as drawn: "电网电压 −8.2 %，…", each diode's drop
// shift in the netlist's order.
QString ParametersText(const ToleranceSample& sample, const TolerancePlan& plan)
{
    QStringList parts;
    for (const Variation v : Variations) {
        if (!plan[v].on)
            continue;
        QString value = Number(sample.drawn[static_cast<std::size_t>(v)]);
        if (v == Variation::Diode) {
            QStringList each;
            for (const double shift : sample.drawn.diodes)
                each << Number(shift);
            value = QStringLiteral("（各管）") + each.join(QStringLiteral("、"));
        }
        parts << QStringLiteral("%1 %2 %3").arg(VariationWords(v), value, UnitOf(v));
    }
    return parts.join(QStringLiteral("，"));
}

ReportSection SetupSection(const ToleranceResult& result)
{
    const TolerancePlan& plan = result.plan;
    ReportSection section;
    section.heading = QStringLiteral("容差分析");
    section.newPage = true;
    section.paragraphs.push_back(
        QStringLiteral("样本数 N = %1，随机种子 %2，纯随机抽样（各样本相互独立，合格率的 95 % 区间按 Wilson 法）。"
                       "每个样本按抽到的参数做一次或两次稳态仿真：在其自身电网电压下（绕组热态，同最低电网工况），"
                       "需要时另在额定电网下（绕组冷态，同额定电网工况）。每个整流管的压降各自抽取。"
                       "元件额定值在样本自身电网下判定；整流管浪涌电流（IFSM）需要接通仿真，只在工况中判定。")
            .arg(result.samples.size())
            .arg(plan.seed));
    if (result.failed > 0)
        section.paragraphs.push_back(
            QStringLiteral("%1 个样本仿真失败，不计入合格率，在样本文件中保留其原因。").arg(result.failed));
    section.table.header = {QStringLiteral("变化的参数"), QStringLiteral("范围"), QStringLiteral("分布")};
    QStringList fixed;
    for (const Variation v : Variations) {
        if (!plan[v].on) {
            fixed << VariationWords(v);
            continue;
        }
        const bool normal = plan[v].distribution == Distribution::Normal;
        section.table.AddRow({VariationWords(v), RangeText(v, plan[v]),
                               normal ? QStringLiteral("正态（±3σ 在范围两端）") : QStringLiteral("均匀")});
    }
    if (!fixed.isEmpty())
        section.paragraphs.push_back(QStringLiteral("不变化：") + fixed.join(QStringLiteral("、")) +
                                     QStringLiteral("。"));
    return section;
}

ReportSection YieldSection(const ToleranceResult& result)
{
    ReportSection section;
    section.heading = QStringLiteral("合格率");
    section.paragraphs.push_back(QStringLiteral("低于 100 % 的要求以红色标出。"));
    section.table.header = {QStringLiteral("要求"), QStringLiteral("合格 / 判定"), QStringLiteral("合格率"),
                            QStringLiteral("95 % 区间")};
    for (const RequirementYield& y : result.yields) {
        const QString fraction =
            y.judged > 0 ? Percent(static_cast<double>(y.met) / static_cast<double>(y.judged)) : QStringLiteral("—");
        section.table.AddRow({RequirementLabel(y.kind, y.rail, y.warning), QStringLiteral("%1 / %2").arg(y.met).arg(y.judged), fraction,
                              QStringLiteral("%1 – %2").arg(Percent(y.interval.low), Percent(y.interval.high))},
                             y.met < y.judged);
    }
    return section;
}

QString QuantileHeading(double share)
{
    return QString::number(100.0 * share, 'g', 3) + QStringLiteral(" %");
}

ReportSection SpreadSection(const ToleranceResult& result, bool regulatedPage)
{
    ReportSection section;
    section.heading = QStringLiteral("结果分布");
    const std::vector<double> shares = SupportedQuantiles(result.samples.size() - result.failed);
    section.table.header = {QStringLiteral("结果"), QStringLiteral("均值"), QStringLiteral("标准差 σ")};
    if (shares.empty()) {
        section.paragraphs.push_back(QStringLiteral("样本少于 %1 个，不足以给出分位数：以最小值和最大值代之。")
                                         .arg(DefaultToleranceSamples));
        section.table.header.push_back(QStringLiteral("最小值"));
        section.table.header.push_back(QStringLiteral("最大值"));
    }
    for (const double share : shares)
        section.table.header.push_back(QuantileHeading(share));
    for (const FigureSpread& f : result.figures) {
        std::vector<QString> row{FigureName(f.figure, regulatedPage), Number(f.mean), Number(f.standardDeviation)};
        if (f.quantiles.empty()) {
            row.push_back(Number(f.minimum));
            row.push_back(Number(f.maximum));
        }
        for (const auto& [share, value] : f.quantiles)
            row.push_back(Number(value));
        row.resize(section.table.header.size());
        section.table.AddRow(std::move(row));
    }
    return section;
}

ReportSection WorstSection(const ToleranceResult& result)
{
    ReportSection section;
    section.heading = QStringLiteral("最差样本");
    section.paragraphs.push_back(
        QStringLiteral("每项要求裕量最小的样本及其抽到的参数（相对标称值）。"));
    section.paragraphs.push_back(
        QStringLiteral("volmira-calc verify --worst-samples 写出这些样本，--sample 按原参数单独重算其一。"));
    section.table.header = {QStringLiteral("要求"), QStringLiteral("样本"), QStringLiteral("裕量")};
    // The parameters are too long for a cell: a line per sample under the table.
    std::vector<std::size_t> listed;
    for (const RequirementYield& y : result.yields) {
        if (!y.worst)
            continue;
        section.table.AddRow({RequirementLabel(y.kind, y.rail, y.warning), QString::number(result.samples[*y.worst].index), Number(*y.worstMargin)},
               *y.worstMargin < 0);
        if (std::find(listed.begin(), listed.end(), *y.worst) == listed.end())
            listed.push_back(*y.worst);
    }
    for (const std::size_t index : listed)
        section.paragraphs.push_back(QStringLiteral("样本 %1：%2。").arg(result.samples[index].index).arg(
            ParametersText(result.samples[index], result.plan)));
    return section;
}

ReportSection SensitivitySection(const ToleranceResult& result)
{
    ReportSection section;
    section.heading = QStringLiteral("灵敏度");
    section.paragraphs.push_back(
        QStringLiteral("各要求的裕量与各参数的 Spearman 秩相关系数，按绝对值取最大的 %1 个："
                       "绝对值越大，越值得收紧该参数的容差；正值表示参数增大时裕量增大。")
            .arg(ShownSensitivities));
    section.table.header = {QStringLiteral("要求"), QStringLiteral("影响最大的参数")};
    for (const RequirementYield& y : result.yields) {
        std::vector<std::pair<double, Variation>> found;
        for (const Variation v : Variations)
            if (const std::optional<double> r = y.sensitivity[static_cast<std::size_t>(v)])
                found.emplace_back(*r, v);
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return std::abs(a.first) > std::abs(b.first); });
        found.resize(std::min(found.size(), ShownSensitivities));
        QStringList parts;
        for (const auto& [r, v] : found)
            parts << QStringLiteral("%1 %2").arg(VariationWords(v) +
                                                     (v == Variation::Diode ? QStringLiteral("（各管平均）") : QString()),
                                                 QString::number(r, 'f', 2));
        section.table.AddRow({RequirementLabel(y.kind, y.rail, y.warning), parts.isEmpty() ? QStringLiteral("裕量不随参数变化")
                                                             : parts.join(QStringLiteral("，"))});
    }
    return section;
}

}  // namespace

QString RequirementLabel(RequirementKind kind, int rail, bool warning)
{
    static const char* const labels[] = {
        "输出电压 ≥ Uo",     "稳压余量 ≥ 0",   "稳压余量 ≥ 0",       "次级电流 ≤ 额定值", "最高电网次级电流 ≤ 额定值",
        "稳压器输入电压 ≤ 上限", "半波绕组直流磁化", "整流管平均电流",     "整流管浪涌电流",    "整流管浪涌 I²t",
        "初级保险丝",        "热态重新接通",    "稳压器散热",         "电容纹波电流",      "电容寿命",
        "整流管结温"};
    static_assert(std::size(labels) == std::size(RequirementKinds));
    QString text = QString::fromUtf8(labels[static_cast<std::size_t>(kind)]);
    if (kind == RequirementKind::RailHeadroom)
        text = (rail == 0 ? QStringLiteral("正路") : QStringLiteral("负路")) + text;
    return warning ? text + QStringLiteral("（警告）") : text;
}

std::vector<ReportSection> ToleranceSections(const ToleranceResult& result, bool regulatedPage)
{
    return {SetupSection(result), YieldSection(result), SpreadSection(result, regulatedPage), WorstSection(result),
            SensitivitySection(result)};
}
