// Swept `verify` and `size`: each simulated point against a single run of
// the same inputs, refused and failed points in place, the point limit.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "clirunner.h"
#include "sim/simmodel.h"
#include "tests/common/scopedenvironment.h"
#include "tests/settings/tempfolder.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::vector<std::string> RegulatedBridge = {
    "regulated",       "--circuit", "0",        "--rated-voltage", "220", "--lowest-voltage", "198",
    "--frequency",     "50",        "--diode-drop", "0.7",         "--regulator-drop", "2",
    "--output-voltage", "12",       "--capacitance", "4700",       "--jobs", "2"};
// The half-wave capacitor circuit refuses 1000 μF at 1 A as too small.
const std::vector<std::string> HalfWave = {
    "power",           "--circuit", "2",        "--rated-voltage", "220", "--frequency", "50",
    "--diode-drop",    "0.7",       "--output-voltage", "12",      "--output-current", "1",
    "--va",            "30",        "--secondary", "12",           "--jobs", "2"};

std::vector<std::string> With(const std::string& command, std::vector<std::string> base,
                              const std::vector<std::string>& extra)
{
    base.insert(base.begin(), command);
    base.insert(base.end(), extra.begin(), extra.end());
    return base;
}

// The arguments with one option's value set: in place where it is given.
std::vector<std::string> Set(std::vector<std::string> arguments, const std::string& option, const std::string& value)
{
    const auto at = std::find(arguments.begin(), arguments.end(), option);
    if (at == arguments.end())
        arguments.insert(arguments.end(), {option, value});
    else
        *(at + 1) = value;
    return arguments;
}

// Each row by its header's names.
std::vector<std::map<std::string, std::string>> CsvRecords(const std::string& text)
{
    const std::vector<std::string> lines = Lines(text);
    std::vector<std::map<std::string, std::string>> records;
    if (lines.empty())
        return records;
    const std::vector<std::string> header = CsvFields(lines.front());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = CsvFields(lines[i]);
        EXPECT_EQ(fields.size(), header.size()) << lines[i];
        std::map<std::string, std::string>& record = records.emplace_back();
        for (std::size_t k = 0; k < header.size() && k < fields.size(); ++k)
            record[header[k]] = fields[k];
    }
    return records;
}

// Every simulated point of the sweep is the very document a single verify
// prints for its inputs: sized, at every corner, in input order.
TEST(VerifySweep, FivePointsEqualFiveSingleVerifies)
{
    const CliRun sweep = RunCli(With("verify", RegulatedBridge, {"--output-current", "0.5:2.5:0.5", "--json"}));
    ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
    const std::vector<std::string> lines = Lines(sweep.out);
    ASSERT_EQ(lines.size(), 5u) << sweep.out;
    const char* currents[] = {"0.5", "1", "1.5", "2", "2.5"};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(currents[i]);
        const CliRun single = RunCli(With("verify", RegulatedBridge, {"--output-current", currents[i], "--json"}));
        ASSERT_EQ(single.exitCode, 0) << single.err;
        const Json point = Json::parse(lines[i]);
        const Json expected = Json::parse(single.out);
        EXPECT_EQ(point.at("inputs").at("OutputCurrent"), expected.at("inputs").at("OutputCurrent"));
        ASSERT_TRUE(point.contains("sizing"));
        EXPECT_EQ(point.at("corners").size(), 3u);
        EXPECT_EQ(point, expected);
    }
}

