// The mains, core and switch-on options of verify and size: each value read
// into the choices, each kind of wrong value refused before any simulation,
// and the choices reaching the runs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "clirunner.h"
#include "optionrefusal.h"
#include "tools/volmira-calc/switchonoptions.h"
#include "tools/volmira-calc/usageerror.h"

namespace {

using ::testing::HasSubstr;

// The choices a command line's options give, read as verify reads them.
SimulationChoices Read(std::vector<std::string> arguments)
{
    std::vector<std::string_view> values(SwitchOnOptionNames().begin(), SwitchOnOptionNames().end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    const CommandLine line(argv, OptionSpec{values, SwitchOnFlagNames(), 0, {}});
    SimulationChoices choices;
    choices.switchOn = ReadSwitchOnInputs(line);
    ReadProtectionInputs(line, choices);
    return choices;
}

TEST(SwitchOnOptions, EachGivenValueReachesTheChoices)
{
    const SimulationChoices c =
        Read({"--mains-resistance", "1.5", "--mains-inductance", "0.002", "--primary-resistance", "12",
              "--no-load-current", "0.05", "--saturation-ratio", "1.4", "--remanence", "0.6", "--air-reactance", "0.02",
              "--fuse-derating", "0.8", "--fuse-pulse-factor", "0.4", "--fuse-i2t", "1:2.5,1.6:7", "--soft-start",
              "fixed", "--ntc-r25", "16", "--ntc-max-current", "3", "--ntc-residual", "0.5", "--ntc-exponent", "1.2",
              "--ntc-running", "1.1", "--diode-i2t", "40"});
    const SwitchOnInputs& s = c.switchOn;
    EXPECT_FALSE(s.idealMains);
    EXPECT_EQ(s.mainsResistance, 1.5);
    EXPECT_EQ(s.mainsInductance, 0.002);
    EXPECT_EQ(s.primaryResistance, 12.0);
    EXPECT_EQ(s.noLoadShare, 0.05);
    EXPECT_EQ(s.saturationRatio, 1.4);
    EXPECT_EQ(s.remanence, 0.6);
    EXPECT_EQ(s.airReactance, 0.02);
    EXPECT_EQ(c.fuse.derating, 0.8);
    EXPECT_EQ(c.fuse.pulseFactor, 0.4);
    EXPECT_EQ(c.fuse.preArcing, (std::vector<FuseI2t>{{1.0, 2.5}, {1.6, 7.0}}));
    EXPECT_EQ(c.thermistor.mode, SoftStart::Fixed);
    EXPECT_EQ(c.thermistor.r25, 16.0);
    EXPECT_EQ(c.thermistor.maxCurrent, 3.0);
    EXPECT_EQ(c.thermistor.resistanceAtMax, 0.5);
    EXPECT_EQ(c.thermistor.exponent, 1.2);
    EXPECT_EQ(c.thermistor.runningResistance, 1.1);
    EXPECT_EQ(c.diodeI2t, 40.0);

    const SimulationChoices none = Read({"--ideal-mains"});
    EXPECT_TRUE(none.switchOn.idealMains);
    EXPECT_FALSE(none.switchOn.mainsResistance || none.switchOn.primaryResistance || none.switchOn.remanence);
    EXPECT_EQ(none.thermistor.mode, SoftStart::None);
    EXPECT_TRUE(none.fuse.preArcing.empty());
}

class SwitchOnOptionRefusal : public ::testing::TestWithParam<OptionRefusal> {};

TEST_P(SwitchOnOptionRefusal, IsAUsageErrorNamingTheOption)
{
    ExpectRefused(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SwitchOnOptionRefusal,
    ::testing::Values(
        OptionRefusal{"MainsResistanceAboveItsRange", "verify", false, {"--mains-resistance", "101"},
                "--mains-resistance: '101' is out of range (0 to 100)"},
        OptionRefusal{"SaturationAtTheWorkingFlux", "verify", false, {"--saturation-ratio", "1"},
                "--saturation-ratio: '1' is out of range (1.05 to 3)"},
        OptionRefusal{"IdealMainsWithAnImpedance", "verify", false, {"--ideal-mains", "--mains-inductance", "0.001"},
                "--ideal-mains has no impedance"},
        OptionRefusal{"FixedSoftStartWithoutItsPart", "verify", false, {"--soft-start", "fixed"}, "--soft-start fixed needs --ntc-r25"},
        OptionRefusal{"PartWithoutAFixedSoftStart", "verify", false, {"--ntc-r25", "10"}, "--ntc-r25 is for --soft-start fixed"},
        OptionRefusal{"UnknownSoftStart", "verify", false, {"--soft-start", "slow"}, "--soft-start: 'slow' is not none, fixed or choose"},
        OptionRefusal{"FuseI2tWithoutItsValue", "verify", false, {"--fuse-i2t", "1:2,3"}, "--fuse-i2t: give RATING:I2T[,RATING:I2T…], not '3'"},
        OptionRefusal{"FuseI2tOfNothing", "verify", false, {"--fuse-i2t", "1:0"}, "--fuse-i2t: '1:0' is out of range"},
        OptionRefusal{"DeratingBeyondTheRating", "verify", false, {"--fuse-derating", "1.2"}, "--fuse-derating: '1.2' is out of range (0.1 to 1)"},
        OptionRefusal{"SoftStartWithoutTheSwitchOn", "verify", false, {"--no-switch-on", "--soft-start", "choose"},
                "--soft-start choose needs the switch-on runs: leave out --no-switch-on"},
        OptionRefusal{"FixedPartWithoutTheSwitchOn", "size", false, {"--soft-start", "fixed", "--ntc-r25", "10", "--no-switch-on"},
                "--soft-start fixed needs the switch-on runs"},
        OptionRefusal{"SwitchOnWaveformsWithoutTheRun", "verify", false,
                {"--no-switch-on", "--waveforms", "switchOn:wave.csv"}, "--waveforms switchOn needs the switch-on runs"},
        OptionRefusal{"SwitchOnDeckWithoutTheRun", "verify", false, {"--netlist", "switchOn:-", "--no-switch-on"},
                "--netlist switchOn needs the switch-on runs"},
        OptionRefusal{"MeasuredInrushWithoutTheSwitchOn", "verify", false,
                {"--no-switch-on", "--measured-inrush", "30", "--measured-mains", "230", "--measured-phase", "0"},
                "--measured-inrush is fitted by switch-on runs: leave out --no-switch-on"}),
    [](const auto& info) { return std::string(info.param.name); });

Json Verify(std::vector<std::string> options)
{
    std::vector<std::string> args = {"verify", "power", "--circuit", "4", "--rated-voltage", "230", "--frequency", "50",
                                     "--diode-drop", "0.7", "--output-voltage", "24", "--output-current", "3",
                                     "--capacitance", "10000", "--va", "100", "--secondary", "20", "--json",
                                     "--jobs", "3"};
    args.insert(args.end(), options.begin(), options.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return Json::parse(run.out);
}

// The choices reach the runs: ideal mains leave the impedance out of every
// run, a fixed soft start puts its part into the ratings and its restart
// into the document.
TEST(SwitchOnOptions, TheChoicesReachTheRuns)
{
    const Json ideal = Verify({"--ideal-mains"});
    EXPECT_EQ(ideal.at("defaults").at("mainsAndCore").at("mainsResistance"), 0.0);
    for (const Json& corner : ideal.at("corners"))
        EXPECT_EQ(corner.at("model").at("mainsResistance"), 0.0);
    EXPECT_EQ(ideal.at("switchOnZero").at("model").at("mainsInductance"), 0.0);
    EXPECT_FALSE(ideal.contains("switchOnRestart"));

    const Json soft = Verify({"--soft-start", "fixed", "--ntc-r25", "10"});
    EXPECT_EQ(soft.at("ratings").at("thermistorR25"), 10.0);
    EXPECT_TRUE(soft.at("switchOnRestart").at("figures").contains("inrushPrimaryPeak"));
    EXPECT_GT(soft.at("corners").at(2).at("figures").at("thermistorLoss").get<double>(), 0.0);
    EXPECT_THAT(soft.at("ratings").at("fuseChoice").at("reason").get<std::string>(), HasSubstr("保险丝"));
}

// Without the switch-on the document has no switch-on run, no fuse, no
// surge and no switch-on check, and says why; the corners are those of the
// same verify with it.
TEST(SwitchOnOptions, LeftOutTheSwitchOnLeavesTheCornersAsTheyAre)
{
    // A diode series, so that the surge is judged against its ratings.
    const Json with = Verify({"--diode-series", "1N5400"});
    const Json without = Verify({"--diode-series", "1N5400", "--no-switch-on"});
    ASSERT_TRUE(with.contains("switchOn") && with.at("ratings").contains("primaryFuse"));
    const auto kinds = [](const Json& document) {
        std::vector<std::string> names;
        for (const Json& check : document.at("verdict"))
            names.push_back(check.at("kind").get<std::string>());
        return names;
    };
    ASSERT_THAT(kinds(with), ::testing::IsSupersetOf({"diodeSurge", "primaryFuse", "diodeSurgeEnergy"}));
    EXPECT_THAT(kinds(without), ::testing::ElementsAre("output", "secondaryCurrent", "secondaryCurrentHigh",
                                                       "diodeAverage", "diodeJunction"));
    for (const char* key : {"switchOn", "switchOnZero", "switchOnRestart", "softStartChoice"})
        EXPECT_FALSE(without.contains(key)) << key;
    const Json& ratings = without.at("ratings");
    for (const char* key : {"primaryFuse", "fuseChoice", "diodeSurge", "diodeSurgeI2t", "surge"})
        EXPECT_FALSE(ratings.contains(key)) << key;
    EXPECT_EQ(ratings.at("diodeRepetitivePeak"), with.at("ratings").at("diodeRepetitivePeak"));
    EXPECT_EQ(without.at("corners"), with.at("corners"));
    const std::vector<std::string> assumptions = without.at("assumptions").get<std::vector<std::string>>();
    EXPECT_THAT(assumptions, ::testing::Contains(HasSubstr("未仿真接通过程")));
    EXPECT_THAT(assumptions, ::testing::Not(::testing::Contains(HasSubstr("接通工况中"))));
}

}  // namespace
