#include "verifycommand.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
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
#include "sim/workerpool.h"
#include "usageerror.h"

namespace {

constexpr std::string_view SimulationOptions[] = {
    "--transformer", "--va", "--secondary", "--regulation", "--winding-resistance", "--mains-tolerance",
    "--copper-rise", "--esr", "--inductor-resistance", "--jobs", "--waveforms", "--netlist", "--worker",
};
constexpr std::string_view Flags[] = {"--json"};
constexpr std::string_view CornerNames[] = {"low", "rated", "high", "switchOn"};

std::optional<double> Number(const CommandLine& line, std::string_view option, double minimum, bool inclusive)
{
    const auto text = line.Value(option);
    if (!text)
        return std::nullopt;
    if (!IsNumericText(*text))
        throw UsageError(std::string(option) + ": '" + std::string(*text) + "' is not a number");
    const double value = std::stod(std::string(*text));
    if (!std::isfinite(value) || value < minimum || (!inclusive && value == minimum))
        throw UsageError(std::string(option) + ": '" + std::string(*text) + "' is out of range");
    return value;
}

std::string CornerOf(std::string_view option, std::string_view text)
{
    for (const std::string_view corner : CornerNames)
        if (text == corner)
            return std::string(corner);
    throw UsageError(std::string(option) + ": '" + std::string(text) + "' is not low, rated, high or switchOn");
}

// The diode family the quick method's drop came from; empty for an entered drop.
std::string DiodeSeriesUsed(const CalculationSetup& setup, const PageOutcome& outcome, float current)
{
    if (!outcome.newDiodeDrop)
        return {};
    if (setup.diodeSelectMode != DiodeBySeries)
        return std::string(current > 1.0f ? Diode1N5400Series : Diode1N4000Series);
    return setup.diodeSeriesName;
}

std::optional<float> ResultOf(const PageOutcome& outcome, ResultField field)
{
    const auto& result = outcome.results[static_cast<std::size_t>(field)];
    if (!result)
        return std::nullopt;
    return result->value;
}

DesignInputs MakeDesignInputs(bool regulated, const CalculationSetup& setup, const PageOutcome& outcome)
{
    const InputValues& v = setup.values;
    DesignInputs in;
    in.page = regulated ? SimPage::Regulated : SimPage::Power;
    in.circuit = setup.circuit;
    const std::size_t drop = regulated ? RegulatedDiodeDrop : PowerDiodeDrop;
    const float current = v[regulated ? RegulatedOutputCurrent : PowerOutputCurrent];
    in.diodeDrop = outcome.newDiodeDrop.value_or(v[drop]);
    in.diodeSeries = DiodeSeriesUsed(setup, outcome, current);
    in.outputCurrent = current;
    in.quickSecondaryVoltage = ResultOf(outcome, ResultField::SecondaryVoltage).value_or(0.0f);
    in.quickTransformerPower = ResultOf(outcome, ResultField::TransformerPower).value_or(0.0f);
    if (regulated) {
        in.ratedMains = v[RegulatedRatedVoltage];
        in.lowestMains = v[RegulatedLowestVoltage];
        in.frequency = v[RegulatedFrequency];
        in.regulatorDropout = v[RegulatedRegulatorDrop];
        in.outputVoltage = v[RegulatedOutputVoltage];
        in.capacitanceMicrofarad = v[RegulatedCapacitance];
    } else {
        in.ratedMains = v[PowerRatedVoltage];
        in.frequency = v[PowerFrequency];
        in.outputVoltage = v[PowerOutputVoltage];
        in.capacitanceMicrofarad = v[PowerCapacitance];
        // The LC filter of the quick method: three times the critical inductance
        // with the capacitance it gives for that.
        if (const auto lc = ResultOf(outcome, ResultField::CriticalInductance)) {
            in.inductanceMillihenry = 3.0 * *lc;
            in.capacitanceMicrofarad = ResultOf(outcome, ResultField::CapacitanceAt3Lc).value_or(0.0f);
        }
    }
    return in;
}

Json CornerJson(const PointResult& r)
{
    Json json{{"name", r.corner},
              {"status", r.completed ? "completed" : "failed"},
              {"messages", r.messages},
              {"model", ToJson(r.model)}};
    if (r.completed) {
        json["figures"] = ToJson(r.figures);
        if (r.figures.rails.size() > 1)
            json["rails"] = RailsToJson(r.figures);
    }
    if (!r.netlist.empty())
        json["netlist"] = r.netlist;
    return json;
}

Json SwitchOnJson(const PointResult& r)
{
    Json json{{"status", r.completed ? "completed" : "failed"}, {"messages", r.messages}};
    if (r.inrushPeak)
        json["inrushPeak"] = *r.inrushPeak;
    if (r.switchOnCapacitorPeak)
        json["capacitorPeak"] = *r.switchOnCapacitorPeak;
    json["model"] = ToJson(r.model);
    if (!r.netlist.empty())
        json["netlist"] = r.netlist;
    return json;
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
        throw OutputError("cannot write " + path);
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
        throw UsageError("unknown page '" + std::string(pageName) + "' (power or regulated)");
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
            throw UsageError("--transformer: '" + std::string(*text) + "' is not toroidal or ei");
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
    const int jobs = static_cast<int>(Number(line, "--jobs", 1.0, true).value_or(1.0));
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

    // The quick method first, exactly as the page computes it.
    EngineState engine;
    PageOutcome outcome;
    if (const InputRule* refusal = FirstRefusal(page, setup.values, setup.given))
        Refuse(*refusal, outcome);
    else
        page.calculate(setup.values, page.circuitNameOf(setup.circuit), setup.diodeSelectMode,
                       setup.diodeSeriesName, engine, outcome);
    OutputBuffer quickOut;
    OutcomeWriter quickWriter(quickOut, page, setup.circuit, json ? OutputFormat::Json : OutputFormat::Table,
                              std::nullopt);
    quickWriter.Begin(setup.values);
    quickWriter.Write(setup.values, outcome, engine.Conduction);
    const std::string quickText = quickOut.TakeText();

    OutputBuffer out(stdout);
    Json document;
    if (json) {
        const Json quick = Json::parse(quickText);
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
            out.Append(document.dump() + "\n");
        else
            out.Append(quickText);
        out.Flush();
        return ExitStatusOf(outcome.end);
    }

    DesignInputs inputs = MakeDesignInputs(regulated, setup, outcome);
    inputs.type = type;
    inputs.mainsTolerancePercent = Number(line, "--mains-tolerance", 0.0, true).value_or(defaults.mainsTolerancePercent);
    inputs.copperRise = Number(line, "--copper-rise", 0.0, true).value_or(defaults.copperRise);
    inputs.esr = Number(line, "--esr", 0.0, true);
    inputs.inductorResistance = Number(line, "--inductor-resistance", 0.0, true);
    if (inputs.mainsTolerancePercent >= 100.0)
        throw UsageError("--mains-tolerance: below 100 %");
    const DesignSetup design(inputs, defaults);

    WorkerPool pool(WorkerOptions{workerPath, jobs, defaults.workerSeconds, {}});
    if (const std::string missing = pool.Unavailable(); !missing.empty()) {
        std::fprintf(stderr, "volmira-calc: %s\n", missing.c_str());
        return ExitSimulationFailed;
    }

    std::optional<SizingResult> sizing;
    TransformerChoice transformer;
    if (va) {
        transformer = design.Transformer(type, *va, *secondary, regulation, winding);
    } else {
        sizing = SizeTransformer(design, type, pool);
        transformer = sizing->transformer;
    }

    std::vector<PointResult> corners;
    std::optional<PointResult> switchOn;
    std::optional<Ratings> ratings;
    bool failed = sizing && sizing->failed;
    if (failed) {
        corners.push_back(sizing->failure);
    } else if (mode == VerifyMode::Size) {
        corners = sizing->points;
    } else {
        std::vector<PointRequest> requests;
        for (const Corner corner : {Corner::Low, Corner::Rated, Corner::High})
            requests.push_back(design.CornerRequest(transformer, corner));
        requests.push_back(design.SwitchOnRequest(transformer));
        for (PointRequest& request : requests) {
            request.waveforms = waveforms && waveforms->first == request.corner;
            request.netlist = netlist && *netlist == request.corner;
        }
        std::vector<PointResult> results = pool.Run(requests);
        switchOn = results.back();
        results.pop_back();
        corners = std::move(results);
        bool allCompleted = switchOn->completed;
        for (const PointResult& c : corners)
            allCompleted = allCompleted && c.completed;
        failed = !allCompleted;
        if (allCompleted)
            ratings = ComputeRatings(design, corners, *switchOn, design.NoLoadPeak(transformer));
        if (waveforms) {
            const PointResult& r = waveforms->first == "switchOn" ? *switchOn
                                   : corners[waveforms->first == "low" ? 0 : (waveforms->first == "rated" ? 1 : 2)];
            if (r.waveforms)
                WriteWaveforms(waveforms->second, *r.waveforms);
        }
    }

    if (json) {
        Json usedDefaults = design.UsedDefaults();
        usedDefaults["tables"] = ToJson(defaults);
        document["defaults"] = usedDefaults;
        Json cornerArray = Json::array();
        for (const PointResult& c : corners)
            cornerArray.push_back(CornerJson(c));
        document["corners"] = cornerArray;
        if (switchOn)
            document["switchOn"] = SwitchOnJson(*switchOn);
        if (mode == VerifyMode::Verify)
            document["ratings"] = ratings ? ToJson(*ratings) : Json(nullptr);
        document["assumptions"] = design.Assumptions();
        if (sizing && !sizing->failed)
            document["sizing"] = ToJson(*sizing);
        out.Append(document.dump() + "\n");
    } else {
        WriteTable(out, quickText, sizing && !sizing->failed ? sizing : std::nullopt, transformer, design.CentreTap(),
                   corners, switchOn, ratings, design.Assumptions());
    }
    out.Flush();
    if (failed) {
        for (const PointResult& c : corners)
            if (!c.completed && !c.messages.empty())
                std::fprintf(stderr, "volmira-calc: the %s simulation failed: %s\n", c.corner.c_str(),
                             c.messages.back().c_str());
        if (switchOn && !switchOn->completed && !switchOn->messages.empty())
            std::fprintf(stderr, "volmira-calc: the switch-on simulation failed: %s\n",
                         switchOn->messages.back().c_str());
        return ExitSimulationFailed;
    }
    return ExitResults;
}