// A point the quick method refuses keeps its place with the quick method's
// stop, in JSON and in CSV; the other points are simulated; the sweep exits
// as the stop does.
TEST(VerifySweep, ARefusedPointStaysInPlaceWithItsMessage)
{
    const CliRun json = RunCli(With("verify", HalfWave, {"--capacitance", "1000:3000:1000", "--json"}));
    EXPECT_EQ(json.exitCode, 2) << json.err;
    const std::vector<std::string> lines = Lines(json.out);
    ASSERT_EQ(lines.size(), 3u) << json.out;
    const Json refused = Json::parse(lines[0]);
    EXPECT_EQ(refused.at("quick").at("status"), "stopped");
    EXPECT_EQ(refused.at("quick").at("messages")[0].at("text"), "滤波电容太小！");
    EXPECT_FALSE(refused.contains("corners"));
    std::vector<Json> simulated;
    for (std::size_t i = 1; i < 3; ++i) {
        simulated.push_back(Json::parse(lines[i]));
        EXPECT_EQ(simulated.back().at("quick").at("status"), "completed");
        for (const Json& corner : simulated.back().at("corners"))
            EXPECT_EQ(corner.at("status"), "completed");
    }

    // The CSV row of each point carries the figures its JSON object holds.
    const CliRun csv = RunCli(With("verify", HalfWave, {"--capacitance", "1000:3000:1000", "--csv"}));
    EXPECT_EQ(csv.exitCode, 2) << csv.err;
    const auto records = CsvRecords(csv.out);
    ASSERT_EQ(records.size(), 3u) << csv.out;
    EXPECT_EQ(records[0].at("Capacitance"), "1000");
    EXPECT_EQ(records[0].at("status"), "stopped: 滤波电容太小！");
    EXPECT_EQ(records[0].at("rated.outputDc"), "");
    EXPECT_EQ(records[0].at("transformerVa"), "");
    for (std::size_t i = 1; i < 3; ++i) {
        const auto& row = records[i];
        const Json& doc = simulated[i - 1];
        EXPECT_EQ(std::stod(row.at("Capacitance")), doc.at("inputs").at("Capacitance").get<double>());
        EXPECT_EQ(row.at("status"), "completed");
        EXPECT_EQ(std::stod(row.at("transformerVa")), doc.at("transformer").at("va").get<double>());
        EXPECT_EQ(std::stod(row.at("windingResistance")),
                  doc.at("transformer").at("windingResistance").get<double>());
        for (const Json& corner : doc.at("corners")) {
            const std::string name = corner.at("name");
            EXPECT_EQ(row.at(name + ".status"), "completed");
            for (const char* key : {"outputDc", "rippleP2P", "capacitorMin", "secondaryRms", "transformerVA"}) {
                const double value = corner.at("figures").at(key).get<double>();
                EXPECT_NEAR(std::stod(row.at(name + "." + key)), value, 1e-9 * std::abs(value)) << name << key;
            }
        }
        const double inrush = doc.at("switchOn").at("inrushPeak").get<double>();
        EXPECT_NEAR(std::stod(row.at("switchOn.inrushPeak")), inrush, 1e-9 * inrush);
    }
}

// The swept value is echoed as typed in the CSV, the JSON and the table's
// point heads (0.1, 0.2, 0.3, never 0.100000001), and a typed input goes into
// the document as its shortest text (0.7, not 0.699999988).
TEST(VerifySweep, SweptValuesAreEchoedAsTyped)
{
    const std::vector<std::string> given = {"--va", "30", "--secondary", "15", "--output-current", "0.1:0.3:0.1"};
    std::vector<std::string> extra = given;
    extra.push_back("--csv");
    const CliRun csv = RunCli(With("verify", RegulatedBridge, extra));
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    const auto records = CsvRecords(csv.out);
    ASSERT_EQ(records.size(), 3u) << csv.out;
    const char* currents[] = {"0.1", "0.2", "0.3"};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(records[i].at("OutputCurrent"), currents[i]);

    extra.back() = "--json";
    const CliRun json = RunCli(With("verify", RegulatedBridge, extra));
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const std::vector<std::string> lines = Lines(json.out);
    ASSERT_EQ(lines.size(), 3u) << json.out;
    for (std::size_t i = 0; i < 3; ++i) {
        const Json inputs = Json::parse(lines[i]).at("inputs");
        EXPECT_EQ(inputs.at("OutputCurrent").dump(), currents[i]);
        EXPECT_EQ(inputs.at("DiodeDrop").dump(), "0.7");
    }

    const CliRun table = RunCli(With("verify", RegulatedBridge, given));
    ASSERT_EQ(table.exitCode, 0) << table.err;
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_THAT(table.out, HasSubstr("[" + std::to_string(i + 1) + "/3] 输出电流 Io(A) " + currents[i] + "\n"));
}

