// `volmira-calc verify … --monte-carlo N`: the options read into the ranges,
// wrong values refused before any run, and a run that repeats by its seed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "clirunner.h"
#include "sim/simdefaults.h"
#include "tests/settings/tempfolder.h"
#include "tests/sim/simhelpers.h"
#include "tools/volmira-calc/toleranceoptions.h"

namespace {

using ::testing::HasSubstr;

const std::vector<std::string> Regulated = {
    "verify", "regulated", "--circuit", "0", "--rated-voltage", "220", "--lowest-voltage", "198", "--frequency", "50",
    "--diode-drop", "0.7", "--regulator-drop", "2", "--output-voltage", "12", "--output-current", "1",
    "--capacitance", "4700", "--va", "50", "--secondary", "15", "--jobs", "2"};

// The base command with more options; an input the base has takes the new value.
std::vector<std::string> With(std::vector<std::string> base, const std::vector<std::string>& extra)
{
    for (std::size_t i = 0; i < extra.size(); ++i) {
        const auto given = std::find(base.begin(), base.end(), extra[i]);
        if (extra[i].starts_with("--") && given != base.end() && given + 1 != base.end() && i + 1 < extra.size())
            *(given + 1) = extra[++i];
        else
            base.push_back(extra[i]);
    }
    return base;
}

ToleranceChoices Read(std::vector<std::string> arguments, bool regulated)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    const CommandLine line(argv, OptionSpec{ToleranceOptionNames(), {}, 0, ToleranceRepeatableNames()});
    return *ReadToleranceChoices(line, regulated);
}

// Each --vary form lands on its variation's range over the design's
// defaults; the others keep theirs.
TEST(ToleranceOptions, RangesGoOverTheDesignsDefaults)
{
    DesignInputs in = RegulatedDesign(0, 12.0, 1.0, 4700.0);
    in.mainsTolerancePercent = 8;
    const DesignSetup setup(in, DefaultSimDefaults());
    const ToleranceChoices choices =
        Read({"--monte-carlo", "300", "--seed", "18446744073709551615", "--vary", "frequency=2%", "--vary",
              "capacitance=-10:50", "--vary", "diode=0.02V", "--vary", "esr=off", "--mains-distribution", "normal"},
             true);
    const TolerancePlan plan = ToleranceSpecOf(choices, setup);
    EXPECT_EQ(plan.samples, 300u);
    EXPECT_EQ(plan.seed, 18446744073709551615u);
    auto expect = [&plan](Variation v, bool on, double low, double high) {
        SCOPED_TRACE(std::string(VariationName(v)));
        EXPECT_EQ(plan[v].on, on);
        if (on) {
            EXPECT_DOUBLE_EQ(plan[v].low, low);
            EXPECT_DOUBLE_EQ(plan[v].high, high);
        }
    };
    expect(Variation::Mains, true, 100.0 * (198.0 / 220.0 - 1.0), 8);  // from the lowest mains
    EXPECT_EQ(plan[Variation::Mains].distribution, Distribution::Normal);
    expect(Variation::Frequency, true, -2, 2);
    expect(Variation::Capacitance, true, -10, 50);
    expect(Variation::Diode, true, -0.02, 0.02);
    expect(Variation::Esr, false, 0, 0);
    expect(Variation::Secondary, true, -3, 3);
    expect(Variation::Dropout, true, -10, 10);
    expect(Variation::Ambient, false, 0, 0);  // no ambient given
}

