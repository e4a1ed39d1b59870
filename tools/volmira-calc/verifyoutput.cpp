#include "verifyoutput.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "calc/numbertext.h"
#include "heatoutput.h"
#include "outputbuffer.h"
#include "sim/ratings.h"
#include "sim/sizing.h"

namespace {

constexpr Corner CsvCorners[] = {Corner::Low, Corner::Rated, Corner::High};
constexpr const char* CsvSwitchOns[] = {"switchOn", "switchOnZero"};
constexpr const char* CsvConditions[] = {"mainsVoltage", "capacitancePercent"};
constexpr std::size_t CsvTransformerCells = 6;  // status, the transformer, sizingMeets
constexpr std::size_t CsvLargerCapacitors = 2;   // the next two E6 values a sizing weighs
constexpr const char* CsvLargerCapacitorCells[] = {"capacitance", "meets", "transformerVa", "secondaryVoltage",
                                                   "rippleP2P", "regulatorDissipation"};

// The readable form: one column per corner, each row a figure's name and a
// cell per corner.
class CornerTable {
public:
    CornerTable(OutputBuffer& out, const std::vector<PointResult>& corners) : out_(out), corners_(corners) {}

    void Head()
    {
        Name("corner");
        for (const PointResult& c : corners_)
            Cell(c.corner.c_str());
        out_.Append("\n");
    }
    // A row of numbers: `value` of a corner, none for "-".
    template <class Value>
    void Numbers(const std::string& name, Value value)
    {
        Name(name);
        for (const PointResult& c : corners_) {
            const std::optional<double> v = value(c);
            if (v)
                Format("%14.6g", *v);
            else
                Cell("-");
        }
        out_.Append("\n");
    }
    // A row of texts, "-" where the corner did not complete.
    void Texts(const char* name, std::string (*text)(const SimModel&))
    {
        Name(name);
        for (const PointResult& c : corners_)
            Cell(c.completed ? text(c.model).c_str() : "-");
        out_.Append("\n");
    }

private:
    void Name(const std::string& name) { Format("  %-20s", name.c_str()); }
    void Cell(const char* text) { Format("%14s", text); }
    template <class... Args>
    void Format(const char* format, Args... args)
    {
        char line[512];
        std::snprintf(line, sizeof line, format, args...);
        out_.Append(line);
    }

