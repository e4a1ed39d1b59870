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
    const ToleranceSpec spec = ToleranceSpecOf(choices, setup);
    EXPECT_EQ(spec.samples, 300u);
    EXPECT_EQ(spec.seed, 18446744073709551615u);
    auto expect = [&spec](Variation v, bool on, double low, double high) {
        SCOPED_TRACE(std::string(VariationName(v)));
        EXPECT_EQ(spec[v].on, on);
        if (on) {
            EXPECT_DOUBLE_EQ(spec[v].low, low);
            EXPECT_DOUBLE_EQ(spec[v].high, high);
        }
    };
    expect(Variation::Mains, true, 100.0 * (198.0 / 220.0 - 1.0), 8);  // from the lowest mains
    EXPECT_EQ(spec[Variation::Mains].distribution, Distribution::Normal);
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
                  "--monte-carlo takes single values, not a range"}),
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

}  // namespace
