/*
 * Turns the options of a calculation page into written rows and an exit status.
 * ReadCalculationSetup fills one CalculationSetup in two layers, first the settings file, then the
 * options, so an option replaces what the file supplied. RunCalculationCommand then runs one
 * calculation, or one per row of a sweep, and puts each set of values through the input rules
 * before the page calculates with it. Engine state and outcome are shared by the rows, so their
 * order matters. Bad options end in a UsageError, while a refused value becomes an outcome with a
 * message and counts in the exit status.
 */
#include "calculationcommand.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "calc/diodeselection.h"
#include "calc/numbertext.h"
#include "calc/singleprecision.h"
#include "commandline.h"
#include "exitstatus.h"
#include "outcomewriter.h"
#include "outputbuffer.h"
#include "settingssource.h"
#include "sweeprange.h"
#include "usageerror.h"
#include "utf8text.h"

namespace {

constexpr std::string_view CircuitOption = "--circuit";
constexpr std::string_view DiodeModeOption = "--diode-mode";
constexpr std::string_view DiodeSeriesOption = "--diode-series";
constexpr std::string_view SettingsOption = "--settings";
constexpr std::string_view Flags[] = {"--json", "--csv"};


// Names are compared exactly, blanks included, as everywhere else; so is an
// index, which is all digits.
int ParseCircuit(const PageDescription& page, std::string_view text)
{
    const std::string given(text);
    int index = -1;
    // Only a text consumed to its last character counts as an index. "2x" or a number too large
    // for int falls through to the name lookup, while "-1" parses and is refused by the range
    // test.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (error == std::errc() && end == text.data() + text.size()) {
        if (index < 0 || index >= page.circuitCount)
            throw UsageError("--circuit: index " + Echo(given) + " is not 0 to " + std::to_string(page.circuitCount - 1));
        return index;
    }
    // The catalogue gives 0 for a name it does not know; only the exact name counts.
    index = page.circuitIndexOf(text);
    if (page.circuitNameOf(index) != text)
        throw UsageError("--circuit: '" + Echo(given) + "' is no " + std::string(PageName(page.page)) + " circuit");
    return index;
}

std::string ParseDiodeSeries(std::string_view text)
{
    // The full series names must match exactly. The short forms 1N4000 and 1N5400 below are turned
    // into the full name, so the setup holds one spelling for each series.
    for (const std::string_view series : {CustomDiodeSeries, Diode1N4000Series, Diode1N5400Series})
        if (text == series)
            return std::string(series);
    if (text == "1N4000")
        return std::string(Diode1N4000Series);
    if (text == "1N5400")
        return std::string(Diode1N5400Series);
    throw UsageError("--diode-series: '" + Echo(text) + "' is not 定制, 1N4000系列 or 1N5400系列");
}

// A value as the page would read it: element 0 shown in the box, then read back.
float ValueFromSettings(const ValueList& list)
{
    return TextToNumber(WithLeadingZero(NumberToText(list[0])));
}

void ApplySettings(const PageDescription& page, const SettingsRecord& record, CalculationSetup& setup)
{
    // values[i] belongs to page.inputs[i] throughout, and the input's member pointer picks its
    // list in the record.
    for (std::size_t i = 0; i < page.inputs.size(); ++i)
        setup.values[i] = ValueFromSettings(record.*page.inputs[i].list);
    // A name outside the catalogue selects the first circuit, as on the page.
    setup.circuit = page.circuitIndexOf(record.*page.circuitSetting);
    setup.diodeSelectMode = record.DiodeSelectMode;
    setup.diodeSeriesName = record.DiodeSeriesName;
}

void ApplyOptions(const PageDescription& page, const CommandLine& line, CalculationSetup& setup)
{
    // With a settings file, an absent option keeps the value already loaded; without one, the
    // absent circuit or input is collected as missing.
    const bool fromSettings = line.Value(SettingsOption).has_value();
    // Every missing input is named at once, not one per attempt.
    std::vector<std::string_view> missing;
    if (const auto circuit = line.Value(CircuitOption))
        setup.circuit = ParseCircuit(page, *circuit);
    else if (!fromSettings)
        missing.push_back(CircuitOption);

    for (std::size_t i = 0; i < page.inputs.size(); ++i) {
        const PageInput& input = page.inputs[i];
        const auto text = line.Value(input.option);
        if (!text) {
            if (!fromSettings)
                missing.push_back(input.option);
            continue;
        }
        // Marked before the text is examined, so a swept input is marked too and each of its rows
        // goes to the rule check. Inputs that come only from the settings file stay unmarked.
        setup.given[i] = true;
        if (IsSweepText(*text)) {
            if (setup.swept)
                throw UsageError("only one input can be swept, not both " +
                                 std::string(page.inputs[*setup.swept].option) + " and " +
                                 std::string(input.option));
            // The slot in values is left alone here; RunCalculationCommand fills it from the range
            // before each row.
            setup.swept = i;
            setup.range = ParseSweepRange(input.option, *text);
            continue;
        }
        if (!IsNumericText(*text))
            throw UsageError(std::string(input.option) + ": '" + Echo(*text) + "' is not a number");
        setup.values[i] = TextToNumber(*text);
        // A text beyond the float range reads as an infinity, which no box
        // could hold.
        if (!IsFiniteSingle(setup.values[i]))
            throw UsageError(std::string(input.option) + ": '" + Echo(*text) +
                             "' is beyond the single-precision range");
    }

    if (!missing.empty()) {
        std::string names(missing.front());
        // Commas separate the names except before the last: three missing names read "a, b and c",
        // two read "a and b".
        for (std::size_t i = 1; i < missing.size(); ++i)
            names += (i + 1 == missing.size() ? " and " : ", ") + std::string(missing[i]);
        throw UsageError("missing " + names + " (or give --settings FILE)");
    }

    const auto mode = line.Value(DiodeModeOption);
    if (mode) {
        if (*mode == "auto")
            setup.diodeSelectMode = AutomaticDiode;
        else if (*mode == "series")
            setup.diodeSelectMode = DiodeBySeries;
        else
            throw UsageError("--diode-mode: '" + Echo(*mode) + "' is not auto or series");
    }
    // An explicit --diode-mode wins over the mode implied by a series: with auto and a series both
    // given, the name is stored but the mode stays AutomaticDiode.
    if (const auto series = line.Value(DiodeSeriesOption)) {
        setup.diodeSeriesName = ParseDiodeSeries(*series);
        // Naming a series asks for the choice by series unless a mode is given.
        if (!mode)
            setup.diodeSelectMode = DiodeBySeries;
    }
}

}  // namespace

