#include "report/verifyreport.h"

#include <QDateTime>
#include <QJsonArray>

#include "calc/numbertext.h"
#include "report/reportwriter.h"
#include "report/verifytexts.h"

namespace {

struct InputLabel {
    const char* key;
    const char* label;
};
const InputLabel InputLabels[] = {
    {"RatedInputVoltage", "额定输入电压 (V)"}, {"LowestInputVoltage", "最低输入电压 (V)"},
    {"SupplyFrequency", "电源频率 (Hz)"},     {"DiodeDrop", "整流管压降 (V)"},
    {"RegulatorDropout", "稳压器最小压差 (V)"}, {"OutputVoltage", "输出电压 Uo (V)"},
    {"OutputCurrent", "输出电流 Io (A)"},     {"Capacitance", "滤波电容 C (μF)"},
};

QString ValueText(const QJsonValue& value)
{
    if (value.isDouble())
        return QString::fromStdString(NumberToText(static_cast<float>(value.toDouble())));
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isArray()) {
        QStringList parts;
        for (const QJsonValue item : value.toArray())
            parts << ValueText(item);
        return QStringLiteral("[%1]").arg(parts.join(QStringLiteral(", ")));
    }
    if (value.isObject()) {
        QStringList parts;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            parts << QStringLiteral("%1 = %2").arg(it.key(), ValueText(it.value()));
        return QStringLiteral("{%1}").arg(parts.join(QStringLiteral(", ")));
    }
    return {};
}

// "key = value" rows, one per member.
ReportTable KeyValueTable(const QJsonObject& object, const QString& keyHeader, const QString& valueHeader)
{
    ReportTable table;
    table.header = {keyHeader, valueHeader};
    for (auto it = object.begin(); it != object.end(); ++it) {
        table.rows.push_back({it.key(), ValueText(it.value())});
        table.flagged.push_back(false);
    }
    return table;
}

}  // namespace