    OutputBuffer& out_;
    const std::vector<PointResult>& corners_;
};

void WriteTransformer(OutputBuffer& out, const TransformerChoice& t, bool centreTap,
                      const std::optional<SizingResult>& sizing)
{
    char line[512];
    std::snprintf(line, sizeof line, "  transformer  %s, %g VA, %s%g V, regulation %.3g %%, winding %.4g ohm%s, EMF %.4g V\n",
                  std::string(TransformerTypeName(t.type)).c_str(), t.va, centreTap ? "2×" : "", t.secondaryVoltage,
                  t.regulationPercent, t.windingResistance, centreTap ? " per half" : "", t.emfRms);
    out.Append(line);
    if (sizing) {
        out.Append(sizing->meets ? "  sized: " : "  not sized: ");
        out.Append(sizing->reason);
        out.Append("\n");
    }
}

// What a larger filter capacitor would buy, a line each.
void WriteLargerCapacitors(OutputBuffer& out, const std::vector<LargerCapacitorSizing>& sizings, bool centreTap)
{
    char line[512];
    for (const LargerCapacitorSizing& s : sizings) {
        std::snprintf(line, sizeof line, "  larger C %g μF: ", s.capacitanceMicrofarad);
        out.Append(line);
        if (!LargerCapacitorFound(s) || !s.sizing.meets) {
            out.Append("no standard transformer meets\n");
            continue;
        }
        const TransformerChoice& t = s.sizing.transformer;
        std::snprintf(line, sizeof line, "%g VA, %s%g V", t.va, centreTap ? "2×" : "", t.secondaryVoltage);
        out.Append(line);
        if (s.ripple) {
            std::snprintf(line, sizeof line, ", ripple %.3g V", *s.ripple);
            out.Append(line);
        }
        if (s.regulatorDissipation) {
            std::snprintf(line, sizeof line, ", regulator %.3g W at high mains", *s.regulatorDissipation);
            out.Append(line);
        }
        out.Append("\n");
    }
}

// The figures every corner has a row for, then how each came to its steady
// state, then, for a "±" supply, each rail on its own rows.
void WriteCornerRows(OutputBuffer& out, const std::vector<PointResult>& corners)
{
    CornerTable table(out, corners);
    table.Head();
    for (const FigureRow& row : FigureTable()) {
        if (std::none_of(corners.begin(), corners.end(),
                         [&row](const PointResult& c) { return row.Value(c.figures, nullptr).has_value(); }))
            continue;
        table.Numbers(std::string(row.key), [&row](const PointResult& c) {
            return c.completed ? row.Value(c.figures, nullptr) : std::nullopt;
        });
    }
    table.Texts("settling", [](const SimModel& m) { return std::string(SettlingName(m.settling)); });
    table.Texts("periods", [](const SimModel& m) { return std::to_string(m.cycles); });
    table.Texts("iterations", [](const SimModel& m) { return std::to_string(m.iterations); });
    std::size_t rails = 0;
    for (const PointResult& c : corners)
        if (c.completed)
            rails = std::max(rails, c.figures.rails.size());
    for (std::size_t r = 0; rails > 1 && r < rails; ++r)
        for (const RailFigureRow& row : RailFigureTable()) {
            if (!row.inTextTable)
                continue;
            table.Numbers(std::string(r == 0 ? "+" : "-") + " rail " + std::string(row.key),
                          [&row, r](const PointResult& c) {
                              return c.completed && r < c.figures.rails.size() ? row.Value(c.figures.rails[r])
                                                                               : std::nullopt;
                          });
        }
}

// Each judged check: what it bounds, whether it holds and, when not, where and why.
void WriteVerdict(OutputBuffer& out, const Verdict& verdict)
{
    char line[512];
    out.Append("verdict\n");
    for (const RequirementCheck& check : verdict.checks) {
        if (!check.judged)
            continue;
        std::string what(RequirementKindName(check.kind));
        if (check.rail >= 0)
            what += check.rail == 0 ? " +" : " -";
        std::snprintf(line, sizeof line, "  %-22s%-26s%s %.4g  %s", what.c_str(), std::string(check.figure).c_str(),
                      check.atLeast ? ">=" : "<=", check.level,
                      check.met ? "met" : (check.warning ? "warning" : "failed"));
        out.Append(line);
        if (check.failedAt)
            out.Append(" at " + std::string(CornerName(*check.failedAt)));
        if (check.margin) {
            std::snprintf(line, sizeof line, ", margin %.4g", *check.margin);
            out.Append(line);
        }
        out.Append(check.reason.empty() ? "\n" : ": " + check.reason + "\n");
    }
}

// The runs' messages, the switch-on run, the ratings and the assumptions.
void WriteRunNotes(OutputBuffer& out, const VerificationResult& result, const std::vector<std::string>& assumptions)
{
    char line[512];
    for (const PointResult& c : result.corners)
        for (const std::string& message : c.messages)
            out.Append("  [" + c.corner + "] " + message + "\n");
    if (const std::optional<PointResult>& switchOn = result.switchOn) {
        if (switchOn->inrushPeak)
            std::snprintf(line, sizeof line, "  switch-on inrush peak %.4g A\n", *switchOn->inrushPeak);
        else
            std::snprintf(line, sizeof line, "  switch-on run failed\n");
        out.Append(line);
        for (const std::string& message : switchOn->messages)
            out.Append("  [switchOn] " + message + "\n");
    }
    if (result.ratings) {
        out.Append("ratings\n");
        for (const RatingRow& row : RatingTable())
            if (const std::optional<double>& value = (*result.ratings).*row.field) {
                std::snprintf(line, sizeof line, "  %-24s%.4g\n", std::string(row.key).c_str(), *value);
                out.Append(line);
            }
    }
    out.Append("assumptions\n");
    for (const std::string& a : assumptions)
        out.Append("  - " + a + "\n");
}

// A verified point in the readable form, below the quick method's table.
std::string VerifiedTable(const std::string& quickTable, const DesignSetup& design, const VerificationResult& result)
{
    OutputBuffer out;
    out.Append(quickTable);
    out.Append("\nverified by simulation\n");
    if (result.sizing && result.sizing->failed)
        out.Append("  transformer  none: the sizing ended before it found one\n");
    else
        WriteTransformer(out, result.transformer, design.CentreTap(), result.sizing);
    WriteLargerCapacitors(out, result.largerCapacitors, design.CentreTap());
    WriteCornerRows(out, result.corners);
    if (result.heat)
        WriteHeatAndLife(out, *result.heat);
    WriteVerdict(out, VerdictOf(design, result));
    WriteRunNotes(out, result, design.Assumptions(result.transformer));
    return out.TakeText();
}


// Why a verification has no complete result: the reason the first failed
// run ended with.
std::string FailureReason(const VerificationResult& result)
{
    for (const PointResult& c : result.corners)
        if (!c.completed && !c.messages.empty())
            return c.messages.back();
    if (result.switchOn && !result.switchOn->completed && !result.switchOn->messages.empty())
        return result.switchOn->messages.back();
    return "the simulation failed";
}

}  // namespace

