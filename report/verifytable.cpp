#include "report/verifytable.h"

#include <cmath>

#include <QJsonArray>

#include "calc/numbertext.h"
#include "sim/designsetup.h"

namespace {

struct FigureRow {
    const char* key;
    const char* label;
    // On the regulated page, where it differs: the filter there feeds the
    // regulator, not the load.
    const char* regulatedLabel = nullptr;
};

// In the order a designer reads them: what the load gets, then the
// transformer, the diodes, the capacitor and the losses.
const FigureRow Rows[] = {
    {"outputDc", "输出直流电压 Uo (V)", "稳压器输入直流电压 (V)"},
    {"outputRms", "输出电压有效值 (V)"},
    {"rippleP2P", "纹波电压(峰-峰) Upp (V)"},
    {"capacitorMin", "电容最低电压 (V)"},
    {"capacitorPeak", "电容峰值电压 (V)"},
    {"headroom", "稳压余量 (V)"},
    {"secondaryRms", "次级电流 I2 (A)"},
    {"secondaryPeak", "次级电流峰值 (A)"},
    {"primaryRms", "初级电流 I1 (A)"},
    {"transformerVA", "变压器功率 P (VA)"},
    {"terminalVA", "次级端电压×电流 (VA)"},
    {"formFactor", "波形系数 I2/Io"},
    {"diodePeak", "整流管峰值电流 (A)"},
    {"diodeAverage", "整流管平均电流 (A)"},
    {"diodeRms", "整流管电流有效值 (A)"},
    {"diodeReverse", "整流管反向电压 (V)"},
    {"capacitorRippleRms", "电容纹波电流 (A)"},
    {"windingLoss", "绕组损耗 (W)"},
    {"diodeLoss", "整流管损耗 (W)"},
    {"esrLoss", "电容 ESR 损耗 (W)"},
    {"regulatorLoss", "稳压器损耗 (W)"},
};

const char* const CornerNames[] = {"low", "rated", "high"};
const char* const CornerWords[] = {"最低电网", "额定", "最高电网"};

// "最高电网 242 V, C +80 %": the corner with the mains and the capacitor it
// ran with, as far as its document gives them.
QString CornerHeading(int index, const QJsonObject& corner)
{
    QString heading = QString::fromUtf8(CornerWords[index]);
    const QJsonValue mains = corner.value(QStringLiteral("mainsVoltage"));
    if (mains.isDouble())
        heading += QStringLiteral(" %1 V").arg(QString::fromStdString(FormatNumber(static_cast<float>(mains.toDouble()), "#0.#")));
    const QJsonValue percent = corner.value(QStringLiteral("capacitancePercent"));
    if (percent.isDouble()) {
        const QString size = QString::fromStdString(FormatNumber(static_cast<float>(std::abs(percent.toDouble())), "#0.#"));
        const QString sign = percent.toDouble() > 0 ? QStringLiteral("+") : percent.toDouble() < 0 ? QStringLiteral("−") : QStringLiteral("±");
        heading += QStringLiteral(", C %1%2 %").arg(sign, size);
    }
    return heading;
}

std::optional<double> Number(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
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

const std::optional<QuickFigure>& QuickFor(const QString& key, const QuickFigures& quick)
{
    static const std::optional<QuickFigure> none;
    if (key == QLatin1String("secondaryRms"))
        return quick.secondaryCurrent;
    if (key == QLatin1String("transformerVA"))
        return quick.transformerPower;
    if (key == QLatin1String("rippleP2P"))
        return quick.ripple;
    return none;
}

}  // namespace

QString ThreeSignificant(std::optional<double> value)
{
    return value ? QString::fromStdString(ThreeSignificantText(*value)) : QString();
}

double TransformerRating::RatedCurrent() const
{
    return RatedWindingCurrent(va, secondaryVoltage, centreTap ? 2 : 1);
}

VerifyTable BuildVerifyTable(const QJsonObject& result, const QuickFigures& quick,
                             const TransformerRating& transformer)
{
    const double ratedCurrent = transformer.RatedCurrent();
    const bool regulated = result.value(QStringLiteral("page")).toString() == QLatin1String("regulated");
    // The power page asks for its output voltage at rated mains.
    std::optional<double> wantedOutput;
    if (result.value(QStringLiteral("page")).toString() == QLatin1String("power"))
        wantedOutput = Number(result.value(QStringLiteral("inputs")).toObject(), QStringLiteral("OutputVoltage"));
    VerifyTable out;
    QJsonObject corners[3];
    // Figures of each corner, by name; a failed corner shows nothing.
    QJsonObject figures[3];
    QJsonArray rails[3];
    for (const QJsonValue corner : result.value(QStringLiteral("corners")).toArray()) {
        const QJsonObject object = corner.toObject();
        for (int i = 0; i < 3; ++i) {
            if (object.value(QStringLiteral("name")).toString() != QLatin1String(CornerNames[i]))
                continue;
            corners[i] = object;
            if (object.value(QStringLiteral("status")).toString() == QLatin1String("completed")) {
                figures[i] = object.value(QStringLiteral("figures")).toObject();
                rails[i] = figures[i].value(QStringLiteral("rails")).toArray();
            }
        }
    }
    out.table.header = {QStringLiteral("项目"), QStringLiteral("快速估算"), CornerHeading(0, corners[0]),
                        CornerHeading(1, corners[1]), CornerHeading(2, corners[2]), QStringLiteral("差值")};
    auto addRow = [&](const QString& label, const std::optional<QuickFigure>& quickFigure,
                      const std::optional<double> (&values)[3], const QString& reason) {
        std::vector<QString> cells{label, quickFigure ? quickFigure->text : QString()};
        for (const auto& value : values)
            cells.push_back(ThreeSignificant(value));
        cells.push_back(DifferenceText(values[1], quickFigure));
        out.table.rows.push_back(std::move(cells));
        out.table.flagged.push_back(!reason.isEmpty());
        out.reasons.push_back(reason);
    };

    // The transformer's secondary voltage: the one sized or given, against
    // the quick method's.
    std::optional<double> secondary;
    if (transformer.secondaryVoltage > 0)
        secondary = transformer.secondaryVoltage;
    if (secondary || quick.secondaryVoltage) {
        const std::optional<double> values[3] = {std::nullopt, secondary, std::nullopt};
        addRow(QStringLiteral("次级电压 U2 (V)"), quick.secondaryVoltage, values, {});
        // Per half, as the page writes it for a centre-tapped secondary.
        if (transformer.centreTap && secondary)
            out.table.rows.back()[3].prepend(QStringLiteral("2×"));
    }

    for (const FigureRow& row : Rows) {
        const QString key = QString::fromLatin1(row.key);
        std::optional<double> values[3];
        bool any = false;
        for (int i = 0; i < 3; ++i) {
            values[i] = Number(figures[i], key);
            any = any || values[i].has_value();
        }
        if (!any)
            continue;
        QString reason;
        if (key == QLatin1String("headroom")) {
            for (int i = 0; i < 3 && reason.isEmpty(); ++i)
                if (values[i] && *values[i] < 0)
                    reason = QStringLiteral("稳压余量低于零：稳压器在%1时失去调整")
                                 .arg(i == 0 ? QStringLiteral("最低电网") : i == 1 ? QStringLiteral("额定电网")
                                                                               : QStringLiteral("最高电网"));
        } else if ((key == QLatin1String("outputDc") || key == QLatin1String("outputRms")) && wantedOutput &&
                   values[1] && *values[1] < *wantedOutput) {
            reason = QStringLiteral("额定电网时输出电压低于 Uo = %1 V").arg(ThreeSignificant(wantedOutput));
        } else if (key == QLatin1String("secondaryRms") && ratedCurrent > 0) {
            // Rated at rated mains, as a nameplate and the sizing count it.
            if (values[1] && *values[1] > ratedCurrent)
                reason = QStringLiteral("额定电网时次级电流超过变压器额定电流 %1 A").arg(ThreeSignificant(ratedCurrent));
        }
        addRow(QString::fromUtf8(regulated && row.regulatedLabel ? row.regulatedLabel : row.label),
               QuickFor(key, quick), values, reason);
    }

    // A dual supply's rails: each one's headroom.
    const int railCount = std::max({rails[0].size(), rails[1].size(), rails[2].size()});
    for (int r = 0; r < railCount; ++r) {
        std::optional<double> values[3];
        QString reason;
        for (int i = 0; i < 3; ++i) {
            values[i] = Number(rails[i].at(r).toObject(), QStringLiteral("headroom"));
            if (reason.isEmpty() && values[i] && *values[i] < 0)
                reason = QStringLiteral("稳压余量低于零：%1 轨的稳压器失去调整").arg(r == 0 ? QStringLiteral("+")
                                                                                      : QStringLiteral("−"));
        }
        addRow(QStringLiteral("稳压余量 %1 轨 (V)").arg(r == 0 ? QStringLiteral("+") : QStringLiteral("−")),
               std::nullopt, values, reason);
    }
    return out;
}

namespace {

std::optional<QuickFigure> QuickOf(const std::optional<ResultValue>& value)
{
    if (!value)
        return std::nullopt;
    return QuickFigure{DecimalValue(value->value), QString::fromStdString(value->text)};
}

}  // namespace

QuickFigures QuickFiguresOf(const RectifierResult& result)
{
    return {QuickOf(result.SecondaryVoltage), QuickOf(result.SecondaryCurrent), QuickOf(result.TransformerPower),
            QuickOf(result.RippleVoltage)};
}

QuickFigures QuickFiguresOf(const RegulatedResult& result)
{
    return {QuickOf(result.SecondaryVoltage), QuickOf(result.SecondaryCurrent), QuickOf(result.TransformerPower),
            QuickOf(result.RippleVoltage)};
}

TransformerRating RatingOf(const QJsonObject& result, bool centreTap)
{
    TransformerRating rating;
    rating.centreTap = centreTap;
    QJsonObject transformer = result.value(QStringLiteral("transformer")).toObject();
    if (transformer.isEmpty())
        transformer = result.value(QStringLiteral("sizing")).toObject();
    rating.secondaryVoltage = transformer.value(QStringLiteral("secondaryVoltage")).toDouble();
    rating.va = transformer.value(QStringLiteral("va")).toDouble();
    return rating;
}
