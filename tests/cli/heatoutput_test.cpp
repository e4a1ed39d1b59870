// The table's heat-and-life section from a summary built by hand: each
// part's lines, the regulator's three outcomes, a life or the smallest I0,
// and the warnings.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tools/volmira-calc/heatoutput.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string Section(const HeatAndLife& heat)
{
    OutputBuffer out;
    WriteHeatAndLife(out, heat);
    return out.TakeText();
}

// 5 W in a TO-220 at 40 °C: (125 − 10 − 40)/5 − 5 − 0.5 = 9.5 K/W.
RegulatorHeat NeedsAHeatSink()
{
    RegulatorHeat r;
    r.corner = "high";
    r.dissipation = 5.0;
    r.thetaJC = 5.0, r.thetaCS = 0.5, r.thetaJA = 50.0, r.tjMax = 125.0, r.margin = 10.0;
    r.requiredHeatSink = 9.5;
    r.junctionFreeAir = 290.0;
    r.junctionWithHeatSink = 115.0;
    return r;
}

// 1.4 A weighted against I0 2 A at 40 °C: 40 + 5·0.49 = 42.45 °C, and
// 2000·2^((105 + 5 − 42.45)/10) h.
CapacitorHeat WithARating()
{
    CapacitorHeat c;
    c.corner = "high";
    c.rippleRms = 1.5, c.rippleEffective = 1.4;
    c.ratedTemperature = 105.0, c.ratedLife = 2000.0, c.rise = 5.0, c.targetLife = 50000.0;
    c.rippleRating = 2.0;
    c.coreTemperature = 42.45;
    c.lifeHours = 215388.0;
    c.allowedRipple = 4.0;
    return c;
}

DiodeHeat Diodes()
{
    DiodeHeat d;
    d.corner = "high";
    d.average = 0.5, d.rms = 1.26, d.dissipation = 0.45;
    d.thetaJA = 50.0, d.tjMax = 150.0;
    d.junction = 62.5;
    return d;
}

TEST(HeatOutput, GivesEachPartItsLinesUnderTheAmbient)
{
    HeatAndLife heat;
    heat.ambient = 40.0;
    heat.regulator = NeedsAHeatSink();
    heat.capacitor = WithARating();
    heat.diodes = Diodes();
    heat.transformer = TransformerHeat{"rated", 2.1, 2.47, 2.1 / 2.47};
    EXPECT_EQ(Section(heat),
              "heat and life\n"
              "  ambient      40 °C\n"
              "  regulator    5 W per regulator at high\n"
              "               heat sink θSA at most 9.5 K/W (θJC 5, θCS 0.5 K/W, junction at most 115 °C)\n"
              "               junction 115 °C with a heat sink of the required 9.5 K/W\n"
              "  capacitor    ripple 1.5 A rms, 1.4 A weighted by frequency at high\n"
              "               core 42.45 °C, life 215388 h (24.6 years) with I0 2 A (2000 h at 105 °C)\n"
              "  diodes       average 0.5 A, rms 1.26 A, 0.45 W in one package at high\n"
              "               junction 62.5 °C (θJA 50 K/W, at most 150 °C)\n"
              "  transformer  copper loss 2.1 W at rated, 85 % of the 2.47 W at its rated current\n");
}

struct HeatCase {
    const char* name;
    HeatAndLife heat;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

void PrintTo(const HeatCase& c, std::ostream* os) { *os << c.name; }

HeatAndLife WithRegulator(void (*change)(RegulatorHeat&))
{
    HeatAndLife heat;
    heat.ambient = 40.0;
    heat.regulator = NeedsAHeatSink();
    change(*heat.regulator);
    return heat;
}

HeatAndLife WithCapacitor(void (*change)(CapacitorHeat&))
{
    HeatAndLife heat;
    heat.ambient = 40.0;
    heat.capacitor = WithARating();
    change(*heat.capacitor);
    return heat;
}

class HeatOutputCase : public ::testing::TestWithParam<HeatCase> {};

TEST_P(HeatOutputCase, SaysWhatTheSummarySays)
{
    const std::string text = Section(GetParam().heat);
    for (const std::string& line : GetParam().present)
        EXPECT_THAT(text, HasSubstr(line)) << text;
    for (const std::string& line : GetParam().absent)
        EXPECT_THAT(text, Not(HasSubstr(line))) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeatOutputCase,
    ::testing::Values(
        HeatCase{"NoHeatSinkNeeded",
                 WithRegulator([](RegulatorHeat& r) {
                     r.dissipation = 1.2, r.noHeatSinkNeeded = true, r.junctionFreeAir = 100.0;
                     r.requiredHeatSink = 57.0, r.junctionWithHeatSink.reset();
                 }),
                 {"  regulator    1.2 W per regulator at high\n",
                  "               no heat sink needed: junction 100 °C in free air (θJA 50 K/W)\n"},
                 {"θSA at most", "with a heat sink"}},
        HeatCase{"TooMuchForThePackage",
                 WithRegulator([](RegulatorHeat& r) {
                     r.dissipation = 14.0, r.tooLarge = true, r.requiredHeatSink = -0.14;
                     r.junctionWithHeatSink.reset();
                 }),
                 {"too much for the package: even an ideal heat sink (θSA 0) leaves the junction above 115 °C; "
                  "fewer volts of headroom, another transformer or a pre-regulator\n"},
                 {"θSA at most", "no heat sink needed", "-0.14"}},
        HeatCase{"AChosenHeatSink",
                 WithRegulator([](RegulatorHeat& r) { r.heatSink = 4.0, r.junctionWithHeatSink = 87.5; }),
                 {"junction 87.5 °C with the chosen heat sink of 4 K/W\n", "heat sink θSA at most 9.5 K/W"},
                 {"the required"}},
        HeatCase{"TheSmallestI0WithoutOne",
                 WithCapacitor([](CapacitorHeat& c) {
                     c.rippleRating.reset(), c.coreTemperature.reset(), c.lifeHours.reset(), c.allowedRipple.reset();
                     c.smallestRating = 1.25;
                 }),
                 {"               no I0 given: at least 1.25 A for the target life of 50000 h\n"},
                 {"years", "warning"}},
        HeatCase{"NoI0ReachesTheTarget",
                 WithCapacitor([](CapacitorHeat& c) {
                     c.rippleRating.reset(), c.coreTemperature.reset(), c.lifeHours.reset(), c.allowedRipple.reset();
                 }),
                 {"no I0 given, and none reaches the target life of 50000 h at this ambient\n"},
                 {"at least"}},
        HeatCase{"OverRipple",
                 WithCapacitor([](CapacitorHeat& c) { c.overRipple = true, c.allowedRipple = 1.2; }),
                 {"life 215388 h (24.6 years)",
                  "               warning: the weighted ripple 1.4 A exceeds the 1.2 A allowed at this ambient (I0 × "
                  "its temperature multiplier)\n"},
                 {}},
        HeatCase{"DiodesOverTheirMaximum",
                 [] {
                     HeatAndLife heat;
                     heat.ambient = 120.0;
                     heat.diodes = Diodes();
                     heat.diodes->junction = 152.5, heat.diodes->overMax = true;
                     return heat;
                 }(),
                 {"heat and life\n  ambient      120 °C\n",
                  "               warning: the junction 152.5 °C exceeds the maximum 150 °C\n"},
                 {"regulator", "capacitor", "transformer"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