int ExitStatusOf(CalculationEnd end)
{
    switch (end) {
    case CalculationEnd::Completed: return ExitResults;
    case CalculationEnd::Stopped: return ExitStop;
    case CalculationEnd::Faulted: return ExitFault;
    }
    return ExitResults;
}

void Refuse(const InputRule& rule, PageOutcome& outcome)
{
    Refuse(rule.title, rule.text, outcome);
}

// The outcome is reused from row to row, so the results and the new diode drop of an earlier
// calculation have to be cleared. The message list is brought to exactly one entry, whether it was
// empty or longer, before that entry is overwritten.
void Refuse(std::string_view title, std::string_view text, PageOutcome& outcome)
{
    outcome.end = CalculationEnd::Stopped;
    outcome.newDiodeDrop.reset();
    for (auto& result : outcome.results)
        result.reset();
    outcome.messages.resize(1);
    UserMessage& message = outcome.messages.front();
    message.icon = MessageIcon::Information;
    message.title.assign(title);
    message.text.assign(text);
}

std::vector<std::string_view> CalculationOptions(const PageDescription& page)
{
    std::vector<std::string_view> valueOptions{CircuitOption, DiodeModeOption, DiodeSeriesOption, SettingsOption};
    for (const PageInput& input : page.inputs)
        valueOptions.push_back(input.option);
    return valueOptions;
}

CalculationSetup ReadCalculationSetup(const PageDescription& page, const CommandLine& line)
{
    CalculationSetup setup;
    if (const auto settings = line.Value(SettingsOption))
        ApplySettings(page, ReadSettingsRecord(SettingsFilePath(*settings)), setup);
    ApplyOptions(page, line, setup);
    return setup;
}

int RunCalculationCommand(const PageDescription& page, std::span<char* const> arguments)
{
    const std::vector<std::string_view> valueOptions = CalculationOptions(page);
    const CommandLine line(arguments, OptionSpec{valueOptions, Flags, 0, {}});
    if (line.Has("--json") && line.Has("--csv"))
        throw UsageError("--json and --csv exclude each other");
    const OutputFormat format =
        line.Has("--json") ? OutputFormat::Json : (line.Has("--csv") ? OutputFormat::Csv : OutputFormat::Table);

    // Completed before the output buffer exists, so a UsageError from the options leaves no
    // half-written output.
    CalculationSetup setup = ReadCalculationSetup(page, line);

    // One engine state for the whole run: the rows of a sweep follow each
    // other as successive calculations in one run of the window do.
    EngineState engine;
    PageOutcome outcome;
    const std::string circuitName = page.circuitNameOf(setup.circuit);
    OutputBuffer out(stdout);
    OutcomeWriter writer(out, page, setup.circuit, format, setup.swept);
    // ApplyOptions does not fill the swept slot, and Begin is handed the values, so the first
    // row's value has to be in place by then.
    if (setup.swept)
        setup.values[*setup.swept] = RoundToSingle(setup.range.ValueAt(0));
    writer.Begin(setup.values);

    bool anyStop = false;
    bool anyFault = false;
    const std::size_t rows = setup.swept ? setup.range.rows : 1;
    for (std::size_t row = 0; row < rows; ++row) {
        if (setup.swept)
            setup.values[*setup.swept] = RoundToSingle(setup.range.ValueAt(row));
        // A refused row skips the calculation, so it leaves the engine state as it was, and the
        // sweep goes on with the next row.
        if (const InputRule* refusal = FirstRefusal(page, setup.values, setup.given))
            Refuse(*refusal, outcome);
        else
            page.calculate(setup.values, circuitName, setup.diodeSelectMode, setup.diodeSeriesName, engine, outcome);
        writer.Write(setup.values, outcome, engine.Conduction);
        anyStop = anyStop || outcome.end == CalculationEnd::Stopped;
        anyFault = anyFault || outcome.end == CalculationEnd::Faulted;
    }
    out.Flush();
    if (!setup.swept)
        return ExitStatusOf(outcome.end);
    // A fault outranks a stop whatever the order of the rows: Completed, Faulted, Stopped gives
    // ExitFault.
    return anyFault ? ExitFault : (anyStop ? ExitStop : ExitResults);
}
