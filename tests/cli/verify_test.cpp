// End-to-end runs of `volmira-calc verify` and `size`: every circuit, each
// reported deck rebuilt by plain ngspice, failures and their exit status.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "calc/numbertext.h"
#include "clirunner.h"
#include "sim/simdefaults.h"
#include "sim/simmodel.h"
#include "tests/common/plainngspice.h"
#include "tests/common/scopedenvironment.h"
#include "tests/settings/tempfolder.h"

namespace {

using ::testing::HasSubstr;

const std::vector<std::string> PowerInputs = {"--rated-voltage", "220", "--frequency", "50",  "--diode-drop", "0.7",
                                              "--output-voltage", "12", "--output-current", "1", "--capacitance",
                                              "4700"};
const std::vector<std::string> RegulatedInputs = {
    "--rated-voltage",  "220", "--lowest-voltage", "198", "--frequency",      "50", "--diode-drop",  "0.7",
    "--regulator-drop", "2",   "--output-voltage", "12",  "--output-current", "1",  "--capacitance", "4700"};

std::vector<std::string> Command(const std::string& command, bool regulated, int circuit,
                                 std::vector<std::string> extra)
{
    std::vector<std::string> args = {command, regulated ? "regulated" : "power", "--circuit", std::to_string(circuit)};
    const std::vector<std::string>& inputs = regulated ? RegulatedInputs : PowerInputs;
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.insert(args.end(), {"--jobs", "2"});
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

struct CircuitCase {
    bool regulated;
    int circuit;
};

std::string CaseName(const ::testing::TestParamInfo<CircuitCase>& info)
{
    return std::string(info.param.regulated ? "Regulated" : "Power") + std::to_string(info.param.circuit);
}

class VerifyCircuit : public ::testing::TestWithParam<CircuitCase> {};

// Sized, verified at three corners and at switch-on, rated; the rated
// corner's deck gives the same figures in plain ngspice.
TEST_P(VerifyCircuit, GivesEveryFigureAndItsDeckRebuildsThem)
{
    const CircuitCase c = GetParam();
    TempFolder folder;
    const std::string deck = folder.File("rated.cir");
    const CliRun run = RunCli(Command("verify", c.regulated, c.circuit, {"--json", "--netlist", "rated:" + deck}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json doc = Json::parse(run.out);
    for (const char* key : {"page", "circuit", "inputs", "quick", "defaults", "corners", "switchOn", "ratings",
                            "assumptions", "sizing"})
        EXPECT_TRUE(doc.contains(key)) << key;
    EXPECT_EQ(doc.at("sizing").at("meets"), true);
    const bool direct = !c.regulated && c.circuit == 0;
    const bool filtered = c.regulated || c.circuit == 2 || c.circuit == 4 || c.circuit == 5 || c.circuit == 7 ||
                          c.circuit == 8;
    const bool plusMinus = c.regulated && c.circuit == 2;
    ASSERT_EQ(doc.at("corners").size(), 3u);
    const char* names[] = {"low", "rated", "high"};
    // 220 V ± the 10 % tolerance (the regulated inputs' lowest mains is
    // 198 V as well); C −20 % and +80 % where there is a capacitor.
    const double mains[] = {198.0, 220.0, 242.0};
    const double capacitance[] = {-20.0, 0.0, 80.0};
    for (std::size_t k = 0; k < 3; ++k) {
        const Json& corner = doc.at("corners")[k];
        EXPECT_EQ(corner.at("name"), names[k]);
        ASSERT_EQ(corner.at("status"), "completed") << corner.at("messages").dump();
        EXPECT_NEAR(corner.at("mainsVoltage").get<double>(), mains[k], 1e-9) << names[k];
        ASSERT_EQ(corner.contains("capacitancePercent"), filtered) << names[k];
        if (filtered)
            EXPECT_EQ(corner.at("capacitancePercent").get<double>(), capacitance[k]) << names[k];
        const Json& f = corner.at("figures");
        EXPECT_EQ(f.contains("outputRms"), direct);
        EXPECT_EQ(f.contains("outputDc"), !direct);
        EXPECT_EQ(f.contains("diodePeak"), !direct);
        EXPECT_EQ(f.contains("capacitorMin"), filtered);
        EXPECT_EQ(f.contains("headroom"), c.regulated);
        for (const char* key : {"secondaryRms", "secondaryPeak", "primaryRms", "transformerVA", "terminalVA",
                                "windingLoss"})
            EXPECT_TRUE(f.contains(key)) << key;
        EXPECT_EQ(f.contains("rails"), plusMinus);
        if (plusMinus) {
            ASSERT_EQ(f.at("rails").size(), 2u);
            for (const Json& rail : f.at("rails"))
                for (const char* key : {"outputDc", "rippleP2P", "capacitorMin", "headroom"})
                    EXPECT_TRUE(rail.contains(key)) << key;
        }
    }
    // The low corner holds the requirement the sizing chose by.
    if (c.regulated)
        EXPECT_GE(doc.at("corners")[0].at("figures").at("headroom").get<double>(), 0.0);
    else
        EXPECT_GE(doc.at("corners")[1].at("figures").at(direct ? "outputRms" : "outputDc").get<double>(), 12.0);
    EXPECT_GT(doc.at("switchOn").at("inrushPeak").get<double>(), 0.0);
    EXPECT_EQ(doc.at("ratings").contains("diodeSurge"), !direct);
    EXPECT_EQ(doc.at("ratings").contains("capacitorVoltage"), filtered);

    // The ratings cover the worst corner with their margins.
    const Json& ratings = doc.at("ratings");
    double peak = ratings.value("capacitorNoLoadPeak", 0.0), reverse = 0.0, average = 0.0;
    for (const Json& corner : doc.at("corners")) {
        peak = std::max(peak, corner.at("figures").value("capacitorPeak", 0.0));
        reverse = std::max(reverse, corner.at("figures").value("diodeReverse", 0.0));
        average = std::max(average, corner.at("figures").value("diodeAverage", 0.0));
    }
    if (filtered)
        EXPECT_GE(ratings.at("capacitorVoltage").get<double>(), 1.2 * peak);
    if (!direct) {
        EXPECT_GE(ratings.at("diodeReverseVoltage").get<double>(), 2.0 * reverse);
        EXPECT_GE(ratings.at("diodeAverage").get<double>(), 2.0 * average);
        EXPECT_GE(ratings.at("diodeSurge").get<double>(), doc.at("switchOn").at("inrushPeak").get<double>());
    }
    EXPECT_EQ(ratings.contains("regulatorDissipation"), c.regulated);

    const Json& rated = doc.at("corners")[1];
    const std::vector<std::uint8_t> written = ReadBytes(deck);
    EXPECT_EQ(std::string(written.begin(), written.end()), rated.at("netlist").get<std::string>());
    const std::map<std::string, double> plain = RunPlainNgspice(std::string(written.begin(), written.end()));
    const Json& f = rated.at("figures");
    const double output = direct ? f.at("outputRms").get<double>()
                                 : (plusMinus ? f.at("rails")[0].at("outputDc").get<double>()
                                              : f.at("outputDc").get<double>());
    ASSERT_TRUE(plain.count(direct ? "outputrms" : "outputdc")) << "plain ngspice printed no measurement";
    // Plain ngspice picks its own steps and averages in its own way: within
    // the 0.1 % that the run promises against a fine-step one.
    // Negative rails are reported as magnitudes.
    EXPECT_NEAR(std::fabs(plain.at(direct ? "outputrms" : "outputdc")), output, 1e-3 * output);
    EXPECT_NEAR(plain.at("secondaryrms"), f.at("secondaryRms").get<double>(), 2e-3 * f.at("secondaryRms").get<double>());
    // The capacitor's current (the first rail's) and the first diode's: the
    // rails and the diodes of a circuit share alike what the figures give for
    // the worst of them.
    const auto same = [&](const char* measured, const char* figure) {
        ASSERT_TRUE(plain.count(measured)) << measured;
        const double value = f.at(figure).get<double>();
        EXPECT_NEAR(plain.at(measured), value, 2e-3 * value) << measured;
    };
    ASSERT_EQ(plain.count("capacitorrms") == 1, f.contains("capacitorRippleRms"));
    if (f.contains("capacitorRippleRms"))
        same("capacitorrms", "capacitorRippleRms");
    EXPECT_EQ(plain.count("diodeaverage") == 1, !direct);
    if (!direct) {
        same("diodeaverage", "diodeAverage");
        same("dioderms", "diodeRms");
    }
}

INSTANTIATE_TEST_SUITE_P(AllCircuits, VerifyCircuit,
                         ::testing::Values(CircuitCase{false, 0}, CircuitCase{false, 1}, CircuitCase{false, 2},
                                           CircuitCase{false, 3}, CircuitCase{false, 4}, CircuitCase{false, 5},
                                           CircuitCase{false, 6}, CircuitCase{false, 7}, CircuitCase{false, 8},
                                           CircuitCase{true, 0}, CircuitCase{true, 1}, CircuitCase{true, 2},
                                           CircuitCase{true, 3}, CircuitCase{true, 4}),
                         CaseName);

class HighCornerHeat : public ::testing::TestWithParam<int> {};

// The high corner's heat figures against plain ngspice's own measurements of
// its deck, not against the program's formula: the regulator's dissipation,
// (outputdc − Uo)·Io + Iq·outputdc per regulator, within 0.5 %; with every
// ripple multiplier 1 the capacitor's weighted ripple is the rms of its
// current, within 1 %. A ± supply's rails are alike: its first speaks for both.
TEST_P(HighCornerHeat, FollowsTheDecksOwnMeasurements)
{
    TempFolder folder;
    const std::string deck = folder.File("high.cir");
    const CliRun run = RunCli(
        Command("verify", true, GetParam(), {"--json", "--netlist", "high:" + deck, "--ripple-multipliers", "50:1"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json doc = Json::parse(run.out);
    const auto high = std::find_if(doc.at("corners").begin(), doc.at("corners").end(),
                                   [](const Json& corner) { return corner.at("name") == "high"; });
    ASSERT_NE(high, doc.at("corners").end());
    const Json& f = high->at("figures");
    const std::vector<std::uint8_t> written = ReadBytes(deck);
    const std::map<std::string, double> plain = RunPlainNgspice(std::string(written.begin(), written.end()));
    ASSERT_TRUE(plain.count("outputdc") && plain.count("capacitorrms")) << "plain ngspice printed no measurement";
    // The regulated inputs' 12 V at 1 A.
    const double input = std::fabs(plain.at("outputdc"));
    const double dissipation = (input - 12.0) * 1.0 + DefaultSimDefaults().thermal.quiescentCurrent * input;
    ASSERT_TRUE(f.contains("regulatorDissipation") && f.contains("capacitorRippleEffective")) << f.dump();
    EXPECT_NEAR(f.at("regulatorDissipation").get<double>(), dissipation, 5e-3 * dissipation);
    EXPECT_NEAR(f.at("capacitorRippleEffective").get<double>(), plain.at("capacitorrms"),
                1e-2 * plain.at("capacitorrms"));
}

INSTANTIATE_TEST_SUITE_P(SinglePlusMinus, HighCornerHeat, ::testing::Values(0, 2),
                         [](const auto& info) { return "Regulated" + std::to_string(info.param); });

TEST(Verify, AGivenTransformerIsVerifiedWithoutSizingAndItsWaveformsWritten)
{
    TempFolder folder;
    const std::string csv = folder.File("rated.csv");
    const CliRun run = RunCli(Command("verify", false, 4,
                                      {"--va", "30", "--secondary", "12", "--winding-resistance", "0.5", "--json",
                                       "--waveforms", "rated:" + csv}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json doc = Json::parse(run.out);
    EXPECT_FALSE(doc.contains("sizing"));
    EXPECT_DOUBLE_EQ(doc.at("corners")[1].at("model").at("windingResistance").get<double>(), 0.5);
    std::ifstream file(csv);
    std::string header;
    std::getline(file, header);
    EXPECT_EQ(header, "time,secondaryVoltage,capacitorVoltage,windingCurrent,diodeCurrent");
    double first = -1.0, last = -1.0;
    int rows = 0;
    for (std::string line; std::getline(file, line); ++rows) {
        const double t = std::stod(line.substr(0, line.find(',')));
        (first < 0 ? first : last) = t;
    }
    EXPECT_GT(rows, 100);
    EXPECT_NEAR(last - first, 0.04, 1e-6);  // two mains periods
}

// 100 mF at 1 mA: an RC of 6·10⁴ mains periods, which no run in chunks
// settles. Every corner is shot onto its periodic state and says so, in the
// JSON and in the table, and the rated deck, which starts from the state
// found, gives its figures again in plain ngspice.
TEST(Verify, ALightLoadOnALargeCapacitorIsShotOntoItsSteadyStateAtEveryCorner)
{
    TempFolder folder;
    const std::string deck = folder.File("rated.cir");
    std::vector<std::string> args = Command("verify", false, 4, {"--va", "30", "--secondary", "12"});
    const auto set = [&args](const std::string& option, const std::string& value) {
        *(std::find(args.begin(), args.end(), option) + 1) = value;
    };
    set("--output-current", "0.001");
    set("--capacitance", "100000");
    std::vector<std::string> json = args;
    json.insert(json.end(), {"--json", "--netlist", "rated:" + deck});
    const CliRun run = RunCli(json);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json doc = Json::parse(run.out);
    EXPECT_FALSE(doc.at("ratings").is_null());
    for (const Json& corner : doc.at("corners")) {
        SCOPED_TRACE(corner.at("name").get<std::string>());
        ASSERT_EQ(corner.at("status"), "completed");
        const Json& model = corner.at("model");
        EXPECT_EQ(model.at("settling"), "shooting");
        EXPECT_GE(model.at("iterations").get<int>(), 1);
        EXPECT_GT(model.at("cycles").get<int>(), model.at("iterations").get<int>());
        EXPECT_LE(model.at("imbalance").get<double>(), 1.0);
        EXPECT_TRUE(model.at("startState").contains("c1"));
    }
    EXPECT_EQ(doc.at("switchOn").at("model").at("settling"), "switch-on");
    const std::vector<std::uint8_t> written = ReadBytes(deck);
    const std::map<std::string, double> plain = RunPlainNgspice(std::string(written.begin(), written.end()));
    const Json& rated = doc.at("corners")[1].at("figures");
    ASSERT_TRUE(plain.count("secondaryrms")) << "plain ngspice printed no measurement";
    EXPECT_NEAR(plain.at("secondaryrms"), rated.at("secondaryRms").get<double>(),
                2e-3 * rated.at("secondaryRms").get<double>());
    EXPECT_NEAR(plain.at("outputdc"), rated.at("outputDc").get<double>(), 1e-3 * rated.at("outputDc").get<double>());

    const CliRun table = RunCli(args);
    ASSERT_EQ(table.exitCode, 0) << table.err;
    EXPECT_TRUE(std::regex_search(table.out, std::regex(R"(\n  settling +shooting +shooting +shooting\n)")))
        << table.out;
    EXPECT_TRUE(std::regex_search(table.out, std::regex(R"(\n  iterations( +[1-9][0-9]*){3}\n)"))) << table.out;
}

// The capacitor's voltage (time, value) over a deck's run in plain ngspice,
// to the last digit, its stop time made `periods` mains periods.
std::vector<std::pair<double, double>> CapacitorInPlainNgspice(std::string deck, const std::string& plate, int periods)
{
    deck = std::regex_replace(deck, std::regex(R"(^(\.tran \S+) \S+ )", std::regex::multiline),
                              "$1 " + std::to_string(periods * 0.02) + " ");
    deck = std::regex_replace(deck, std::regex("^run$", std::regex::multiline),
                              "run\nset numdgt=17\nwrdata capacitor.txt v(" + plate + ")");
    TempFolder folder;
    {
        std::ofstream file(folder.File("deck.cir"));
        file << deck;
    }
    const std::string command =
        "cd '" + folder.Path() + "' && HOME='" + folder.Path() + "' ngspice -b deck.cir > log.txt 2>&1";
    [[maybe_unused]] const int ignored = std::system(command.c_str());
    std::ifstream data(folder.File("capacitor.txt"));
    std::vector<std::pair<double, double>> samples;
    for (double t = 0.0, v = 0.0; data >> t >> v;)
        samples.emplace_back(t, v);
    return samples;
}

// At 0.1 mA the charge a period brings is 2e-6 C, and diode junctions that
// start uncharged at each shot period take about 1e-10 C of it. The reported
// deck starts from the state found, its nodes where the period before ended:
// plain ngspice, run on for a second period, sees the capacitor's charge move
// by no more than the tolerance 1e-5 · Io · T over it.
TEST(Verify, TheReportedStartStateHoldsOverTheNextPeriodInPlainNgspice)
{
    TempFolder folder;
    const std::string deck = folder.File("rated.cir");
    std::vector<std::string> args = Command("verify", false, 4, {"--va", "30", "--secondary", "12", "--json",
                                                                 "--netlist", "rated:" + deck});
    *(std::find(args.begin(), args.end(), "--output-current") + 1) = "0.0001";
    const CliRun run = RunCli(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json rated = Json::parse(run.out).at("corners")[1];
    const Json& model = rated.at("model");
    ASSERT_EQ(model.at("settling"), "shooting");
    const std::vector<std::uint8_t> written = ReadBytes(deck);
    const auto samples = CapacitorInPlainNgspice(std::string(written.begin(), written.end()), "ci1", 2);
    ASSERT_GT(samples.size(), 100u);
    EXPECT_NEAR(samples.back().first, 0.04, 1e-9);
    const auto boundary = std::lower_bound(samples.begin(), samples.end(), std::pair<double, double>(0.02, -1e300));
    ASSERT_TRUE(boundary != samples.begin() && boundary != samples.end());
    const auto before = boundary - 1;
    const double atPeriod =
        before->second + (0.02 - before->first) / (boundary->first - before->first) * (boundary->second - before->second);
    const double io = rated.at("figures").at("outputDc").get<double>() / model.at("loads")[0].at("value").get<double>();
    const double charge = model.at("capacitance").get<double>() * (samples.back().second - atPeriod);
    EXPECT_LE(std::fabs(charge), 1e-5 * io * 0.02) << charge / (io * 0.02) << " Io T";
}

TEST(Verify, ASimulationThatFailsEveryTryExitsWith4AndNgspicesMessage)
{
    const CliRun run = [] {
        const ScopedEnvironment failing("VOLMIRA_TESTWORKER_FAILED_LOADS", "99");
        return RunCli(Command("verify", false, 4,
                              {"--va", "30", "--secondary", "12", "--json", "--worker", VOLMIRA_SIM_TEST_PROGRAM}));
    }();
    EXPECT_EQ(run.exitCode, 4);
    // The switch-on runs' coarser step makes their reason a line of its own.
    EXPECT_THAT(run.err, HasSubstr("volmira-calc: the simulation failed (low, rated, high): try 5"));
    EXPECT_THAT(run.err, HasSubstr("volmira-calc: the simulation failed (switchOn): try 5"));
    EXPECT_THAT(run.err, HasSubstr("nosuchsubcircuit"));
    const Json doc = Json::parse(run.out);
    for (const Json& corner : doc.at("corners")) {
        EXPECT_EQ(corner.at("status"), "failed");
        EXPECT_FALSE(corner.contains("figures"));
    }
    EXPECT_TRUE(doc.at("ratings").is_null());
}

TEST(Verify, AMissingWorkerExitsWith4InOneMessage)
{
    const CliRun run = RunCli(Command("verify", false, 4, {"--worker", "/nonexistent/volmira-sim"}));
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.err, "volmira-calc: the simulation worker volmira-sim was not found at /nonexistent/volmira-sim\n");
}

// The quick method's command for a page's inputs with some replaced.
std::vector<std::string> QuickCommand(bool regulated, int circuit,
                                      const std::vector<std::pair<std::string, std::string>>& replaced,
                                      const std::vector<std::string>& extra = {})
{
    std::vector<std::string> args = {regulated ? "regulated" : "power", "--circuit", std::to_string(circuit)};
    std::vector<std::string> inputs = regulated ? RegulatedInputs : PowerInputs;
    for (const auto& [option, value] : replaced)
        *(std::find(inputs.begin(), inputs.end(), option) + 1) = value;
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

struct HeadCase {
    const char* name;
    std::vector<std::string> quick;       // the quick method's command
    std::vector<std::string> simulation;  // what verify adds to it
};

void PrintTo(const HeadCase& c, std::ostream* os) { *os << c.name; }

class VerifyDocumentHead : public ::testing::TestWithParam<HeadCase> {};

// The head of verify's document (page, circuit, inputs, quick) holds what
// the quick method's own JSON holds for the same inputs, each number as that
// JSON reads (a whole number stays whole, a float past the positional range
// keeps its value), point by point in a sweep; it is built from the values,
// not from that text.
TEST_P(VerifyDocumentHead, IsTheQuickMethodsOwnJson)
{
    const HeadCase& c = GetParam();
    std::vector<std::string> quickArgs = c.quick;
    quickArgs.push_back("--json");
    std::vector<std::string> verifyArgs = {"verify"};
    verifyArgs.insert(verifyArgs.end(), c.quick.begin(), c.quick.end());
    verifyArgs.insert(verifyArgs.end(), c.simulation.begin(), c.simulation.end());
    verifyArgs.insert(verifyArgs.end(), {"--jobs", "2", "--json"});
    const CliRun quick = RunCli(quickArgs);
    const CliRun verify = RunCli(verifyArgs);
    const std::vector<std::string> rows = Lines(quick.out);
    const std::vector<std::string> points = Lines(verify.out);
    ASSERT_FALSE(rows.empty()) << quick.err;
    ASSERT_EQ(points.size(), rows.size()) << verify.err;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Json row = Json::parse(rows[i]);
        const Json point = Json::parse(points[i]);
        for (const char* key : {"page", "circuit", "inputs"})
            EXPECT_EQ(point.at(key).dump(), row.at(key).dump()) << key << ", point " << i;
        std::vector<std::string> expected = {"status", "results"};
        if (row.contains("DiodeDrop"))
            expected.push_back("DiodeDrop");
        expected.insert(expected.end(), {"conduction", "messages"});
        std::vector<std::string> keys;
        for (const auto& [key, value] : point.at("quick").items())
            keys.push_back(key);
        EXPECT_EQ(keys, expected) << "point " << i;
        for (const std::string& key : expected)
            EXPECT_EQ(point.at("quick").at(key).dump(), row.at(key).dump()) << key << ", point " << i;
    }
}

const std::vector<std::string> GivenPowerTransformer = {"--va", "30", "--secondary", "12"};

INSTANTIATE_TEST_SUITE_P(
    QuickOutcomes, VerifyDocumentHead,
    ::testing::Values(
        HeadCase{"CompletedWithTheDiodeTablesDrop",
                 QuickCommand(false, 4, {}, {"--diode-mode", "auto", "--diode-series", "1N5400系列"}),
                 GivenPowerTransformer},
        HeadCase{"StoppedOnATimeConstantInExponentForm", QuickCommand(false, 4, {{"--capacitance", "1"}}),
                 GivenPowerTransformer},
        HeadCase{"RefusedWithItsMessage", QuickCommand(true, 0, {{"--frequency", "0"}}), {}},
        HeadCase{"AnInputPastThePositionalRange", QuickCommand(false, 4, {{"--capacitance", "2e9"}}),
                 GivenPowerTransformer},
        HeadCase{"EachPointOfASweep", QuickCommand(true, 2, {{"--output-current", "0.2:1:0.4"}}),
                 {"--va", "20", "--secondary", "12", "--regulation", "12"}}),
    [](const ::testing::TestParamInfo<HeadCase>& info) { return std::string(info.param.name); });

TEST(Size, ChoosesATransformerAndRatesNothing)
{
    const CliRun run = RunCli(Command("size", true, 0, {"--json", "--transformer", "ei"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json doc = Json::parse(run.out);
    const Json& sizing = doc.at("sizing");
    EXPECT_EQ(sizing.at("type"), "ei");
    EXPECT_EQ(sizing.at("meets"), true);
    EXPECT_FALSE(doc.contains("ratings"));
    EXPECT_FALSE(doc.contains("switchOn"));
    // The runs it chose by: the low corner it must hold, and the rated one
    // for the current; then the high one that heat and life ask for.
    ASSERT_EQ(doc.at("corners").size(), 3u);
    EXPECT_EQ(doc.at("corners")[0].at("name"), "low");
    EXPECT_EQ(doc.at("corners")[2].at("name"), "high");
    ASSERT_TRUE(doc.contains("heatAndLife"));
    EXPECT_EQ(doc.at("heatAndLife").at("regulator").at("corner"), "high");
    EXPECT_GE(doc.at("corners")[0].at("figures").at("headroom").get<double>(), 0.0);
    const Json& standard = doc.at("defaults").at("tables").at("standardVA");
    EXPECT_NE(std::find(standard.begin(), standard.end(), sizing.at("va")), standard.end());
}

}  // namespace

// Small regulated designs the sizing used to give up on (a candidate of a
// too-small size never settled), and neighbours that always sized: each
// gives a transformer of the asked core that meets its requirement.
struct SizingGridCase {
    int circuit;
    const char* outputVoltage;
    const char* outputCurrent;
    const char* core;
};

class SizingGrid : public ::testing::TestWithParam<SizingGridCase> {};

TEST_P(SizingGrid, EveryDesignGetsATransformerOfItsCore)
{
    const SizingGridCase& c = GetParam();
    const CliRun run = RunCli({"size", "regulated", "--circuit", std::to_string(c.circuit), "--rated-voltage", "220",
                               "--lowest-voltage", "190", "--frequency", "50", "--diode-drop", "0.8",
                               "--regulator-drop", "2", "--output-voltage", c.outputVoltage, "--output-current",
                               c.outputCurrent, "--capacitance", "2200", "--transformer", c.core, "--jobs", "2",
                               "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json sizing = Json::parse(run.out).at("sizing");
    EXPECT_EQ(sizing.at("type"), c.core);
    EXPECT_EQ(sizing.at("meets"), true) << sizing.at("reason");
    EXPECT_GT(sizing.at("va").get<double>(), 0.0);
    EXPECT_GT(sizing.at("secondaryVoltage").get<double>(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Size, SizingGrid,
    ::testing::Values(SizingGridCase{4, "9", "0.3", "ei"}, SizingGridCase{4, "9", "0.3", "toroidal"},
                      SizingGridCase{3, "12", "0.2", "ei"}, SizingGridCase{3, "12", "0.3", "ei"},
                      SizingGridCase{4, "5", "0.4", "toroidal"}, SizingGridCase{3, "9", "0.4", "ei"},
                      SizingGridCase{4, "12", "0.2", "toroidal"}, SizingGridCase{3, "5", "0.3", "ei"},
                      SizingGridCase{0, "12", "0.4", "ei"}, SizingGridCase{0, "5", "0.1", "toroidal"},
                      SizingGridCase{4, "12", "0.4", "ei"}, SizingGridCase{3, "9", "0.1", "toroidal"}));

// The standard lists go past 120 V: a 300 V output is sized, not refused.
TEST(Size, AHighVoltageOutputIsSizedPastTheOldLists)
{
    const CliRun run = RunCli({"size", "power", "--circuit", "4", "--rated-voltage", "220", "--frequency", "50",
                               "--diode-drop", "0.8", "--output-voltage", "300", "--output-current", "0.1",
                               "--capacitance", "220", "--jobs", "2", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json doc = Json::parse(run.out);
    const Json& sizing = doc.at("sizing");
    EXPECT_EQ(sizing.at("meets"), true) << sizing.at("reason");
    EXPECT_GT(sizing.at("secondaryVoltage").get<double>(), 120.0);
    EXPECT_GE(doc.at("corners")[0].at("figures").at("outputDc").get<double>(), 300.0);
}

// A CSV's first row by its header's names (no cell of these is quoted).
std::map<std::string, std::string> CsvFirstRow(const std::string& text)
{
    std::istringstream csv(text);
    std::string header, row;
    std::getline(csv, header);
    std::getline(csv, row);
    auto cells = [](const std::string& line) {
        std::vector<std::string> out;
        std::stringstream stream(line);
        for (std::string cell; std::getline(stream, cell, ',');)
            out.push_back(cell);
        if (!line.empty() && line.back() == ',')
            out.push_back("");
        return out;
    };
    const std::vector<std::string> names = cells(header), values = cells(row);
    EXPECT_EQ(names.size(), values.size()) << row;
    std::map<std::string, std::string> byName;
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
        byName[names[i]] = values[i];
    return byName;
}

// Beside the transformer sized for the page's C stand the sizings for the
// next two E6 capacitances: each equals that capacitance sized on its own,
// with the ripple of its rated run and its regulator's dissipation at high
// mains as a verification of that transformer rates it.
TEST(Size, TheLargerCapacitorsAreSizedAsOnTheirOwn)
{
    const std::vector<std::string> design = {"regulated", "--circuit", "2", "--rated-voltage", "220",
                                             "--lowest-voltage", "198", "--frequency", "50", "--diode-drop", "0.8",
                                             "--regulator-drop", "2", "--output-voltage", "6", "--output-current",
                                             "2.33", "--jobs", "2", "--json"};
    auto run = [&design](const std::string& command, const std::string& capacitance,
                         std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {command};
        args.insert(args.end(), design.begin(), design.end());
        args.insert(args.end(), {"--capacitance", capacitance});
        args.insert(args.end(), extra.begin(), extra.end());
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return Json::parse(r.out);
    };
    const Json base = run("size", "3300");
    const Json& larger = base.at("largerCapacitors");
    ASSERT_EQ(larger.size(), 2u);
    // The CSV's columns carry the same sizings.
    std::vector<std::string> csvArgs = {"size"};
    for (const std::string& arg : design)
        csvArgs.push_back(arg == "--json" ? "--csv" : arg);
    csvArgs.insert(csvArgs.end(), {"--capacitance", "3300"});
    const CliRun csvRun = RunCli(csvArgs);
    ASSERT_EQ(csvRun.exitCode, 0) << csvRun.err;
    const std::map<std::string, std::string> csv = CsvFirstRow(csvRun.out);
    for (std::size_t i = 0; i < larger.size(); ++i) {
        const std::string prefix = "largerC" + std::to_string(i + 1) + ".";
        ASSERT_TRUE(csv.count(prefix + "capacitance")) << prefix;
        EXPECT_EQ(std::stod(csv.at(prefix + "capacitance")), larger[i].at("capacitanceMicrofarad").get<double>());
        EXPECT_EQ(csv.at(prefix + "meets"), "true");
        EXPECT_EQ(std::stod(csv.at(prefix + "transformerVa")), larger[i].at("transformer").at("va").get<double>());
        // The CSV writes ten significant digits.
        const auto near = [&](const char* cell, const Json& value) {
            EXPECT_NEAR(std::stod(csv.at(prefix + cell)), value.get<double>(), 1e-9 * value.get<double>()) << cell;
        };
        near("secondaryVoltage", larger[i].at("transformer").at("secondaryVoltage"));
        near("rippleP2P", larger[i].at("rippleP2P"));
        near("regulatorDissipation", larger[i].at("regulatorDissipation"));
    }
    EXPECT_EQ(larger[0].at("capacitanceMicrofarad"), 4700.0);
    EXPECT_EQ(larger[1].at("capacitanceMicrofarad"), 6800.0);
    for (const Json& entry : larger) {
        const std::string c = DoubleToText(entry.at("capacitanceMicrofarad").get<double>());
        SCOPED_TRACE(c);
        const Json alone = run("size", c).at("sizing");
        ASSERT_EQ(entry.at("meets"), true);
        EXPECT_EQ(entry.at("transformer").at("va"), alone.at("va"));
        EXPECT_EQ(entry.at("transformer").at("secondaryVoltage"), alone.at("secondaryVoltage"));
        const Json verified = run("verify", c,
                                  {"--va", DoubleToText(alone.at("va").get<double>()), "--secondary",
                                   DoubleToText(alone.at("secondaryVoltage").get<double>())});
        EXPECT_EQ(entry.at("rippleP2P"), verified.at("corners")[1].at("figures").at("rippleP2P"));
        EXPECT_EQ(entry.at("regulatorDissipation"), verified.at("ratings").at("regulatorDissipation"));
    }
    // A circuit without a capacitor filter has none to enlarge.
    const CliRun lc = RunCli(Command("size", false, 5, {"--json"}));
    ASSERT_EQ(lc.exitCode, 0) << lc.err;
    EXPECT_FALSE(Json::parse(lc.out).contains("largerCapacitors"));
}

// The verdict reaches every format: the JSON's checks, a CSV column per kind
// with the first reason, and the table's section. A 10 VA transformer for
// 12 V 1 A falls short of Uo and overruns its current.
TEST(Verify, TheVerdictIsInTheJsonTheCsvAndTheTable)
{
    const std::vector<std::string> given = {"--va", "10", "--secondary", "12"};
    auto with = [&](const char* format) {
        std::vector<std::string> extra = given;
        if (*format)
            extra.push_back(format);
        const CliRun run = RunCli(Command("verify", false, 4, extra));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.out;
    };
    const Json verdict = Json::parse(with("--json")).at("verdict");
    std::map<std::string, Json> byKind;
    for (const Json& check : verdict)
        byKind[check.at("kind")] = check;
    ASSERT_TRUE(byKind.count("secondaryCurrent"));
    const Json& current = byKind.at("secondaryCurrent");
    EXPECT_EQ(current.at("met"), false);
    EXPECT_EQ(current.at("figure"), "secondaryRms");
    EXPECT_EQ(current.at("bound"), "atMost");
    EXPECT_EQ(current.at("failedAt"), "rated");
    EXPECT_LT(current.at("margin").get<double>(), 0.0);
    EXPECT_NEAR(current.at("level").get<double>(), 10.0 / 12.0, 1e-9);
    EXPECT_THAT(current.at("reason").get<std::string>(), HasSubstr("额定电流"));

    const std::map<std::string, std::string> csv = CsvFirstRow(with("--csv"));
    const auto column = [&](const std::string& name) {
        const auto at = csv.find(name);
        EXPECT_NE(at, csv.end()) << name;
        return at == csv.end() ? std::string() : at->second;
    };
    EXPECT_EQ(column("verdict.secondaryCurrent"), "failed");
    EXPECT_EQ(column("verdict.headroom"), "");  // the power page has none
    const auto firstFailure = std::find_if(verdict.begin(), verdict.end(), [](const Json& c) { return c.at("met") == false; });
    EXPECT_EQ(column("verdict.reason"), firstFailure->at("reason").get<std::string>());

    const std::string table = with("");
    EXPECT_THAT(table, HasSubstr("\nverdict\n"));
    EXPECT_THAT(table, HasSubstr("secondaryCurrent"));
    EXPECT_THAT(table, HasSubstr("failed at rated"));
}

// A 24 V 0.31 A regulator: the 15 VA 28 V transformer a rated-mains sizing
// once gave it peaks near 50 V unloaded at high mains, past a fixed
// regulator's 40 V. Given, it fails the check; sized, the search stays below
// the limit (or the adjustable one's Uo + 40 V); the current's corner is a choice.
TEST(Size, TheRegulatorsInputLimitBoundsTheSizingAndTheCurrentsCornerIsAChoice)
{
    const std::vector<std::string> design = {
        "regulated", "--circuit", "4", "--rated-voltage", "220", "--lowest-voltage", "198", "--frequency", "50",
        "--diode-drop", "0.8", "--regulator-drop", "2", "--output-voltage", "24", "--output-current", "0.31",
        "--capacitance", "2200", "--jobs", "2", "--json"};
    auto run = [&](const char* command, std::vector<std::string> extra) {
        std::vector<std::string> args = {command};
        args.insert(args.end(), design.begin(), design.end());
        args.insert(args.end(), extra.begin(), extra.end());
        const CliRun result = RunCli(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result.exitCode == 0 ? Json::parse(result.out) : Json::object();
    };
    auto check = [](const Json& doc, const char* kind) {
        for (const Json& c : doc.at("verdict"))
            if (c.at("kind") == kind)
                return c;
        return Json();
    };
    const Json given = run("verify", {"--va", "15", "--secondary", "28"});
    const Json input = check(given, "regulatorInput");
    ASSERT_FALSE(input.is_null());
    EXPECT_EQ(input.at("met"), false);
    EXPECT_EQ(input.at("failedAt"), "high");
    EXPECT_EQ(input.at("level"), 40.0);
    EXPECT_GT(given.at("ratings").at("capacitorNoLoadPeak").get<double>(), 40.0);

    const Json sized = run("verify", {});
    EXPECT_EQ(sized.at("defaults").at("regulatorInputLimitSource"), "table");
    EXPECT_EQ(check(sized, "regulatorInput").at("met"), true);
    EXPECT_LE(sized.at("ratings").at("capacitorNoLoadPeak").get<double>(), 40.0);
    EXPECT_THAT(sized.at("sizing").at("reason").get<std::string>(), HasSubstr("within the regulator's input limit 40 V"));

    const Json adjustable = run("size", {"--regulator", "adjustable"});
    EXPECT_EQ(adjustable.at("defaults").at("regulatorInputLimit"), 64.0);
    // A sizing alone judges the regulator's input too: it needs no run of its own.
    EXPECT_EQ(check(adjustable, "regulatorInput").at("met"), true);
    EXPECT_EQ(check(adjustable, "regulatorInput").at("level"), 64.0);
    const Json tight = run("size", {"--regulator-input-limit", "30"});
    EXPECT_EQ(tight.at("defaults").at("regulatorInputLimitSource"), "given");
    // 24 V out and 2 V of dropout leave no standard winding below 30 V unloaded at high mains.
    EXPECT_EQ(tight.at("sizing").at("meets"), false);
    EXPECT_EQ(check(tight, "regulatorInput").at("met"), false);
    // The limit is named as the cause, and the closest is one the requirement alone would allow.
    EXPECT_THAT(tight.at("sizing").at("reason").get<std::string>(),
                ::testing::MatchesRegex("no standard transformer meets the requirement within its current rating "
                                        "and the regulator's input limit 30 V; the closest, .* V, its no-load peak "
                                        "at high mains, .* V, exceeds the regulator's input limit 30 V"));

    // At high mains the current is held to the rating: the sizing runs that corner.
    const Json high = run("size", {"--current-corner", "high"});
    const Json& sizing = high.at("sizing");
    EXPECT_EQ(sizing.at("meets"), true) << sizing.at("reason");
    EXPECT_THAT(sizing.at("reason").get<std::string>(), HasSubstr("high-corner rms current"));
    bool highRun = false;
    for (const Json& corner : high.at("corners"))
        if (corner.at("name") == "high") {
            highRun = true;
            EXPECT_LE(corner.at("figures").at("secondaryRms").get<double>(),
                      sizing.at("va").get<double>() / sizing.at("secondaryVoltage").get<double>() / 2);
        }
    EXPECT_TRUE(highRun);
    EXPECT_EQ(high.at("defaults").at("currentCorner"), "high");

    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--current-corner", "low"}, {"--regulator", "switching"}}) {
        std::vector<std::string> args = {"size"};
        args.insert(args.end(), design.begin(), design.end());
        args.insert(args.end(), wrong.begin(), wrong.end());
        const CliRun refused = RunCli(args);
        EXPECT_EQ(refused.exitCode, 64);
        EXPECT_THAT(refused.err, HasSubstr(wrong.front()));
    }
}
