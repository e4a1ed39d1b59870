#include "report/verifyreport.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>

#include "calc/numbertext.h"
#include "report/plotpainter.h"
#include "report/reportwriter.h"
#include "report/tolerancereport.h"
#include "report/verifytexts.h"

namespace {

// A value the document holds as a number: what its writer leaves out as
// null (a non-finite one) reads as none.
bool IsNumber(const Json& value)
{
    return value.is_number() && std::isfinite(value.get<double>());
}

double NumberOf(const Json& value)
{
    return IsNumber(value) ? value.get<double>() : 0.0;
}

const Json& Member(const Json& object, const char* key)
{
    static const Json none;
    return object.is_object() && object.contains(key) ? object.at(key) : none;
}

QString ValueText(const Json& value)
{
    if (IsNumber(value))
        return QString::fromStdString(NumberToText(static_cast<float>(value.get<double>())));
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.is_array()) {
        QStringList parts;
        for (const Json& item : value)
            parts << ValueText(item);
        return QStringLiteral("[%1]").arg(parts.join(QStringLiteral(", ")));
    }
    if (value.is_object()) {
        QStringList parts;
        for (const auto& [key, item] : value.items())
            parts << QStringLiteral("%1 = %2").arg(QString::fromStdString(key), ValueText(item));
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
    {"leakagePercent", "漏感电抗 / 基准阻抗 U²/S", 1, "%"},
    {"leakageSource", "漏感来源", 1, ""},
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

QString Scaled(const Json& value, double scale)
{
    return QString::fromStdString(NumberToText(static_cast<float>(NumberOf(value) * scale)));
}

QString ModelValueText(const std::string& key, const Json& value, const ModelKey* entry)
{
    if (key == "diode" && value.is_object()) {
        auto significant = [&value](const char* name) { return QString::number(NumberOf(Member(value, name)), 'g', 4); };
        return QStringLiteral("IS %1 A，N %2，RS %3 Ω，CJO %4 pF，BV %5 V，%6 °C")
            .arg(significant("IS"), significant("N"), significant("RS"), Scaled(Member(value, "CJO"), 1e12),
                 Scaled(Member(value, "BV"), 1), Scaled(Member(value, "TNOM"), 1));
    }
    if (key == "loads" && value.is_array()) {
        QStringList loads;
        for (const Json& load : value) {
            const bool current = Member(load, "kind") == "current";
            loads << (current ? QStringLiteral("恒流 %1 A") : QStringLiteral("电阻 %1 Ω")).arg(Scaled(Member(load, "value"), 1));
        }
        return loads.join(QStringLiteral("，"));
    }
    if (key == "window" && value.is_array() && value.size() == 2)
        return QStringLiteral("%1 – %2 ms").arg(Scaled(value[0], 1e3), Scaled(value[1], 1e3));
    if (value.is_string()) {
        QString text = QString::fromStdString(value.get<std::string>());
        for (const auto& [word, chinese] : ValueWords)
            if (text == QLatin1String(word))
                return QString::fromUtf8(chinese);
        text.replace(QStringLiteral("least-squares fit to the "), QStringLiteral("按最小二乘法拟合"));
        text.replace(QStringLiteral(" table"), QStringLiteral("压降表"));
        return text;
    }
    if (IsNumber(value) && entry)
        return Scaled(value, entry->scale) + (*entry->unit ? QStringLiteral(" ") + QString::fromUtf8(entry->unit)
                                                           : QString());
    return ValueText(value);
}


// One row per known key, in the table's order, then any others as they are;
// the document's own key lists (a model's, the used defaults) are walked.
ReportTable ModelTable(const Json& object)
{
    ReportTable table;
    table.header = {QStringLiteral("参数"), QStringLiteral("数值")};
    std::vector<std::string> shown;
    for (const ModelKey& entry : ModelKeys) {
        if (!object.contains(entry.key))
            continue;
        shown.emplace_back(entry.key);
        table.AddRow({QString::fromUtf8(entry.label), ModelValueText(entry.key, object.at(entry.key), &entry)});
    }
    for (const auto& [key, value] : object.items())
        if (std::find(shown.begin(), shown.end(), key) == shown.end())
            table.AddRow({QString::fromStdString(key), ModelValueText(key, value, nullptr)});
    return table;
}

ReportSection InputsSection(const VerifiedDesign& design)
{
    const bool regulated = design.page == Page::Regulated;
    ReportSection inputs;
    inputs.heading = QStringLiteral("输入");
    inputs.paragraphs.push_back(QStringLiteral("%1：%2")
                                    .arg(regulated ? QStringLiteral("整流变压器功率和稳压电路参数计算")
                                                   : QStringLiteral("整流变压器功率计算"),
                                         QString::fromStdString(design.circuitName)));
    inputs.table.header = {QStringLiteral("输入"), QStringLiteral("数值")};
    for (const PageInputWords& input : PageInputWordList()) {
        if (regulated ? !input.regulated : !input.power)
            continue;
        const float value = regulated ? design.quick.regulated.*input.regulated : design.quick.power.*input.power;
        inputs.table.AddRow({QStringLiteral("%1 (%2)").arg(QString::fromUtf8(input.name), QString::fromUtf8(input.unit)),
            QString::fromStdString(NumberToText(value))});
    }
    // With the diode chosen from the tables, the quick method and the
    // simulation used the drop of the table, not the one typed in.
    if (const std::optional<float> drop = design.quick.tableDiodeDrop)
        inputs.table.AddRow({QStringLiteral("所用整流管压降 (V，按整流管表)"), QString::fromStdString(FormatNumber(*drop, "#0.0##"))});
    return inputs;
}

ReportSection FiguresSection(const VerifyTable& table)
{
    ReportSection figures;
    figures.heading = QStringLiteral("校核结果");
    figures.paragraphs.push_back(
        QStringLiteral("“快速估算”是理想变压器下的计算结果；其余各列是计入变压器绕组电阻的瞬态仿真结果，"
                       "取稳态的最后一个电网周期。“差值”是额定列相对快速估算的偏差。"));
    figures.table = table.table;
    // On paper a corner's heading breaks after its mains, not inside "C +80 %".
    for (QString& heading : figures.table.header)
        heading.replace(QStringLiteral(" V, C "), QStringLiteral(" V,\nC "));
    for (std::size_t i = 0; i < table.reasons.size(); ++i)
        if (!table.reasons[i].isEmpty())
            figures.paragraphs.push_back(QStringLiteral("未满足：%1 — %2").arg(table.table.rows[i][0], table.reasons[i]));
    for (const QString& reason : table.unplaced)
        figures.paragraphs.push_back(QStringLiteral("未满足：") + reason);
    for (const QString& warning : table.warnings)
        figures.paragraphs.push_back(QStringLiteral("警告：") + warning);
    return figures;
}

ReportSection LinesSection(const QString& heading, const QStringList& lines)
{
    ReportSection section;
    section.heading = heading;
    for (const QString& line : lines)
        section.paragraphs.push_back(line);
    return section;
}

ReportSection CurvesSection(const ReportCurves& drawn)
{
    ReportSection curves;
    curves.heading = QStringLiteral("设计曲线");
    curves.paragraphs = drawn.drawnFor;
    curves.paragraphs.push_back(QStringLiteral("每个点都是一次瞬态仿真；%1为要求线，标题中给出曲线越过要求的位置。")
                                    .arg(RequirementColourName()));
    curves.plots = drawn.plots;
    return curves;
}

ReportSection ModelSection(const VerificationResult& result)
{
    ReportSection model;
    model.heading = QStringLiteral("仿真模型和默认值");
    for (const PointResult& corner : result.corners)
        if (corner.corner == CornerName(Corner::Rated)) {
            model.paragraphs.push_back(QStringLiteral("额定电网下的模型："));
            model.table = ModelTable(ToJson(corner.model));
        }
    return model;
}

ReportSection DefaultsSection(const Json& usedDefaults)
{
    ReportSection section;
    section.heading = QStringLiteral("所用默认值");
    section.table = ModelTable(usedDefaults);
    section.paragraphs.push_back(
        QStringLiteral("标准容量和电压系列、典型电压调整率和 ESR 等表格见 volmira-calc verify --json 的 defaults。"));
    return section;
}

QString Number(double value)
{
    return QString::number(value, 'g', 6);
}

// A multiplier table in a line: "50 Hz ×0.8，…".
template <typename Row>
QString Factors(const std::vector<Row>& rows, double Row::*at, const char* unit)
{
    QStringList parts;
    for (const Row& row : rows)
        parts << QStringLiteral("%1 %2 ×%3").arg(Number(row.*at), QString::fromUtf8(unit), Number(row.factor));
    return parts.join(QStringLiteral("，"));
}

// The inputs the heat and life were computed with, as resolved for the
// design: the regulator's on the regulated page, the capacitor's and the
// diodes' where the design has them.
ReportTable ThermalInputTable(const ThermalContext& c, const HeatAndLife& heat)
{
    ReportTable table;
    table.header = {QStringLiteral("输入"), QStringLiteral("数值")};
    auto row = [&table](const char* label, const QString& value) { table.AddRow({QString::fromUtf8(label), value}); };
    auto unit = [](double value, const char* unit) { return Number(value) + QStringLiteral(" ") + QString::fromUtf8(unit); };
    auto yes = [](bool on) { return on ? QStringLiteral("是") : QStringLiteral("否"); };
    row("环境温度", unit(c.ambient, "°C"));
    if (c.regulator) {
        row("稳压器封装", PackageWords(c.package));
        row("稳压器 θJC", unit(c.thetaJC, "K/W"));
        row("稳压器 θCS", unit(c.thetaCS, "K/W"));
        row("稳压器 θJA（无散热器）", unit(c.thetaJA, "K/W"));
        row("稳压器最高结温", unit(c.tjMax, "°C"));
        row("结温余量", unit(c.margin, "K"));
        row("静态电流", unit(c.quiescentCurrent * 1e3, "mA"));
        row("散热器 θSA", c.heatSink ? unit(*c.heatSink, "K/W") : QStringLiteral("未选（结果给出所需值）"));
    }
    if (heat.capacitor) {
        row("电容额定温度", unit(c.capacitorRatedTemperature, "°C"));
        row("电容额定寿命", unit(c.capacitorRatedLife, "h"));
        row("额定纹波电流 I0", c.capacitorRippleRating ? unit(*c.capacitorRippleRating, "A")
                                                     : QStringLiteral("未给出（结果给出所需的最小值）"));
        row("芯温升 ΔT0", unit(c.capacitorRise, "K"));
        row("目标寿命", unit(c.targetLife, "h"));
        row("寿命作为要求", yes(c.lifeRequired));
    }
    if (heat.diodes) {
        row("整流管", MountingWords(c.diodeMounting));
        row("整流管 θJA", unit(c.diodeThetaJA, "K/W"));
        row("整流管最高结温", unit(c.diodeTjMax, "°C"));
    }
    if (c.regulator || heat.diodes)
        row("结温作为要求", yes(c.junctionRequired));
    return table;
}

// The heat-and-life page: the worst corner's lines, red where a limit
// fails, then the inputs they were computed with.
ReportSection HeatSection(const VerifiedDesign& design)
{
    ReportSection section;
    section.heading = QStringLiteral("热设计与寿命");
    section.newPage = true;
    for (const HeatLine& line : HeatLines(design)) {
        section.paragraphs.push_back(line.text);
        section.flaggedParagraphs.push_back(line.failed);
    }
    const ThermalContext& c = design.thermal;
    if (design.result.heat->capacitor && !c.rippleMultipliers.empty())
        section.paragraphs.push_back(QStringLiteral("纹波电流的频率系数（相对 100/120 Hz）：%1。")
                                         .arg(Factors(c.rippleMultipliers, &RippleMultiplier::hertz, "Hz")));
    if (design.result.heat->capacitor && !c.temperatureMultipliers.empty())
        section.paragraphs.push_back(
            QStringLiteral("环境温度低于额定温度时允许的纹波电流系数（按低于额定温度的 K 数）：%1。")
                .arg(Factors(c.temperatureMultipliers, &TemperatureMultiplier::belowRated, "K")));
    section.paragraphs.push_back(QStringLiteral("所用输入（未填的已按默认值或封装取值补全）："));
    section.table = ThermalInputTable(c, *design.result.heat);
    return section;
}

QString Significant(double value, const char* unit)
{
    return QStringLiteral("%1 %2").arg(QString::number(value, 'g', 4), QString::fromUtf8(unit));
}

// The measured inrush and the air reactance fitted to it, with every run
// that led there.
ReportSection InrushFitSection(const InrushFit& fit)
{
    const MeasuredInrush& m = fit.measured;
    auto source = [](bool given) { return given ? QStringLiteral("实测给定") : QStringLiteral("本设计的电网内阻"); };
    ReportSection section;
    section.heading = QStringLiteral("实测浪涌与空心电抗拟合");
    section.paragraphs.push_back(
        QStringLiteral("空心电抗按实测的接通浪涌拟合：在实测的电网电压、接通相位和电源内阻下，从剩磁、电容无电、"
                       "绕组冷态仿真接通，调整空心电抗，直到仿真的初级峰值与实测峰值相差不超过 %1%。"
                       "本报告的各项结果都按拟合的空心电抗计算。")
            .arg(QString::number(100 * InrushFitTolerance, 'g', 3)));
    section.paragraphs.push_back(
        QStringLiteral("实测：初级浪涌峰值 %1，电网电压 %2，接通相位 %3（0° 为电压上升过零）；电源电阻 %4（%5），"
                       "电源电感 %6（%7），均折算到初级；剩磁为饱和磁通的 %8（%9）。")
            .arg(Significant(m.peak, "A"), Significant(m.mains, "V"), Significant(m.phase, "°"),
                 Significant(fit.sourceResistance, "Ω"), source(m.sourceResistance.has_value()),
                 Significant(1e3 * fit.sourceInductance, "mH"), source(m.sourceInductance.has_value()),
                 Significant(100 * fit.remanence, "%"),
                 m.remanence ? QStringLiteral("给定") : QStringLiteral("按铁芯")));
    section.paragraphs.push_back(
        QStringLiteral("拟合结果：空心电抗为 U1²/S 的 %1，即初级的空心电感 %2；在它下的仿真峰值 %3，共 %4 次仿真。")
            .arg(Significant(100 * fit.airReactance, "%"), Significant(1e3 * fit.airInductance, "mH"),
                 Significant(fit.simulatedPeak, "A"))
            .arg(fit.runs.size()));
    section.paragraphs.push_back(QStringLiteral("各次仿真，按运行的先后："));
    section.table.header = {QStringLiteral("空心电抗 (%)"), QStringLiteral("初级峰值 (A)")};
    for (const InrushProbe& run : fit.runs)
        section.table.AddRow({QString::number(100 * run.airReactance, 'g', 4), QString::number(run.peak, 'g', 4)});
    return section;
}

}  // namespace

ReportContent BuildVerifyReport(const VerifiedDesign& design, const VerifyReportParts& parts)
{
    ReportContent content;
    content.title = QStringLiteral("Volmira 仿真校核报告");
    content.subtitle = QStringLiteral("%1 · Volmira %2").arg(parts.date, parts.programVersion);
    content.sections.push_back(InputsSection(design));
    content.sections.push_back(FiguresSection(parts.table));
    content.sections.push_back(LinesSection(design.Sized() ? QStringLiteral("应购变压器") : QStringLiteral("指定变压器"),
                                            TransformerLines(design)));
    if (const QStringList larger = LargerCapacitorLines(design); !larger.isEmpty())
        content.sections.push_back(LinesSection(QStringLiteral("加大滤波电容"), larger));
    const QStringList ratings = PartRatingLines(design.result.ratings);
    if (!ratings.isEmpty())
        content.sections.push_back(LinesSection(QStringLiteral("元件额定值"), ratings));
    if (const QStringList protection = SwitchOnProtectionLines(design.result, design.diodeSeries);
        !protection.isEmpty())
        content.sections.push_back(LinesSection(QStringLiteral("接通：保险丝、浪涌与软启动"), protection));
    if (parts.inrushFit && parts.inrushFit->outcome == InrushFitOutcome::Fitted)
        content.sections.push_back(InrushFitSection(*parts.inrushFit));
    // The heat and life and the tolerance analysis have a page each; what
    // follows starts the next.
    const bool heat = design.result.heat.has_value();
    if (heat)
        content.sections.push_back(HeatSection(design));
    if (parts.tolerance)
        for (ReportSection& section : ToleranceSections(*parts.tolerance, design.page == Page::Regulated))
            content.sections.push_back(std::move(section));
    const std::size_t afterOwnPages = content.sections.size();
    if (!parts.plots.empty()) {
        ReportSection waves;
        waves.heading = QStringLiteral("波形");
        waves.plots = parts.plots;
        content.sections.push_back(waves);
    }
    if (!parts.curves.plots.empty())
        content.sections.push_back(CurvesSection(parts.curves));
    content.sections.push_back(ModelSection(design.result));
    content.sections.push_back(DefaultsSection(design.usedDefaults));
    QStringList assumptions;
    for (const std::string& line : design.assumptions)
        assumptions << QString::fromStdString(line);
    if (!assumptions.isEmpty())
        content.sections.push_back(LinesSection(QStringLiteral("假设"), assumptions));
    if (heat || parts.tolerance)
        content.sections[afterOwnPages].newPage = true;
    return content;
}

bool WriteVerifyReport(const VerifiedDesign& design, const std::map<QString, WaveformData>& waveforms,
                       const QString& path, QString& error, const ReportCurves& curves,
                       const ToleranceResult* tolerance, const InrushFit* inrushFit)
{
    VerifyReportParts parts;
    parts.table = BuildVerifyTable(design);
    for (const auto& [key, title] : {std::pair{"rated", "额定电网稳态"}, std::pair{"switchOn", "接通瞬间"}}) {
        const auto found = waveforms.find(QString::fromLatin1(key));
        if (found != waveforms.end())
            for (ReportPlot& plot : WaveformPlots(QString::fromUtf8(title), found->second, 800))
                parts.plots.push_back(std::move(plot));
    }
    parts.curves = curves;
    parts.tolerance = tolerance;
    parts.inrushFit = inrushFit;
    parts.programVersion = QStringLiteral(VOLMIRA_VERSION);
    parts.date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    return WriteReportPdf(BuildVerifyReport(design, parts), path, error);
}