const PointResult* RunOf(const VerificationResult& result, std::string_view corner)
{
    if (corner == "switchOn")
        return result.switchOn ? &*result.switchOn : nullptr;
    for (const PointResult& c : result.corners)
        if (c.corner == corner)
            return &c;
    return nullptr;
}

// The power page's first circuit feeds the load with the transformer's AC.
CsvLayout::CsvLayout(const PageDescription& page, int circuit, std::optional<std::size_t> swept)
    : page_(page), swept_(swept)
{
    figures_ = CsvFigures(page.page == Page::Regulated, !CircuitOf(page.page, circuit).DcOutput());
}

std::string CsvLayout::Header() const
{
    std::string line;
    if (swept_)
        line += std::string(page_.inputs[*swept_].field) + ",";
    line += "status,transformerVa,secondaryVoltage,regulationPercent,windingResistance,emfRms,sizingMeets";
    for (const Corner corner : CsvCorners) {
        const std::string name(CornerName(corner));
        line += "," + name + ".status";
        for (const char* condition : CsvConditions)
            line += "," + name + "." + condition;
        for (const FigureRow* f : figures_)
            line += "," + name + "." + std::string(f->key);
    }
    // Both switch-ons' figures as the table's section has them, then the fuse they ask for.
    for (const char* run : CsvSwitchOns)
        for (const FigureRow* f : SwitchOnTableFigures())
            line += "," + std::string(run) + "." + std::string(f->key);
    line += ",ratings.primaryFuse";
    for (const RequirementKind kind : RequirementKinds)
        line += ",verdict." + std::string(RequirementKindName(kind));
    line += ",verdict.reason";
    for (std::size_t i = 1; i <= CsvLargerCapacitors; ++i)
        for (const char* cell : CsvLargerCapacitorCells)
            line += ",largerC" + std::to_string(i) + "." + cell;
    return line + "\n";
}

std::string CsvLayout::Row(const VerifyPoint& point, const VerificationResult* result) const
{
    std::string line;
    if (swept_)
        line += NumberText(point.values[*swept_]) + ",";
    if (!result) {
        // The quick method's stop or fault, as its own CSV shows it.
        const std::size_t cells =
            CsvTransformerCells + std::size(CsvCorners) * (1 + std::size(CsvConditions) + figures_.size()) +
            std::size(CsvSwitchOns) * SwitchOnTableFigures().size() + 1 + std::size(RequirementKinds) + 1 +
            CsvLargerCapacitors * std::size(CsvLargerCapacitorCells);
        const PageOutcome& o = point.outcome;
        std::string status(EndName(o.end));
        if (!o.messages.empty())
            status += ": " + o.messages.back().text;
        return line + CsvField(status) + std::string(cells, ',') + "\n";
    }
    line += result->failed ? CsvField("failed: " + FailureReason(*result)) : std::string("completed");
    const TransformerChoice& t = result->transformer;
    const bool known = !result->sizing || !result->sizing->failed;
    for (const double value : {t.va, t.secondaryVoltage, t.regulationPercent, t.windingResistance, t.emfRms})
        line += "," + (known ? CsvNumber(value) : std::string());
    line += ",";
    if (result->sizing && !result->sizing->failed)
        line += result->sizing->meets ? "true" : "false";
    for (const Corner corner : CsvCorners)
        line += CornerCells(point, *result, corner);
    for (const std::optional<PointResult>* run : {&result->switchOn, &result->switchOnZero})
        for (const FigureRow* f : SwitchOnTableFigures()) {
            const std::optional<double> value = *run && (*run)->completed ? f->Value(**run) : std::nullopt;
            line += "," + (value ? CsvNumber(*value) : std::string());
        }
    line += ",";
    if (result->ratings && result->ratings->primaryFuse)
        line += CsvNumber(*result->ratings->primaryFuse);
    return line + VerdictCells(VerdictOf(*point.design, *result)) + LargerCapacitorCells(*result) + "\n";
}

