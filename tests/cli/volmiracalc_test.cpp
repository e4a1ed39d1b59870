// End-to-end runs of the built volmira-calc: worked examples, stops and
// faults, usage errors, a sweep checked against the engine, the settings file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "calc/circuitcatalogue.h"
#include "calc/inputrules.h"
#include "calc/numbertext.h"
#include "calc/rectifiercalculation.h"
#include "clirunner.h"
#include "settings/codepage936.h"
#include "settings/settingsfile.h"
#include "tests/settings/tempfolder.h"

namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

using Options = std::vector<std::pair<std::string, std::string>>;

// The worked examples of the two pages.
const Options PowerExample = {
    {"--circuit", "4"},         {"--rated-voltage", "220"},  {"--frequency", "50"},    {"--diode-drop", "0.8"},
    {"--output-voltage", "12"}, {"--output-current", "1"}, {"--capacitance", "4700"},
};
// The lowest voltage sits at 198 / 220 = 0.9 of the rated one, inside the limit of 0.75 that the
// regulated page checks between the two. Cases that change one of the pair count on the other:
// with 198 V the rated voltage may reach 198 / 0.75 = 264 V, and with 220 V the lowest may fall to
// 0.75 × 220 = 165 V.
const Options RegulatedExample = {
    {"--circuit", "0"},        {"--rated-voltage", "220"},    {"--lowest-voltage", "198"},
    {"--frequency", "50"},     {"--diode-drop", "0.8"},       {"--regulator-drop", "2"},
    {"--output-voltage", "12"}, {"--output-current", "1.5"}, {"--capacitance", "4700"},
};

