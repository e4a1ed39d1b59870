#include "report/verifyreport.h"

#include <QDateTime>
#include <QJsonArray>

#include "calc/numbertext.h"
#include "report/plotpainter.h"
#include "report/reportwriter.h"
#include "report/verifytexts.h"

namespace {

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

// A model or default value in words a designer reads: Chinese label, the
// unit a datasheet uses.
struct ModelKey {
    const char* key;
    const char* label;
    double scale;  // from the JSON's SI value to the unit shown
    const char* unit;
};
const ModelKey ModelKeys[] = {
    {"topology", "电路结构", 1, ""},
    {"filter", "滤波", 1, ""},
    {"polarity", "输出极性", 1, ""},
    {"frequency", "频率", 1, "Hz"},
    {"mainsScale", "电网电压 / 额定值", 1, ""},
    {"emfRms", "电动势有效值（每半绕组）", 1, "V"},
    {"switchOnPhase", "接通相位", 1, "°"},
    {"windingResistance", "绕组电阻（折算到次级，每半绕组）", 1, "Ω"},
    {"leakageInductance", "漏感", 1e3, "mH"},
    {"leakageDamping", "漏感阻尼电阻", 1, "Ω"},
    {"diode", "整流管模型", 1, ""},
    {"capacitance", "滤波电容", 1e6, "μF"},
    {"esr", "电容 ESR", 1, "Ω"},
    {"precharge", "电容初始电压", 1, "V"},
    {"inductance", "电感", 1e3, "mH"},
    {"inductorResistance", "电感电阻", 1, "Ω"},
    {"inductorPrecharge", "电感初始电流", 1, "A"},
    {"loads", "负载", 1, ""},
    {"maxStep", "最大时间步长", 1e6, "μs"},
    {"method", "积分方法", 1, ""},
    {"reltol", "相对容差", 1, ""},
    {"cycles", "仿真的电网周期数", 1, ""},
    {"window", "取值的时间区间", 1e3, "ms"},
    {"retries", "重试次数", 1, ""},
    {"settling", "稳态求法", 1, ""},
    {"iterations", "打靶法迭代次数", 1, ""},
    {"imbalance", "最后一周期的状态变化（以容差计）", 1, ""},
    {"startState", "周期起点的状态（V，A）", 1, ""},
    {"startNodes", "周期起点的节点电压（V）", 1, ""},
    {"transformerType", "铁芯类型", 1, ""},
    {"mainsTolerancePercent", "电网电压容差", 1, "%"},
    {"copperRiseKelvin", "铜温升", 1, "K"},
    {"diodeSource", "整流管模型来源", 1, ""},
    {"esrSource", "ESR 来源", 1, ""},
    {"inductorResistanceSource", "电感电阻来源", 1, ""},
};

const std::pair<const char*, const char*> ValueWords[] = {
    {"direct", "无整流"},          {"half-wave", "半波"},
    {"bridge", "桥式"},            {"centre-tap", "中心抽头全波"},
    {"bridge-centre-tap", "桥式中心抽头（±）"},
    {"none", "无"},                {"capacitor", "电容"},
    {"lc", "电感电容"},            {"positive", "正"},
    {"negative", "负"},            {"dual", "正负双路"},
    {"toroidal", "环形"},          {"ei", "EI 型(叠片)"},
    {"table", "按表取典型值"},     {"given", "指定"},
    {"trap", "梯形法 (trap)"},     {"gear", "Gear 法"},
    {"shooting", "打靶法（周期稳态）"}, {"chunked", "分段运行至稳定"},
    {"switch-on", "从零状态接通"},
};

QString Scaled(const QJsonValue& value, double scale)
{
    return QString::fromStdString(NumberToText(static_cast<float>(value.toDouble() * scale)));
}

QString ModelValueText(const QString& key, const QJsonValue& value, const ModelKey* entry)
{
    if (key == QLatin1String("diode") && value.isObject()) {
        const QJsonObject d = value.toObject();
        return QStringLiteral("IS %1 A，N %2，RS %3 Ω，CJO %4 pF，BV %5 V，%6 °C")
            .arg(QString::number(d.value(QStringLiteral("IS")).toDouble(), 'g', 4),
                 QString::number(d.value(QStringLiteral("N")).toDouble(), 'g', 4),
                 QString::number(d.value(QStringLiteral("RS")).toDouble(), 'g', 4),
                 Scaled(d.value(QStringLiteral("CJO")), 1e12), Scaled(d.value(QStringLiteral("BV")), 1),
                 Scaled(d.value(QStringLiteral("TNOM")), 1));
    }
    if (key == QLatin1String("loads") && value.isArray()) {
        QStringList loads;
        for (const QJsonValue load : value.toArray()) {
            const QJsonObject l = load.toObject();
            const bool current = l.value(QStringLiteral("kind")).toString() == QLatin1String("current");
            loads << (current ? QStringLiteral("恒流 %1 A") : QStringLiteral("电阻 %1 Ω"))
                         .arg(Scaled(l.value(QStringLiteral("value")), 1));
        }
        return loads.join(QStringLiteral("，"));
    }
    if (key == QLatin1String("window") && value.isArray()) {
        const QJsonArray span = value.toArray();
        return QStringLiteral("%1 – %2 ms").arg(Scaled(span.at(0), 1e3), Scaled(span.at(1), 1e3));
    }
    if (value.isString()) {
        QString text = value.toString();
        for (const auto& [word, chinese] : ValueWords)
            if (text == QLatin1String(word))
                return QString::fromUtf8(chinese);
        text.replace(QStringLiteral("least-squares fit to the "), QStringLiteral("按最小二乘法拟合"));
        text.replace(QStringLiteral(" table"), QStringLiteral("压降表"));
        return text;
    }
    if (value.isDouble() && entry)
        return Scaled(value, entry->scale) + (*entry->unit ? QStringLiteral(" ") + QString::fromUtf8(entry->unit)
                                                           : QString());
    return ValueText(value);
}

// One row per known key, in the table's order, then any others as they are;
// the standard lists and typical-value tables stay in the JSON.
ReportTable ModelTable(const QJsonObject& object)
{
    ReportTable table;
    table.header = {QStringLiteral("参数"), QStringLiteral("数值")};
    QStringList shown;
    auto add = [&](const QString& label, const QString& text) {
        table.rows.push_back({label, text});
        table.flagged.push_back(false);
    };
    for (const ModelKey& entry : ModelKeys) {
        const QString key = QString::fromLatin1(entry.key);
        if (!object.contains(key))
            continue;
        shown << key;
        add(QString::fromUtf8(entry.label), ModelValueText(key, object.value(key), &entry));
    }
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!shown.contains(it.key()) && it.key() != QLatin1String("tables"))
            add(it.key(), ModelValueText(it.key(), it.value(), nullptr));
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
    for (const PageInputWords& input : PageInputWordList()) {
        const QJsonValue value = given.value(QLatin1String(input.key));
        if (value.isUndefined())
            continue;
        inputs.table.rows.push_back({QStringLiteral("%1 (%2)").arg(QString::fromUtf8(input.name), QString::fromUtf8(input.unit)),
                                     ValueText(value)});
        inputs.table.flagged.push_back(false);
    }
    // With the diode chosen from the tables, the quick method and the
    // simulation used the drop of the table, not the one typed in.
    const QJsonObject usedDrop = result.value(QStringLiteral("quick")).toObject().value(QStringLiteral("DiodeDrop")).toObject();
    if (usedDrop.contains(QStringLiteral("text"))) {
        inputs.table.rows.push_back({QStringLiteral("所用整流管压降 (V，按整流管表)"), usedDrop.value(QStringLiteral("text")).toString()});
        inputs.table.flagged.push_back(false);
    }
    content.sections.push_back(inputs);

