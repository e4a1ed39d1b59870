#include "verify/samplecomparison.h"

#include <algorithm>

#include "report/tolerancereport.h"
#include "report/verifytable.h"
#include "sim/figuretable.h"

namespace {

QString U(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString RunLabel(const PointResult& run)
{
    return run.corner == "sampleRated" ? QStringLiteral("额定电网") : QStringLiteral("自身电网");
}

QString Shown(std::optional<double> value)
{
    return value ? ThreeSignificant(value) : QStringLiteral("—");
}

// Where three digits show two different numbers alike, this tells them apart.
QString Difference(std::optional<double> before, std::optional<double> now)
{
    return before && now && *before != *now ? QString::number(*now - *before, 'g', 3) : QString();
}

// A figure of the run at one place among the sample's runs; none where the
// sample has no such run or the run did not complete.
std::optional<double> FigureOf(const ToleranceSample& sample, std::size_t place, const FigureRow& row)
{
    if (place >= sample.runs.size() || !sample.runs[place].completed)
        return std::nullopt;
    return row.Value(sample.runs[place].figures, nullptr);
}

void CompareFigures(std::vector<ComparedLine>& lines, const ToleranceSample& recorded, const ToleranceSample& again,
                    bool regulatedPage)
{
    const std::size_t runs = std::max(recorded.runs.size(), again.runs.size());
    for (std::size_t place = 0; place < runs; ++place) {
        const QString run = RunLabel(place < recorded.runs.size() ? recorded.runs[place] : again.runs[place]);
        for (const FigureRow* row : TableFigures()) {
            if (!row->OnPage(regulatedPage))
                continue;
            const std::optional<double> before = FigureOf(recorded, place, *row);
            const std::optional<double> now = FigureOf(again, place, *row);
            if (!before && !now)
                continue;
            lines.push_back({run, U(row->Caption(regulatedPage)), Shown(before), Shown(now), before == now,
                             Difference(before, now)});
        }
    }
}

const RequirementCheck* JudgedCheck(const Verdict& verdict, const RequirementCheck& like)
{
    for (const RequirementCheck& c : verdict.checks)
        if (c.judged && c.kind == like.kind && c.rail == like.rail)
            return &c;
    return nullptr;
}

QString VerdictText(const RequirementCheck* check)
{
    if (!check)
        return QStringLiteral("—");
    const QString met = check->met ? QStringLiteral("满足") : QStringLiteral("不满足");
    if (!check->margin)
        return met;
    const FigureRow* row = FigureRowOf(check->figure);
    const QString unit = row && !row->unit.empty() ? QStringLiteral(" ") + U(row->unit) : QString();
    return QStringLiteral("%1 %2%3").arg(met, ThreeSignificant(check->margin), unit);
}

void CompareVerdicts(std::vector<ComparedLine>& lines, const ToleranceSample& recorded, const ToleranceSample& again)
{
    std::vector<const RequirementCheck*> listed;
    for (const ToleranceSample* side : {&recorded, &again})
        for (const RequirementCheck& c : side->verdict.checks)
            if (c.judged && std::none_of(listed.begin(), listed.end(), [&](const RequirementCheck* l) {
                    return l->kind == c.kind && l->rail == c.rail;
                }))
                listed.push_back(&c);
    for (const RequirementCheck* check : listed) {
        const RequirementCheck* before = JudgedCheck(recorded.verdict, *check);
        const RequirementCheck* now = JudgedCheck(again.verdict, *check);
        const bool same = before && now && before->met == now->met && before->margin == now->margin;
        lines.push_back({QStringLiteral("判定（裕量）"), RequirementLabel(check->kind, check->rail, check->warning),
                         VerdictText(before), VerdictText(now), same,
                         before && now ? Difference(before->margin, now->margin) : QString()});
    }
}

}  // namespace

std::vector<ComparedLine> CompareSample(const ToleranceSample& recorded, const ToleranceSample& again,
                                        bool regulatedPage)
{
    std::vector<ComparedLine> lines;
    CompareFigures(lines, recorded, again, regulatedPage);
    CompareVerdicts(lines, recorded, again);
    return lines;
}