// The quick calculations of the points follow each other as the quick
// sweep's rows do: at 1 Hz the solver starts from the conduction time the
// 50 Hz point left and completes, so the point is simulated, while the same
// 1 Hz verify alone finds no conduction point and faults.
TEST(VerifySweep, PointsShareOneConductionState)
{
    const std::vector<std::string> bridge = {
        "power",          "--circuit", "4",        "--rated-voltage", "220", "--diode-drop", "0.8",
        "--output-voltage", "12",      "--output-current", "1",       "--capacitance", "47000",
        "--va",           "30",        "--secondary", "12",           "--jobs", "2"};
    const CliRun sweep = RunCli(With("verify", bridge, {"--frequency", "50:1:-49", "--json"}));
    ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
    const std::vector<std::string> lines = Lines(sweep.out);
    ASSERT_EQ(lines.size(), 2u) << sweep.out;
    const Json slow = Json::parse(lines[1]);
    EXPECT_EQ(slow.at("inputs").at("SupplyFrequency"), 1);
    EXPECT_EQ(slow.at("quick").at("status"), "completed");
    EXPECT_EQ(slow.at("corners")[1].at("model").at("frequency"), 1);
    EXPECT_EQ(slow.at("corners")[1].at("status"), "completed");
    // The quick part is the quick sweep's own row.
    const CliRun quick = RunCli({"power", "--circuit", "4", "--rated-voltage", "220", "--diode-drop", "0.8",
                                 "--output-voltage", "12", "--output-current", "1", "--capacitance", "47000",
                                 "--frequency", "50:1:-49", "--json"});
    const std::vector<std::string> rows = Lines(quick.out);
    ASSERT_EQ(rows.size(), 2u) << quick.out;
    const Json row = Json::parse(rows[1]);
    EXPECT_EQ(slow.at("quick").at("results"), row.at("results"));
    EXPECT_EQ(slow.at("quick").at("conduction"), row.at("conduction"));

    const CliRun alone = RunCli(With("verify", bridge, {"--frequency", "1", "--json"}));
    EXPECT_EQ(alone.exitCode, 3) << alone.err;
    EXPECT_EQ(Json::parse(alone.out).at("quick").at("status"), "faulted");
}

// A simulation that fails every try fails its point only; the sweep exits
// with 4, above the stop of a refused point, and says which point failed.
TEST(VerifySweep, AFailedSimulationIsTheWorstExit)
{
    const CliRun run = [] {
        const ScopedEnvironment failing("VOLMIRA_TESTWORKER_FAILED_LOADS", "99");
        return RunCli(With("verify", HalfWave,
                           {"--capacitance", "1000:2000:1000", "--csv", "--worker", VOLMIRA_SIM_TEST_PROGRAM}));
    }();
    EXPECT_EQ(run.exitCode, 4);
    // The switch-on runs' coarser step makes their reason a line of its own.
    EXPECT_THAT(run.err, HasSubstr("volmira-calc: capacitance 2000: the simulation failed (low, rated, high): try 5"));
    EXPECT_THAT(run.err, HasSubstr("volmira-calc: capacitance 2000: the simulation failed (switchOn): try 5"));
    const auto records = CsvRecords(run.out);
    ASSERT_EQ(records.size(), 2u) << run.out;
    EXPECT_THAT(records[0].at("status"), StartsWith("stopped: "));
    EXPECT_THAT(records[1].at("status"), StartsWith("failed: try 5"));
    EXPECT_THAT(records[1].at("status"), HasSubstr("nosuchsubcircuit"));
    EXPECT_EQ(records[1].at("rated.status"), "failed");
    EXPECT_EQ(records[1].at("rated.outputDc"), "");
}