    ReportSection figures;
    figures.heading = QStringLiteral("校核结果");
    figures.paragraphs.push_back(
        QStringLiteral("“快速估算”是理想变压器下的计算结果；其余各列是计入变压器绕组电阻的瞬态仿真结果，"
                       "取稳态的最后一个电网周期。“差值”是额定列相对快速估算的偏差。"));
    figures.table = parts.table.table;
    // On paper a corner's heading breaks after its mains, not inside "C +80 %".
    for (QString& heading : figures.table.header)
        heading.replace(QStringLiteral(" V, C "), QStringLiteral(" V,\nC "));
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

    if (!parts.curves.plots.empty()) {
        ReportSection curves;
        curves.heading = QStringLiteral("设计曲线");
        curves.paragraphs = parts.curves.drawnFor;
        curves.paragraphs.push_back(QStringLiteral("每个点都是一次瞬态仿真；%1为要求线，标题中给出曲线越过要求的位置。")
                                        .arg(RequirementColourName()));
        curves.plots = parts.curves.plots;
        content.sections.push_back(curves);
    }

    ReportSection model;
    model.heading = QStringLiteral("仿真模型和默认值");
    for (const QJsonValue corner : result.value(QStringLiteral("corners")).toArray()) {
        const QJsonObject object = corner.toObject();
        if (object.value(QStringLiteral("name")).toString() == QLatin1String("rated")) {
            model.paragraphs.push_back(QStringLiteral("额定电网下的模型："));
            model.table = ModelTable(object.value(QStringLiteral("model")).toObject());
        }
    }
    content.sections.push_back(model);
    const QJsonObject defaults = result.value(QStringLiteral("defaults")).toObject();
    if (!defaults.isEmpty()) {
        ReportSection section;
        section.heading = QStringLiteral("所用默认值");
        section.table = ModelTable(defaults);
        section.paragraphs.push_back(
            QStringLiteral("标准容量和电压系列、典型电压调整率和 ESR 等表格见 volmira-calc verify --json 的 defaults。"));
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
                       const ReportCurves& curves)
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
