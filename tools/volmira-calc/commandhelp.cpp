/*
 * Builds the help text of each command as one string and returns it; nothing is printed here.
 * CommandHelp picks a builder by name: a page command goes to PageHelp, verify and size share
 * VerifyHelp. The builders append to a single string passed by reference, so the order of the
 * calls is the order of the output, and Row lays out each option with its words. Option names come
 * from lists declared elsewhere and their words from the tables here; PageInputs and OptionGroup
 * join the two and throw std::logic_error for a name without words. Ranges and many defaults are
 * read while the text is built.
 */
#include "commandhelp.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "calc/vmdiode.h"
#include "calculationcommand.h"
#include "displaywidth.h"
#include "pagedescription.h"
#include "sim/diodefit.h"
#include "sim/inputlimits.h"
#include "sim/simdefaults.h"
#include "sim/thermal.h"
#include "switchonoptions.h"
#include "thermaloptions.h"
#include "toleranceoptions.h"
#include "verifycommand.h"

namespace {

// The words of a row start at this column, counted from 0, on its first line and on its
// continuation lines alike. Row pads "  --json", 8 columns wide, with 22 blanks.
constexpr std::size_t OptionColumn = 30;
// The widest a wrapped line may get, in display columns, which leaves 70 for the words. Only Row
// wraps: usage lines, headings and circuit names go out as they are.
constexpr std::size_t LineWidth = 100;

std::string Number(double value)
{
    // %g gives up to six significant digits without trailing zeros: 0.75 stays "0.75", 50.0
    // becomes "50" and 1000000 becomes "1e+06". Six digits with sign, point and exponent take
    // about 14 characters, so 32 leave room.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The option and its value in one column, the words after it wrapped at
// blanks within the line width; a long option puts its words on the next
// line.
void Row(std::string& out, std::string_view option, std::string_view text)
{
    const std::string indent(OptionColumn, ' ');
    std::string line = "  " + std::string(option);
    // Needs at least one free column, so that a blank parts the option from its words. "
    // --inductor-resistance OHM" takes 27 columns and gets 3 blanks; "
    // --measured-source-resistance OHM" takes 34 and goes to the other branch. DisplayWidth is
    // asked instead of size() because the texts hold characters of several bytes.
    if (DisplayWidth(line) < OptionColumn) {
        line.append(OptionColumn - DisplayWidth(line), ' ');
    } else {
        out += line + "\n";
        line = indent;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view word = text.substr(start, end - start);
        // A line no longer than the indent holds no word yet, so its first word is added without a
        // blank or a break, even if that word alone is too wide. Otherwise the 1 counts the blank
        // before the word: with 90 columns used, a word of 9 still fits (100) and one of 10 opens
        // a new line.
        if (line.size() > indent.size() && DisplayWidth(line) + 1 + DisplayWidth(word) > LineWidth) {
            out += line + "\n";
            line = indent;
        } else if (line.size() > indent.size()) {
            line += ' ';
        }
        line += word;
        // Steps over the blank. After the last word end is text.size(), so start lands one past it
        // and the loop ends.
        start = end + 1;
    }
    // The loop writes a line only when the next word does not fit, so the last line is still
    // pending here. An empty text still yields the line with its option.
    out += line + "\n";
}

// Turns a box number into an option name, for the rules that compare one input with another. The
// first input with that box wins. A box that no input has means the page's rules and inputs
// disagree, hence std::logic_error.
std::string OptionOfBox(const PageDescription& page, int box)
{
    for (const PageInput& input : page.inputs)
        if (input.box == box)
            return std::string(input.option);
    throw std::logic_error("no input of box " + std::to_string(box));
}

// The values the page's box lets pass, from its rows.
std::string RangeOf(const PageDescription& page, const PageInput& input)
{
    // Each rule names a test that refuses a value, so the words state its opposite: Below 5
    // becomes "at least 5", AtMost 0 becomes "above 0". The parts keep the order of the rules.
    std::vector<std::string> parts;
    for (const InputRule& rule : RulesOfBox(page.rules, input.box)) {
        const std::string limit = Number(rule.limit);
        switch (rule.test) {
        case RuleTest::Below: parts.push_back("at least " + limit); break;
        case RuleTest::AtMost: parts.push_back("above " + limit); break;
        // Merges only with the part directly before it, and only at the same limit, compared as
        // text. Below 0 and then EqualTo 0 give "above 0"; in the other order both parts stay, as
        // "not 0, at least 0".
        case RuleTest::EqualTo:
            // "at least 0" and "not 0" say "above 0".
            if (!parts.empty() && parts.back() == "at least " + limit)
                parts.back() = "above " + limit;
            else
                parts.push_back("not " + limit);
            break;
        // This test and the two after it depend on another box, so the words name that box's
        // option, and rule.limit is not used for them.
        case RuleTest::BelowOther: parts.push_back("at least " + OptionOfBox(page, rule.otherBox)); break;
        // Refused when 0.75 times this value exceeds the other one, so the bound is solved for
        // this value: with 9 in the other box the largest accepted is 9 / 0.75 = 12.
        case RuleTest::ThreeQuartersAboveOther:
            parts.push_back("at most " + OptionOfBox(page, rule.otherBox) + " / 0.75");
            break;
        // The same factor from the other side: with 12 in the other box the smallest accepted
        // value is 0.75 × 12 = 9.
        case RuleTest::BelowThreeQuartersOfOther:
            parts.push_back("at least 0.75 × " + OptionOfBox(page, rule.otherBox));
            break;
        }
    }
    // A box without rules leaves parts empty, and front() below must not be called on an empty
    // vector.
    if (parts.empty())
        return "any number";
    std::string text = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i)
        text += ", " + parts[i];
    return text;
}

// The line of one of the options every page command has besides its
// inputs; nothing for another option.
std::optional<std::pair<std::string_view, std::string_view>> ChoiceRow(std::string_view option)
{
    // Has two callers: ChoiceOptions prints the pair, while PageInputs asks only whether there is
    // one, to tell an option described under another heading from one that has no help. The views
    // point to string literals, so they outlive the call.
    if (option == "--diode-mode")
        return std::pair{"--diode-mode auto|series",
                         "the diode drop from the diode tables, or by the series; default series (with --settings, "
                         "the file's)"};
    if (option == "--diode-series")
        return std::pair{"--diode-series SERIES",
                         "定制, 1N4000系列 or 1N5400系列 (or 1N4000, 1N5400); alone it selects the choice by series; "
                         "default 定制 (with --settings, the file's)"};
    if (option == "--settings")
        return std::pair{"--settings FILE",
                         "a Cini.dat or its folder: the inputs, the circuit and the diode choice; options override "
                         "them; none by default"};
    return std::nullopt;
}

// The inputs of a page's calculation and its circuits.
void PageInputs(std::string& out, const PageDescription& page)
{
    out += "\ninputs of " + std::string(PageName(page.page)) +
           " (each one required without --settings; with it, the file's unless given):\n";
    // CalculationOptions drives the output, not page.inputs, so the help follows the list of
    // options in content and order. Each option must be the circuit, an input of the page or one
    // that ChoiceRow knows.
    for (const std::string_view option : CalculationOptions(page)) {
        if (option == "--circuit") {
            // Circuits count from 0, so a page with 8 of them shows 0-7.
            Row(out, "--circuit NAME|0-" + std::to_string(page.circuitCount - 1),
                "the circuit, by number or exact name:");
            // The names bypass Row and stand two columns deeper than its words, one circuit to a
            // line, so that a name which must be typed exactly is not broken in two.
            for (int index = 0; index < page.circuitCount; ++index)
                out += std::string(OptionColumn + 2, ' ') + std::to_string(index) + "  " + page.circuitNameOf(index) +
                       "\n";
            continue;
        }
        // Still null after the search, the option is no input of this page. That is accepted only
        // if ChoiceRow has it, since ChoiceOptions prints it later; otherwise the throw below
        // reports an option without words.
        const PageInput* input = nullptr;
        for (const PageInput& candidate : page.inputs)
            if (candidate.option == option)
                input = &candidate;
        if (input)
            Row(out, std::string(option) + " " + std::string(input->unit),
                std::string(input->caption) + ": " + RangeOf(page, *input));
        else if (!ChoiceRow(option))
            throw std::logic_error("no help for " + std::string(option));
    }
    out += "  one input may be START:STOP:STEP, its values in order\n";
}

// Goes through the same list as PageInputs and prints just the options which that one passed over
// in silence, in the order of the list.
void ChoiceOptions(std::string& out, const PageDescription& page)
{
    out += "\noptions:\n";
    for (const std::string_view option : CalculationOptions(page))
        if (const auto row = ChoiceRow(option))
            Row(out, row->first, row->second);
}

// The word in rows says what one result stands for: PageHelp passes "row", VerifyHelp "point". No
// heading is written, so the caller must have one open already.
void FormatOptions(std::string& out, std::string_view rows)
{
    Row(out, "--json", std::string("one JSON object per ") + std::string(rows));
    Row(out, "--csv", std::string("a header and one row per ") + std::string(rows) + "; default: a table");
}

// Gives both ends with the unit after them, as in "0 to 100 %". For an empty unit the blank goes
// too, so that none is left before the "; default" that callers append.
std::string Range(const InputLimit& limit, std::string_view unit)
{
    return Number(limit.low) + " to " + Number(limit.high) + (unit.empty() ? "" : " ") + std::string(unit);
}

// One line of help for a simulation option. OptionGroup finds it by the first word of option, so
// that word must equal the option's name exactly; what follows the blank is for display.
struct SimulationOption {
    std::string_view option;  // with its value
    bool verifyOnly;          // size chooses or writes none of it
    // A function and not a string, so that limits, defaults and the number of cores are read when
    // the row is printed and not while static objects are initialised. A lambda here must capture
    // nothing and return std::string itself; one returning a bare literal would not convert to
    // this pointer, hence the std::string(...) around plain texts.
    std::string (*text)();
};

// The order here does not matter, as the output follows SimulationOptionNames; a row whose name is
// not in that list is never shown. Words such as "default toroidal" or "default rated" are typed
// in and must be changed by hand together with the default they describe. The max in --jobs is
// there because hardware_concurrency may return 0.
const SimulationOption SimulationRows[] = {
    {"--transformer toroidal|ei", false,
     [] { return std::string("the core type, for the typical regulation by VA; default toroidal"); }},
    {"--va VA", true,
     [] { return "a given transformer's rating, " + Range(SimulationLimits::Va, "VA") +
                 "; without it verify sizes one first"; }},
    {"--secondary V", true,
     [] { return "its rated full-load secondary voltage (per half of a centre tap), " +
                 Range(SimulationLimits::SecondaryVoltage, "V") + "; goes with --va"; }},
    {"--regulation PCT", true,
     [] { return "its regulation, " + Range(SimulationLimits::Regulation, "%") +
                 "; default the typical one of the core type at that VA"; }},
    {"--winding-resistance OHM", true,
     [] { return "its winding resistance instead of --regulation, " + Range(SimulationLimits::WindingResistance, "ohm"); }},
    {"--mains-tolerance PCT", false,
     [] { return "power: the low and high corners are rated mains less and plus this, " +
                 Range(SimulationLimits::MainsTolerance, "%") + "; default " +
                 Number(DefaultSimDefaults().mainsTolerancePercent); }},
    {"--copper-rise K", false,
     [] { return "the winding's rise at the low corner, " + Range(SimulationLimits::CopperRise, "K") +
                 "; default " + Number(DefaultSimDefaults().copperRise); }},
    {"--esr OHM", false,
     [] { return "the capacitor's ESR, " + Range(SimulationLimits::Esr, "ohm") + "; default by capacitance"; }},
    {"--inductor-resistance OHM", false,
     [] { return "the choke's resistance, " + Range(SimulationLimits::InductorResistance, "ohm") +
                 "; default by inductance"; }},
    {"--leakage-inductance H", false,
     [] {
         // The two leakage figures are shares of U^2/S, so they are multiplied by 100 for the
         // percentage shown: a share of 0.02 reads "2 %".
         const SimDefaults& d = DefaultSimDefaults();
         return "the leakage inductance referred to the secondary, per half of a centre tap, " +
                Range(SimulationLimits::LeakageInductance, "H") + " (0 leaves it out); default a reactance of " +
                Number(100 * d.leakageToroidal) + " % (toroidal) or " + Number(100 * d.leakageEi) +
                " % (ei) of U^2/S at the mains frequency";
     }},
    {"--current-corner rated|high", false,
     [] { return std::string("the mains at which the sizing holds the winding current to its rating; the other "
                             "is judged too; default rated"); }},
    {"--regulator fixed|adjustable", false,
     [] {
         // The fixed type has two input limits, parted at an output voltage: the first holds up to
         // and including it, the second above it. The adjustable type has a distance from Uo
         // instead.
         const SimDefaults& d = DefaultSimDefaults();
         return "regulated: the regulator's type, for its input limit: fixed " + Number(d.fixedRegulatorInputLow) +
                " V up to Uo = " + Number(d.fixedRegulatorSplit) + " V and " + Number(d.fixedRegulatorInputHigh) +
                " V above, adjustable Uo + " + Number(d.adjustableRegulatorDifferential) + " V; default fixed";
     }},
    {"--regulator-input-limit V", false,
     [] { return std::string("regulated: the regulator's largest input, above 0 V; default by --regulator and Uo"); }},
    {"--jobs N", false,
     [] { return "simulations at once, 1 to the number of cores (" +
                 std::to_string(std::max(1u, std::thread::hardware_concurrency())) + "); default one per core"; }},
    {"--worker PATH", false, [] { return std::string("the volmira-sim to start; default the one beside volmira-calc"); }},
    {"--time-limit S", false,
     [] { return "one worker's time before it is stopped, " + Range(SimulationLimits::WorkerTime, "s") +
                 "; default " + Number(DefaultSimDefaults().workerSeconds); }},
    {"--waveforms CORNER:FILE.csv", true,
     [] { return std::string("write the run's waveforms; CORNER low, rated, high or switchOn; none by default"); }},
    {"--netlist CORNER:FILE", true,
     [] { return std::string("write the run's deck for plain ngspice; FILE - puts it on standard output after "
                             "the results; none by default"); }},
    {"--report FILE.pdf", true,
     [] { return std::string("write the report the window writes; none for a verification whose runs failed"); }},
};

// Shorthand for the tables below, like Protection and Cores. Each returns a reference into the
// object that DefaultSimDefaults hands out, so it is valid as long as that object lives.
const ThermalDefaults& Thermal()
{
    return DefaultSimDefaults().thermal;
}

// "1N4000系列 50 K/W, …": a figure of each diode family's row, "" as an entered drop.
std::string DiodeDefaults(double ThermalDefaults::DiodePackage::*field, std::string_view unit)
{
    // The pointer to member picks the column, so one loop serves both the thermal resistance and
    // the maximum junction temperature of the diode families.
    std::string text;
    for (const ThermalDefaults::DiodePackage& row : Thermal().diodePackages) {
        const std::string series = row.series.empty() ? std::string("an entered drop") : std::string(row.series);
        // The separator goes in front of each entry but the first, which is recognised by the text
        // still being empty.
        text += (text.empty() ? "" : ", ") + series + " " + Number(row.*field) + " " + std::string(unit);
    }
    return text;
}

const SwitchOnDefaults& Protection()
{
    return DefaultSimDefaults().switchOn;
}

const CoreDefaults& Cores()
{
    return DefaultSimDefaults().core;
}

// Reads one field from both core types through the pointer to member, so the two figures cannot
// come from different fields. Values of 0.05 and 0.1 read "0.05 (toroidal) or 0.1 (ei)".
std::string PerCore(double CoreConstants::*field)
{
    return Number(Cores().toroidal.*field) + " (toroidal) or " + Number(Cores().ei.*field) + " (ei)";
}

// Holds value options and flags together, since VerifyHelp joins both name lists before the
// search. The --measured- rows are for verify alone. Notes such as "j0.25 ohm at 50 Hz" are typed
// in and belong to one value: 0.25 / (2π × 50) is about 0.000796 H, so another default inductance
// needs another note.
const SimulationOption SwitchOnRows[] = {
    {"--mains-resistance OHM", false,
     [] { return "the mains' own resistance at the primary, " + Range(SwitchOnLimits::MainsResistance, "ohm") +
                 "; default " + Number(Cores().mainsResistance) + " (the reference impedance of IEC 60725)"; }},
    {"--mains-inductance H", false,
     [] { return "the mains' own inductance, " + Range(SwitchOnLimits::MainsInductance, "H") + "; default " +
                 Number(Cores().mainsInductance) + " (j0.25 ohm at 50 Hz)"; }},
    {"--primary-resistance OHM", false,
     [] { return "the primary winding's resistance, " + Range(SwitchOnLimits::PrimaryResistance, "ohm") +
                 "; default half the winding resistance, referred through the turns ratio"; }},
    {"--no-load-current SHARE", false,
     [] { return "the no-load current at rated mains over the rated primary current S/U1, " +
                 Range(SwitchOnLimits::NoLoadShare, "") + "; default " + PerCore(&CoreConstants::noLoadShare); }},
    {"--saturation-ratio X", false,
     [] { return "the saturation flux over the working peak flux, " + Range(SwitchOnLimits::SaturationRatio, "") +
                 "; default " + PerCore(&CoreConstants::saturationRatio); }},
    {"--remanence SHARE", false,
     [] { return "the remanent flux over the saturation flux, " + Range(SwitchOnLimits::Remanence, "") +
                 "; default " + PerCore(&CoreConstants::remanence); }},
    {"--air-reactance SHARE", false,
     [] { return "the saturated (air-core) inductance's reactance over U1^2/S, " +
                 Range(SwitchOnLimits::AirReactance, "") + "; default " + PerCore(&CoreConstants::airReactance); }},
    {"--measured-inrush A", true,
     [] { return "a primary inrush peak measured on the transformer given, " + Range(MeasuredInrushLimits::Peak, "A") +
                 ": the air reactance is fitted to it (to " + Number(100 * InrushFitTolerance) +
                 " % of the peak) and the design verified with it; needs --measured-mains and --measured-phase, "
                 "excludes --air-reactance; none by default"; }},
    {"--measured-mains V", true,
     [] { return "the mains voltage it was measured at, " + Range(MeasuredInrushLimits::Mains, "V rms"); }},
    {"--measured-phase DEG", true,
     [] { return "the mains voltage's phase at switch-on, " + Range(MeasuredInrushLimits::Phase, "degrees") +
                 " (0 its rising zero, 90 its peak); the core's remanence of the sign its first half period drives"; }},
    {"--measured-source-resistance OHM", true,
     [] { return "the resistance of the source it was measured from, at the primary, " +
                 Range(SwitchOnLimits::MainsResistance, "ohm") + "; default the mains resistance above"; }},
    {"--measured-source-inductance H", true,
     [] { return "the inductance of that source, " + Range(SwitchOnLimits::MainsInductance, "H") +
                 "; default the mains inductance above"; }},
    {"--ideal-mains", false, [] { return std::string("no mains impedance at all"); }},
    {"--no-switch-on", false,
     [] {
         return std::string("leave the switch-on runs out: no inrush, fuse, surge check or soft start "
                            "(refused with a soft start, --measured-inrush or a switchOn file); the corners are unchanged");
     }},
    {"--fuse-derating SHARE", false,
     [] { return "the share of its rated current a time-lag fuse carries continuously, " +
                 Range(ProtectionLimits::FuseDerating, "") + "; default " + Number(Protection().fuseDerating); }},
    {"--fuse-pulse-factor SHARE", false,
     [] { return "the share of its pre-arcing I2t a fuse bears at every switch-on, " +
                 Range(ProtectionLimits::PulseFactor, "") + "; default " + Number(Protection().fusePulseFactor); }},
    {"--fuse-i2t RATING:I2T,...", false,
     [] { return std::string("data-sheet pre-arcing I2t at 10 ms by rated current (A:A2s); a rating not given "
                             "takes the standard's bound In^2 A2s, a conservative one"); }},
    {"--soft-start none|fixed|choose", false,
     [] { return std::string("a thermistor in the primary: none, the part of --ntc-r25, or the smallest standard "
                             "one the fuse and the diodes bear; default none"); }},
    {"--ntc-r25 OHM", false,
     [] { return "fixed: its cold resistance, " + Range(ProtectionLimits::ThermistorR25, "ohm"); }},
    {"--ntc-max-current A", false,
     [] { return "its data sheet's largest steady current, " + Range(ProtectionLimits::ThermistorCurrent, "A") +
                 "; default the typical part's of that R25"; }},
    {"--ntc-residual OHM", false,
     [] { return "its resistance at that current, " + Range(ProtectionLimits::ThermistorResidual, "ohm") +
                 "; default the typical part's"; }},
    {"--ntc-exponent N", false,
     [] { return "n of its law R(I) = R(Imax) (Imax/I)^n, " + Range(ProtectionLimits::ThermistorExponent, "") +
                 "; default " + Number(Protection().thermistorExponent); }},
    {"--ntc-running OHM", false,
     [] { return "its running resistance as measured, in place of the law, " +
                 Range(ProtectionLimits::RunningResistance, "ohm"); }},
    {"--diode-i2t A2S", false,
     [] { return "the diodes' data-sheet I2t, " + Range(ProtectionLimits::DiodeI2t, "A2s") +
                 "; default that of a half-sine of their IFSM over a half period"; }},
};

// No row here is marked verifyOnly, so verify and size print the same group. --ripple-rating
// writes its two ends out instead of calling Range, because its lower end is itself excluded and
// "X to Y" would seem to include it.
const SimulationOption ThermalRows[] = {
    {"--ambient C", false,
     [] { return "the ambient temperature inside the enclosure, " + Range(ThermalLimits::Ambient, "°C") +
                 "; default " + Number(Thermal().ambient); }},
    {"--regulator-package to220|to3|to247|d2pak|entered", false,
     [] {
         // Lists each package with θJC before θJA. The last one gets no comma, which is found by
         // comparing addresses: p has to stay a reference into packages, since a copy would never
         // sit at the address of back().
         std::string text = "regulated: the regulator's package, for its θJC and free-air θJA (";
         for (const PackageThermal& p : Thermal().packages)
             text += std::string(p.name) + " " + Number(p.thetaJC) + " and " + Number(p.thetaJA) + " K/W" +
                     (&p == &Thermal().packages.back() ? "" : ", ");
         return text + "); entered takes TO-220's where --theta-jc or --theta-ja is not given; default to220";
     }},
    {"--theta-jc K/W", false,
     [] { return "regulated: junction to case, " + Range(ThermalLimits::ThermalResistance, "K/W") +
                 "; default the package's"; }},
    {"--theta-ja K/W", false,
     [] { return "regulated: junction to free air without a heat sink, " +
                 Range(ThermalLimits::ThermalResistance, "K/W") + "; default the package's"; }},
    {"--theta-cs K/W", false,
     [] { return "regulated: case to heat sink, " + Range(ThermalLimits::ThermalResistance, "K/W") + "; default " +
                 Number(Thermal().thetaCS) + " (a pad or paste)"; }},
    {"--tj-max C", false,
     [] { return "regulated: the regulator's maximum junction temperature, " +
                 Range(ThermalLimits::JunctionMaximum, "°C") + "; default " + Number(Thermal().regulatorTjMax); }},
    {"--quiescent-current A", false,
     [] { return "regulated: the regulator's quiescent (or adjust-pin) current, " +
                 Range(ThermalLimits::QuiescentCurrent, "A") + "; default " + Number(Thermal().quiescentCurrent); }},
    {"--junction-margin K", false,
     [] { return "regulated: kept below the maximum junction temperature, " +
                 Range(ThermalLimits::JunctionMargin, "K") + "; default " + Number(Thermal().junctionMargin); }},
    {"--heat-sink K/W", false,
     [] { return "regulated: the θSA of a chosen heat sink, " + Range(ThermalLimits::ThermalResistance, "K/W") +
                 "; none by default: the required one is reported"; }},
    {"--capacitor-temperature 85|105", false,
     [] { return "the filter capacitor's rated temperature in °C; default " +
                 Number(Thermal().capacitorRatedTemperature); }},
    {"--capacitor-life h", false,
     [] { return "its rated life at that temperature with rated ripple, " + Range(ThermalLimits::Life, "h") +
                 "; default " + Number(Thermal().capacitorRatedLife); }},
    {"--ripple-rating A", false,
     [] { return "its rated ripple current I0 at 100/120 Hz and the rated temperature, from its data sheet, above " +
                 Number(ThermalLimits::RippleRating.low) + ", at most " + Number(ThermalLimits::RippleRating.high) +
                 " A; none by default: the smallest I0 for the target life is reported instead of a life"; }},
    {"--capacitor-rise K", false,
     [] { return "its core temperature rise at rated ripple, " + Range(ThermalLimits::CapacitorRise, "K") +
                 "; default " + Number(Thermal().capacitorRise); }},
    {"--ripple-multipliers HZ:K[,HZ:K…]", false,
     [] {
         // Builds the default in the HZ:K,HZ:K form the option itself takes: factors of 0.8 at 50
         // Hz and 1 at 100 Hz would read 50:0.8,100:1. As it holds no blank, Row treats the table
         // as one word and does not break it.
         std::string table;
         for (const RippleMultiplier& m : Thermal().rippleMultipliers)
             table += (table.empty() ? "" : ",") + Number(m.hertz) + ":" + Number(m.factor);
         return "its ripple-current multipliers by frequency, relative to 100/120 Hz, the frequencies rising and "
                "the factors above 0; default " + table;
     }},
    {"--target-life h", false,
     [] { return "the life the capacitor is to reach, " + Range(ThermalLimits::Life, "h") + "; default " +
                 Number(Thermal().targetLife); }},
    {"--diode-mounting discrete|block", false,
     [] { return std::string("the rectifier's diodes each on its own leads, or a bridge's four in one block (a "
                             "bridge only); default discrete"); }},
    {"--diode-theta-ja K/W", false,
     [] { return "junction to ambient of one diode or of the block, " +
                 Range(ThermalLimits::ThermalResistance, "K/W") + "; default by the diode series (" +
                 DiodeDefaults(&ThermalDefaults::DiodePackage::thetaJA, "K/W") + "), a block " +
                 Number(Thermal().blockThetaJA) + " K/W"; }},
    {"--diode-tj-max C", false,
     [] { return "their maximum junction temperature, " + Range(ThermalLimits::JunctionMaximum, "°C") +
                 "; default by the diode series (" + DiodeDefaults(&ThermalDefaults::DiodePackage::tjMax, "°C") +
                 "), a block " + Number(Thermal().blockTjMax) + " °C"; }},
    {"--require-life", false,
     [] { return std::string("the target life becomes a requirement of the verdict and the sizing; off by "
                             "default: a shorter life is a warning"); }},
    {"--require-junction", false,
     [] { return std::string("the junction limits (the regulator's less its margin, the diodes') become "
                             "requirements; off by default: warnings"); }},
};

// "mains the corners' low to high mains, frequency ±1 %, capacitance -20:80 %, …": each variation with its default.
std::string VariationDefaults()
{
    std::string text;
    for (const Variation v : Variations) {
        // For the mains this range is fetched but words are shown in its place, because its ends
        // are those of the corners. A range with equal ends is shortened: -1 to 1 reads "±1 %",
        // while -20 to 80 reads "-20:80 %".
        const VariationRange range = TableRange(v);
        const std::string unit = " " + std::string(VariationUnit(v));
        text += (text.empty() ? "" : ", ") + std::string(VariationName(v)) + " " +
                (v == Variation::Mains ? std::string("the corners' low to high mains")
                 : range.low == -range.high ? "±" + Number(range.high) + unit
                                            : Number(range.low) + ":" + Number(range.high) + unit);
    }
    return text;
}

// Every row is for verify alone, and VerifyHelp leaves the whole group out for size. The sample
// counts and the seed come from constants, but the quantiles named beside them are typed in, so a
// new default count needs that sentence looked at too.
const SimulationOption ToleranceRows[] = {
    {"--monte-carlo N", true,
     [] { return "a tolerance analysis of N samples of the verified design, 1 to " +
                 std::to_string(MaxToleranceSamples) + " (" + std::to_string(DefaultToleranceSamples) +
                 " give the 1/50/99 % quantiles, 1000 the 0.1/99.9 % too); with --json or --csv (the yields)"; }},
    {"--seed S", true,
     [] { return "the draws' seed, a whole number; the same seed repeats a run exactly; default " +
                 std::to_string(DefaultToleranceSeed); }},
    {"--vary NAME=RANGE", true,
     [] { return "a variation's range in its unit, ±X or LOW:HIGH (mains=10%, capacitance=-20:80, diode=0.05), "
                 "or NAME=off; again for each; by default " + VariationDefaults() +
                 "; dropout on the regulated page, ambient with --ambient"; }},
    {"--mains-distribution uniform|normal", true,
     [] { return std::string("the mains uniform over its range or normal with 3 sigma at its ends; default uniform"); }},
    {"--samples FILE.csv", true,
     [] { return std::string("write every sample: its parameters, figures, met or failed per requirement and a "
                             "failed run's reason"); }},
    {"--worst-samples FOLDER", true,
     [] { return std::string("write each requirement's worst sample as worst-REQUIREMENT.json, for --sample"); }},
    {"--sample FILE.json", true,
     [] { return std::string("instead of --monte-carlo: run that one sample again exactly as drawn and write its "
                             "figures and verdict (--json or --csv); --netlist sample:FILE or sampleRated:FILE "
                             "writes its deck"); }},
};

// The help of a group's rows under its heading, in the order of `names`,
// each of which must have one.
void OptionGroup(std::string& out, std::string_view heading, std::span<const std::string_view> names,
                 std::span<const SimulationOption> rows, VerifyMode mode)
{
    out += "\n" + std::string(heading) + ":\n";
    for (const std::string_view name : names) {
        // The name is compared with the whole first word of a row, so "--regulator" does not match
        // "--regulator-input-limit V". For a flag, which has no blank, find gives npos and substr
        // returns the full text.
        const SimulationOption* row = nullptr;
        for (const SimulationOption& candidate : rows)
            if (candidate.option.substr(0, candidate.option.find(' ')) == name)
                row = &candidate;
        // Comes before the test of the mode, so a verify-only option without a row stops the help
        // of size as well.
        if (!row)
            throw std::logic_error("no help for " + std::string(name));
        // Verify prints each row it finds, size skips those marked verifyOnly. The text is built
        // only for a row that is printed.
        if (mode == VerifyMode::Verify || !row->verifyOnly)
            Row(out, row->option, row->text());
    }
}

std::string PageHelp(const PageDescription& page)
{
    std::string out = "usage: volmira-calc " + std::string(PageName(page.page)) +
                      " [inputs] [options] [--json|--csv]\n\n" +
                      "The calculation of the page " + std::string(page.title) +
                      ", as the program's page computes it.\n";
    PageInputs(out, page);
    // Has to run before FormatOptions, which adds its rows under the "options:" heading written
    // here.
    ChoiceOptions(out, page);
    FormatOptions(out, "row");
    return out;
}

// Serves both commands, which share their inputs and many options. The mode changes the usage
// line, the introduction, the rows that OptionGroup lets through and whether the tolerance group
// appears.
std::string VerifyHelp(VerifyMode mode)
{
    const bool verify = mode == VerifyMode::Verify;
    std::string out = std::string("usage: volmira-calc ") + (verify ? "verify" : "size") +
                      " power|regulated [inputs or --settings FILE] [options] [--json|--csv]\n\n";
    out += verify ? "Simulates the design in ngspice at the low, rated and high mains corner and at switch-on,\n"
                    "beside the quick figures; without --va and --secondary it sizes a transformer first.\n"
                  : "Chooses the transformer to buy: the smallest standard VA and lowest standard secondary\n"
                    "voltage that meet the design, by simulation.\n";
    out += "One input may be START:STOP:STEP, at most 200 points, each a whole " +
           std::string(verify ? "verify" : "size") + " of its own.\n";
    // The range moves with the current: a few currents show how.
    out += "An entered --diode-drop (定制) is simulated only where its diode can be fitted, by current:\n";
    // The separator test below compares with the first current of this list, which is exact
    // because both are the same literal. If the first entry changes, the test must change with it,
    // or the list would open with a comma.
    for (const double current : {0.3, 1.0, 2.0}) {
        const InputLimit drops = CustomDiodeDrops(current);
        out += (current == 0.3 ? "" : ", ") + Number(drops.low) + " to " + Number(drops.high) + " V at " +
               Number(current) + " A";
    }
    // Ends the sentence that the loop has been extending. It stays on one line whatever its
    // length, as it does not pass through Row.
    out += ".\n";
    // The list holds pointers because an initializer list cannot hold references. Both pages are
    // shown, since power or regulated is an argument of the same command.
    for (const PageDescription* page : {&PowerPageDescription(), &RegulatedPageDescription()})
        PageInputs(out, *page);
    // The power page stands for both here: the words of ChoiceRow do not depend on the page, so a
    // second call would repeat them. A choice option that only the regulated page accepted would
    // need a call of its own.
    ChoiceOptions(out, PowerPageDescription());
    // The word is "point" because an input given as START:STOP:STEP runs the whole command once
    // for each of its values.
    FormatOptions(out, "point");
    OptionGroup(out, "simulation options", SimulationOptionNames(), SimulationRows, mode);
    // Value options and flags come from separate lists but form one group in the help, flags last.
    // begin() and end() are taken from two calls, which works only if both calls refer to the same
    // underlying list.
    std::vector<std::string_view> thermal(ThermalOptionNames().begin(), ThermalOptionNames().end());
    thermal.insert(thermal.end(), ThermalFlagNames().begin(), ThermalFlagNames().end());
    OptionGroup(out, "heat and life options", thermal, ThermalRows, mode);
    // Joined in the same way. The rows for both lists are in SwitchOnRows, so a new name in either
    // of them needs a row there.
    std::vector<std::string_view> switchOn(SwitchOnOptionNames().begin(), SwitchOnOptionNames().end());
    switchOn.insert(switchOn.end(), SwitchOnFlagNames().begin(), SwitchOnFlagNames().end());
    OptionGroup(out, "mains, core and switch-on options", switchOn, SwitchOnRows, mode);
    // For size these names are not matched with rows either, so a missing tolerance row shows up
    // only in the help of verify.
    if (verify)
        OptionGroup(out, "tolerance analysis options", ToleranceOptionNames(), ToleranceRows, mode);
    return out;
}

// The rows are written out by hand and not matched with a list of accepted options, so an option
// added to the diode command needs its row added here as well. SettingsHelp works the same way.
std::string DiodeHelp()
{
    std::string out = "usage: volmira-calc diode --series 1N4000|1N5400 --current-ma X [--json]\n\n"
                      "The forward drop of a rectifier diode from the program's diode tables.\n\noptions:\n";
    Row(out, "--series 1N4000|1N5400", "the series (1N4000系列 and 1N5400系列 too); required");
    // The two maxima bound the tables, not the option: a current beyond them is answered with a
    // status and not refused.
    Row(out, "--current-ma X",
        "the forward current in mA, any number; required; the tables hold up to " + std::to_string(Maximum1N4000) +
            " mA (1N4000) and " + std::to_string(Maximum1N5400) +
            " mA (1N5400), outside their rows the status is below-range or above-range");
    Row(out, "--json", "one JSON object; default: a table");
    return out;
}

std::string SettingsHelp()
{
    std::string out = "usage: volmira-calc settings [FILE] [--json]\n\n"
                      "The content of a settings file: its value lists, circuits, diode choice and texts.\n\n"
                      "options:\n";
    // A positional argument and no option, but Row lays it out in the same columns.
    Row(out, "FILE", "a Cini.dat or the folder that holds it; default the user's settings, else the shipped ones");
    Row(out, "--json", "one JSON object; default: a table");
    return out;
}

}  // namespace

std::string CommandHelp(std::string_view command)
{
    // PageNamed recognises the page commands, so their names are not repeated here; the remaining
    // commands are compared one by one.
    if (const std::optional<Page> page = PageNamed(command))
        return PageHelp(PageDescriptionOf(*page));
    if (command == "verify")
        return VerifyHelp(VerifyMode::Verify);
    if (command == "size")
        return VerifyHelp(VerifyMode::Size);
    if (command == "diode")
        return DiodeHelp();
    if (command == "settings")
        return SettingsHelp();
    return {};
}