// Each CSV row gives every corner's mains and capacitance: a swept rated
// voltage moves the mains from row to row, while the regulated page's low
// corner stays at its lowest mains.
TEST(VerifySweep, CsvRowsCarryEachCornersMainsAndCapacitance)
{
    struct Case {
        const char* name;
        std::vector<std::string> command;
        double low[2], rated[2], high[2];
    };
    auto sweptRated = [](std::vector<std::string> base, const std::string& sweep) {
        *(std::find(base.begin(), base.end(), "--rated-voltage") + 1) = sweep;
        return base;
    };
    const Case cases[] = {
        {"power", With("verify", sweptRated(HalfWave, "200:240:40"), {"--capacitance", "3300", "--csv"}),
         {180, 216}, {200, 240}, {220, 264}},
        {"regulated", With("verify", sweptRated(RegulatedBridge, "200:220:20"), {"--output-current", "1", "--csv"}),
         {198, 198}, {200, 220}, {220, 242}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = RunCli(c.command);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto records = CsvRecords(run.out);
        ASSERT_EQ(records.size(), 2u) << run.out;
        for (std::size_t row = 0; row < 2; ++row) {
            const auto& record = records[row];
            EXPECT_NEAR(std::stod(record.at("low.mainsVoltage")), c.low[row], 1e-6);
            EXPECT_NEAR(std::stod(record.at("rated.mainsVoltage")), c.rated[row], 1e-6);
            EXPECT_NEAR(std::stod(record.at("high.mainsVoltage")), c.high[row], 1e-6);
            EXPECT_EQ(record.at("low.capacitancePercent"), "-20");
            EXPECT_EQ(record.at("rated.capacitancePercent"), "0");
            EXPECT_EQ(record.at("high.capacitancePercent"), "80");
        }
    }
}

// size takes the same sweep: one sizing per point, as size alone gives it.
TEST(VerifySweep, SizeSweepsOneSizingPerPoint)
{
    const CliRun sweep = RunCli(With("size", RegulatedBridge, {"--output-current", "0.5:1:0.5", "--json"}));
    ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
    const std::vector<std::string> lines = Lines(sweep.out);
    ASSERT_EQ(lines.size(), 2u) << sweep.out;
    const char* currents[] = {"0.5", "1"};
    for (std::size_t i = 0; i < 2; ++i) {
        const CliRun single = RunCli(With("size", RegulatedBridge, {"--output-current", currents[i], "--json"}));
        ASSERT_EQ(single.exitCode, 0) << single.err;
        const Json point = Json::parse(lines[i]);
        EXPECT_TRUE(point.contains("sizing"));
        EXPECT_FALSE(point.contains("ratings"));
        EXPECT_EQ(point, Json::parse(single.out)) << currents[i];
    }
}

struct WorkerLimit {
    const char* name;
    const char* capacitance;
    int points;
};

void PrintTo(const WorkerLimit& c, std::ostream* os) { *os << c.name; }

class VerifySweepWorkers : public ::testing::TestWithParam<WorkerLimit> {};

// The points share the --jobs workers: never more run at once, and all of
// them do. A probe in front of the worker counts the probes alive as each
// starts; each lingers a little so that the workers overlap.
TEST_P(VerifySweepWorkers, NeverMoreThanJobsAtOnceAndAllOfThemUsed)
{
    TempFolder folder;
    const std::string running = folder.File("running");
    ASSERT_EQ(mkdir(running.c_str(), 0700), 0);
    const std::string probe = folder.File("probe.sh");
    {
        std::ofstream script(probe);
        script << "#!/bin/sh\n"
                  "touch \"$VOLMIRA_PROBE_FOLDER/running/$$\"\n"
                  "ls \"$VOLMIRA_PROBE_FOLDER/running\" | wc -l >> \"$VOLMIRA_PROBE_FOLDER/counts\"\n"
                  "sleep 0.2\n"
                  "\"$VOLMIRA_PROBE_WORKER\"\n"
                  "status=$?\n"
                  "rm -f \"$VOLMIRA_PROBE_FOLDER/running/$$\"\n"
                  "exit $status\n";
    }
    ASSERT_EQ(chmod(probe.c_str(), 0700), 0);
    std::vector<std::string> inputs = HalfWave;
    *(std::find(inputs.begin(), inputs.end(), "--jobs") + 1) = "3";
    const CliRun run = [&] {
        const ScopedEnvironment probeFolder("VOLMIRA_PROBE_FOLDER", folder.Path().c_str());
        const ScopedEnvironment probeWorker("VOLMIRA_PROBE_WORKER", VOLMIRA_SIM_PROGRAM);
        return RunCli(With("verify", inputs, {"--capacitance", GetParam().capacitance, "--worker", probe, "--json"}));
    }();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out).size(), static_cast<std::size_t>(GetParam().points));
    std::ifstream counts(folder.File("counts"));
    std::vector<int> alive;
    for (int n; counts >> n;)
        alive.push_back(n);
    // Three corners and the two switch-on runs per point; the half-wave's
    // switch-on has not settled at its shortest time, so both run again
    // with the high corner's steady peak.
    EXPECT_EQ(alive.size(), 7u * static_cast<std::size_t>(GetParam().points));
    ASSERT_FALSE(alive.empty());
    EXPECT_EQ(*std::max_element(alive.begin(), alive.end()), 3);
}