struct UsageCase {
    const char* name;
    std::vector<std::string> extra;
    std::string message;
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class ToleranceUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(ToleranceUsage, IsRefusedBeforeAnySimulation)
{
    const CliRun run = RunCli(With(Regulated, GetParam().extra));
    EXPECT_EQ(run.exitCode, 64) << run.err;
    EXPECT_THAT(run.err, HasSubstr(GetParam().message));
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToleranceUsage,
    ::testing::Values(
        UsageCase{"NoSamples", {"--monte-carlo", "0", "--json"}, "--monte-carlo: '0' is not a whole number from 1 to 5000"},
        UsageCase{"TooManySamples", {"--monte-carlo", "5001", "--json"}, "from 1 to 5000"},
        UsageCase{"FractionOfASample", {"--monte-carlo", "2.5", "--json"}, "--monte-carlo: '2.5' is not a whole number"},
        UsageCase{"NegativeSeed", {"--monte-carlo", "5", "--seed", "-1", "--json"}, "--seed: '-1' is not a whole number"},
        UsageCase{"SeedAlone", {"--seed", "5", "--json"}, "--seed goes with --monte-carlo"},
        UsageCase{"VaryAlone", {"--vary", "mains=5", "--json"}, "--vary goes with --monte-carlo"},
        UsageCase{"UnknownVariation", {"--monte-carlo", "5", "--vary", "copper=5", "--json"},
                  "--vary: 'copper' is none of mains, frequency, capacitance"},
        UsageCase{"NoRange", {"--monte-carlo", "5", "--vary", "mains", "--json"}, "--vary: give NAME=RANGE or NAME=off"},
        UsageCase{"RangeTurnedRound", {"--monte-carlo", "5", "--vary", "capacitance=80:-20", "--json"},
                  "--vary capacitance=80:-20 is out of range (LOW:HIGH with LOW at most HIGH, within -99 to 1000 %)"},
        UsageCase{"DiodeBeyondAVolt", {"--monte-carlo", "5", "--vary", "diode=2", "--json"},
                  "--vary diode=2 is out of range"},
        UsageCase{"WrongUnit", {"--monte-carlo", "5", "--vary", "mains=10V", "--json"},
                  "--vary mains=10V: '10V' is not a number"},
        UsageCase{"MainsDistribution", {"--monte-carlo", "5", "--mains-distribution", "gauss", "--json"},
                  "--mains-distribution: 'gauss' is not uniform or normal"},
        UsageCase{"Table", {"--monte-carlo", "5"}, "--monte-carlo writes --json or --csv"},
        UsageCase{"Range", {"--monte-carlo", "5", "--output-current", "0.5:1:0.5", "--json"},
                  "--monte-carlo takes single values, not a range"},
        UsageCase{"SampleAndMonteCarlo", {"--monte-carlo", "5", "--sample", "s.json", "--json"},
                  "--sample and --monte-carlo exclude each other"},
        UsageCase{"SampleNotThere", {"--sample", "/nonexistent/s.json", "--json"},
                  "--sample: cannot read /nonexistent/s.json"},
        UsageCase{"SampleAsTable", {"--sample", "/dev/null"}, "is not JSON"},
        UsageCase{"SampleDeckWithoutSample", {"--netlist", "sample:x.cir", "--json"},
                  "--netlist sample:FILE goes with --sample"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToleranceUsageOfOtherCommands, SizeAndThePowerPageRefuseWhatTheyCannotVary)
{
    std::vector<std::string> size = Regulated;
    size.front() = "size";
    size.erase(size.end() - 6, size.end() - 2);  // no transformer to size
    const CliRun sized = RunCli(With(size, {"--monte-carlo", "5", "--json"}));
    EXPECT_EQ(sized.exitCode, 64);
    EXPECT_THAT(sized.err, HasSubstr("--monte-carlo goes with verify"));
    const CliRun power = RunCli({"verify", "power", "--circuit", "4", "--rated-voltage", "220", "--frequency", "50",
                                 "--diode-drop", "0.7", "--output-voltage", "12", "--output-current", "1",
                                 "--capacitance", "4700", "--monte-carlo", "5", "--vary", "dropout=5", "--json"});
    EXPECT_EQ(power.exitCode, 64);
    EXPECT_THAT(power.err, HasSubstr("--vary dropout is for the regulated page"));
}

std::string Read(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The same seed gives the same document and the same samples, another seed
// other samples. The samples file has a row per sample with its parameters
// and a met column per requirement of the summary; the CSV is the yields.
TEST(ToleranceRun, TheSeedRepeatsTheRunExactly)
{
    TempFolder folder;
    const std::vector<std::string> extra = {"--monte-carlo", "4", "--seed", "7", "--json", "--vary", "ambient=off"};
    const CliRun first = RunCli(With(Regulated, With(extra, {"--samples", folder.File("first.csv")})));
    const CliRun again = RunCli(With(Regulated, With(extra, {"--samples", folder.File("again.csv")})));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, again.out);
    EXPECT_EQ(Read(folder.File("first.csv")), Read(folder.File("again.csv")));
    const nlohmann::json document = nlohmann::json::parse(first.out);
    const nlohmann::json& tolerance = document.at("tolerance");
    EXPECT_EQ(tolerance.at("samples"), 4);
    EXPECT_EQ(tolerance.at("seed"), 7);
    EXPECT_EQ(tolerance.at("failed"), 0);
    ASSERT_FALSE(tolerance.at("yields").empty());
    EXPECT_TRUE(document.contains("corners"));  // the verification beside it

    const std::vector<std::string> lines = Lines(Read(folder.File("first.csv")));
    ASSERT_EQ(lines.size(), 5u);
    const std::vector<std::string> header = CsvFields(lines[0]);
    EXPECT_EQ(header[1], "mains");
    // The bridge's four diodes each with its own shift beside their mean,
    // the one number the sensitivity takes.
    for (const char* column : {"diodeMean", "diode1", "diode4"})
        EXPECT_NE(std::find(header.begin(), header.end(), column), header.end()) << column;
    const nlohmann::json& firstYield = tolerance.at("yields").at(0);
    EXPECT_EQ(firstYield.at("worst").at("parameters").at("diodes").size(), 4u);
    EXPECT_TRUE(firstYield.at("sensitivity").contains("diodeMean"));
    EXPECT_THAT(tolerance.at("assumptions").dump(), HasSubstr("IFSM needs a switch-on run"));
    for (const auto& y : tolerance.at("yields"))
        EXPECT_NE(std::find(header.begin(), header.end(), y.at("kind").get<std::string>() + ".met"), header.end())
            << y.at("kind");
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(CsvFields(lines[i]).size(), header.size()) << lines[i];

    const CliRun other = RunCli(With(Regulated, {"--monte-carlo", "4", "--seed", "8", "--csv", "--vary", "ambient=off",
                                                 "--samples", folder.File("other.csv")}));
    ASSERT_EQ(other.exitCode, 0) << other.err;
    EXPECT_NE(Read(folder.File("other.csv")), Read(folder.File("first.csv")));
    const std::vector<std::string> yields = Lines(other.out);
    ASSERT_GE(yields.size(), 2u);
    EXPECT_EQ(yields[0], "requirement,severity,judged,met,fraction,low95,high95,worstSample,worstMargin");
    EXPECT_THAT(yields[1], HasSubstr("headroom,requirement,4,"));
}

// The report of a verification with a tolerance analysis has its page, of
// the samples just run; without --monte-carlo it has none.
TEST(ToleranceRun, TheReportGetsTheToleranceAnalysisPage)
{
    TempFolder folder;
    for (const bool tolerance : {true, false}) {
        SCOPED_TRACE(tolerance);
        const std::string pdf = folder.File(tolerance ? "with.pdf" : "without.pdf");
        std::vector<std::string> extra = {"--json", "--report", pdf};
        if (tolerance)
            extra = With(extra, {"--monte-carlo", "3", "--seed", "11", "--vary", "ambient=off"});
        const CliRun run = RunCli(With(Regulated, extra));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string text = folder.File("report.txt");
        ASSERT_EQ(std::system(("pdftotext " + pdf + " " + text).c_str()), 0);
        const std::string read = Read(text);
        EXPECT_EQ(read.find("容差分析") != std::string::npos, tolerance);
        EXPECT_EQ(read.find("样本数 N = 3，随机种子 11") != std::string::npos, tolerance);
    }
}

// Each requirement's worst sample, written by the tolerance run and run
// again alone, gives the same figures and margins to the last bit: the same
// requests go to the same worker, both start from the same state.
TEST(ToleranceRun, TheWorstSamplesRunAgainGiveTheSameFigures)
{
    TempFolder folder;
    const std::string worst = folder.File("worst");
    const CliRun run = RunCli(With(Regulated, {"--monte-carlo", "6", "--seed", "3", "--json", "--vary", "ambient=off",
                                               "--worst-samples", worst, "--samples", folder.File("all.csv")}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> all = Lines(Read(folder.File("all.csv")));
    const nlohmann::json document = nlohmann::json::parse(run.out);
    const nlohmann::json& yields = document.at("tolerance").at("yields");
    // The parameters, the status and the figures: before the met and margin per requirement.
    const std::size_t figureColumns = CsvFields(all[0]).size() - 2 * yields.size();
    for (const auto& yield : yields) {
        const std::string kind = yield.at("kind");
        SCOPED_TRACE(kind);
        const std::string file = worst + "/worst-" + kind + ".json";
        const nlohmann::json written = nlohmann::json::parse(Read(file));
        ASSERT_EQ(written.at("sample"), yield.at("worst").at("sample"));

        const CliRun again = RunCli(With(Regulated, {"--sample", file, "--json"}));
        ASSERT_EQ(again.exitCode, 0) << again.err;
        const nlohmann::json document = nlohmann::json::parse(again.out);
        const nlohmann::json& sample = document.at("sample");
        EXPECT_EQ(sample.at("sample"), written.at("sample"));
        bool found = false;
        for (const auto& check : sample.at("verdict"))
            if (check.at("kind") == kind) {
                found = true;
                EXPECT_EQ(check.at("margin").get<double>(), yield.at("worst").at("margin").get<double>());
            }
        EXPECT_TRUE(found);

        // Its parameters and figures as the samples file has them.
        const CliRun row = RunCli(With(Regulated, {"--sample", file, "--csv"}));
        ASSERT_EQ(row.exitCode, 0) << row.err;
        const std::vector<std::string> lines = Lines(row.out);
        ASSERT_EQ(lines.size(), 2u) << row.out;
        std::vector<std::string> rerun = CsvFields(lines[1]);
        std::vector<std::string> drawn = CsvFields(all.at(written.at("sample").get<std::size_t>() + 1));
        rerun.resize(figureColumns);
        drawn.resize(figureColumns);
        EXPECT_EQ(rerun, drawn);
    }
}

// A sample's deck is that of the run asked for, the sample's own mains or
// rated mains: plain ngspice reads it (the re-run deck of verify_test's kind).
TEST(ToleranceRun, ASampleWritesTheDeckOfItsRun)
{
    TempFolder folder;
    const std::string worst = folder.File("worst");
    ASSERT_EQ(RunCli(With(Regulated, {"--monte-carlo", "2", "--json", "--vary", "ambient=off", "--worst-samples", worst}))
                  .exitCode,
              0);
    const std::string file = worst + "/worst-headroom.json";
    for (const char* run : {"sample", "sampleRated"}) {
        SCOPED_TRACE(run);
        const std::string deck = folder.File(std::string(run) + ".cir");
        const CliRun again = RunCli(With(Regulated, {"--sample", file, "--json", "--netlist", std::string(run) + ":" + deck}));
        ASSERT_EQ(again.exitCode, 0) << again.err;
        const std::string text = Read(deck);
        EXPECT_THAT(text, HasSubstr(".end"));
        const nlohmann::json document = nlohmann::json::parse(again.out);
        const nlohmann::json& sample = document.at("sample");
        // The rated run's deck drives the rated mains' EMF, the own one the sample's.
        const double mains = nlohmann::json::parse(Read(file)).at("parameters").at("mains").at("value");
        const bool rated = std::string(run) == "sampleRated";
        for (const auto& r : sample.at("runs"))
            if (r.at("name") == run)
                EXPECT_NEAR(r.at("model").at("mainsScale").get<double>(), rated ? 1.0 : 1.0 + mains / 100.0, 1e-12);
    }
}

}  // namespace