// The command with the example's options; a change replaces an option's
// value, an empty value leaves the option out, an unknown option is added.
std::vector<std::string> Command(const std::string& command, const Options& changes = {},
                                 const std::vector<std::string>& extra = {})
{
    // Works on a copy, so the shared examples stay as they are for the other tests. A command text
    // other than "power" gets the regulated example.
    Options options = command == "power" ? PowerExample : RegulatedExample;
    for (const auto& [name, value] : changes) {
        auto it = std::find_if(options.begin(), options.end(), [&](const auto& o) { return o.first == name; });
        // An added option goes behind the example's own ones. A second change of the same name
        // then finds that entry and replaces it, so no option is given twice through the changes.
        if (it == options.end())
            options.emplace_back(name, value);
        else
            it->second = value;
    }
    std::vector<std::string> arguments{command};
    for (const auto& [name, value] : options) {
        // The name is dropped together with its value, so {"--capacitance", ""} yields a command
        // line without --capacitance. The missing-input cases are built this way.
        if (value.empty())
            continue;
        arguments.push_back(name);
        arguments.push_back(value);
    }
    // Flags without a value, such as --json, have to come in here: as a pair they would need an
    // empty value, and the loop above leaves such pairs out.
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

// The order matters for the first five: CapacitanceSweep labels its failures with ResultFields[i]
// while it walks the same five results. WorkedExample goes through the whole list, so a name added
// here is also checked for absence in the circuits that do not list it.
constexpr const char* ResultFields[] = {
    "SecondaryVoltage",   "SecondaryCurrent", "TransformerPower", "RippleVoltage", "TimeConstantRatio",
    "CriticalInductance", "CapacitanceAt3Lc", "RippleAtLowC",     "RippleAtHighC",
};

// The text of one result of a JSON outcome, or nothing when it is absent.
std::optional<std::string> ResultText(const std::string& json, const std::string& field)
{
    // The search is narrowed to the results object first, so a field of the same name among the
    // inputs or elsewhere cannot match. The end mark begins with the brace that closes the
    // results; an empty object is therefore cut out as "results":{} and simply has no match.
    const std::size_t begin = json.find("\"results\":{");
    const std::size_t end = json.find("},\"conduction\":");
    if (begin == std::string::npos || end == std::string::npos)
        return std::nullopt;
    const std::string results = json.substr(begin, end - begin + 1);
    // From "RippleVoltage":{"value":1.8,"text":"1.8"} the group takes the second 1.8. The quote
    // before the name demands the whole field name, and the name goes into the pattern unescaped,
    // so it must hold no regex characters. The group ends at the next quote, so texts with an
    // escaped quote do not fit.
    const std::regex pattern("\"" + field + "\":\\{\"value\":[-0-9.e+]+,\"text\":\"([^\"]*)\"\\}");
    std::smatch match;
    if (!std::regex_search(results, match, pattern))
        return std::nullopt;
    // The match holds iterators into the local results string, so the text is copied out before
    // that string goes away.
    return match[1].str();
}

// Well-formed UTF-8, as glibc's own decoder judges it.
bool IsWellFormedUtf8(const std::string& text)
{
    iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
    // Without a converter nothing can be judged, so the answer is false and the calling test fails
    // instead of passing unchecked.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // iconv takes its input through a non-const pointer, which is why the text is copied first.
    std::string in = text;
    // Each character takes four bytes in UTF-32 and at least one in UTF-8, so four times the input
    // length is enough and the conversion cannot stop for lack of room. A failure then speaks of
    // the input alone. The eight extra bytes keep the buffer non-empty for an empty text.
    std::string out(in.size() * 4 + 8, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    const std::size_t converted = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // iconv returns -1 for an invalid sequence and also for one cut short at the end of the input,
    // so both count as malformed.
    return converted != static_cast<std::size_t>(-1) && inLeft == 0;
}

// The count is in pieces, not bytes: 100 times "中" is 100 characters but 300 bytes. The cases on
// the 200-character limit depend on that difference.
std::string Repeated(const std::string& piece, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

// A float as the output writes it: its shortest decimal text.
std::string Number(float value)
{
    // Without a precision, to_chars gives the shortest digits that read back as the same float, so
    // 0.7f becomes 0.7. The fixed form keeps exponents out. No terminating zero is written, so the
    // length comes from the returned pointer.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, written.ptr);
}

// Terminal columns of the texts these tests look at: the CJK characters
// (three UTF-8 bytes) take two, everything else one.
std::size_t Columns(const std::string& text)
{
    std::size_t columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the sequence: "μ" and "×" take two bytes and count one
        // column, "电" takes three and counts two. The caption "滤波电容 C(μF)" comes to 4 × 2 + 6 = 14
        // columns. The text has to start on a character boundary for the steps to stay in phase.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        columns += length == 3 ? 2 : 1;
        i += length;
    }
    return columns;
}

// ---------------------------------------------------------------------------

struct ExampleCase {
    const char* name;
    const char* command;
    // Applied over the page's worked example through Command, so a case lists just what differs
    // from it.
    Options changes;
    std::map<std::string, std::string> texts;  // every result the circuit shows
};

// googletest finds this overload by argument-dependent lookup and uses it to show the parameter in
// listings and failures; without it the struct would appear as a dump of its bytes.
void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.name; }

class WorkedExample : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(WorkedExample, JsonCarriesTheShownTextsOfExactlyTheProducedResults)
{
    const ExampleCase& example = GetParam();
    const CliRun run = RunCli(Command(example.command, example.changes, {"--json"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // One calculation is one JSON document on one line. The check is fatal because the searches
    // below assume a single document.
    ASSERT_EQ(Lines(run.out).size(), 1u) << run.out;
    EXPECT_THAT(run.out, HasSubstr("\"page\":\"" + std::string(example.command) + "\""));
    EXPECT_THAT(run.out, HasSubstr("\"status\":\"completed\""));
    // The closing brace in the searched text also pins the messages as the last member of the
    // document.
    EXPECT_THAT(run.out, HasSubstr("\"messages\":[]}"));
    // Going through every known field, not just the expected ones, catches a result that the
    // circuit should not produce: a field missing from the case's map has to be missing from the
    // output as well.
    for (const char* field : ResultFields) {
        const auto expected = example.texts.find(field);
        if (expected == example.texts.end())
            EXPECT_EQ(ResultText(run.out, field), std::nullopt) << field;
        else
            EXPECT_EQ(ResultText(run.out, field), expected->second) << field;
    }
}

// The circuit is given by index in the examples and by its catalogue name in the centre-tap cases,
// so both ways of choosing are covered. The two regulated cases share their ripple texts and
// differ in the transformer's figures. The last argument turns the case name into the test name,
// which googletest limits to letters, digits and underscores and requires to be unique within the
// suite.
INSTANTIATE_TEST_SUITE_P(
    Pages, WorkedExample,
    ::testing::Values(
        ExampleCase{"BridgeCapacitor",
                    "power",
                    {},
                    {{"SecondaryVoltage", "10.14"},
                     {"SecondaryCurrent", "2.19"},
                     {"TransformerPower", "22.2"},
                     {"RippleVoltage", "1.8"},
                     {"TimeConstantRatio", "5.6"}}},
        ExampleCase{"CentreTapInductorByName",
                    "power",
                    {{"--circuit", "全波整流_电感滤波"}},
                    {{"SecondaryVoltage", "2×14.22"},
                     {"SecondaryCurrent", "0.79"},
                     {"TransformerPower", "17.2"},
                     {"CriticalInductance", "12.732"},
                     {"CapacitanceAt3Lc", "580"}}},
        ExampleCase{"RegulatedBridgePositive",
                    "regulated",
                    {},
                    {{"SecondaryVoltage", "14.03"},
                     {"SecondaryCurrent", "3.07"},
                     {"TransformerPower", "43.01"},
                     {"RippleVoltage", "2.57"},
                     {"RippleAtLowC", "3.22"},
                     {"RippleAtHighC", "1.43"}}},
        ExampleCase{"RegulatedCentreTap",
                    "regulated",
                    {{"--circuit", "全波整流电容滤波稳压(+)"}},
                    {{"SecondaryVoltage", "2×13.52"},
                     {"SecondaryCurrent", "2.17"},
                     {"TransformerPower", "50.05"},
                     {"RippleVoltage", "2.57"},
                     {"RippleAtLowC", "3.22"},
                     {"RippleAtHighC", "1.43"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

struct StopCase {
    const char* name;
    const char* command;
    Options changes;
    // Also selects the status the test expects: 3 goes with "faulted", any other code with
    // "stopped".
    int exitCode;
    std::string message;  // the one message box, as JSON
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StoppedRun : public ::testing::TestWithParam<StopCase> {};

TEST_P(StoppedRun, ShowsTheOneMessageAndNoResults)
{
    const StopCase& stop = GetParam();
    const CliRun json = RunCli(Command(stop.command, stop.changes, {"--json"}));
    EXPECT_EQ(json.exitCode, stop.exitCode);
    EXPECT_EQ(json.err, "");
    EXPECT_THAT(json.out, HasSubstr("\"results\":{}"));
    // The brackets on both sides of the message make this an exact count: a second message box
    // before or after it would break the match.
    EXPECT_THAT(json.out, HasSubstr("\"messages\":[" + stop.message + "]}"));
    EXPECT_THAT(json.out, HasSubstr(stop.exitCode == 3 ? "\"status\":\"faulted\"" : "\"status\":\"stopped\""));

    // The table for people ends the same way.
    const CliRun table = RunCli(Command(stop.command, stop.changes));
    EXPECT_EQ(table.exitCode, stop.exitCode);
    EXPECT_THAT(table.out, Not(HasSubstr("整流变压器数据")));
}

// The refused values lie just past their limits: 265 V is above 198 / 0.75 = 264 V, 164 V is below
// 0.75 × 220 = 165 V, and 0.99 V is below 1 V. In the raw literals \r\n stays as backslash
// escapes, which is how the JSON output spells a line break inside a text.
INSTANTIATE_TEST_SUITE_P(
    Messages, StoppedRun,
    ::testing::Values(
        StopCase{"CapacitorTooSmall", "power", {{"--circuit", "2"}, {"--capacitance", "1000"}}, 2,
                 R"({"icon":"information","title":"数据错误","text":"滤波电容太小！"})"},
        StopCase{"AboveThreeAmpsChosenAutomatically", "power",
                 {{"--output-current", "3.5"}, {"--diode-mode", "auto"}}, 2,
                 R"({"icon":"information","title":"数据错误提示","text":"    电流超过3A，请在选项卡中将整流管\r\n\r\n选择为“定制”，并给出压降。"})"},
        StopCase{"PowerZeroCurrentFault", "power", {{"--output-current", "0"}}, 3,
                 R"({"icon":"warning","title":"错误提示","text":"参数错误。错误代码 1502"})"},
        StopCase{"RegulatedZeroCurrentFault", "regulated", {{"--output-current", "0"}}, 3,
                 R"({"icon":"warning","title":"错误提示","text":"参数错误。错误代码 1501"})"},
        StopCase{"RefusedZeroFrequency", "power", {{"--frequency", "0"}}, 2,
                 R"({"icon":"information","title":"数据输入提示","text":"老兄，你开什么玩笑，f = 0 让变压器工作？"})"},
        StopCase{"RefusedOutputVoltage", "power", {{"--output-voltage", "0.99"}}, 2,
                 R"({"icon":"information","title":"数据输入错误","text":"输出电压不能小于 1V 。"})"},
        StopCase{"RefusedRatedAboveLowestLimit", "regulated", {{"--rated-voltage", "265"}}, 2,
                 R"({"icon":"information","title":"数据输入提示","text":"额定输入电压不能超过最低值的1.33倍。"})"},
        // With both voltages given the rated box's check comes first; the
        // lowest box's own message needs the rated voltage from the file (220 V).
        StopCase{"RefusedLowestBelowThreeQuarters", "regulated",
                 {{"--settings", VOLMIRA_BUILD_DIR}, {"--rated-voltage", ""}, {"--lowest-voltage", "164"}}, 2,
                 R"({"icon":"information","title":"数据输入提示","text":"最低电压不能小于额定输入电压的75%。"})"},
        StopCase{"RefusedNegativeCapacitance", "regulated", {{"--capacitance", "-1"}}, 2,
                 R"({"icon":"information","title":"数据输入提示","text":"滤波电容值不能小于零。"})"}),
    [](const auto& info) { return std::string(info.param.name); });

// The rated and the lowest voltage may lie exactly 1 : 0.75 apart.
TEST(CrossCheck, AcceptsTheLimitsOfTheRatedAndLowestVoltage)
{
    // 198 / 0.75 = 264 and, on the next line, 0.75 × 220 = 165. One volt further, at 265 and 164,
    // the StoppedRun cases expect a refusal, so together they fix the limits as inclusive.
    EXPECT_EQ(RunCli(Command("regulated", {{"--rated-voltage", "264"}})).exitCode, 0);
    EXPECT_EQ(RunCli(Command("regulated", {{"--lowest-voltage", "165"}})).exitCode, 0);
}

// Every row of both pages' rule tables, run through the program: a value
// made from the row itself, which the box's earlier rows pass and the row
// refuses, stops the run with the row's message. The other inputs come from
// the default Cini.dat and are not checked, so a cross check meets the other
// box's value from that file.
TEST(BoxRules, EveryRowOfBothPagesRefusesThroughTheProgram)
{
    struct BoxOption {
        int box;
        const char* option;
        // A pointer to member lets the table below name the list before the record has been read;
        // the value in force is later taken as (record.*list)[0].
        ValueList SettingsRecord::*list;
    };
    // Ties the box numbers used by the rule tables to the command's options and to the settings
    // that stand in for them. A box added to a page's rules needs an entry here, or the size check
    // below fails.
    const std::pair<InputPage, std::vector<BoxOption>> pages[] = {
        {InputPage::Power,
         {{2, "--rated-voltage", &SettingsRecord::RatedVoltageList},
          {3, "--frequency", &SettingsRecord::FrequencyList},
          {4, "--diode-drop", &SettingsRecord::DiodeDropList},
          {5, "--output-voltage", &SettingsRecord::OutputVoltageList},
          {6, "--output-current", &SettingsRecord::OutputCurrentList},
          {7, "--capacitance", &SettingsRecord::CapacitanceList}}},
        {InputPage::Regulated,
         {{9, "--rated-voltage", &SettingsRecord::RatedVoltageList},
          {10, "--lowest-voltage", &SettingsRecord::MinRatedVoltageList},
          {11, "--frequency", &SettingsRecord::FrequencyList},
          {12, "--diode-drop", &SettingsRecord::DiodeDropList},
          {14, "--regulator-drop", &SettingsRecord::RegulatorDropList},
          {15, "--output-voltage", &SettingsRecord::OutputVoltageList},
          {16, "--output-current", &SettingsRecord::OutputCurrentList},
          {17, "--capacitance", &SettingsRecord::CapacitanceList}}},
    };
    // The same folder is handed to the program with --settings further down, so the other box's
    // value computed here is the one the program meets.
    SettingsRecord record;
    ASSERT_TRUE(ReadSettingsFile(VOLMIRA_BUILD_DIR, record).ok());

    for (const auto& [page, boxes] : pages) {
        const char* command = page == InputPage::Power ? "power" : "regulated";
        auto find = [&boxes](int box) {
            return std::find_if(boxes.begin(), boxes.end(), [box](const BoxOption& b) { return b.box == box; });
        };
        ASSERT_EQ(InputRulesOf(page).boxes.size(), boxes.size()) << command;
        for (const InputRule& row : InputRulesOf(page).rows) {
            SCOPED_TRACE(std::string(command) + " Combo" + std::to_string(row.box) + ": " + std::string(row.text));
            const auto box = find(row.box);
            ASSERT_NE(box, boxes.end());
            // Stays zero for a row that names no other box.
            float other = 0.0f;
            if (row.otherBox != 0) {
                const auto otherBox = find(row.otherBox);
                ASSERT_NE(otherBox, boxes.end());
                // The stored value makes the trip to text and back, as the tested value does
                // below, so the comparison uses the float that the text stands for.
                other = TextToNumber(NumberToText((record.*otherBox->list)[0]));
            }
            float v = row.limit;
            // Picks a value just inside the refused side of each test. With 198 in the other box,
            // ThreeQuartersAboveOther gives 198 / 0.75 + 1 = 265; with 220 there,
            // BelowThreeQuartersOfOther gives 0.75 × 220 - 1 = 164. A new kind of test needs its
            // own case, since otherwise the row's plain limit is used.
            switch (row.test) {
            // A limit of 1 gives 0.99.
            case RuleTest::Below: v = row.limit - 0.01f; break;
            // For both of these the limit itself is refused, so no offset is needed.
            case RuleTest::AtMost:
            case RuleTest::EqualTo: v = row.limit; break;
            case RuleTest::BelowOther: v = other - 1.0f; break;
            case RuleTest::ThreeQuartersAboveOther: v = other / 0.75f + 1.0f; break;
            case RuleTest::BelowThreeQuartersOfOther: v = 0.75f * other - 1.0f; break;
            }
            // The value must reach this very row.
            const std::string text = Number(v);
            // The program receives the text, so the rules are tried on the float read back from it
            // and not on the computed one.
            v = TextToNumber(text);
            for (const InputRule& earlier : RulesOfBox(page, row.box)) {
                // The row is recognised by its address, so RulesOfBox has to hand out the rows of
                // the same table that InputRulesOf shows. With copies the loop would run on to the
                // row itself and report it as an earlier one.
                if (&earlier == &row)
                    break;
                ASSERT_FALSE(RuleRejects(earlier, v, other)) << text << " stops at an earlier row";
            }
            // Shows that the value was well chosen before the program runs, so a failure below
            // points at the program and not at the arithmetic above.
            ASSERT_TRUE(RuleRejects(row, v, other)) << text;

            // The tested box is the single input on the command line; everything else, the circuit
            // included, comes from the file.
            const CliRun run = RunCli({command, "--settings", VOLMIRA_BUILD_DIR, box->option, text, "--json"});
            EXPECT_EQ(run.exitCode, 2) << box->option << ' ' << text;
            EXPECT_EQ(run.err, "");
            EXPECT_THAT(run.out, HasSubstr("\"status\":\"stopped\""));
            // The rule's title and text are put into the expected JSON as they are, so a rule text
            // holding a quote, a backslash or a line break would have to be escaped here first.
            EXPECT_THAT(run.out, HasSubstr("\"messages\":[{\"icon\":\"information\",\"title\":\"" +
                                           std::string(row.title) + "\",\"text\":\"" + std::string(row.text) +
                                           "\"}]}"));
        }
    }
}

// ---------------------------------------------------------------------------

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string reason;  // part of the one line on stderr
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageErrorRun : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrorRun, ExitsWith64AndOneLineOfReason)
{
    const UsageCase& usage = GetParam();
    const CliRun run = RunCli(usage.arguments);
    EXPECT_EQ(run.exitCode, 64);
    EXPECT_EQ(run.out, "");
    // Has to come before the next check: for an empty text find returns npos and size() - 1 wraps
    // round to the same number, so the comparison would hold with no line at all.
    ASSERT_FALSE(run.err.empty());
    // The first line break is the last character, which means exactly one line, and a finished
    // one.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr(usage.reason));
    EXPECT_TRUE(IsWellFormedUtf8(run.err)) << run.err;
}

// The row limit is met one past its end: 1:100001:1 has 100001 rows. The cut texts add up to 200
// characters: 150 + 49 + "…", and 199 + "…". 1e39 lies beyond the largest float, about 3.4e38. The
// literal "5\xFF" "0" is split because a hex escape takes in every hex digit that follows, so the
// 0 would otherwise become part of it.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, UsageErrorRun,
    ::testing::Values(
        UsageCase{"MissingInputIsNamed", Command("power", {{"--capacitance", ""}}),
                  "missing --capacitance (or give --settings FILE)"},
        UsageCase{"MissingInputsAreNamedTogether",
                  Command("regulated", {{"--circuit", ""}, {"--frequency", ""}, {"--capacitance", ""}}),
                  "missing --circuit, --frequency and --capacitance (or give --settings FILE)"},
        UsageCase{"NoInputAtAll", {"power"},
                  "missing --circuit, --rated-voltage, --frequency, --diode-drop, --output-voltage, "
                  "--output-current and --capacitance"},
        UsageCase{"NonNumericValue", Command("regulated", {{"--frequency", "5O"}}), "--frequency"},
        UsageCase{"OptionOfTheOtherPage", Command("power", {{"--lowest-voltage", "198"}}), "--lowest-voltage"},
        UsageCase{"CircuitOutsideTheCatalogue", Command("regulated", {{"--circuit", "5"}}), "--circuit"},
        UsageCase{"TwoSweptInputs",
                  Command("power", {{"--capacitance", "1000:2000:500"}, {"--frequency", "50:60:10"}}),
                  "only one input"},
        UsageCase{"SweepOverTheRowLimit", Command("power", {{"--capacitance", "1:100001:1"}}), "100000"},
        UsageCase{"StepAwayFromStop", Command("power", {{"--capacitance", "1000:2000:-1"}}), "STEP"},
        UsageCase{"NoCommand", {}, "no command"},
        // A text beyond the float range reads as an infinity.
        UsageCase{"ValueBeyondFloatRange", Command("power", {{"--capacitance", "1e39"}}), "--capacitance"},
        UsageCase{"SweepBeyondFloatRange", Command("regulated", {{"--rated-voltage", "220:1e39:1e38"}}),
                  "--rated-voltage"},
        UsageCase{"DiodeCurrentBeyondFloatRange", {"diode", "--series", "1N4000", "--current-ma", "-1e39"},
                  "--current-ma"},
        // Circuit names are compared exactly; neither a name nor an index is trimmed.
        UsageCase{"CircuitNameWithATrailingBlank", Command("power", {{"--circuit", "桥式整流_电容滤波 "}}),
                  "--circuit"},
        UsageCase{"CircuitIndexWithALeadingBlank", Command("regulated", {{"--circuit", " 0"}}), "--circuit"},
        // An echoed argument takes at most 200 characters, "…" included,
        // and is cut between two characters; one of exactly 200 stays whole.
        UsageCase{"LongValueIsCutBetweenCharacters",
                  Command("power", {{"--frequency", Repeated("5", 150) + Repeated("中", 100)}}),
                  "'" + Repeated("5", 150) + Repeated("中", 49) + "…'"},
        UsageCase{"LongUnknownCommandIsCut", {Repeated("中", 300)}, "'" + Repeated("中", 199) + "…'"},
        UsageCase{"UnknownCommandOf200CharactersStaysWhole", {Repeated("中", 200)}, "'" + Repeated("中", 200) + "'"},
        UsageCase{"BytesThatAreNoUtf8", Command("regulated", {{"--frequency", "5\xFF" "0"}}), "'5\xEF\xBF\xBD" "0'"},
        UsageCase{"SettingsFileMissing", {"settings", "/nonexistent-volmira-folder/Cini.dat"}, "not found"},
        UsageCase{"SettingsFileIsADevice", {"settings", "/dev/null"}, "一个设备"},
        UsageCase{"SettingsOfACalculationIsADevice", Command("power", {{"--settings", "/dev/null"}}), "一个设备"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramInfo, VersionAndHelp)
{
    const CliRun version = RunCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "volmira-calc 1.00.0048\n");
    const CliRun help = RunCli({"power", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Help is given although none of the page's inputs are there; the same command without --help
    // is the usage error of NoInputAtAll.
    EXPECT_THAT(help.out, HasSubstr("START:STOP:STEP"));
}

// ---------------------------------------------------------------------------

struct SweepCase {
    const char* name;
    int circuit;
    int exitCode;  // 2 when a row stopped
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class CapacitanceSweep : public ::testing::TestWithParam<SweepCase> {};

// The rows must equal successive calculations that share one engine state,
// value for value, stops included.
TEST_P(CapacitanceSweep, RowsEqualSuccessiveEngineCalculations)
{
    const SweepCase& sweep = GetParam();
    const CliRun run = RunCli(Command(
        "power", {{"--circuit", std::to_string(sweep.circuit)}, {"--capacitance", "1000:10000:1000"}}, {"--csv"}));
    EXPECT_EQ(run.exitCode, sweep.exitCode) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    // Ten capacitances from 1000 to 10000 and the header line. The check is fatal because the rows
    // are indexed below.
    ASSERT_EQ(lines.size(), 11u) << run.out;
    EXPECT_EQ(lines[0], "Capacitance,SecondaryVoltage,SecondaryCurrent,TransformerPower,RippleVoltage,"
                        "TimeConstantRatio,status");

    // Declared outside the loop on purpose: each calculation starts from the conduction state the
    // previous one left, as the rows of a sweep do. A fresh state per row would compare against
    // ten separate runs.
    EngineState engine;
    const std::string circuit = RectifierCircuitNameOf(sweep.circuit);
    int stops = 0;
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(lines[static_cast<std::size_t>(row) + 1]);
        const float capacitance = 1000.0f * static_cast<float>(row + 1);
        // The numbers repeat PowerExample in the order rated voltage, frequency, diode drop,
        // output voltage, output current, capacitance; a change of that example has to be made
        // here too. "定制" is the diode choice that goes with an entered drop.
        const RectifierOutcome expected =
            CalculateRectifierPower({220.0f, 50.0f, 0.8f, 12.0f, 1.0f, capacitance}, circuit, 0, "定制", engine);
        const std::vector<std::string> fields = CsvFields(lines[static_cast<std::size_t>(row) + 1]);
        ASSERT_EQ(fields.size(), 7u);
        EXPECT_EQ(std::strtof(fields[0].c_str(), nullptr), capacitance);
        // A row that did not complete has no figures to compare. It must carry the last message in
        // its status column and leave the five result columns empty, and the loop goes on with the
        // next capacitance.
        if (expected.end != CalculationEnd::Completed) {
            ++stops;
            EXPECT_EQ(fields[6], "stopped: " + expected.messages.back().text);
            for (std::size_t i = 1; i <= 5; ++i)
                EXPECT_EQ(fields[i], "");
            continue;
        }
        const RectifierResult& r = *expected.result;
        EXPECT_EQ(fields[6], "completed");
        // In the order of the header checked above. Column 0 is the capacitance, so result i
        // stands in field i + 1.
        const std::optional<ResultValue>* values[] = {&r.SecondaryVoltage, &r.SecondaryCurrent,
                                                      &r.TransformerPower, &r.RippleVoltage,
                                                      &r.TimeConstantRatio};
        for (std::size_t i = 0; i < 5; ++i) {
            ASSERT_TRUE(values[i]->has_value());
            // The shortest text gives back the very same float.
            EXPECT_EQ(std::strtof(fields[i + 1].c_str(), nullptr), (*values[i])->value) << ResultFields[i];
        }
    }
    // Ties the exit code to the rows in both directions: 2 needs at least one stopped row, and 0
    // allows none. It also fails when a case meant to contain a stop no longer has one.
    EXPECT_EQ(stops > 0, sweep.exitCode == 2);
}

INSTANTIATE_TEST_SUITE_P(Circuits, CapacitanceSweep,
                         ::testing::Values(SweepCase{"BridgeCapacitor", 4, 0},
                                           // 1000 µF is too small for the half-wave circuit; the sweep goes on.
                                           SweepCase{"HalfWaveCapacitorWithAStop", 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The rows of a sweep are successive calculations: at 1 Hz the solver starts
// from the conduction time the 50 Hz row left and completes, while the same
// 1 Hz calculation in a fresh run finds no conduction point and faults.
TEST(Sweep, RowsShareOneConductionState)
{
    const Options bigCapacitor = {{"--capacitance", "47000"}};
    Options swept = bigCapacitor;
    // STOP is reached in a single step, 50 - 49 = 1, so the sweep has just these two rows.
    swept.emplace_back("--frequency", "50:1:-49");
    const CliRun sweep = RunCli(Command("power", swept, {"--json"}));
    EXPECT_EQ(sweep.exitCode, 0) << sweep.err;
    const std::vector<std::string> rows = Lines(sweep.out);
    ASSERT_EQ(rows.size(), 2u) << sweep.out;
    // The comma after the number closes it, so the 1 looked for in the second row cannot match a
    // 10 or a 1.5.
    EXPECT_THAT(rows[0], HasSubstr("\"SupplyFrequency\":50,"));
    EXPECT_THAT(rows[1], HasSubstr("\"SupplyFrequency\":1,"));
    for (const std::string& row : rows) {
        EXPECT_THAT(row, HasSubstr("\"status\":\"completed\""));
        EXPECT_THAT(row, HasSubstr("\"messages\":[]"));
    }
    EXPECT_EQ(ResultText(rows[1], "SecondaryVoltage"), "11.86");

    // Built from the same options as the sweep, so the state left by the 50 Hz row is the one
    // difference between the two 1 Hz calculations.
    Options alone = bigCapacitor;
    alone.emplace_back("--frequency", "1");
    const CliRun single = RunCli(Command("power", alone, {"--json"}));
    EXPECT_EQ(single.exitCode, 3);
    EXPECT_THAT(single.out, HasSubstr("\"status\":\"faulted\""));
    EXPECT_THAT(single.out, HasSubstr("\"text\":\"参数错误。错误代码 1502\""));
}

// A swept value is START + k × STEP as typed, echoed as the decimal it is:
// 0.1, 0.2, 0.3, never 0.100000001 or 0.300000012, in every format, with
// the end point among the rows.
TEST(Sweep, RowsEchoTheirValuesAsTyped)
{
    struct Case {
        const char* name;
        const char* command;
        const char* option;
        const char* range;
        const char* field;  // the JSON field and CSV column of the option
        std::vector<std::string> values;
    };
    // The ranges are ones where binary arithmetic goes astray: in doubles (0.3 - 0.1) / 0.1 comes
    // out just below 2, and rounding it down would lose the last row. The short STOP works the
    // other way round: as a float 1999.9999999 is 2000, which would add a row that the typed text
    // excludes.
    const Case cases[] = {
        {"Tenths", "power", "--output-current", "0.1:0.3:0.1", "OutputCurrent", {"0.1", "0.2", "0.3"}},
        {"Downwards", "power", "--output-current", "0.3:0.1:-0.1", "OutputCurrent", {"0.3", "0.2", "0.1"}},
        {"EndsOnTwoPointOne", "regulated", "--output-current", "1.5:2.1:0.3", "OutputCurrent", {"1.5", "1.8", "2.1"}},
        {"Hundredths", "power", "--diode-drop", "0.15:0.39:0.06", "DiodeDrop", {"0.15", "0.21", "0.27", "0.33", "0.39"}},
        {"StepWithMoreDecimals", "regulated", "--regulator-drop", "1:1.5:0.25", "RegulatorDropout",
         {"1", "1.25", "1.5"}},
        // STOP a hair short of a step: that step lies beyond it.
        {"StopJustShortOfAStep", "power", "--capacitance", "1000:1999.9999999:1000", "Capacitance", {"1000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Options swept = {{c.option, c.range}};

        const CliRun csv = RunCli(Command(c.command, swept, {"--csv"}));
        ASSERT_EQ(csv.exitCode, 0) << csv.err;
        const std::vector<std::string> lines = Lines(csv.out);
        // The header line comes on top of the values; the JSON form further down has no such line.
        ASSERT_EQ(lines.size(), c.values.size() + 1) << csv.out;
        EXPECT_EQ(CsvFields(lines[0]).front(), c.field);
        for (std::size_t row = 0; row < c.values.size(); ++row)
            EXPECT_EQ(CsvFields(lines[row + 1]).front(), c.values[row]) << lines[row + 1];

        const CliRun json = RunCli(Command(c.command, swept, {"--json"}));
        ASSERT_EQ(json.exitCode, 0) << json.err;
        const std::vector<std::string> records = Lines(json.out);
        ASSERT_EQ(records.size(), c.values.size()) << json.out;
        // The class after the value demands a comma or a brace, so 0.1 does not match a field that
        // reads 0.100000001.
        for (std::size_t row = 0; row < c.values.size(); ++row)
            EXPECT_THAT(records[row], ContainsRegex("\"" + std::string(c.field) + "\":" + c.values[row] + "[,}]"));

        // The table's rows follow its head, each beginning with the value.
        const CliRun table = RunCli(Command(c.command, swept));
        ASSERT_EQ(table.exitCode, 0) << table.err;
        const std::vector<std::string> shown = Lines(table.out);
        // Guards the unsigned subtraction in the loop, which would wrap round if fewer lines than
        // values were printed.
        ASSERT_GE(shown.size(), c.values.size()) << table.out;
        for (std::size_t row = 0; row < c.values.size(); ++row) {
            const std::string& line = shown[shown.size() - c.values.size() + row];
            EXPECT_EQ(line.substr(0, line.find(' ')), c.values[row]) << line;
        }
    }
}

// A single value goes into JSON as its shortest text too.
TEST(JsonOutput, InputsAreTheirShortestTexts)
{
    // Neither value is exact as a float: 0.7 is stored as about 0.699999988 and 2.1 as about
    // 2.0999999, so printing the stored number with more digits would show here.
    const CliRun run = RunCli(Command("power", {{"--diode-drop", "0.7"}, {"--output-current", "2.1"}}, {"--json"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("\"DiodeDrop\":0.7,"));
    EXPECT_THAT(run.out, HasSubstr("\"OutputCurrent\":2.1,"));
}

// ---------------------------------------------------------------------------

struct DiodeCase {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    const char* status;
    std::optional<float> drop;  // the value of a completed look-up
};

void PrintTo(const DiodeCase& c, std::ostream* os) { *os << c.name; }

class DiodeCommand : public ::testing::TestWithParam<DiodeCase> {};

TEST_P(DiodeCommand, LooksUpTheSeriesTable)
{
    const DiodeCase& diode = GetParam();
    std::vector<std::string> arguments{"diode"};
    arguments.insert(arguments.end(), diode.arguments.begin(), diode.arguments.end());
    arguments.push_back("--json");
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.exitCode, diode.exitCode) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_THAT(run.out, HasSubstr("\"status\":\"" + std::string(diode.status) + "\""));
    const std::regex pattern("\"ForwardDrop\":\\{\"value\":([-0-9.e+]+),");
    std::smatch match;
    // Presence and expectation have to agree: a look-up outside the table must print no drop, and
    // a completed one must print it. Being fatal, it also makes sure that the group read below
    // exists.
    ASSERT_EQ(std::regex_search(run.out, match, pattern), diode.drop.has_value()) << run.out;
    if (diode.drop) {
        // Compared for equality, not within a tolerance, because the output's text has to read
        // back as the very same float.
        EXPECT_EQ(std::strtof(match[1].str().c_str(), nullptr), *diode.drop);
    }
}

// 1001 mA lies just above 1 A. The second case asks below the series' table, where the command
// ends with 2 and a status of its own, still with nothing on stderr.
INSTANTIATE_TEST_SUITE_P(
    Series, DiodeCommand,
    ::testing::Values(DiodeCase{"Series1N5400Above1A", {"--series", "1N5400", "--current-ma", "1001"}, 0,
                                "completed", 0.84445f},
                      DiodeCase{"Series1N4000BelowTheTable", {"--series", "1N4000", "--current-ma", "0.5"}, 2,
                                "below-range", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

// A reserved text is raw bytes: shown as text when it is code page 936, as
// hex otherwise.
TEST(SettingsCommand, ReservedTextsOutsideCodePage936AreHex)
{
    // Starts from a readable record so that all other fields are valid, then replaces just the two
    // reserved texts. The result goes into a temporary folder, which leaves the build folder's
    // file as it is for the other tests.
    SettingsRecord record;
    ASSERT_TRUE(ReadSettingsFile(VOLMIRA_BUILD_DIR, record).ok());
    record.ReservedText1 = "A\x81\x7f";  // 0x7F is no trail byte
    // The record holds code page 936 bytes, so the UTF-8 literal has to be converted before it is
    // stored; the program is expected to turn it back.
    const std::optional<std::string> chinese = Utf8ToCp936("中文");
    ASSERT_TRUE(chinese.has_value());
    record.ReservedText2 = *chinese;
    TempFolder folder;
    ASSERT_TRUE(WriteSettingsFile(folder.Path(), record).ok());

    const CliRun json = RunCli({"settings", folder.Path(), "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_THAT(json.out, HasSubstr("\"ReservedText1\":{\"hex\":\"41817F\"}"));
    EXPECT_THAT(json.out, HasSubstr("\"ReservedText2\":{\"text\":\"中文\"}"));
    const CliRun table = RunCli({"settings", folder.Path()});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    // The number of blanks is left open, since it depends on the width of the name column, while
    // the line break makes sure that nothing follows the hex digits.
    EXPECT_THAT(table.out, ::testing::ContainsRegex("ReservedText1 +hex 41817F\n"));
    EXPECT_THAT(table.out, ::testing::ContainsRegex("ReservedText2 +\"中文\"\n"));
}

// Any file path gives valid UTF-8 JSON: each part of it that is no UTF-8
// shows as one U+FFFD, and then the raw path is given as hex beside it.
TEST(SettingsCommand, JsonForAnyFilePath)
{
    struct Row {
        const char* name;
        std::string folderName;
        std::string shown;  // as "file" shows the folder name
    };
    // The UTF-8 bytes of U+FFFD.
    const std::string bad = "\xEF\xBF\xBD";
    // The number of marks follows from how far each sequence is valid. C0 can start nothing, so it
    // and the 80 count singly. ED allows 80 to 9F as its next byte and F4 allows 80 to 8F, so ED
    // A0 80 falls into three parts and F4 90 80 80 into four. E4 B8 is a proper beginning that
    // lacks its last byte and therefore counts as one part.
    const Row rows[] = {
        {"Utf8", "中文", "中文"},
        {"StrayByte", "a\xFF" "b", "a" + bad + "b"},
        {"OverlongForm", "\xC0\x80", bad + bad},
        {"Surrogate", "\xED\xA0\x80", bad + bad + bad},
        {"CutShortSequence", "\xE4\xB8-", bad + "-"},
        {"PastU10FFFF", "\xF4\x90\x80\x80", bad + bad + bad + bad},
    };
    SettingsRecord record;
    ASSERT_TRUE(ReadSettingsFile(VOLMIRA_BUILD_DIR, record).ok());
    TempFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string inner = folder.File(row.folderName);
        ASSERT_TRUE(std::filesystem::create_directory(inner));
        ASSERT_TRUE(WriteSettingsFile(inner, record).ok());
        const CliRun run = RunCli({"settings", inner, "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(IsWellFormedUtf8(run.out));
        const std::string path = inner + "/Cini.dat";
        EXPECT_THAT(run.out, HasSubstr("{\"file\":\"" + folder.Path() + "/" + row.shown + "/Cini.dat\""));
        std::string hex;
        // The unsigned type matters: with a signed char a byte such as FF would be negative, and
        // the shift would index in front of the digits. Here FF gives "FF" and the letter a, 0x61,
        // gives "61".
        for (const unsigned char c : path) {
            static constexpr char Digits[] = "0123456789ABCDEF";
            hex += Digits[c >> 4];
            hex += Digits[c & 0xF];
        }
        // The shown name equals the given one just for the row that is valid UTF-8, and there the
        // hex form must be left out. In the other rows it must follow the path and cover all its
        // bytes, the temporary folder's included.
        if (row.shown == row.folderName)
            EXPECT_THAT(run.out, Not(HasSubstr("fileHex")));
        else
            EXPECT_THAT(run.out, HasSubstr(",\"fileHex\":\"" + hex + "\","));
    }
}

// Something else in the file's place is named, not taken for a missing file.
TEST(SettingsCommand, NamesWhatLiesInTheFilesPlace)
{
    struct Row {
        const char* name;
        void (*make)(const std::string& path);
        const char* told;
    };
    // Lambdas without captures convert to the plain function pointer in Row. The link points at a
    // name that is never created. An ordinary open of a pipe for reading waits for a writer and
    // none comes here, so a program that simply opened the file would hang on that row.
    const Row rows[] = {
        {"Folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "一个文件夹"},
        {"Fifo", [](const std::string& p) { mkfifo(p.c_str(), 0666); }, "一个命名管道"},
        {"DanglingLink", [](const std::string& p) { std::filesystem::create_symlink(p + ".gone", p); },
         "不存在目标的链接"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh folder for each row, because all three objects take the same name, Cini.dat.
        TempFolder folder;
        row.make(folder.File("Cini.dat"));
        const CliRun run = RunCli({"settings", folder.Path()});
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_THAT(run.err, HasSubstr(folder.File("Cini.dat")));
        EXPECT_THAT(run.err, HasSubstr(row.told));
        // That wording belongs to a file that is missing altogether, as the SettingsFileMissing
        // case expects it.
        EXPECT_THAT(run.err, Not(HasSubstr("not found")));
    }
}

// ---------------------------------------------------------------------------

struct WriteFailureCase {
    const char* name;
    std::vector<std::string> arguments;
    // Given: stdout is a file in a fresh folder, under this file-size limit;
    // else it is /dev/full.
    std::optional<rlim_t> fileSizeLimit = std::nullopt;
};

void PrintTo(const WriteFailureCase& c, std::ostream* os) { *os << c.name; }

class WriteFailure : public ::testing::TestWithParam<WriteFailureCase> {};

// Output that cannot be written is no result: 74 and one line on stderr.
TEST_P(WriteFailure, ExitsWith74AndSaysSo)
{
    const WriteFailureCase& c = GetParam();
    TempFolder folder;
    // Every write to /dev/full fails with "no space left", which gives a failing output without
    // filling a disk. The size limit works on a regular file, so those cases need one of their
    // own.
    const std::string output = c.fileSizeLimit ? folder.File("out.txt") : "/dev/full";
    if (c.fileSizeLimit)
        WriteBytes(output, {});
    else if (!std::filesystem::exists(output))
        GTEST_SKIP() << "no /dev/full";
    const CliRun run = RunCli(c.arguments, output.c_str(), c.fileSizeLimit);
    EXPECT_EQ(run.exitCode, 74);
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr("cannot write the output"));
}

// The long sweep has 99001 rows, within the limit of 100000, and far more text than an output
// buffer holds, so its writes fail in the middle of the run; the short outputs may fail as late as
// the final flush. Passing a file-size limit raises SIGXFSZ, whose default action ends the
// process, so exit code 74 also shows that the signal does not do so.
INSTANTIATE_TEST_SUITE_P(
    Outputs, WriteFailure,
    ::testing::Values(WriteFailureCase{"SettingsTable", {"settings"}},
                      WriteFailureCase{"SettingsJson", {"settings", "--json"}},
                      WriteFailureCase{"Calculation", Command("power", {}, {"--json"})},
                      WriteFailureCase{"LongSweep", Command("power", {{"--capacitance", "1000:100000:1"}}, {"--csv"})},
                      WriteFailureCase{"Diode", {"diode", "--series", "1N4000", "--current-ma", "500"}},
                      WriteFailureCase{"Version", {"--version"}},
                      // A limit ends no process: the write fails and says so.
                      WriteFailureCase{"SettingsOverAFileSizeLimit", {"settings"}, 100},
                      WriteFailureCase{"SweepOverAFileSizeLimit",
                                       Command("power", {{"--capacitance", "1000:100000:1"}}, {"--csv"}), 4096}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

class DefaultSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        const SettingsFileResult read = ReadSettingsFile(VOLMIRA_BUILD_DIR, record);
        // A fatal failure in SetUp keeps the test body from running, so the tests do not compare
        // against an unread record.
        ASSERT_TRUE(read.ok()) << read.reason;
    }

    // The expected values are taken from this record and not written out as constants, so the
    // tests hold for whatever values the build folder's Cini.dat carries.
    SettingsRecord record;
};

TEST_F(DefaultSettings, SettingsPrintsTheRecordBesideTheProgram)
{
    const CliRun run = RunCli({"settings", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The path is made canonical because the program's output is expected to name the file with
    // links resolved, whatever form the build folder was configured in.
    const std::string file = (std::filesystem::canonical(VOLMIRA_BUILD_DIR) / "Cini.dat").string();
    EXPECT_THAT(run.out, HasSubstr("{\"file\":\"" + file + "\""));

    const std::pair<const char*, const ValueList*> lists[] = {
        {"FrequencyList", &record.FrequencyList},         {"DiodeDropList", &record.DiodeDropList},
        {"RegulatorDropList", &record.RegulatorDropList}, {"RatedVoltageList", &record.RatedVoltageList},
        {"MinRatedVoltageList", &record.MinRatedVoltageList}, {"CapacitanceList", &record.CapacitanceList},
        {"OutputVoltageList", &record.OutputVoltageList}, {"OutputCurrentList", &record.OutputCurrentList},
    };
    for (const auto& [name, list] : lists) {
        // Entry 0 of a list is the value in force, and the presets come from PagePresets. A
        // current value of 50 with presets 50 and 60 would give {"current":50,"presets":[50,60]},
        // the comma being set in front of each preset but the first.
        std::string expected = "\"" + std::string(name) + "\":{\"current\":" + Number((*list)[0]) + ",\"presets\":[";
        const std::vector<float> presets = list->PagePresets();
        for (std::size_t i = 0; i < presets.size(); ++i)
            expected += (i > 0 ? "," : "") + Number(presets[i]);
        EXPECT_THAT(run.out, HasSubstr(expected + "]}")) << name;
    }
    EXPECT_THAT(run.out, HasSubstr("\"DiodeSelectMode\":{\"value\":" + std::to_string(record.DiodeSelectMode)));
    EXPECT_THAT(run.out, HasSubstr("\"DiodeSeriesName\":\"" + record.DiodeSeriesName + "\""));
    EXPECT_THAT(run.out, HasSubstr("\"RectifierCircuitName\":\"" + record.RectifierCircuitName + "\""));
    EXPECT_THAT(run.out, HasSubstr("\"RegulatorCircuitName\":\"" + record.RegulatorCircuitName + "\""));
}

TEST_F(DefaultSettings, CalculationTakesEveryInputFromTheFile)
{
    const CliRun run = RunCli({"power", "--settings", VOLMIRA_BUILD_DIR, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The file's name goes through its catalogue index and back, so the expected text is the
    // catalogue's own spelling.
    EXPECT_THAT(run.out, HasSubstr("\"name\":\"" + RectifierCircuitNameOf(RectifierCircuitIndexOf(
                                                         record.RectifierCircuitName)) + "\""));
    // Pairs the names used in the output with the lists of the record, as the two differ:
    // RatedInputVoltage comes from RatedVoltageList.
    const std::pair<const char*, const ValueList*> inputs[] = {
        {"RatedInputVoltage", &record.RatedVoltageList}, {"SupplyFrequency", &record.FrequencyList},
        {"DiodeDrop", &record.DiodeDropList},            {"OutputVoltage", &record.OutputVoltageList},
        {"OutputCurrent", &record.OutputCurrentList},    {"Capacitance", &record.CapacitanceList},
    };
    for (const auto& [field, list] : inputs)
        EXPECT_THAT(run.out, HasSubstr("\"" + std::string(field) + "\":" + Number((*list)[0]))) << field;
    // The drop is chosen from the tables exactly when the file asks for it.
    EXPECT_EQ(run.out.find(",\"DiodeDrop\":{") != std::string::npos, record.DiodeSelectMode != 0);
}

// ---------------------------------------------------------------------------

TEST(TableOutput, CaptionsAndShownTextsInOneColumn)
{
    const CliRun run = RunCli(Command("power"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::map<std::string, std::string> shown;
    std::vector<std::size_t> valueColumns;
    for (const std::string& line : Lines(run.out)) {
        // The rows of the table are indented by two blanks; headings and empty lines are passed
        // over.
        if (!line.starts_with("  "))
            continue;
        // The last pair of blanks ends right before the value, so captions may contain single
        // blanks, as "额定输出电压 U2 (V)" does. A value text with two blanks in a row would be split in
        // the wrong place.
        const std::size_t gap = line.rfind("  ");
        const std::size_t value = line.find_first_not_of(' ', gap);
        ASSERT_NE(value, std::string::npos) << line;
        // The caption runs from index 2 to its last non-blank character, at e, which makes e - 1
        // characters. In "  AB   9" the gap is found at 5, e is 3 and the value stands at 7, so
        // the caption is the two characters "AB".
        shown[line.substr(2, line.find_last_not_of(' ', gap) - 1)] = line.substr(value);
        // Measured in terminal columns and not in bytes, since captions with different numbers of
        // Chinese characters line up on the screen while their byte lengths differ.
        valueColumns.push_back(Columns(line.substr(0, value)));
    }
    // Needed before the next line: front() of an empty vector is undefined, and Each would accept
    // an empty list without checking anything.
    ASSERT_FALSE(valueColumns.empty());
    EXPECT_THAT(valueColumns, ::testing::Each(valueColumns.front()));
    const std::map<std::string, std::string> expected = {
        {"电路类型", "桥式整流_电容滤波"},      {"滤波电容 C(μF)", "4700"},
        {"额定输出电压 U2 (V)", "10.14"},      {"额定输出电流 I2 (A)", "2.19"},
        {"所需变压器功率 (VA)", "22.2"},        {"纹波电压(峰-峰)Upp(V)", "1.8"},
        {"时间常数比", "5.6"},
    };
    // A caption that was not printed is inserted by operator[] with an empty text and so fails the
    // comparison. Rows beyond the expected ones are accepted.
    for (const auto& [caption, text] : expected)
        EXPECT_EQ(shown[caption], text) << caption;
}

}  // namespace
