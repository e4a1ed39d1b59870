#include "verifycommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "calc/numbertext.h"
#include "calculationcommand.h"
#include "commandline.h"
#include "exitstatus.h"
#include "outcomewriter.h"
#include "outputbuffer.h"
#include "sim/designsetup.h"
#include "sim/ratings.h"
#include "sim/simdefaults.h"
#include "sim/sizing.h"
#include "sim/verification.h"
#include "sim/workerpool.h"
#include "usageerror.h"
#include "utf8text.h"
#include "verifyreportfile.h"

namespace {

constexpr std::string_view SimulationOptions[] = {
    "--transformer", "--va", "--secondary", "--regulation", "--winding-resistance", "--mains-tolerance",
    "--copper-rise", "--esr", "--inductor-resistance", "--leakage-inductance", "--jobs", "--waveforms", "--netlist", "--worker", "--report",
};
constexpr std::string_view Flags[] = {"--json"};
constexpr std::string_view CornerNames[] = {"low", "rated", "high", "switchOn"};

std::optional<double> Number(const CommandLine& line, std::string_view option, double minimum, bool inclusive)
{
    const auto text = line.Value(option);
    if (!text)
        return std::nullopt;
    if (!IsNumericText(*text))
        throw UsageError(std::string(option) + ": '" + Echo(*text) + "' is not a number");
    const double value = std::stod(std::string(*text));
    if (!std::isfinite(value) || value < minimum || (!inclusive && value == minimum))
        throw UsageError(std::string(option) + ": '" + Echo(*text) + "' is out of range");
    return value;
}

std::string CornerOf(std::string_view option, std::string_view text)
{
    for (const std::string_view corner : CornerNames)
        if (text == corner)
            return std::string(corner);
    throw UsageError(std::string(option) + ": '" + Echo(text) + "' is not low, rated, high or switchOn");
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
    const std::string text = out.TakeText();
    std::ofstream file(path, std::ios::binary);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file)
        throw OutputError("cannot write " + Echo(path));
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
    for (const PointResult& c : corners)
        if (!c.netlist.empty())
            out.Append("netlist of the " + c.corner + " corner\n" + c.netlist);
    if (switchOn && !switchOn->netlist.empty())
        out.Append("netlist of the switch-on run\n" + switchOn->netlist);
}

}  // namespace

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
    const bool json = line.Has("--json");

    const CalculationSetup setup = ReadCalculationSetup(page, line);
    if (setup.swept)
        throw UsageError("verify and size take single values, not a range");

    // The simulation's own choices.
    TransformerType type = TransformerType::Toroidal;
    if (const auto text = line.Value("--transformer")) {
        if (*text == "ei")
            type = TransformerType::Ei;
        else if (*text != "toroidal")
            throw UsageError("--transformer: '" + Echo(*text) + "' is not toroidal or ei");
    }
    const auto va = Number(line, "--va", 0.0, false);
    const auto secondary = Number(line, "--secondary", 0.0, false);
    const auto regulation = Number(line, "--regulation", 0.0, true);
    const auto winding = Number(line, "--winding-resistance", 0.0, true);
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
    std::optional<std::pair<std::string, std::string>> waveforms;
    if (const auto text = line.Value("--waveforms")) {
        const std::size_t colon = text->find(':');
        if (colon == std::string_view::npos || colon + 1 >= text->size())
            throw UsageError("--waveforms: give CORNER:FILE.csv");
        waveforms = {CornerOf("--waveforms", text->substr(0, colon)), std::string(text->substr(colon + 1))};
    }
    std::optional<std::string> netlist;
    if (const auto text = line.Value("--netlist"))
        netlist = CornerOf("--netlist", *text);
    const std::string workerPath = std::string(line.Value("--worker").value_or(DefaultWorkerPath()));
    std::optional<std::string> report;
    if (const auto text = line.Value("--report")) {
        if (mode == VerifyMode::Size)
            throw UsageError("--report goes with verify");
        report = std::string(*text);
    }

    // The quick method first, exactly as the page computes it.
    EngineState engine;
    PageOutcome outcome;
    if (const InputRule* refusal = FirstRefusal(page, setup.values, setup.given))
        Refuse(*refusal, outcome);
    else
        page.calculate(setup.values, page.circuitNameOf(setup.circuit), setup.diodeSelectMode,
                       setup.diodeSeriesName, engine, outcome);
    auto quickOutput = [&](OutputFormat format) {
        OutputBuffer buffer;
        OutcomeWriter writer(buffer, page, setup.circuit, format, std::nullopt);
        writer.Begin(setup.values);
        writer.Write(setup.values, outcome, engine.Conduction);
        return buffer.TakeText();
    };
    const std::string quickText = quickOutput(json ? OutputFormat::Json : OutputFormat::Table);

    OutputBuffer out(stdout);
    // The document heads the JSON output and the report alike.
    Json document;
    if (json || report) {
        const Json quick = Json::parse(json ? quickText : quickOutput(OutputFormat::Json));
        document["page"] = quick.at("page");
        document["circuit"] = quick.at("circuit");
        document["inputs"] = quick.at("inputs");
        Json q{{"status", quick.at("status")}, {"results", quick.at("results")}};
        if (quick.contains("DiodeDrop"))
            q["DiodeDrop"] = quick.at("DiodeDrop");
        q["conduction"] = quick.at("conduction");
        q["messages"] = quick.at("messages");
        document["quick"] = q;
    }
    // Without the quick method's figures there is no design to simulate.
    if (outcome.end != CalculationEnd::Completed) {
        if (json)
            out.Append(document.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
        else
            out.Append(quickText);
        out.Flush();
        return ExitStatusOf(outcome.end);
    }

    SimulationChoices choices;
    choices.type = type;
    choices.mainsTolerancePercent = Number(line, "--mains-tolerance", 0.0, true);
    choices.copperRise = Number(line, "--copper-rise", 0.0, true);
    choices.esr = Number(line, "--esr", 0.0, true);
    choices.inductorResistance = Number(line, "--inductor-resistance", 0.0, true);
    choices.leakageInductance = Number(line, "--leakage-inductance", 0.0, true);
    if (choices.mainsTolerancePercent && *choices.mainsTolerancePercent >= 100.0)
        throw UsageError("--mains-tolerance: below 100 %");
    // The core's own outcome of the same inputs, as the window holds it.
    EngineState coreEngine;
    const std::string circuitName = page.circuitNameOf(setup.circuit);
    QuickFigures quickFigures;
    DesignInputs inputs;
    if (regulated) {
        const RegulatedOutcome core = CalculateRegulatedSupply(RegulatedInputsOf(setup.values), circuitName,
                                                               setup.diodeSelectMode, setup.diodeSeriesName, coreEngine);
        inputs = RegulatedDesignInputs(circuitName, RegulatedInputsOf(setup.values), setup.diodeSelectMode,
                                       setup.diodeSeriesName, core, choices);
        quickFigures = QuickFiguresOf(*core.result);
    } else {
        const RectifierOutcome core = CalculateRectifierPower(PowerInputsOf(setup.values), circuitName,
                                                              setup.diodeSelectMode, setup.diodeSeriesName, coreEngine);
        inputs = PowerDesignInputs(circuitName, PowerInputsOf(setup.values), setup.diodeSelectMode,
                                   setup.diodeSeriesName, core, choices);
        quickFigures = QuickFiguresOf(*core.result);
    }
    const DesignSetup design(inputs, defaults);

    WorkerPool pool(WorkerOptions{workerPath, jobs, defaults.workerSeconds, {}});
    if (const std::string missing = pool.Unavailable(); !missing.empty()) {
        std::fprintf(stderr, "volmira-calc: %s\n", missing.c_str());
        return ExitSimulationFailed;
    }

    std::optional<GivenTransformer> given;
    if (va)
        given = GivenTransformer{type, *va, *secondary, regulation, winding};
    const VerificationResult result =
        mode == VerifyMode::Size ? RunSizing(design, type, pool)
                                 : RunVerification(design, given, pool, waveforms.has_value() || report.has_value(),
                                                   netlist.value_or(""));
    if (waveforms) {
        const PointResult* r = nullptr;
        if (waveforms->first == "switchOn")
            r = result.switchOn ? &*result.switchOn : nullptr;
        else
            for (const PointResult& c : result.corners)
                if (c.corner == waveforms->first)
                    r = &c;
        if (r && r->waveforms)
            WriteWaveforms(waveforms->second, *r->waveforms);
    }

    if (json || report)
        for (const auto& [key, value] : result.json.items())
            document[key] = value;
    if (report)
        WriteVerifyReportFile(*report, document, quickFigures, design.CentreTap(), result);
    if (json) {
        out.Append(document.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
    } else {
        WriteTable(out, quickText, result.sizing && !result.sizing->failed ? result.sizing : std::nullopt,
                   result.transformer, design.CentreTap(), result.corners, result.switchOn, result.ratings,
                   design.Assumptions());
    }
    out.Flush();
    if (result.failed) {
        // One line per distinct reason: a missing library fails every run alike.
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
        for (const auto& [reason, runs] : reasons)
            std::fprintf(stderr, "volmira-calc: the simulation failed (%s): %s\n", runs.c_str(), reason.c_str());
        return ExitSimulationFailed;
    }
    return ExitResults;
}
