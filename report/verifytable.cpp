#include "report/verifytable.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "calc/numbertext.h"
#include "sim/figuretable.h"

namespace {

constexpr Corner Corners[] = {Corner::Low, Corner::Rated, Corner::High};
const char* const CornerWords[] = {"最低电网", "额定", "最高电网"};

const PointResult* RunAt(const VerificationResult& result, Corner corner)
{
    for (const PointResult& run : result.corners)
        if (run.corner == CornerName(corner))
            return &run;
    return nullptr;
}

// "最高电网 242 V, C +80 %": the corner with the mains and the capacitor it
// ran with; a corner that did not run is its name alone.
QString CornerHeading(const VerifiedDesign& design, Corner corner)
{
    const auto index = static_cast<std::size_t>(corner);
    QString heading = QString::fromUtf8(CornerWords[index]);
    if (!RunAt(design.result, corner))
        return heading;
    const CornerConditions& conditions = design.conditions[index];
    heading += QStringLiteral(" %1 V").arg(QString::fromStdString(FormatNumber(static_cast<float>(conditions.mainsVoltage), "#0.#")));
    if (const std::optional<double> percent = conditions.capacitancePercent) {
        const QString size = QString::fromStdString(FormatNumber(static_cast<float>(std::abs(*percent)), "#0.#"));
        const QString sign = *percent > 0 ? QStringLiteral("+") : *percent < 0 ? QStringLiteral("−") : QStringLiteral("±");
        heading += QStringLiteral(", C %1%2 %").arg(sign, size);
    }
    return heading;
}

QString DifferenceText(std::optional<double> rated, const std::optional<QuickFigure>& quick)
{
    if (!rated || !quick || quick->value == 0)
        return {};
    const double percent = (*rated - quick->value) / std::abs(quick->value) * 100.0;
    QString text = QString::fromStdString(FormatNumber(static_cast<float>(percent), "#0.0")) + QStringLiteral(" %");
    if (percent > 0 && !text.startsWith(QLatin1Char('-')))
        text.prepend(QLatin1Char('+'));
    return text;
}

using CornerValues = std::array<std::optional<double>, 3>;

class TableBuilder {
public:
    explicit TableBuilder(const VerifiedDesign& design) : design_(design)
    {
        // A failed corner shows nothing.
        for (const Corner corner : Corners) {
            const PointResult* run = RunAt(design.result, corner);
            figures_[static_cast<std::size_t>(corner)] = run && run->completed ? &run->figures : nullptr;
        }
        out_.table.header = {QStringLiteral("项目"), QStringLiteral("快速估算"), CornerHeading(design, Corner::Low),
                             CornerHeading(design, Corner::Rated), CornerHeading(design, Corner::High),
                             QStringLiteral("差值")};
    }

    VerifyTable Build()
    {
        AddSecondaryVoltage();
        for (const FigureRow* row : TableFigures())
            AddFigure(*row);
        AddRails();
        AddSwitchOn();
        for (const RequirementCheck& check : design_.verdict.checks) {
            if (!check.judged || check.met)
                continue;
            const QString reason = QString::fromStdString(check.reason);
            if (check.warning)
                out_.warnings << reason;
            else if (std::find(placed_.begin(), placed_.end(), &check) == placed_.end())
                out_.unplaced << reason;
        }
        return std::move(out_);
    }

private:
    void Add(const QString& label, const std::optional<QuickFigure>& quick, const CornerValues& values,
             const RequirementCheck* failure)
    {
        std::vector<QString> cells{label, quick ? quick->text : QString()};
        for (const auto& value : values)
            cells.push_back(ThreeSignificant(value));
        cells.push_back(DifferenceText(values[1], quick));
        out_.table.rows.push_back(std::move(cells));
        out_.table.flagged.push_back(failure != nullptr);
        out_.reasons.push_back(failure ? QString::fromStdString(failure->reason) : QString());
        if (failure)
            placed_.push_back(failure);
    }

    // The transformer's secondary voltage: the one sized or given, against
    // the quick method's.
    void AddSecondaryVoltage()
    {
        const double volts = design_.result.transformer.secondaryVoltage;
        const std::optional<double> secondary = volts > 0 ? std::optional<double>(volts) : std::nullopt;
        const std::optional<QuickFigure>& quick = design_.quick.figures.secondaryVoltage;
        if (!secondary && !quick)
            return;
        Add(QStringLiteral("次级电压 U2 (V)"), quick, {std::nullopt, secondary, std::nullopt}, nullptr);
        // Per half, as the page writes it for a centre-tapped secondary.
        if (design_.centreTap && secondary)
            out_.table.rows.back()[3].prepend(QStringLiteral("2×"));
    }

