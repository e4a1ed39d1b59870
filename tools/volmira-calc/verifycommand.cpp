#include "verifycommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "calc/numbertext.h"
#include "calc/singleprecision.h"
#include "calculationcommand.h"
#include "commandline.h"
#include "exitstatus.h"
#include "interruption.h"
#include "outcomewriter.h"
#include "outputbuffer.h"
#include "outputfile.h"
#include "sim/designsetup.h"
#include "sim/inputlimits.h"
#include "sim/ratings.h"
#include "sim/signalwatch.h"
#include "sim/simdefaults.h"
#include "sim/sizing.h"
#include "sim/sweep.h"
#include "sim/verification.h"
#include "sim/workerpool.h"
#include "usageerror.h"
#include "utf8text.h"
#include "verifyreportfile.h"

namespace {

constexpr std::string_view SimulationOptions[] = {
    "--transformer", "--va", "--secondary", "--regulation", "--winding-resistance", "--mains-tolerance",
    "--copper-rise", "--esr", "--inductor-resistance", "--leakage-inductance", "--jobs", "--waveforms", "--netlist", "--worker", "--report",
    "--time-limit",
};
constexpr std::string_view Flags[] = {"--json", "--csv"};
constexpr std::string_view CornerNames[] = {"low", "rated", "high", "switchOn"};
// The options that write a file of one verified design.
constexpr std::string_view FileOptions[] = {"--waveforms", "--netlist", "--report"};

std::optional<double> Number(const CommandLine& line, std::string_view option, double minimum, bool inclusive)
{
    const auto text = line.Value(option);
    if (!text)
        return std::nullopt;
    if (!IsNumericText(*text))
        throw UsageError(std::string(option) + ": '" + Echo(*text) + "' is not a number");
    // strtod, not stod: a value beyond double's range is out of range here,
    // never an exception that ends the program.
    const double value = std::strtod(std::string(*text).c_str(), nullptr);
    if (!std::isfinite(value) || value < minimum || (!inclusive && value == minimum))
        throw UsageError(std::string(option) + ": '" + Echo(*text) + "' is out of range");
    return value;
}

// A simulation choice within the range the window accepts too.
std::optional<double> NumberIn(const CommandLine& line, std::string_view option, InputLimit limit)
{
    const std::optional<double> value = Number(line, option, limit.low, true);
    if (value && *value > limit.high) {
        char range[64];
        std::snprintf(range, sizeof range, " (%g to %g)", limit.low, limit.high);
        throw UsageError(std::string(option) + ": '" + Echo(*line.Value(option)) + "' is out of range" + range);
    }
    return value;
}

std::string CornerOf(std::string_view option, std::string_view text)
{
    for (const std::string_view corner : CornerNames)
        if (text == corner)
            return std::string(corner);
    throw UsageError(std::string(option) + ": '" + Echo(text) + "' is not low, rated, high or switchOn");
}

// "--waveforms CORNER:FILE.csv", "--netlist CORNER:FILE": the run and the file.
std::optional<std::pair<std::string, std::string>> CornerFile(const CommandLine& line, std::string_view option,
                                                              std::string_view form)
{
    const auto text = line.Value(option);
    if (!text)
        return std::nullopt;
    const std::size_t colon = text->find(':');
    if (colon == std::string_view::npos || colon + 1 >= text->size())
        throw UsageError(std::string(option) + ": give " + std::string(form));
    return std::pair{CornerOf(option, text->substr(0, colon)), std::string(text->substr(colon + 1))};
}

// The run of a corner ("low", "rated", "high", "switchOn"); null when the
// verification has none.
const PointResult* RunOf(const VerificationResult& result, std::string_view corner)
{
    if (corner == "switchOn")
        return result.switchOn ? &*result.switchOn : nullptr;
    for (const PointResult& c : result.corners)
        if (c.corner == corner)
            return &c;
    return nullptr;
}

void TellNotWritten(const std::string& what, const std::string& path, const std::string& reason)
{
    std::fprintf(stderr, "volmira-calc: no %s written to %s: %s\n", what.c_str(), Echo(path).c_str(), reason.c_str());
}

void WriteWaveforms(const std::string& path, const Waveforms& w)
{
    OutputBuffer out;
    out.Append("time,secondaryVoltage,capacitorVoltage,windingCurrent,diodeCurrent\n");
    char line[160];
    for (std::size_t i = 0; i < w.time.size(); ++i) {
        auto at = [i](const std::vector<double>& x) { return i < x.size() ? x[i] : 0.0; };
        std::snprintf(line, sizeof line, "%.9g,%.9g,%.9g,%.9g,%.9g\n", w.time[i], at(w.secondaryVoltage),
                      at(w.capacitorVoltage), at(w.windingCurrent), at(w.diodeCurrent));
        out.Append(line);
    }
    WriteOutputFile(path, out.TakeText());
}

// The readable form: one column per corner.
void WriteTable(OutputBuffer& out, const std::string& quickTable, const std::optional<SizingResult>& sizing,
                const TransformerChoice& t, bool centreTap, const std::vector<PointResult>& corners,
                const std::optional<PointResult>& switchOn, const std::optional<Ratings>& ratings,
                const std::vector<std::string>& assumptions)
{
    char line[512];
    out.Append(quickTable);
    out.Append("\nverified by simulation\n");
    std::snprintf(line, sizeof line, "  transformer  %s, %g VA, %s%g V, regulation %.3g %%, winding %.4g ohm%s, EMF %.4g V\n",
                  std::string(TransformerTypeName(t.type)).c_str(), t.va, centreTap ? "2×" : "", t.secondaryVoltage,
                  t.regulationPercent, t.windingResistance, centreTap ? " per half" : "", t.emfRms);
    out.Append(line);
    if (sizing) {
        out.Append(sizing->meets ? "  sized: " : "  not sized: ");
        out.Append(sizing->reason);
        out.Append("\n");
    }
    std::snprintf(line, sizeof line, "  %-20s", "corner");
    out.Append(line);
    for (const PointResult& c : corners) {
        std::snprintf(line, sizeof line, "%14s", c.corner.c_str());
        out.Append(line);
    }
    out.Append("\n");
    Json figures = Json::object();
    for (const PointResult& c : corners) {
        const Json f = ToJson(c.figures);
        for (const auto& [key, value] : f.items())
            figures[key] = true;
    }
    for (const auto& [key, unused] : figures.items()) {
        std::snprintf(line, sizeof line, "  %-20s", key.c_str());
        out.Append(line);
        for (const PointResult& c : corners) {
            const Json f = ToJson(c.figures);
            if (c.completed && f.contains(key))
                std::snprintf(line, sizeof line, "%14.6g", f.at(key).get<double>());
            else
                std::snprintf(line, sizeof line, "%14s", "-");
            out.Append(line);
        }
        out.Append("\n");
    }
    // How each corner came to its steady state.
    const std::pair<const char*, std::function<std::string(const SimModel&)>> settled[] = {
        {"settling", [](const SimModel& m) { return std::string(SettlingName(m.settling)); }},
        {"periods", [](const SimModel& m) { return std::to_string(m.cycles); }},
        {"iterations", [](const SimModel& m) { return std::to_string(m.iterations); }}};
    for (const auto& [name, text] : settled) {
        std::snprintf(line, sizeof line, "  %-20s", name);
        out.Append(line);
        for (const PointResult& c : corners) {
            std::snprintf(line, sizeof line, "%14s", c.completed ? text(c.model).c_str() : "-");
            out.Append(line);
        }
        out.Append("\n");
    }
    // A "±" supply: each rail on its own rows.
    std::size_t rails = 0;
    for (const PointResult& c : corners)
        if (c.completed)
            rails = std::max(rails, c.figures.rails.size());
    for (std::size_t r = 0; rails > 1 && r < rails; ++r) {
        const std::pair<const char*, double RailFigures::*> fields[] = {
            {"outputDc", &RailFigures::outputDc},
            {"rippleP2P", &RailFigures::rippleP2P},
            {"capacitorMin", &RailFigures::capacitorMin}};
        for (const auto& [name, field] : fields) {
            std::snprintf(line, sizeof line, "  %-20s", (std::string(r == 0 ? "+" : "-") + " rail " + name).c_str());
            out.Append(line);
            for (const PointResult& c : corners) {
                if (c.completed && r < c.figures.rails.size())
                    std::snprintf(line, sizeof line, "%14.6g", c.figures.rails[r].*field);
                else
                    std::snprintf(line, sizeof line, "%14s", "-");
                out.Append(line);
            }
            out.Append("\n");
        }
        std::snprintf(line, sizeof line, "  %-20s", (std::string(r == 0 ? "+" : "-") + " rail headroom").c_str());
        out.Append(line);
        for (const PointResult& c : corners) {
            if (c.completed && r < c.figures.rails.size() && c.figures.rails[r].headroom)
                std::snprintf(line, sizeof line, "%14.6g", *c.figures.rails[r].headroom);
            else
                std::snprintf(line, sizeof line, "%14s", "-");
            out.Append(line);
        }
        out.Append("\n");
    }
    for (const PointResult& c : corners)
        for (const std::string& message : c.messages) {
            out.Append("  [" + c.corner + "] " + message + "\n");
        }
    if (switchOn) {
        if (switchOn->inrushPeak)
            std::snprintf(line, sizeof line, "  switch-on inrush peak %.4g A\n", *switchOn->inrushPeak);
        else
            std::snprintf(line, sizeof line, "  switch-on run failed\n");
        out.Append(line);
        for (const std::string& message : switchOn->messages)
            out.Append("  [switchOn] " + message + "\n");
    }
    if (ratings) {
        out.Append("ratings\n");
        const Json r = ToJson(*ratings);
        for (const auto& [key, value] : r.items()) {
            std::snprintf(line, sizeof line, "  %-24s%.4g\n", key.c_str(), value.get<double>());
            out.Append(line);
        }
    }
    out.Append("assumptions\n");
    for (const std::string& a : assumptions)
        out.Append("  - " + a + "\n");
}

// A simulated sweep runs every point in full: a curve, not a batch job.
constexpr std::size_t MaxVerifySweepPoints = 200;

// One set of inputs of the command: its quick calculation and, when that
// completed, the design to simulate.
struct VerifyPoint {
    InputValues values{};
    PageOutcome outcome;
    std::string quickText;  // the quick method's own output: JSON, or the table
    ConductionState conduction;  // as the calculation left it
    std::unique_ptr<DesignSetup> design;
    QuickFigures quickFigures;
};

// The exit statuses by how bad they are: a failed simulation above a fault
// above a stop.
int Severity(int status)
{
    switch (status) {
    case ExitSimulationFailed: return 3;
    case ExitFault: return 2;
    case ExitStop: return 1;
    default: return 0;
    }
}

// A text as one CSV field: on one line, quoted when it holds a comma or a
// quote.
std::string CsvField(std::string_view text)
{
    std::string line;
    bool pendingBlank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') {
            pendingBlank = !line.empty();
            continue;
        }
        if (pendingBlank)
            line.push_back(' ');
        pendingBlank = false;
        line.push_back(c);
    }
    if (line.find_first_of(",\"") == std::string::npos)
        return line;
    std::string quoted = "\"";
    for (const char c : line) {
        if (c == '"')
            quoted.push_back('"');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

std::string CsvNumber(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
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

// The CSV form: the swept input, the point's status, the transformer, each
// corner's mains and capacitance and its main figures, and the inrush.
class CsvLayout {
public:
    CsvLayout(const PageDescription& page, int circuit, std::optional<std::size_t> swept)
        : page_(page), swept_(swept)
    {
        const bool regulated = &page == &RegulatedPageDescription();
        if (!regulated && circuit == 0)  // an AC output
            figures_ = {"outputRms", "secondaryRms", "transformerVA"};
        else if (regulated)
            figures_ = {"outputDc", "rippleP2P", "capacitorMin", "headroom", "secondaryRms", "transformerVA"};
        else
            figures_ = {"outputDc", "rippleP2P", "capacitorMin", "secondaryRms", "transformerVA"};
    }

    std::string Header() const
    {
        std::string line;
        if (swept_)
            line += std::string(page_.inputs[*swept_].field) + ",";
        line += "status,transformerVa,secondaryVoltage,regulationPercent,windingResistance,emfRms,sizingMeets";
        for (const std::string_view corner : Corners) {
            line += "," + std::string(corner) + ".status";
            for (const char* condition : Conditions)
                line += "," + std::string(corner) + "." + condition;
            for (const std::string& f : figures_)
                line += "," + std::string(corner) + "." + f;
        }
        return line + ",switchOn.inrushPeak\n";
    }

    std::string Row(const VerifyPoint& point, const VerificationResult* result) const
    {
        std::string line;
        if (swept_)
            line += NumberText(point.values[*swept_]) + ",";
        const std::size_t cells = 6 + std::size(Corners) * (1 + std::size(Conditions) + figures_.size()) + 1;
        if (!result) {
            // The quick method's stop or fault, as its own CSV shows it.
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
        for (const std::string_view corner : Corners) {
            const PointResult* run = nullptr;
            for (const PointResult& c : result->corners)
                if (c.corner == corner) {
                    run = &c;
                    break;
                }
            line += ",";
            if (run)
                line += run->completed ? "completed" : "failed";
            // A sweep of the rated voltage moves the mains from row to row.
            Json document = Json::object();
            for (const Json& c : result->json.value("corners", Json::array()))
                if (c.value("name", "") == corner)
                    document = c;
            for (const char* condition : Conditions) {
                line += ",";
                if (document.contains(condition))
                    line += CsvNumber(document.at(condition).get<double>());
            }
            const Json f = run && run->completed ? ToJson(run->figures) : Json::object();
            for (const std::string& key : figures_) {
                line += ",";
                if (f.contains(key) && f.at(key).is_number())
                    line += CsvNumber(f.at(key).get<double>());
            }
        }
        line += ",";
        if (result->switchOn && result->switchOn->inrushPeak)
            line += CsvNumber(*result->switchOn->inrushPeak);
        return line + "\n";
    }

private:
    static constexpr std::string_view Corners[] = {"low", "rated", "high"};
    static constexpr const char* Conditions[] = {"mainsVoltage", "capacitancePercent"};
    const PageDescription& page_;
    std::optional<std::size_t> swept_;
    std::vector<std::string> figures_;
};

}  // namespace

std::span<const std::string_view> SimulationOptionNames()
{
    return SimulationOptions;
}

int RunVerifyCommand(VerifyMode mode, std::span<char* const> arguments)
{
    if (arguments.empty())
        throw UsageError("verify and size need a page: power or regulated");
    const std::string_view pageName = arguments.front();
    if (pageName != "power" && pageName != "regulated")
        throw UsageError("unknown page '" + Echo(pageName) + "' (power or regulated)");
    const bool regulated = pageName == "regulated";
    const PageDescription& page = regulated ? RegulatedPageDescription() : PowerPageDescription();
    std::vector<std::string_view> valueOptions = CalculationOptions(page);
    valueOptions.insert(valueOptions.end(), std::begin(SimulationOptions), std::end(SimulationOptions));
    const CommandLine line(arguments.subspan(1), OptionSpec{valueOptions, Flags, 0});
    if (line.Has("--json") && line.Has("--csv"))
        throw UsageError("--json and --csv exclude each other");
    const OutputFormat format =
        line.Has("--json") ? OutputFormat::Json : (line.Has("--csv") ? OutputFormat::Csv : OutputFormat::Table);
    const bool json = format == OutputFormat::Json;

    CalculationSetup setup = ReadCalculationSetup(page, line);
    const std::size_t rows = setup.swept ? setup.range.rows : 1;
    if (rows > MaxVerifySweepPoints)
        throw UsageError(std::string(page.inputs[*setup.swept].option) + ": a simulated sweep has at most " +
                         std::to_string(MaxVerifySweepPoints) + " points, not " + std::to_string(rows));

    // The simulation's own choices.
    TransformerType type = TransformerType::Toroidal;
    if (const auto text = line.Value("--transformer")) {
        if (*text == "ei")
            type = TransformerType::Ei;
        else if (*text != "toroidal")
            throw UsageError("--transformer: '" + Echo(*text) + "' is not toroidal or ei");
    }
    const auto va = NumberIn(line, "--va", SimulationLimits::Va);
    const auto secondary = NumberIn(line, "--secondary", SimulationLimits::SecondaryVoltage);
    const auto regulation = NumberIn(line, "--regulation", SimulationLimits::Regulation);
    const auto winding = NumberIn(line, "--winding-resistance", SimulationLimits::Resistance);
    if (va.has_value() != secondary.has_value())
        throw UsageError("--va and --secondary go together");
    if ((regulation || winding) && !va)
        throw UsageError("--regulation and --winding-resistance need --va and --secondary");
    if (regulation && winding)
        throw UsageError("--regulation and --winding-resistance exclude each other");
    if (mode == VerifyMode::Size && va)
        throw UsageError("size chooses the transformer itself; give --va and --secondary to verify");
    const SimDefaults& defaults = DefaultSimDefaults();
    // One worker per core unless fewer are asked for; never more.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int jobs = std::min(cores, static_cast<int>(std::min(Number(line, "--jobs", 1.0, true).value_or(cores), 1e6)));
    // The files of one verified design: size writes none of them.
    for (const std::string_view option : FileOptions) {
        if (mode == VerifyMode::Size && line.Value(option))
            throw UsageError(std::string(option) + " goes with verify");
        if (setup.swept && line.Value(option))
            throw UsageError(std::string(option) + " takes single values, not a range");
    }
    const auto waveforms = CornerFile(line, "--waveforms", "CORNER:FILE.csv");
    const auto netlist = CornerFile(line, "--netlist", "CORNER:FILE (FILE - for standard output)");
    const bool netlistToStdout = netlist && netlist->second == "-";
    const double timeLimit = NumberIn(line, "--time-limit", SimulationLimits::WorkerTime).value_or(defaults.workerSeconds);
    std::optional<std::string> report;
    if (const auto text = line.Value("--report"))
        report = std::string(*text);
    // A folder or a pipe in a file's place is refused before hours of simulation.
    if (waveforms)
        CheckOutputTarget(waveforms->second);
    if (netlist && !netlistToStdout)
        CheckOutputTarget(netlist->second);
    if (report)
        CheckOutputTarget(*report);
    const std::string workerPath = std::string(line.Value("--worker").value_or(DefaultWorkerPath()));
    SimulationChoices choices;
    choices.type = type;
    choices.mainsTolerancePercent = NumberIn(line, "--mains-tolerance", SimulationLimits::MainsTolerance);
    choices.copperRise = NumberIn(line, "--copper-rise", SimulationLimits::CopperRise);
    choices.esr = NumberIn(line, "--esr", SimulationLimits::Esr);
    choices.inductorResistance = NumberIn(line, "--inductor-resistance", SimulationLimits::Resistance);
    choices.leakageInductance = Number(line, "--leakage-inductance", 0.0, true);

    // The quick method first, exactly as the page computes it; the points of
    // a sweep follow each other as successive calculations do, sharing one
    // engine state.
    const std::string circuitName = page.circuitNameOf(setup.circuit);
    std::vector<VerifyPoint> points(rows);
    EngineState engine;
    for (std::size_t row = 0; row < rows; ++row) {
        VerifyPoint& point = points[row];
        if (setup.swept)
            setup.values[*setup.swept] = RoundToSingle(setup.range.ValueAt(row));
        point.values = setup.values;
        // The design is taken from the core's own outcome of the same
        // calculation, from the same state.
        // One calculation gives both the page's outcome and the design's.
        std::optional<RegulatedOutcome> regulatedCore;
        std::optional<RectifierOutcome> powerCore;
        if (const InputRule* refusal = FirstRefusal(page, point.values, setup.given)) {
            Refuse(*refusal, point.outcome);
        } else if (regulated) {
            regulatedCore = CalculateRegulatedSupply(RegulatedInputsOf(point.values), circuitName,
                                                     setup.diodeSelectMode, setup.diodeSeriesName, engine);
            TakeOutcome(*regulatedCore, point.outcome);
        } else {
            powerCore = CalculateRectifierPower(PowerInputsOf(point.values), circuitName, setup.diodeSelectMode,
                                                setup.diodeSeriesName, engine);
            TakeOutcome(*powerCore, point.outcome);
        }
        if (format != OutputFormat::Csv) {
            OutputBuffer buffer;
            OutcomeWriter writer(buffer, page, setup.circuit, format, std::nullopt);
            writer.Begin(point.values);
            writer.Write(point.values, point.outcome, engine.Conduction);
            point.quickText = buffer.TakeText();
        }
        point.conduction = engine.Conduction;
        if (point.outcome.end != CalculationEnd::Completed)
            continue;
        DesignInputs inputs;
        if (regulatedCore) {
            inputs = RegulatedDesignInputs(circuitName, RegulatedInputsOf(point.values), setup.diodeSelectMode,
                                           setup.diodeSeriesName, *regulatedCore, choices);
            point.quickFigures = QuickFiguresOf(*regulatedCore->result);
        } else {
            inputs = PowerDesignInputs(circuitName, PowerInputsOf(point.values), setup.diodeSelectMode,
                                       setup.diodeSeriesName, *powerCore, choices);
            point.quickFigures = QuickFiguresOf(*powerCore->result);
        }
        point.design = std::make_unique<DesignSetup>(inputs, defaults);
    }

    std::vector<const DesignSetup*> designs;
    std::vector<std::size_t> designRows;  // the point of each design
    for (std::size_t row = 0; row < rows; ++row)
        if (points[row].design) {
            designs.push_back(points[row].design.get());
            designRows.push_back(row);
        }
    const WorkerOptions workers{workerPath, jobs, timeLimit, {}};
    if (!designs.empty())
        if (const std::string missing = WorkerPool(workers).Unavailable(); !missing.empty()) {
            std::fprintf(stderr, "volmira-calc: %s\n", missing.c_str());
            return ExitSimulationFailed;
        }

    const CsvLayout csv(page, setup.circuit, setup.swept);
    // The document of a point heads its JSON output and the report alike.
    auto documentOf = [&](const VerifyPoint& point) {
        const Json quick = Json::parse(json ? point.quickText : [&] {
            OutputBuffer buffer;
            OutcomeWriter writer(buffer, page, setup.circuit, OutputFormat::Json, std::nullopt);
            writer.Begin(point.values);
            writer.Write(point.values, point.outcome, point.conduction);
            return buffer.TakeText();
        }());
        Json document;
        document["page"] = quick.at("page");
        document["circuit"] = quick.at("circuit");
        document["inputs"] = quick.at("inputs");
        Json q{{"status", quick.at("status")}, {"results", quick.at("results")}};
        if (quick.contains("DiodeDrop"))
            q["DiodeDrop"] = quick.at("DiodeDrop");
        q["conduction"] = quick.at("conduction");
        q["messages"] = quick.at("messages");
        document["quick"] = q;
        return document;
    };
    // The output of a point, the quick method's alone when it gave no design.
    auto textOf = [&](const VerifyPoint& point, const VerificationResult* result) {
        std::string text;
        if (setup.swept && format == OutputFormat::Table) {
            const std::size_t row = static_cast<std::size_t>(&point - points.data());
            text += (row > 0 ? "\n" : "") + std::string("[") + std::to_string(row + 1) + "/" +
                    std::to_string(rows) + "] " + std::string(page.inputs[*setup.swept].caption) + " " +
                    NumberToText(point.values[*setup.swept]) + "\n";
        }
        if (format == OutputFormat::Csv)
            return text + csv.Row(point, result);
        if (json) {
            Json document = documentOf(point);
            if (result)
                for (const auto& [key, value] : result->json.items())
                    document[key] = value;
            return text + document.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
        }
        if (!result)
            return text + point.quickText;
        OutputBuffer table;
        WriteTable(table, point.quickText,
                   result->sizing && !result->sizing->failed ? result->sizing : std::nullopt, result->transformer,
                   point.design->CentreTap(), result->corners, result->switchOn, result->ratings,
                   point.design->Assumptions());
        return text + table.TakeText();
    };
    // One line per distinct reason: a missing library fails every run alike.
    auto tellFailures = [&](const VerifyPoint& point, const VerificationResult& result) {
        std::vector<std::pair<std::string, std::string>> reasons;  // reason, the runs it ended
        auto tell = [&reasons](const std::string& run, const std::vector<std::string>& messages) {
            if (messages.empty())
                return;
            for (auto& [reason, runs] : reasons)
                if (reason == messages.back()) {
                    runs += ", " + run;
                    return;
                }
            reasons.emplace_back(messages.back(), run);
        };
        for (const PointResult& c : result.corners)
            if (!c.completed)
                tell(c.corner, c.messages);
        if (result.switchOn && !result.switchOn->completed)
            tell("switchOn", result.switchOn->messages);
        const std::string where =
            setup.swept ? std::string(page.inputs[*setup.swept].option.substr(2)) + " " +
                              NumberToText(point.values[*setup.swept]) + ": "
                        : std::string();
        for (const auto& [reason, runs] : reasons)
            std::fprintf(stderr, "volmira-calc: %sthe simulation failed (%s): %s\n", where.c_str(), runs.c_str(),
                         reason.c_str());
    };

    // The points go out in input order, each as soon as it and all before it
    // have ended.
    OutputBuffer out(stdout);
    std::mutex outMutex;
    std::vector<std::optional<std::string>> ready(rows);
    std::vector<std::optional<VerificationResult>> failures(rows);
    std::size_t nextRow = 0;
    int worst = ExitResults;
    auto sendReady = [&] {
        while (nextRow < rows && ready[nextRow]) {
            out.Append(*ready[nextRow]);
            ready[nextRow].reset();
            if (failures[nextRow])
                tellFailures(points[nextRow], *failures[nextRow]);
            ++nextRow;
            out.Flush();
        }
    };
    if (format == OutputFormat::Csv)
        out.Append(csv.Header());
    for (std::size_t row = 0; row < rows; ++row)
        if (!points[row].design) {
            ready[row] = textOf(points[row], nullptr);
            if (Severity(ExitStatusOf(points[row].outcome.end)) > Severity(worst))
                worst = ExitStatusOf(points[row].outcome.end);
        }
    sendReady();

    VerificationSweepOptions options;
    if (va)
        options.given = GivenTransformer{type, *va, *secondary, regulation, winding};
    options.sizeOnly = mode == VerifyMode::Size;
    options.wantWaveforms = waveforms.has_value() || report.has_value();
    options.netlistCorner = netlist ? netlist->first : std::string();
    // Before the sweep's threads start; a signal stops the workers, and the
    // rows out by then are all that is written.
    const SignalWatch watch;
    RunVerificationSweep(designs, options, workers, [&](std::size_t index, const VerificationResult& result) {
        if (SignalWatch::Caught())
            return;
        const std::size_t row = designRows[index];
        const VerifyPoint& point = points[row];
        // Only a single point writes these, so they run on the caller's thread.
        if (waveforms) {
            const PointResult* r = RunOf(result, waveforms->first);
            if (r && r->waveforms)
                WriteWaveforms(waveforms->second, *r->waveforms);
            else
                TellNotWritten("waveforms", waveforms->second, "the " + waveforms->first + " run has none");
        }
        const PointResult* netlistRun = netlist ? RunOf(result, netlist->first) : nullptr;
        if (netlist && (!netlistRun || netlistRun->netlist.empty()))
            TellNotWritten("netlist", netlist->second, "the " + netlist->first + " run has none");
        else if (netlist && !netlistToStdout)
            WriteOutputFile(netlist->second, netlistRun->netlist);
        if (report && result.failed) {
            // Its table would stand empty: the reasons go to stderr below.
            TellNotWritten("report", *report, "the simulation failed, so there are no figures to report");
        } else if (report) {
            WriteVerifyReportFile(*report, *point.design, point.values, point.outcome.newDiodeDrop,
                                  point.quickFigures, result);
        }
        std::string text = textOf(point, &result);
        if (netlistToStdout && netlistRun)
            text += netlistRun->netlist;
        const std::lock_guard lock(outMutex);
        if (SignalWatch::Caught())
            return;
        ready[row] = std::move(text);
        if (result.failed) {
            failures[row] = result;
            worst = ExitSimulationFailed;
        }
        sendReady();
    });
    out.Flush();
    if (SignalWatch::Caught())
        return ReportInterruption(nextRow, rows);
    return worst;
}