INSTANTIATE_TEST_SUITE_P(Jobs3, VerifySweepWorkers,
                         ::testing::Values(WorkerLimit{"OnePoint", "2000", 1},
                                           WorkerLimit{"TwoPointsShareThree", "2000:3000:1000", 2},
                                           WorkerLimit{"FourPoints", "2000:5000:1000", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SweepUsage {
    const char* name;
    std::vector<std::string> extra;
    const char* message;
};

void PrintTo(const SweepUsage& c, std::ostream* os) { *os << c.name; }

class VerifySweepUsage : public ::testing::TestWithParam<SweepUsage> {};

TEST_P(VerifySweepUsage, IsRefusedBeforeAnySimulation)
{
    const CliRun run = RunCli(With("verify", HalfWave, GetParam().extra));
    EXPECT_EQ(run.exitCode, 64) << run.out;
    EXPECT_THAT(run.err, HasSubstr(GetParam().message));
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VerifySweepUsage,
    ::testing::Values(
        SweepUsage{"OverTwoHundredPoints", {"--capacitance", "100:20100:100"},
                   "--capacitance: a simulated sweep has at most 200 points, not 201"},
        SweepUsage{"WaveformsOfASweep", {"--capacitance", "2000:3000:1000", "--waveforms", "rated:x.csv"},
                   "--waveforms takes single values, not a range"},
        SweepUsage{"NetlistOfASweep", {"--capacitance", "2000:3000:1000", "--netlist", "rated:x.cir"},
                   "--netlist takes single values, not a range"},
        SweepUsage{"ReportOfASweep", {"--capacitance", "2000:3000:1000", "--report", "x.pdf"},
                   "--report takes single values, not a range"},
        SweepUsage{"JsonAndCsv", {"--capacitance", "2000", "--json", "--csv"}, "--json and --csv exclude each other"},
        // The window's own ranges hold here too (the base gives 30 VA and 12 V).
        SweepUsage{"RegulationAboveSixty", {"--capacitance", "2000", "--regulation", "70"},
                   "--regulation: '70' is out of range (1 to 60)"},
        SweepUsage{"WindingResistanceAboveHundred", {"--capacitance", "2000", "--winding-resistance", "200"},
                   "--winding-resistance: '200' is out of range (0.0001 to 100)"},
        SweepUsage{"ToleranceAboveThirty", {"--capacitance", "2000", "--mains-tolerance", "50"},
                   "--mains-tolerance: '50' is out of range (0 to 30)"},
        SweepUsage{"RiseAboveHundredTwenty", {"--capacitance", "2000", "--copper-rise", "200"},
                   "--copper-rise: '200' is out of range (0 to 120)"},
        SweepUsage{"EsrAboveTen", {"--capacitance", "2000", "--esr", "20"}, "--esr: '20' is out of range (0 to 10)"},
        SweepUsage{"EsrBeyondDouble", {"--capacitance", "2000", "--esr", "1e999"},
                   "--esr: '1e999' is out of range"},
        // Below these floors the model is no transformer (and a loss-free
        // winding's runs fail); a leakage past 3000 H is none either.
        SweepUsage{"NoRegulation", {"--capacitance", "2000", "--regulation", "0"},
                   "--regulation: '0' is out of range (1 to 60)"},
        SweepUsage{"RegulationJustBelowOne", {"--capacitance", "2000", "--regulation", "0.99"},
                   "--regulation: '0.99' is out of range (1 to 60)"},
        SweepUsage{"NoWindingResistance", {"--capacitance", "2000", "--winding-resistance", "0"},
                   "--winding-resistance: '0' is out of range (0.0001 to 100)"},
        SweepUsage{"WindingResistanceJustBelowTheFloor", {"--capacitance", "2000", "--winding-resistance", "0.00009"},
                   "--winding-resistance: '0.00009' is out of range (0.0001 to 100)"},
        SweepUsage{"LeakageJustAboveTheRange", {"--capacitance", "2000", "--leakage-inductance", "3000.5"},
                   "--leakage-inductance: '3000.5' is out of range (0 to 3000)"},
        SweepUsage{"LeakageOfNoTransformer", {"--capacitance", "2000", "--leakage-inductance", "1e308"},
                   "--leakage-inductance: '1e308' is out of range (0 to 3000)"},
        SweepUsage{"NegativeLeakage", {"--capacitance", "2000", "--leakage-inductance", "-1"},
                   "--leakage-inductance: '-1' is out of range (0 to 3000)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each simulation input at its limit is simulated; an entered drop beyond
// the range the diode model can fit at the design's current is refused as a
// page's value is (exit 2, its message in place of figures, the range in
// it), with nothing simulated. The other inputs' refusals are usage errors
// above.
struct LimitCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> set;
    std::string refusal;  // empty: accepted
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class VerifyLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(VerifyLimits, AreSimulatedAtTheLimitAndRefusedBeyond)
{
    const LimitCase& c = GetParam();
    std::vector<std::string> design = Set(HalfWave, "--capacitance", "4700");
    for (const auto& [option, value] : c.set)
        design = Set(design, option, value);
    if (!c.refusal.empty())
        design = Set(design, "--worker", "/nonexistent/volmira-sim");
    const CliRun run = RunCli(With("verify", design, {"--json"}));
    EXPECT_EQ(run.exitCode, c.refusal.empty() ? 0 : 2) << run.err;
    const Json doc = Json::parse(run.out);
    if (!c.refusal.empty()) {
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(doc.at("quick").at("status"), "stopped");
        EXPECT_EQ(doc.at("quick").at("messages")[0].at("text"), c.refusal);
        EXPECT_FALSE(doc.contains("corners"));
        return;
    }
    ASSERT_EQ(doc.at("corners").size(), 3u);
    for (const Json& corner : doc.at("corners"))
        EXPECT_EQ(corner.at("status"), "completed") << corner.at("name");
}

std::string DropRefusalText(const char* drop, const char* current, const char* range)
{
    return std::string("整流管压降 ") + drop + " V 无法仿真：输出电流 " + current + " A 下，二极管模型只能拟合 " +
           range + " 之间的压降。";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VerifyLimits,
    ::testing::Values(
        LimitCase{"NoDrop", {{"--diode-drop", "0"}}, DropRefusalText("0", "1", "0.231 V 到 2.661 V")},
        LimitCase{"ThreeVolts", {{"--diode-drop", "3"}}, DropRefusalText("3", "1", "0.231 V 到 2.661 V")},
        LimitCase{"DropJustBelowTheRange", {{"--diode-drop", "0.23"}},
                  DropRefusalText("0.23", "1", "0.231 V 到 2.661 V")},
        LimitCase{"DropJustAboveTheRange", {{"--diode-drop", "2.662"}},
                  DropRefusalText("2.662", "1", "0.231 V 到 2.661 V")},
        LimitCase{"TheRangeOfASmallCurrent", {{"--diode-drop", "2.6"}, {"--output-current", "0.3"}},
                  DropRefusalText("2.6", "0.3", "0.201 V 到 2.582 V")},
        LimitCase{"TheRangeOfTheLargerFamily", {{"--diode-drop", "3.5"}, {"--output-current", "2"}},
                  DropRefusalText("3.5", "2", "0.263 V 到 3.488 V")},
        LimitCase{"LowestDrop", {{"--diode-drop", "0.231"}}, ""},
        LimitCase{"HighestDrop", {{"--diode-drop", "2.661"}}, ""},
        LimitCase{"LowestRegulation", {{"--regulation", "1"}}, ""},
        LimitCase{"LowestWindingResistance", {{"--winding-resistance", "0.0001"}}, ""},
        LimitCase{"LargestLeakage", {{"--leakage-inductance", "3000"}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// 200 points pass the limit: the command goes on to start its workers.
TEST(VerifySweep, TwoHundredPointsAreAccepted)
{
    const CliRun run =
        RunCli(With("verify", HalfWave, {"--capacitance", "100:20000:100", "--worker", "/nonexistent/volmira-sim"}));
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.err, "volmira-calc: the simulation worker volmira-sim was not found at /nonexistent/volmira-sim\n");
}

}  // namespace