    void AddFigure(const FigureRow& row)
    {
        CornerValues values;
        for (std::size_t i = 0; i < values.size(); ++i)
            if (figures_[i])
                values[i] = row.Value(*figures_[i], &design_.result.transformer);
        if (std::none_of(values.begin(), values.end(), [](const auto& value) { return value.has_value(); }))
            return;
        static const std::optional<QuickFigure> none;
        const std::optional<QuickFigure>* quick = QuickCounterpartIn(design_.quick.figures, row.quick);
        Add(QString::fromUtf8(row.Caption(design_.page == Page::Regulated)), quick ? *quick : none, values,
            design_.verdict.FailureOf(row.key));
    }

    // A dual supply's rails: each one's headroom.
    void AddRails()
    {
        std::size_t rails = 0;
        for (const Figures* figures : figures_)
            if (figures)
                rails = std::max(rails, figures->rails.size());
        for (std::size_t r = 0; rails > 1 && r < rails; ++r) {
            CornerValues values;
            for (std::size_t i = 0; i < values.size(); ++i)
                if (figures_[i] && r < figures_[i]->rails.size())
                    values[i] = figures_[i]->rails[r].headroom;
            Add(QStringLiteral("稳压余量 %1 轨 (V)").arg(r == 0 ? QStringLiteral("+") : QStringLiteral("−")),
                std::nullopt, values, design_.verdict.FailureOf("headroom", static_cast<int>(r)));
        }
    }

    // Both switch-on runs side by side, under a row that names them; the
    // primary's peak followed by its ratio to the rated primary current.
    void AddSwitchOn()
    {
        std::array<const PointResult*, 2> runs{};
        const std::optional<PointResult>* kept[] = {&design_.result.switchOn, &design_.result.switchOnZero};
        for (std::size_t i = 0; i < runs.size(); ++i)
            runs[i] = *kept[i] && (*kept[i])->completed ? &**kept[i] : nullptr;
        if (!runs[0] && !runs[1])
            return;
        // Both at high mains, the windings cold and the capacitors empty, as the assumptions say.
        QString heading = QStringLiteral("接通");
        if (const double mains = design_.conditions[static_cast<std::size_t>(Corner::High)].mainsVoltage; mains > 0)
            heading += QStringLiteral("（最高电网 %1 V）").arg(QString::fromStdString(FormatNumber(static_cast<float>(mains), "#0.#")));
        out_.table.headings.push_back(out_.table.rows.size());
        out_.table.AddRow({heading, QString(), QStringLiteral("电压峰值接通"), QStringLiteral("电压过零接通（剩磁）"),
                           QString(), QString()});
        out_.reasons.emplace_back();
        const double ratedPrimary =
            design_.result.transformer.va / design_.conditions[static_cast<std::size_t>(Corner::Rated)].mainsVoltage;
        for (const FigureRow* row : SwitchOnTableFigures()) {
            CornerValues values;
            for (std::size_t i = 0; i < runs.size(); ++i)
                if (runs[i])
                    values[i] = row->Value(*runs[i]);
            if (std::none_of(values.begin(), values.end(), [](const auto& value) { return value.has_value(); }))
                continue;
            Add(QString::fromUtf8(row->caption), std::nullopt, values, design_.verdict.FailureOf(row->key));
            if (row->key != "inrushPrimaryPeak" || !(ratedPrimary > 0 && std::isfinite(ratedPrimary)))
                continue;
            CornerValues ratio;
            for (std::size_t i = 0; i < runs.size(); ++i)
                if (values[i])
                    ratio[i] = *values[i] / ratedPrimary;
            Add(QStringLiteral("初级峰值 / 额定初级电流 S/U1"), std::nullopt, ratio, nullptr);
        }
    }

    const VerifiedDesign& design_;
    std::array<const Figures*, 3> figures_{};
    std::vector<const RequirementCheck*> placed_;  // the failures a row shows
    VerifyTable out_;
};

}  // namespace

QString ThreeSignificant(std::optional<double> value)
{
    return value ? QString::fromStdString(ThreeSignificantText(*value)) : QString();
}

QString CornerWord(const std::string& corner)
{
    for (const Corner named : Corners)
        if (corner == CornerName(named))
            return QString::fromUtf8(CornerWords[static_cast<std::size_t>(named)]);
    return QString::fromStdString(corner);
}

VerifyTable BuildVerifyTable(const VerifiedDesign& design)
{
    return TableBuilder(design).Build();
}
