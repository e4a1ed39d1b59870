// The heat-and-life options of verify and size: each value read into the
// choices, and each kind of wrong value refused before any simulation.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "clirunner.h"
#include "optionrefusal.h"
#include "tools/volmira-calc/thermaloptions.h"
#include "tools/volmira-calc/usageerror.h"

namespace {

using ::testing::HasSubstr;

// The choices a command line's options give, read as verify reads them.
ThermalInputs Read(std::vector<std::string> arguments, bool regulated)
{
    std::vector<std::string_view> values(ThermalOptionNames().begin(), ThermalOptionNames().end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    const CommandLine line(argv, OptionSpec{values, ThermalFlagNames(), 0, {}});
    return ReadThermalInputs(line, regulated);
}

// Every option given, each with a value none of the defaults has.
TEST(ThermalOptions, EachGivenValueReachesTheChoices)
{
    const ThermalInputs in = Read({"--ambient", "-12.5", "--regulator-package", "entered", "--theta-jc", "3.5",
                                   "--theta-ja", "45", "--theta-cs", "0", "--tj-max", "150", "--quiescent-current",
                                   "0.0001", "--junction-margin", "15", "--heat-sink", "7.5",
                                   "--capacitor-temperature", "85", "--capacitor-life", "5000", "--ripple-rating",
                                   "1.8", "--capacitor-rise", "8", "--ripple-multipliers", "50:0.7,100:1,1e4:1.6",
                                   "--target-life", "1e5", "--diode-mounting", "block", "--diode-theta-ja", "12",
                                   "--diode-tj-max", "175", "--require-life", "--require-junction"},
                                  true);
    EXPECT_EQ(in.ambient, -12.5);
    EXPECT_EQ(in.package, RegulatorPackage::Entered);
    EXPECT_EQ(in.thetaJC, 3.5);
    EXPECT_EQ(in.thetaJA, 45.0);
    EXPECT_EQ(in.thetaCS, 0.0);
    EXPECT_EQ(in.tjMax, 150.0);
    EXPECT_EQ(in.quiescentCurrent, 0.0001);
    EXPECT_EQ(in.junctionMargin, 15.0);
    EXPECT_EQ(in.heatSink, 7.5);
    EXPECT_EQ(in.capacitorRatedTemperature, 85.0);
    EXPECT_EQ(in.capacitorRatedLife, 5000.0);
    EXPECT_EQ(in.capacitorRippleRating, 1.8);
    EXPECT_EQ(in.capacitorRise, 8.0);
    ASSERT_EQ(in.rippleMultipliers.size(), 3u);
    const double hertz[] = {50, 100, 1e4}, factors[] = {0.7, 1.0, 1.6};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(in.rippleMultipliers[i].hertz, hertz[i]) << i;
        EXPECT_EQ(in.rippleMultipliers[i].factor, factors[i]) << i;
    }
    EXPECT_EQ(in.targetLife, 1e5);
    EXPECT_EQ(in.diodeMounting, DiodeMounting::Block);
    EXPECT_EQ(in.diodeThetaJA, 12.0);
    EXPECT_EQ(in.diodeTjMax, 175.0);
    EXPECT_TRUE(in.lifeRequired);
    EXPECT_TRUE(in.junctionRequired);
}

// Nothing given leaves every choice to its default; the package's data-sheet
// spelling is taken too, and the power page has all but the regulator's.
TEST(ThermalOptions, WhatIsNotGivenTakesItsDefault)
{
    const ThermalInputs none = Read({}, false);
    EXPECT_FALSE(none.ambient || none.thetaJC || none.thetaJA || none.thetaCS || none.tjMax ||
                 none.quiescentCurrent || none.junctionMargin || none.heatSink || none.capacitorRatedTemperature ||
                 none.capacitorRatedLife || none.capacitorRippleRating || none.capacitorRise || none.targetLife ||
                 none.diodeThetaJA || none.diodeTjMax);
    EXPECT_EQ(none.package, RegulatorPackage::To220);
    EXPECT_EQ(none.diodeMounting, DiodeMounting::Discrete);
    EXPECT_TRUE(none.rippleMultipliers.empty());
    EXPECT_FALSE(none.lifeRequired || none.junctionRequired);

    EXPECT_EQ(Read({"--regulator-package", "TO-3"}, true).package, RegulatorPackage::To3);
    const ThermalInputs power = Read({"--ambient", "55", "--ripple-rating", "2", "--diode-tj-max", "125"}, false);
    EXPECT_EQ(power.ambient, 55.0);
    EXPECT_EQ(power.capacitorRippleRating, 2.0);
    EXPECT_EQ(power.diodeTjMax, 125.0);
    EXPECT_THROW(Read({"--theta-cs", "1"}, false), UsageError);
}

class ThermalOptionRefusal : public ::testing::TestWithParam<OptionRefusal> {};

TEST_P(ThermalOptionRefusal, IsAUsageErrorNamingTheOption)
{
    ExpectRefused(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ThermalOptionRefusal,
    ::testing::Values(
        OptionRefusal{"AmbientAboveItsRange", "verify", true, {"--ambient", "150.5"},
                "--ambient: '150.5' is out of range (-40 to 150)"},
        OptionRefusal{"RiseBelowItsRange", "size", false, {"--capacitor-rise", "0.05"},
                "--capacitor-rise: '0.05' is out of range (0.1 to 50)"},
        OptionRefusal{"NotANumber", "verify", true, {"--theta-ja", "warm"}, "--theta-ja: 'warm' is not a number"},
        OptionRefusal{"BeyondDouble", "verify", true, {"--target-life", "1e999"}, "--target-life: '1e999' is out of range"},
        OptionRefusal{"NoRippleRating", "verify", false, {"--ripple-rating", "0"},
                "--ripple-rating: '0' is out of range (above 0, at most 1000)"},
        OptionRefusal{"UnknownPackage", "size", true, {"--regulator-package", "to92"},
                "--regulator-package: 'to92' is not to220, to3, to247, d2pak or entered"},
        OptionRefusal{"CapacitorTemperatureOfNoSeries", "verify", false, {"--capacitor-temperature", "95"},
                "--capacitor-temperature: '95' is not 85 or 105"},
        OptionRefusal{"UnknownMounting", "verify", false, {"--diode-mounting", "glued"},
                "--diode-mounting: 'glued' is not discrete or block"},
        OptionRefusal{"MultiplierWithoutItsFactor", "verify", false, {"--ripple-multipliers", "100:1,300"},
                "--ripple-multipliers: give HZ:K[,HZ:K…], not '300'"},
        OptionRefusal{"MultipliersFalling", "verify", false, {"--ripple-multipliers", "100:1,50:0.8"},
                "--ripple-multipliers: the frequencies rise, but '50:0.8' follows 100 Hz"},
        OptionRefusal{"MultiplierOfNoFactor", "verify", false, {"--ripple-multipliers", "100:0"},
                "--ripple-multipliers: '100:0' is out of range: the frequency and the factor are above 0"},
        OptionRefusal{"FlagWithAValue", "verify", true, {"--require-junction=yes"}, "--require-junction takes no value"},
        OptionRefusal{"RegulatorsOptionOnThePowerPage", "verify", false, {"--heat-sink", "3"},
                "--heat-sink is for the regulated page"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Each option given reaches the design: the document's defaults echo the
// context its figures were computed with (under "thermal", as
// ToJson(ThermalContext) writes it).
TEST(ThermalOptions, EachGivenValueReachesTheDesignsContext)
{
    const CliRun run = RunCli(
        {"size", "regulated", "--circuit", "0", "--rated-voltage", "220", "--lowest-voltage", "198", "--frequency",
         "50", "--diode-drop", "0.7", "--regulator-drop", "2", "--output-voltage", "12", "--output-current", "1",
         "--capacitance", "4700", "--jobs", "2", "--json", "--ambient", "55", "--regulator-package", "entered",
         "--theta-jc", "3.5", "--theta-ja", "45", "--theta-cs", "0.2", "--tj-max", "150", "--quiescent-current",
         "0.008", "--junction-margin", "15", "--heat-sink", "7.5", "--capacitor-temperature", "85",
         "--capacitor-life", "5000", "--ripple-rating", "1.8", "--capacitor-rise", "8", "--ripple-multipliers",
         "50:0.7,100:1", "--target-life", "1e5", "--diode-mounting", "block", "--diode-theta-ja", "12",
         "--diode-tj-max", "175", "--require-life", "--require-junction"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json context = Json::parse(run.out).at("defaults").at("thermal");
    const std::pair<const char*, double> numbers[] = {
        {"ambient", 55},          {"thetaJC", 3.5},
        {"thetaJA", 45},          {"thetaCS", 0.2},
        {"tjMax", 150},           {"quiescentCurrent", 0.008},
        {"margin", 15},           {"heatSink", 7.5},
        {"capacitorRatedTemperature", 85}, {"capacitorRatedLife", 5000},
        {"capacitorRippleRating", 1.8},    {"capacitorRise", 8},
        {"targetLife", 1e5},      {"diodeThetaJA", 12},
        {"diodeTjMax", 175}};
    for (const auto& [key, value] : numbers)
        EXPECT_EQ(context.at(key).get<double>(), value) << key;
    EXPECT_EQ(context.at("package"), "entered");
    EXPECT_EQ(context.at("diodeMounting"), "block");
    EXPECT_EQ(context.at("regulator"), true);
    EXPECT_EQ(context.at("lifeRequired"), true);
    EXPECT_EQ(context.at("junctionRequired"), true);
    EXPECT_EQ(context.at("rippleMultipliers").size(), 2u);
}

}  // namespace
