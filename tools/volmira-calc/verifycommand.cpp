#include "verifycommand.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <variant>
#include <vector>

#include "calc/numbertext.h"
#include "calc/singleprecision.h"
#include "calculationcommand.h"
#include "commandline.h"
#include "exitstatus.h"
#include "interruption.h"
#include "optionnumber.h"
#include "outcomewriter.h"
#include "outputbuffer.h"
#include "outputfile.h"
#include "sim/designsetup.h"
#include "sim/inrushfit.h"
#include "sim/inputlimits.h"
#include "sim/quickdesign.h"
#include "sim/signalwatch.h"
#include "sim/simdefaults.h"
#include "sim/sweep.h"
#include "sim/tolerancecsv.h"
#include "sim/verification.h"
#include "sim/workerpool.h"
#include "switchonoptions.h"
#include "thermaloptions.h"
#include "toleranceoptions.h"
#include "toleranceoutput.h"
#include "usageerror.h"
#include "utf8text.h"
#include "verifyoutput.h"
#include "verifyreportfile.h"

namespace {

constexpr std::string_view SimulationOptions[] = {
    "--transformer", "--va", "--secondary", "--regulation", "--winding-resistance", "--mains-tolerance",
    "--copper-rise", "--esr", "--inductor-resistance", "--leakage-inductance", "--jobs", "--waveforms", "--netlist", "--worker", "--report",
    "--time-limit", "--current-corner", "--regulator", "--regulator-input-limit",
};
constexpr std::string_view Flags[] = {"--json", "--csv"};
constexpr std::string_view CornerNames[] = {"low", "rated", "high", "switchOn", "sample", "sampleRated"};
// The runs of a sample run again (--sample): at its own mains, at rated mains.
bool IsSampleRun(std::string_view run)
{
    return run == "sample" || run == "sampleRated";
}
// The options that write a file of one verified design.
constexpr std::string_view FileOptions[] = {"--waveforms", "--netlist", "--report"};

std::string CornerOf(std::string_view option, std::string_view text)
{
    for (const std::string_view corner : CornerNames)
        if (text == corner)
            return std::string(corner);
    throw UsageError(std::string(option) + ": '" + Echo(text) +
                     "' is not low, rated, high, switchOn, sample or sampleRated");
}

// A file of one run: the run's corner and the file's path.
using CornerFileChoice = std::pair<std::string, std::string>;

// "--waveforms CORNER:FILE.csv", "--netlist CORNER:FILE": the run and the file.
std::optional<CornerFileChoice> CornerFile(const CommandLine& line, std::string_view option, std::string_view form)
{
    const auto text = line.Value(option);
    if (!text)
        return std::nullopt;
    const std::size_t colon = text->find(':');
    if (colon == std::string_view::npos || colon + 1 >= text->size())
        throw UsageError(std::string(option) + ": give " + std::string(form));
    return std::pair{CornerOf(option, text->substr(0, colon)), std::string(text->substr(colon + 1))};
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

// A simulated sweep runs every point in full: a curve, not a batch job.
constexpr std::size_t MaxVerifySweepPoints = 200;

// What the command line asks of a verify or size, read and checked before
// the first calculation.
struct VerifyOptions {
    VerifyMode mode = VerifyMode::Verify;
    const PageDescription* page = nullptr;
    OutputFormat format = OutputFormat::Table;
    CalculationSetup setup;
    std::size_t rows = 1;
    std::optional<GivenTransformer> given;  // none: the transformer is sized
    int jobs = 1;
    std::optional<CornerFileChoice> waveforms;
    std::optional<CornerFileChoice> netlist;
    bool netlistToStdout = false;
    std::optional<std::string> report;
    double timeLimit = 0.0;
    std::string workerPath;
    SimulationChoices choices;
    std::optional<ToleranceChoices> tolerance;  // --monte-carlo
    std::optional<SampleFile> sample;           // --sample
    std::optional<MeasuredInrush> measured;     // --measured-inrush
};

const PageDescription& PageOf(std::span<char* const> arguments)
{
    if (arguments.empty())
        throw UsageError("verify and size need a page: power or regulated");
    const std::string_view pageName = arguments.front();
    const std::optional<Page> named = PageNamed(pageName);
    if (!named)
        throw UsageError("unknown page '" + Echo(pageName) + "' (power or regulated)");
    return PageDescriptionOf(*named);
}

OutputFormat FormatOf(const CommandLine& line)
{
    if (line.Has("--json") && line.Has("--csv"))
        throw UsageError("--json and --csv exclude each other");
    return line.Has("--json") ? OutputFormat::Json : (line.Has("--csv") ? OutputFormat::Csv : OutputFormat::Table);
}

// An option of two words: false for the first (or none), true for the second.
bool SecondWord(const CommandLine& line, std::string_view option, std::string_view first, std::string_view second)
{
    const auto text = line.Value(option);
    if (text && *text != first && *text != second)
        throw UsageError(std::string(option) + ": '" + Echo(*text) + "' is not " + std::string(first) + " or " +
                         std::string(second));
    return text && *text == second;
}

TransformerType TransformerTypeOf(const CommandLine& line)
{
    return SecondWord(line, "--transformer", "toroidal", "ei") ? TransformerType::Ei : TransformerType::Toroidal;
}

// The transformer verify is given; none for size and for a verify that
// sizes one first.
std::optional<GivenTransformer> GivenTransformerOf(const CommandLine& line, VerifyMode mode, TransformerType type)
{
    const auto va = NumberIn(line, "--va", SimulationLimits::Va);
    const auto secondary = NumberIn(line, "--secondary", SimulationLimits::SecondaryVoltage);
    const auto regulation = NumberIn(line, "--regulation", SimulationLimits::Regulation);
    const auto winding = NumberIn(line, "--winding-resistance", SimulationLimits::WindingResistance);
    if (va.has_value() != secondary.has_value())
        throw UsageError("--va and --secondary go together");
    if ((regulation || winding) && !va)
        throw UsageError("--regulation and --winding-resistance need --va and --secondary");
    if (regulation && winding)
        throw UsageError("--regulation and --winding-resistance exclude each other");
    if (mode == VerifyMode::Size && va)
        throw UsageError("size chooses the transformer itself; give --va and --secondary to verify");
    if (!va)
        return std::nullopt;
    return GivenTransformer{type, *va, *secondary, regulation, winding};
}

// The files of one verified design: size writes none of them.
void ReadFileOptions(const CommandLine& line, VerifyOptions& options)
{
    for (const std::string_view option : FileOptions) {
        if (options.mode == VerifyMode::Size && line.Value(option))
            throw UsageError(std::string(option) + " goes with verify");
        if (options.setup.swept && line.Value(option))
            throw UsageError(std::string(option) + " takes single values, not a range");
    }
    options.waveforms = CornerFile(line, "--waveforms", "CORNER:FILE.csv");
    options.netlist = CornerFile(line, "--netlist", "CORNER:FILE (FILE - for standard output)");
    options.netlistToStdout = options.netlist && options.netlist->second == "-";
    if (const auto text = line.Value("--report"))
        options.report = std::string(*text);
}

// A folder or a pipe in a file's place is refused before hours of simulation.
void CheckFileTargets(const VerifyOptions& options)
{
    if (options.waveforms)
        CheckOutputTarget(options.waveforms->second);
    if (options.netlist && !options.netlistToStdout)
        CheckOutputTarget(options.netlist->second);
    if (options.report)
        CheckOutputTarget(*options.report);
    if (options.tolerance && options.tolerance->samplesFile)
        CheckOutputTarget(*options.tolerance->samplesFile);
}

// The checks a tolerance analysis and a sample run again share.
void CheckOneDesignDocument(const VerifyOptions& options, const std::string& option)
{
    if (options.mode == VerifyMode::Size)
        throw UsageError(option + " goes with verify");
    if (options.setup.swept)
        throw UsageError(option + " takes single values, not a range");
    if (options.format == OutputFormat::Table)
        throw UsageError(option + " writes --json or --csv");
}

// A tolerance analysis is of one verified design, written as a document or a table.
void ReadTolerance(const CommandLine& line, VerifyOptions& options)
{
    options.tolerance = ReadToleranceChoices(line, options.page->page == Page::Regulated);
    if (options.tolerance)
        CheckOneDesignDocument(options, "--monte-carlo");
    options.sample = ReadSampleFile(line);
    if (options.sample)
        CheckOneDesignDocument(options, "--sample");
    // A sample's deck is of its own runs, and only of them.
    if (options.netlist && IsSampleRun(options.netlist->first) != options.sample.has_value())
        throw UsageError(options.sample ? "--netlist with --sample: give sample:FILE or sampleRated:FILE"
                                        : "--netlist " + options.netlist->first + ":FILE goes with --sample");
}

// A measured inrush is of the transformer at hand, in one design.
void ReadMeasuredInrush(const CommandLine& line, VerifyOptions& options)
{
    options.measured = ReadMeasuredInrush(line);
    if (!options.measured)
        return;
    if (options.mode == VerifyMode::Size)
        throw UsageError("--measured-inrush goes with verify");
    if (options.choices.switchOn.leftOut)
        throw UsageError("--measured-inrush is fitted by switch-on runs: leave out --no-switch-on");
    if (!options.given)
        throw UsageError("--measured-inrush needs the transformer it was measured on: give --va and --secondary");
    if (options.setup.swept)
        throw UsageError("--measured-inrush takes single values, not a range");
}

VerifyOptions ReadVerifyOptions(VerifyMode mode, std::span<char* const> arguments)
{
    VerifyOptions options;
    options.mode = mode;
    options.page = &PageOf(arguments);
    const PageDescription& page = *options.page;
    std::vector<std::string_view> valueOptions = CalculationOptions(page);
    valueOptions.insert(valueOptions.end(), std::begin(SimulationOptions), std::end(SimulationOptions));
    valueOptions.insert(valueOptions.end(), ThermalOptionNames().begin(), ThermalOptionNames().end());
    valueOptions.insert(valueOptions.end(), SwitchOnOptionNames().begin(), SwitchOnOptionNames().end());
    valueOptions.insert(valueOptions.end(), ToleranceOptionNames().begin(), ToleranceOptionNames().end());
    std::vector<std::string_view> flags(std::begin(Flags), std::end(Flags));
    flags.insert(flags.end(), ThermalFlagNames().begin(), ThermalFlagNames().end());
    flags.insert(flags.end(), SwitchOnFlagNames().begin(), SwitchOnFlagNames().end());
    const CommandLine line(arguments.subspan(1), OptionSpec{valueOptions, flags, 0, ToleranceRepeatableNames()});
    options.format = FormatOf(line);
    options.setup = ReadCalculationSetup(page, line);
    options.rows = options.setup.swept ? options.setup.range.rows : 1;
    if (options.rows > MaxVerifySweepPoints)
        throw UsageError(std::string(page.inputs[*options.setup.swept].option) + ": a simulated sweep has at most " +
                         std::to_string(MaxVerifySweepPoints) + " points, not " + std::to_string(options.rows));

    // The simulation's own choices.
    options.choices.type = TransformerTypeOf(line);
    options.given = GivenTransformerOf(line, mode, options.choices.type);
    // One worker per core unless fewer are asked for; never more.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    options.jobs = std::min(cores, static_cast<int>(std::min(Number(line, "--jobs", 1.0, true).value_or(cores), 1e6)));
    ReadFileOptions(line, options);
    ReadTolerance(line, options);
    options.timeLimit =
        NumberIn(line, "--time-limit", SimulationLimits::WorkerTime).value_or(DefaultSimDefaults().workerSeconds);
    CheckFileTargets(options);
    options.workerPath = std::string(line.Value("--worker").value_or(DefaultWorkerPath()));
    SimulationChoices& choices = options.choices;
    choices.mainsTolerancePercent = NumberIn(line, "--mains-tolerance", SimulationLimits::MainsTolerance);
    choices.copperRise = NumberIn(line, "--copper-rise", SimulationLimits::CopperRise);
    choices.esr = NumberIn(line, "--esr", SimulationLimits::Esr);
    choices.inductorResistance = NumberIn(line, "--inductor-resistance", SimulationLimits::InductorResistance);
    choices.leakageInductance = NumberIn(line, "--leakage-inductance", SimulationLimits::LeakageInductance);
    choices.currentAtHighMains = SecondWord(line, "--current-corner", "rated", "high");
    if (page.page != Page::Regulated && (line.Value("--regulator") || line.Value("--regulator-input-limit")))
        throw UsageError("--regulator and --regulator-input-limit are for the regulated page");
    choices.regulator =
        SecondWord(line, "--regulator", "fixed", "adjustable") ? RegulatorType::Adjustable : RegulatorType::Fixed;
    choices.regulatorInputLimit = Number(line, "--regulator-input-limit", 0.0, false);
    choices.thermal = ReadThermalInputs(line, page.page == Page::Regulated);
    choices.switchOn = ReadSwitchOnInputs(line);
    // A file of the switch-on run asks for the run.
    for (const auto& [file, option] :
         {std::pair{&options.waveforms, "--waveforms"}, std::pair{&options.netlist, "--netlist"}})
        if (choices.switchOn.leftOut && *file && (*file)->first == "switchOn")
            throw UsageError(std::string(option) + " switchOn needs the switch-on runs: leave out --no-switch-on");
    ReadProtectionInputs(line, choices);
    ReadMeasuredInrush(line, options);
    return options;
}

// The quick method first, exactly as the page computes it; the points of a
// sweep follow each other as successive calculations do, sharing one engine
// state.
std::vector<VerifyPoint> CalculatePoints(const VerifyOptions& options)
{
    const PageDescription& page = *options.page;
    const std::size_t rows = options.rows;
    CalculationSetup setup = options.setup;
    const DiodeChoice diode{setup.diodeSelectMode, setup.diodeSeriesName};
    std::vector<VerifyPoint> points(rows);
    EngineState engine;
    for (std::size_t row = 0; row < rows; ++row) {
        VerifyPoint& point = points[row];
        if (setup.swept)
            setup.values[*setup.swept] = RoundToSingle(setup.range.ValueAt(row));
        point.values = setup.values;
        // One calculation gives both the page's outcome and the design.
        std::optional<QuickDesign> quick;
        if (const InputRule* refusal = FirstRefusal(page, point.values, setup.given)) {
            Refuse(*refusal, point.outcome);
        } else {
            const QuickInputs inputs{page.page, setup.circuit, PowerInputsOf(point.values),
                                     RegulatedInputsOf(point.values)};
            quick = DesignOfPage(inputs, diode, engine, options.choices);
            std::visit(
                [&point](const auto& outcome) {
                    TakeOutcome(outcome, point.outcome);
                    if (outcome.result)
                        point.quickFigures = QuickFiguresOf(*outcome.result);
                },
                quick->outcome);
            // A value the simulation cannot take ends the point as a page's refusal does.
            if (!quick->refusal.empty())
                Refuse("数据输入提示", quick->refusal, point.outcome);
        }
        point.conduction = engine.Conduction;
        if (quick && quick->design)
            point.design = std::make_unique<DesignSetup>(*quick->design, DefaultSimDefaults());
    }
    return points;
}

// The measured inrush fitted first; each design is then verified with the
// air reactance it gave. The exit status to end with when there is no fit,
// none to go on.
std::optional<int> FitMeasuredInrush(const VerifyOptions& options, const WorkerOptions& workers,
                                     std::vector<VerifyPoint>& points)
{
    if (!options.measured)
        return std::nullopt;
    WorkerPool pool(workers);
    for (VerifyPoint& point : points) {
        if (!point.design)
            continue;
        const TransformerChoice transformer = TransformerOf(*point.design, *options.given);
        InrushFit fit = FitAirReactance(*point.design, transformer, *options.measured, pool);
        if (fit.outcome != InrushFitOutcome::Fitted) {
            std::fprintf(stderr, "volmira-calc: no air reactance fitted: %s\n", fit.message.c_str());
            return fit.outcome == InrushFitOutcome::Failed ? ExitSimulationFailed : ExitStop;
        }
        std::fprintf(stderr,
                     "volmira-calc: air reactance %.4g of U1^2/S fitted to the measured inrush %.4g A "
                     "(simulated %.4g A, %zu runs)\n",
                     fit.airReactance, fit.measured.peak, fit.simulatedPeak, fit.runs.size());
        DesignInputs inputs = point.design->Inputs();
        inputs.switchOn.airReactance = fit.airReactance;
        inputs.switchOn.airReactanceFitted = true;
        point.design = std::make_unique<DesignSetup>(inputs, DefaultSimDefaults());
        point.inrushFit = std::move(fit);
    }
    return std::nullopt;
}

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

using FailureReasons = std::vector<std::pair<std::string, std::string>>;  // reason, the runs it ended

// A failed run's reason: a line of its own, or one more run of a reason told.
void AddReason(FailureReasons& reasons, const std::string& run, const std::vector<std::string>& messages)
{
    if (messages.empty())
        return;
    for (auto& [reason, runs] : reasons)
        if (reason == messages.back()) {
            runs += ", " + run;
            return;
        }
    reasons.emplace_back(messages.back(), run);
}

// The runs a failed verification lost, one line per distinct reason: a
// missing library fails every run alike.
void TellFailures(const VerifyOptions& options, const InputValues& values, const VerificationResult& result)
{
    FailureReasons reasons;
    for (const PointResult& c : result.corners)
        if (!c.completed)
            AddReason(reasons, c.corner, c.messages);
    if (result.switchOn && !result.switchOn->completed)
        AddReason(reasons, "switchOn", result.switchOn->messages);
    const std::optional<std::size_t> swept = options.setup.swept;
    const std::string where = swept ? std::string(options.page->inputs[*swept].option.substr(2)) + " " +
                                          NumberToText(values[*swept]) + ": "
                                    : std::string();
    for (const auto& [reason, runs] : reasons)
        std::fprintf(stderr, "volmira-calc: %sthe simulation failed (%s): %s\n", where.c_str(), runs.c_str(),
                     reason.c_str());
}

// The points go out in input order, each as soon as it and all before it
// have ended; a failed simulation's reasons follow its point.
class OrderedOutput {
public:
    OrderedOutput(const VerifyOptions& options, const std::vector<VerifyPoint>& points)
        : options_(options), points_(points), ready_(points.size()), failures_(points.size())
    {
    }

    void Append(std::string_view text) { out_.Append(text); }
    // A point's text, and its result when the simulation failed; nothing
    // once a signal was caught.
    void Put(std::size_t row, std::string text, const VerificationResult* failure)
    {
        const std::lock_guard lock(mutex_);
        if (SignalWatch::Caught())
            return;
        ready_[row] = std::move(text);
        if (failure)
            failures_[row] = *failure;
        while (sent_ < ready_.size() && ready_[sent_]) {
            out_.Append(*ready_[sent_]);
            ready_[sent_].reset();
            if (failures_[sent_])
                TellFailures(options_, points_[sent_].values, *failures_[sent_]);
            ++sent_;
            out_.Flush();
        }
    }
    void Flush() { out_.Flush(); }
    std::size_t Sent() const { return sent_; }

private:
    const VerifyOptions& options_;
    const std::vector<VerifyPoint>& points_;
    OutputBuffer out_{stdout};
    std::mutex mutex_;
    std::vector<std::optional<std::string>> ready_;
    std::vector<std::optional<VerificationResult>> failures_;
    std::size_t sent_ = 0;
};

// One command's points on their way out: those the quick method ended at
// once, the verified ones as the sweep hands them over.
class VerifyRun {
public:
    VerifyRun(const VerifyOptions& options, const std::vector<VerifyPoint>& points,
              std::optional<TolerancePlan> tolerance, const WorkerOptions& workers)
        : options_(options), points_(points), tolerance_(std::move(tolerance)), workers_(workers),
          formatter_(*options.page, options.setup.circuit, options.format, options.setup.swept, options.rows),
          output_(options, points)
    {
    }

    // The points without a design: they go out before any simulation.
    void SendUnverified()
    {
        if (!ToleranceCsv())
            output_.Append(formatter_.Header());
        for (std::size_t row = 0; row < points_.size(); ++row)
            if (!points_[row].design) {
                const int status = ExitStatusOf(points_[row].outcome.end);
                if (Severity(status) > Severity(worst_))
                    worst_ = status;
                output_.Put(row, PlainText(row, points_[row], nullptr), nullptr);
            }
        output_.Flush();
    }

    // The verification of the point in `row` has ended (on a thread of the
    // sweep's).
    void Verified(std::size_t row, const VerificationResult& result)
    {
        if (SignalWatch::Caught())
            return;
        const VerifyPoint& point = points_[row];
        WriteRunFiles(result);
        const bool tolerance = tolerance_ && !result.failed;
        // With a tolerance analysis the report waits for its page.
        if (!tolerance)
            WriteReport(point, result, nullptr);
        const bool sample = options_.sample && !result.failed;
        std::string text = tolerance ? ToleranceText(point, result)
                           : sample  ? SampleText(point, result)
                                     : PlainText(row, point, &result);
        if (options_.netlistToStdout && !sample)
            if (const PointResult* run = RunOf(result, options_.netlist->first))
                text += run->netlist;
        if (result.failed)
            anyFailed_ = true;
        output_.Put(row, std::move(text), result.failed ? &result : nullptr);
    }

    // The exit status once the sweep has ended: the worst of the points'.
    int Finish()
    {
        output_.Flush();
        if (SignalWatch::Caught())
            return ReportInterruption(output_.Sent(), points_.size());
        return anyFailed_ ? ExitSimulationFailed : worst_;
    }

private:
    // A tolerance analysis's CSV is its yields, a sample's its row, with a header of their own.
    bool ToleranceCsv() const
    {
        return (options_.tolerance || options_.sample) && options_.format == OutputFormat::Csv;
    }
    // The point as verify writes it without a tolerance analysis.
    std::string PlainText(std::size_t row, const VerifyPoint& point, const VerificationResult* result) const
    {
        return (ToleranceCsv() ? formatter_.Header() : std::string()) + formatter_.Text(row, point, result);
    }

    // The tolerance analysis of the verified design: its transformer's
    // samples, the document with its summary or the yields' CSV, and every
    // sample in the samples file.
    std::string ToleranceText(const VerifyPoint& point, const VerificationResult& result)
    {
        SweepRunner runner(workers_);
        const bool terminal = isatty(STDERR_FILENO) != 0;
        const auto progress = [terminal](std::size_t done, std::size_t all) {
            if (terminal)
                std::fprintf(stderr, "\rvolmira-calc: tolerance sample %zu of %zu", done, all);
        };
        const ToleranceResult tolerance = RunTolerance(*point.design, result.transformer, *tolerance_, runner, progress);
        if (terminal)
            std::fputc('\n', stderr);
        if (tolerance.failed > 0) {
            anyFailed_ = true;
            for (const ToleranceSample& s : tolerance.samples)
                if (s.failed) {
                    std::fprintf(stderr, "volmira-calc: %zu of %zu tolerance samples failed; sample %zu: %s\n",
                                 tolerance.failed, tolerance.samples.size(), s.index, s.reason.c_str());
                    break;
                }
        }
        // An interrupted analysis leaves its samples file unwritten, as its output.
        if (SignalWatch::Caught())
            return {};
        if (options_.tolerance->samplesFile)
            WriteOutputFile(*options_.tolerance->samplesFile, SamplesCsv(tolerance));
        if (options_.tolerance->worstSamplesFolder)
            WriteWorstSamples(*options_.tolerance->worstSamplesFolder, tolerance);
        WriteReport(point, result, &tolerance);
        if (options_.format == OutputFormat::Csv)
            return YieldCsv(tolerance);
        Json document = formatter_.Document(point, &result);
        document["tolerance"] = ToJson(tolerance);
        return document.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    }

    // One sample run again with the verified design's transformer: its runs,
    // figures and verdict beside the verification, or its row of the samples'
    // CSV; its deck where --netlist asks for one of its runs.
    std::string SampleText(const VerifyPoint& point, const VerificationResult& result)
    {
        WorkerPool pool(workers_);
        const std::string netlistRun = options_.netlist ? options_.netlist->first : std::string();
        const ToleranceResult single =
            RunSingleSample(*point.design, result.transformer, *options_.sample, pool, netlistRun);
        const ToleranceSample& s = single.samples.front();
        if (s.failed) {
            anyFailed_ = true;
            std::fprintf(stderr, "volmira-calc: sample %zu failed: %s\n", s.index, s.reason.c_str());
        }
        std::string deck;
        for (const PointResult& run : s.runs)
            if (run.corner == netlistRun)
                deck = run.netlist;
        if (options_.netlist && deck.empty())
            TellNotWritten("netlist", options_.netlist->second, "the " + netlistRun + " run has none");
        else if (options_.netlist && !options_.netlistToStdout)
            WriteOutputFile(options_.netlist->second, deck);
        std::string text;
        if (options_.format == OutputFormat::Csv) {
            text = SamplesCsv(single);
        } else {
            Json document = formatter_.Document(point, &result);
            Json runs = Json::array();
            for (const PointResult& run : s.runs)
                runs.push_back(CornerJson(run));
            Json json = SampleFileJson(single, 0);
            json["failed"] = s.failed;
            json["reason"] = s.reason;
            json["runs"] = runs;
            json["verdict"] = ToJson(s.verdict);
            document["sample"] = json;
            text = document.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
        }
        return options_.netlistToStdout ? text + deck : text;
    }

    // Only a single point writes these, so they run on the caller's thread.
    void WriteRunFiles(const VerificationResult& result) const
    {
        if (const auto& waveforms = options_.waveforms) {
            const PointResult* r = RunOf(result, waveforms->first);
            if (r && r->waveforms)
                WriteWaveforms(waveforms->second, *r->waveforms);
            else
                TellNotWritten("waveforms", waveforms->second, "the " + waveforms->first + " run has none");
        }
        if (const auto& netlist = options_.netlist; netlist && !options_.sample) {
            const PointResult* run = RunOf(result, netlist->first);
            if (!run || run->netlist.empty())
                TellNotWritten("netlist", netlist->second, "the " + netlist->first + " run has none");
            else if (!options_.netlistToStdout)
                WriteOutputFile(netlist->second, run->netlist);
        }
    }

    void WriteReport(const VerifyPoint& point, const VerificationResult& result,
                     const ToleranceResult* tolerance) const
    {
        const auto& report = options_.report;
        if (!report)
            return;
        if (result.failed) {
            // Its table would stand empty: the reasons go to stderr.
            TellNotWritten("report", *report, "the simulation failed, so there are no figures to report");
            return;
        }
        WriteVerifyReportFile(*report, *point.design, point.values, point.outcome.newDiodeDrop, point.quickFigures,
                              result, tolerance, point.inrushFit ? &*point.inrushFit : nullptr);
    }

    const VerifyOptions& options_;
    const std::vector<VerifyPoint>& points_;
    const std::optional<TolerancePlan> tolerance_;
    const WorkerOptions& workers_;
    const VerifyFormatter formatter_;
    OrderedOutput output_;
    int worst_ = ExitResults;
    std::atomic<bool> anyFailed_ = false;
};

}  // namespace

std::span<const std::string_view> SimulationOptionNames()
{
    return SimulationOptions;
}

int RunVerifyCommand(VerifyMode mode, std::span<char* const> arguments)
{
    const VerifyOptions options = ReadVerifyOptions(mode, arguments);
    std::vector<VerifyPoint> points = CalculatePoints(options);
    const WorkerOptions workers{options.workerPath, options.jobs, options.timeLimit, {}};
    if (std::any_of(points.begin(), points.end(), [](const VerifyPoint& p) { return p.design != nullptr; }))
        if (const std::string missing = WorkerPool(workers).Unavailable(); !missing.empty()) {
            std::fprintf(stderr, "volmira-calc: %s\n", missing.c_str());
            return ExitSimulationFailed;
        }
    if (const std::optional<int> unfitted = FitMeasuredInrush(options, workers, points))
        return *unfitted;
    std::vector<const DesignSetup*> designs;
    std::vector<std::size_t> designRows;  // the point of each design
    for (std::size_t row = 0; row < points.size(); ++row)
        if (points[row].design) {
            designs.push_back(points[row].design.get());
            designRows.push_back(row);
        }

    // The ranges need the design; a range it cannot take is refused before any run.
    std::optional<TolerancePlan> tolerance;
    if (options.tolerance && !designs.empty())
        tolerance = ToleranceSpecOf(*options.tolerance, *designs.front());
    VerifyRun run(options, points, std::move(tolerance), workers);
    run.SendUnverified();
    VerificationSweepOptions sweepOptions;
    sweepOptions.given = options.given;
    sweepOptions.sizeOnly = mode == VerifyMode::Size;
    sweepOptions.wantWaveforms = options.waveforms.has_value() || options.report.has_value();
    sweepOptions.netlistCorner = options.netlist ? options.netlist->first : std::string();
    // Before the sweep's threads start; a signal stops the workers, and the
    // rows out by then are all that is written.
    const SignalWatch watch;
    RunVerificationSweep(designs, sweepOptions, workers, [&](std::size_t index, const VerificationResult& result) {
        run.Verified(designRows[index], result);
    });
    return run.Finish();
}