// A larger capacitor's sizing names its transformer only when one meets.
std::string CsvLayout::LargerCapacitorCells(const VerificationResult& result)
{
    std::string cells;
    for (std::size_t i = 0; i < CsvLargerCapacitors; ++i) {
        if (i >= result.largerCapacitors.size()) {
            cells += std::string(std::size(CsvLargerCapacitorCells), ',');
            continue;
        }
        const LargerCapacitorSizing& s = result.largerCapacitors[i];
        const bool named = LargerCapacitorFound(s) && s.sizing.meets;
        auto number = [](const std::optional<double>& value) { return value ? CsvNumber(*value) : std::string(); };
        cells += "," + CsvNumber(s.capacitanceMicrofarad) + "," + (s.sizing.meets ? "true" : "false");
        cells += "," + (named ? CsvNumber(s.sizing.transformer.va) : std::string());
        cells += "," + (named ? CsvNumber(s.sizing.transformer.secondaryVoltage) : std::string());
        cells += "," + number(named ? s.ripple : std::nullopt);
        cells += "," + number(named ? s.regulatorDissipation : std::nullopt);
    }
    return cells;
}

// Per kind "met", "failed" or "warning" (a kind with several checks, the
// rails', fails with any of them), empty where nothing was judged; then the
// first failure's reason.
std::string CsvLayout::VerdictCells(const Verdict& verdict)
{
    std::string cells;
    std::string reason;
    for (const RequirementKind kind : RequirementKinds) {
        std::string_view state;
        for (const RequirementCheck& check : verdict.checks) {
            if (check.kind != kind || !check.judged)
                continue;
            if (!check.met && reason.empty())
                reason = check.reason;
            if (check.met && state.empty())
                state = "met";
            else if (!check.met && state != "failed")
                state = check.warning ? "warning" : "failed";
        }
        cells += "," + std::string(state);
    }
    return cells + "," + CsvField(reason);
}

// A corner's status, the mains and the capacitor it ran with (a sweep of the
// rated voltage moves the mains from row to row) and its figures.
std::string CsvLayout::CornerCells(const VerifyPoint& point, const VerificationResult& result, Corner corner) const
{
    const PointResult* run = RunOf(result, CornerName(corner));
    std::string cells = ",";
    if (run)
        cells += run->completed ? "completed" : "failed";
    const std::optional<CornerConditions> conditions =
        run ? std::optional(point.design->Conditions(corner)) : std::nullopt;
    cells += ",";
    if (conditions)
        cells += CsvNumber(conditions->mainsVoltage);
    cells += ",";
    if (conditions && conditions->capacitancePercent)
        cells += CsvNumber(*conditions->capacitancePercent);
    for (const FigureRow* f : figures_) {
        cells += ",";
        if (run && run->completed)
            if (const std::optional<double> value = f->Value(run->figures, nullptr))
                cells += CsvNumber(*value);
    }
    return cells;
}

VerifyFormatter::VerifyFormatter(const PageDescription& page, int circuit, OutputFormat format,
                                 std::optional<std::size_t> swept, std::size_t rows)
    : page_(page), circuit_(circuit), format_(format), swept_(swept), rows_(rows), csv_(page, circuit, swept)
{
}

std::string VerifyFormatter::Header() const
{
    return format_ == OutputFormat::Csv ? csv_.Header() : std::string();
}

std::string VerifyFormatter::Text(std::size_t row, const VerifyPoint& point, const VerificationResult* result) const
{
    switch (format_) {
    case OutputFormat::Csv: return csv_.Row(point, result);
    case OutputFormat::Json:
        return Document(point, result).dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    case OutputFormat::Table: break;
    }
    const std::string heading = swept_ ? SweepHeading(row, point) : std::string();
    if (!result)
        return heading + QuickTable(point);
    return heading + VerifiedTable(QuickTable(point), *point.design, *result);
}

// The quick method's head, then the simulation's keys.
Json VerifyFormatter::Document(const VerifyPoint& point, const VerificationResult* result) const
{
    Json document = VerificationHeadJson(page_, circuit_, point.values, point.outcome, point.conduction);
    if (result) {
        const Json simulated = VerificationJson(*point.design, *result);
        for (const auto& [key, value] : simulated.items())
            document[key] = value;
    }
    if (point.inrushFit)
        document["inrushFit"] = ToJson(*point.inrushFit);
    return document;
}

// "[2/5] caption value": which point of a sweep the table below is.
std::string VerifyFormatter::SweepHeading(std::size_t row, const VerifyPoint& point) const
{
    return (row > 0 ? "\n" : "") + std::string("[") + std::to_string(row + 1) + "/" + std::to_string(rows_) + "] " +
           std::string(page_.inputs[*swept_].caption) + " " + NumberToText(point.values[*swept_]) + "\n";
}

std::string VerifyFormatter::QuickTable(const VerifyPoint& point) const
{
    OutputBuffer buffer;
    OutcomeWriter writer(buffer, page_, circuit_, OutputFormat::Table, std::nullopt);
    writer.Begin(point.values);
    writer.Write(point.values, point.outcome, point.conduction);
    return buffer.TakeText();
}