ReportContent BuildVerifyReport(const VerifyReportParts& parts)
{
    const QJsonObject& result = parts.result;
    ReportContent content;
    content.title = QStringLiteral("Volmira 仿真校核报告");
    content.subtitle = QStringLiteral("%1 · Volmira %2").arg(parts.date, parts.programVersion);

    ReportSection inputs;
    inputs.heading = QStringLiteral("输入");
    const QJsonObject circuit = result.value(QStringLiteral("circuit")).toObject();
    const bool regulated = result.value(QStringLiteral("page")).toString() == QLatin1String("regulated");
    inputs.paragraphs.push_back(QStringLiteral("%1：%2")
                                    .arg(regulated ? QStringLiteral("整流变压器功率和稳压电路参数计算")
                                                   : QStringLiteral("整流变压器功率计算"),
                                         circuit.value(QStringLiteral("name")).toString()));
    inputs.table.header = {QStringLiteral("输入"), QStringLiteral("数值")};
    const QJsonObject given = result.value(QStringLiteral("inputs")).toObject();
    for (const InputLabel& label : InputLabels) {
        const QJsonValue value = given.value(QLatin1String(label.key));
        if (value.isUndefined())
            continue;
        inputs.table.rows.push_back({QString::fromUtf8(label.label), ValueText(value)});
        inputs.table.flagged.push_back(false);
    }
    content.sections.push_back(inputs);

    ReportSection figures;
    figures.heading = QStringLiteral("校核结果");
    figures.paragraphs.push_back(
        QStringLiteral("“快速估算”是理想变压器下的计算结果；其余各列是计入变压器绕组电阻的瞬态仿真结果，"
                       "取稳态的最后一个电网周期。“差值”是额定列相对快速估算的偏差。"));
    figures.table = parts.table.table;
    for (std::size_t i = 0; i < parts.table.reasons.size(); ++i)
        if (!parts.table.reasons[i].isEmpty())
            figures.paragraphs.push_back(QStringLiteral("未满足：%1 — %2")
                                             .arg(parts.table.table.rows[i][0], parts.table.reasons[i]));
    content.sections.push_back(figures);

    const QStringList transformer = TransformerLines(result, parts.centreTap, regulated);
    if (!transformer.isEmpty()) {
        ReportSection section;
        section.heading = result.contains(QStringLiteral("sizing")) ? QStringLiteral("应购变压器")
                                                                    : QStringLiteral("指定变压器");
        for (const QString& line : transformer)
            section.paragraphs.push_back(line);
        content.sections.push_back(section);
    }

    ReportSection ratings;
    ratings.heading = QStringLiteral("元件额定值");
    for (const QString& line : PartRatingLines(result.value(QStringLiteral("ratings")).toObject()))
        ratings.paragraphs.push_back(line);
    if (!ratings.paragraphs.empty())
        content.sections.push_back(ratings);

    if (!parts.plots.empty()) {
        ReportSection waves;
        waves.heading = QStringLiteral("波形");
        waves.plots = parts.plots;
        content.sections.push_back(waves);
    }

    if (!parts.curves.empty()) {
        ReportSection curves;
        curves.heading = QStringLiteral("设计曲线");
        curves.paragraphs.push_back(QStringLiteral("每个点都是一次瞬态仿真；红色为要求线，标题中给出曲线越过要求的位置。"));
        curves.plots = parts.curves;
        content.sections.push_back(curves);
    }

    ReportSection model;
    model.heading = QStringLiteral("仿真模型和默认值");
    for (const QJsonValue corner : result.value(QStringLiteral("corners")).toArray()) {
        const QJsonObject object = corner.toObject();
        if (object.value(QStringLiteral("name")).toString() == QLatin1String("rated")) {
            model.paragraphs.push_back(QStringLiteral("额定电网下的模型："));
            model.table = KeyValueTable(object.value(QStringLiteral("model")).toObject(), QStringLiteral("参数"),
                                        QStringLiteral("数值"));
        }
    }
    content.sections.push_back(model);
    const QJsonObject defaults = result.value(QStringLiteral("defaults")).toObject();
    if (!defaults.isEmpty()) {
        ReportSection section;
        section.heading = QStringLiteral("所用默认值");
        section.table = KeyValueTable(defaults, QStringLiteral("项目"), QStringLiteral("数值"));
        content.sections.push_back(section);
    }

    ReportSection assumptions;
    assumptions.heading = QStringLiteral("假设");
    const QJsonValue said = result.value(QStringLiteral("assumptions"));
    if (said.isArray()) {
        for (const QJsonValue line : said.toArray())
            assumptions.paragraphs.push_back(line.toString());
    } else if (said.isString()) {
        assumptions.paragraphs.push_back(said.toString());
    }
    if (!assumptions.paragraphs.empty())
        content.sections.push_back(assumptions);
    return content;
}

bool WriteVerifyReport(const QJsonObject& result, const QuickFigures& quick, bool centreTap,
                       const std::map<QString, WaveformData>& waveforms, const QString& path, QString& error,
                       const std::vector<ReportPlot>& curves)
{
    VerifyReportParts parts;
    parts.result = result;
    parts.centreTap = centreTap;
    parts.table = BuildVerifyTable(result, quick, RatingOf(result, centreTap));
    for (const auto& [key, title] : {std::pair{"rated", "额定电网稳态"}, std::pair{"switchOn", "接通瞬间"}}) {
        const auto found = waveforms.find(QString::fromLatin1(key));
        if (found != waveforms.end())
            for (ReportPlot& plot : WaveformPlots(QString::fromUtf8(title), found->second, 800))
                parts.plots.push_back(std::move(plot));
    }
    parts.curves = curves;
    parts.programVersion = QStringLiteral(VOLMIRA_VERSION);
    parts.date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    return WriteReportPdf(BuildVerifyReport(parts), path, error);
}
