// The switch-on rules on hand-worked cases: the primary fuse, the NTC's
// running resistance, the diodes' surge, the primary peak's bound and the
// choice of a soft start against a fake run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "sim/simdefaults.h"
#include "sim/switchon.h"

namespace {

using ::testing::HasSubstr;

const SwitchOnDefaults& D()
{
    return DefaultSwitchOnDefaults();
}

FuseRules Rules(FuseInputs inputs = {})
{
    return ResolveFuse(inputs, D());
}

TEST(SwitchOnFuse, SmallestRatingMeetingTheSteadyAndThePulseRule)
{
    struct Case {
        const char* what;
        FuseInputs inputs;
        double rms, i2t;
        std::optional<double> rating;
        std::optional<double> steadyRating;
        bool inrushLimited;
        FuseShortfall shortfall;
        double neededRating;  // with a shortfall
    };
    const Case cases[] = {
        // 0.75 · 0.032 = 0.024 ≥ 0.02; 0.29 · 0.032² = 0.000297 ≥ 0.0001
        {"the first size", {}, 0.02, 0.0001, 0.032, 0.032, false, FuseShortfall::None, 0},
        // 0.75 · 0.4 = 0.3 < 0.375 = 0.75 · 0.5
        {"exactly at 0.75 × In", {}, 0.375, 0.0, 0.5, 0.5, false, FuseShortfall::None, 0},
        {"just above 0.75 × In", {}, 0.3751, 0.0, 0.63, 0.63, false, FuseShortfall::None, 0},
        // steady: 0.4 A; pulse: In ≥ √(0.1/0.29) = 0.587 A
        {"the switch-on sets it", {}, 0.25, 0.1, 0.63, 0.4, true, FuseShortfall::None, 0},
        // 0.29 · 0.4² = 0.0464 < 0.1, but the data sheet's 1.2 A²s · 0.29 = 0.348
        {"a data sheet's I²t", {{}, {}, {{0.4, 1.2}}}, 0.25, 0.1, 0.4, 0.4, false, FuseShortfall::None, 0},
        // √(0.1/0.5) = 0.447 A
        {"a larger pulse factor", {{}, 0.5, {}}, 0.25, 0.1, 0.5, 0.4, true, FuseShortfall::None, 0},
        {"no derating", {1.0, {}, {}}, 0.4, 0.0, 0.4, 0.4, false, FuseShortfall::None, 0},
        // 0.75 · 5 = 3.75 < 4.5; 0.29 · 6.3² = 11.5 ≥ 11
        {"the last size", {}, 4.5, 11.0, 6.3, 6.3, false, FuseShortfall::None, 0},
        // 5/0.75 = 6.67 A
        {"the steady current beyond the series", {}, 5.0, 1.0, {}, {}, false, FuseShortfall::SteadyBeyondSeries,
         5.0 / 0.75},
        // steady 1.6 A; √(20/0.29) = 8.30 A
        {"nothing bears the switch-on", {}, 1.0, 20.0, {}, 1.6, false, FuseShortfall::InrushBeyondSeries,
         std::sqrt(20.0 / 0.29)},
    };
    for (const Case& c : cases) {
        const FuseChoice choice = ChooseFuse(c.rms, c.i2t, Rules(c.inputs));
        EXPECT_EQ(choice.rating, c.rating) << c.what;
        EXPECT_EQ(choice.steadyRating, c.steadyRating) << c.what;
        EXPECT_EQ(choice.inrushLimited, c.inrushLimited) << c.what;
        EXPECT_EQ(choice.shortfall, c.shortfall) << c.what;
        if (c.shortfall != FuseShortfall::None) {
            EXPECT_NEAR(choice.neededRating, c.neededRating, 1e-9) << c.what;
        }
    }
}

TEST(SwitchOnFuse, PreArcingI2tIsTheDataSheetsOrTheStandardsBound)
{
    const FuseRules rules = Rules({{}, {}, {{1.0, 6.5}}});
    bool fromDataSheet = false;
    EXPECT_DOUBLE_EQ(PreArcingI2t(rules, 1.0, &fromDataSheet), 6.5);
    EXPECT_TRUE(fromDataSheet);
    // (10 · 2 A)² · 0.01 s
    EXPECT_DOUBLE_EQ(PreArcingI2t(rules, 2.0, &fromDataSheet), 4.0);
    EXPECT_FALSE(fromDataSheet);
    EXPECT_DOUBLE_EQ(PreArcingI2t(rules, 0.1), 0.01);
    // 0.29 · 6.5 = 1.885
    EXPECT_TRUE(PulseWithstood(rules, 1.0, 1.88));
    EXPECT_FALSE(PulseWithstood(rules, 1.0, 1.89));

    const FuseChoice chosen = ChooseFuse(0.7, 1.5, rules);
    EXPECT_EQ(chosen.rating, 1.0);
    EXPECT_EQ(chosen.preArcingI2t, 6.5);
    EXPECT_TRUE(chosen.preArcingFromDataSheet);
}

TEST(SwitchOnFuse, WordsSayWhyThisFuseOrWhatWouldDo)
{
    const std::string chosen = FuseWords(ChooseFuse(0.25, 0.1, Rules()));
    EXPECT_THAT(chosen, HasSubstr("选用 T 630 mA 保险丝"));
    EXPECT_THAT(chosen, HasSubstr("初级电流 0.250 A，不超过额定电流的 75 %"));
    EXPECT_THAT(chosen, HasSubstr("熔断前 I²t 0.397 A²s（标准下限）的 29 %"));
    EXPECT_THAT(chosen, HasSubstr("稳态电流只需 T 400 mA"));
    EXPECT_THAT(FuseWords(ChooseFuse(0.25, 0.01, Rules())), ::testing::Not(HasSubstr("只需")));

    const std::string steady = FuseWords(ChooseFuse(5.0, 1.0, Rules()));
    EXPECT_THAT(steady, HasSubstr("不小于 6.67 A"));
    EXPECT_THAT(steady, HasSubstr("需要更大型号的保险丝"));
    // A switch-on asking more than the steady current is named as such: 5 A steady needs 6.67 A, 60 A²s 14.4 A.
    const std::string both = FuseWords(ChooseFuse(5.0, 60.0, Rules()));
    EXPECT_THAT(both, HasSubstr("初级电流 5.00 A，需要额定电流不小于 6.67 A 的保险丝（接通时前半周期初级 I²t 60.0 A²s，要求不小于 14.4 A）"));

    const std::string inrush = FuseWords(ChooseFuse(1.0, 20.0, Rules()));
    EXPECT_THAT(inrush, HasSubstr("I²t 20.0 A²s"));
    EXPECT_THAT(inrush, HasSubstr("应加软启动 NTC 热敏电阻"));
    // 8.30 A against the steady current's 1.6 A: 5.19 times
    EXPECT_THAT(inrush, HasSubstr("不小于 8.30 A"));
    EXPECT_THAT(inrush, HasSubstr("T 1.6 A 的 5.19 倍"));
    // by the standard's bound a data sheet may allow more; with the largest's own value it says no more
    EXPECT_THAT(inrush, HasSubstr("按标准下限估算"));
    const FuseChoice measured = ChooseFuse(1.0, 20.0, Rules({{}, {}, {{6.3, 60.0}}}));
    ASSERT_EQ(measured.shortfall, FuseShortfall::InrushBeyondSeries);
    EXPECT_EQ(measured.preArcingI2t, 60.0);
    EXPECT_THAT(FuseWords(measured), ::testing::Not(HasSubstr("按标准下限估算")));
}

TEST(SwitchOnFuse, RatingTexts)
{
    const std::pair<double, const char*> cases[] = {
        {0.032, "32 mA"}, {0.315, "315 mA"}, {0.63, "630 mA"}, {1.0, "1 A"}, {1.25, "1.25 A"}, {6.3, "6.3 A"}};
    for (const auto& [rating, text] : cases)
        EXPECT_EQ(FuseRatingText(rating), text);
}

TEST(SwitchOnThermistor, RunningResistanceByTheMakersLaw)
{
    struct Case {
        const char* what;
        ThermistorInputs inputs;
        double r25, current;
        double expected;
    };
    const Case cases[] = {
        // the 10 Ω part: 3 A, 0.275 Ω
        {"at its maximum current", {}, 10, 3.0, 0.275},
        // 0.275 · 2^1.33
        {"at half of it", {}, 10, 1.5, 0.275 * std::pow(2.0, 1.33)},
        // 0.275 · 30^1.33 = 25 Ω lies above R25: it barely warms
        {"a small current", {}, 10, 0.1, 10.0},
        {"no current", {}, 10, 0.0, 10.0},
        // the 5 Ω part at 0.1 A: 0.156 · 40^1.33 = 21 Ω
        {"a small part at a small current", {}, 5, 0.1, 5.0},
        // 0.5 · (2/1)^1
        {"the data sheet's own points", {SoftStart::Fixed, 10, 2.0, 0.5, 1.0, {}}, 10, 1.0, 1.0},
        {"an entered running resistance", {SoftStart::Fixed, 10, {}, {}, {}, 2.0}, 10, 0.1, 2.0},
        // 12 Ω lies nearest 10 Ω on log R25: 3 A and 0.275 · 1.2 Ω
        {"an R25 off the series", {SoftStart::Fixed, 12, {}, {}, {}, {}}, 12, 3.0, 0.33},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RunningResistance(ResolveThermistor(c.inputs, D(), c.r25), c.current), c.expected, 1e-12)
            << c.what;
}

TEST(SwitchOnThermistor, ModesReadBackByName)
{
    for (const SoftStart mode : {SoftStart::None, SoftStart::Fixed, SoftStart::Choose})
        EXPECT_EQ(SoftStartNamed(SoftStartName(mode)), mode);
    EXPECT_EQ(SoftStartName(SoftStart::Choose), "choose");
    EXPECT_EQ(SoftStartNamed("auto"), std::nullopt);
}

SwitchOnFigures Pulse(double peak, double i2t)
{
    SwitchOnFigures f;
    f.diodePeak = peak;
    f.diodeI2tHalfPeriod = i2t;
    return f;
}

TEST(SwitchOnSurge, EnergyRuleOfAHalfSineIsItsPeakRule)
{
    const double window = 0.01;
    const SurgeLimit limit = SurgeLimitOf(30.0, std::nullopt, window);
    // 30² · 0.005 s
    EXPECT_DOUBLE_EQ(limit.i2t, 4.5);
    EXPECT_TRUE(limit.i2tFromPeak);
    for (const double peak : {20.0, 29.9, 30.0, 30.1, 45.0}) {
        const SurgeCheck check = JudgeSurge(Pulse(peak, HalfSineI2t(peak, window)), limit, window);
        EXPECT_EQ(check.energyMet, check.peakMet) << peak;
        EXPECT_EQ(check.peakMet, peak <= 30.0) << peak;
        EXPECT_NEAR(check.equivalentPeak, peak, 1e-9) << peak;
    }
}

TEST(SwitchOnSurge, APulseIsJudgedByItsEnergyAsWellAsItsPeak)
{
    const double window = 0.01;
    const SurgeLimit fromPeak = SurgeLimitOf(30.0, std::nullopt, window);
    struct Case {
        const char* what;
        SurgeLimit limit;
        double peak, i2t;
        bool peakMet, energyMet;
        double equivalentPeak;
    };
    const Case cases[] = {
        // 30 A for the whole 10 ms: 9 A²s, twice the half-sine's
        {"a rectangle of the same peak", fromPeak, 30.0, 30.0 * 30.0 * window, true, false, std::sqrt(2.0 * 9.0 / window)},
        // 40 A for 2 ms: 1.6 A²s
        {"a narrow high pulse", fromPeak, 40.0, HalfSineI2t(40.0, 0.002), false, true, std::sqrt(2.0 * 1.6 / window)},
        // the data sheet's 3.7 A²s holds less than the half-sine of IFSM
        {"a data sheet's I²t", SurgeLimitOf(30.0, 3.7, window), 30.0, 4.5, true, false, 30.0},
    };
    for (const Case& c : cases) {
        const SurgeCheck check = JudgeSurge(Pulse(c.peak, c.i2t), c.limit, window);
        EXPECT_EQ(check.peakMet, c.peakMet) << c.what;
        EXPECT_EQ(check.energyMet, c.energyMet) << c.what;
        EXPECT_FALSE(check.Met()) << c.what;
        EXPECT_NEAR(check.equivalentPeak, c.equivalentPeak, 1e-9) << c.what;
    }
}

TEST(SwitchOnSurge, WordsNameWhatFails)
{
    const double window = 0.01;
    const SurgeLimit limit = SurgeLimitOf(30.0, std::nullopt, window);
    EXPECT_EQ(SurgeWords(JudgeSurge(Pulse(25.0, 2.0), limit, window), "1N4000系列"), "");
    const std::string energy = SurgeWords(JudgeSurge(Pulse(30.0, 9.0), limit, window), "1N4000系列");
    EXPECT_THAT(energy, HasSubstr("前半周期 I²t 9.00 A²s（相当于峰值 42.4 A 的半正弦波），超过1N4000系列的 I²t 4.50 A²s（由 IFSM 折算）"));
    EXPECT_THAT(energy, ::testing::Not(HasSubstr("IFSM 30.0 A")));
    const std::string both = SurgeWords(JudgeSurge(Pulse(60.0, 18.0), limit, window), "1N4000系列");
    EXPECT_THAT(both, HasSubstr("峰值电流 60.0 A，超过1N4000系列的 IFSM 30.0 A；"));
    EXPECT_THAT(both, HasSubstr("I²t 18.0 A²s"));
}

TEST(SwitchOnBound, PrimaryPeakAtFullSaturation)
{
    // √2 · 253 V over 10 Ω + 0.4 Ω, and with a 5 Ω NTC
    EXPECT_NEAR(PrimaryPeakBound(253.0, 10.0, 0.4, 0.0), std::sqrt(2.0) * 253.0 / 10.4, 1e-12);
    EXPECT_NEAR(PrimaryPeakBound(253.0, 10.0, 0.4, 0.0), 34.4035, 1e-4);
    EXPECT_NEAR(PrimaryPeakBound(253.0, 10.0, 0.4, 5.0), 23.2335, 1e-4);
    EXPECT_EQ(PrimaryPeakBound(253.0, 0.0, 0.0, 0.0), std::numeric_limits<double>::infinity());
}

TEST(SwitchOnFigures, WorstOfTakesEachFigureFromTheRunThatSetsIt)
{
    SwitchOnFigures zero;
    zero.primaryPeak = 12;
    zero.primaryI2tHalfPeriod = 0.3;
    zero.diodePeak = 8;
    SwitchOnFigures peak;
    peak.primaryPeak = 5;
    peak.diodePeak = 20;
    peak.diodeI2tHalfPeriod = 1.1;
    peak.thermistorEnergy = 2.5;
    const SwitchOnFigures worst = WorstOf({zero, peak});
    EXPECT_EQ(worst.primaryPeak, 12);
    EXPECT_EQ(worst.primaryI2tHalfPeriod, 0.3);
    EXPECT_EQ(worst.diodePeak, 20);
    EXPECT_EQ(worst.diodeI2tHalfPeriod, 1.1);
    EXPECT_EQ(worst.thermistorEnergy, 2.5);
}

// A fake switch-on whose I²t and peaks fall as R25 grows; it records the
// R25 it was run with.
struct FakeRun {
    double i2tScale, peakScale;
    std::vector<double>* calls;
    SwitchOnFigures operator()(double r25) const
    {
        calls->push_back(r25);
        SwitchOnFigures f;
        f.primaryI2tHalfPeriod = i2tScale / r25;
        f.diodePeak = peakScale / r25;
        f.diodeI2tHalfPeriod = HalfSineI2t(f.diodePeak, 0.01);
        f.thermistorEnergy = 1.0 + 0.01 * r25;
        return f;
    }
};

TEST(SwitchOnChoose, SmallestStandardPartTheFuseAndTheDiodesBear)
{
    const double window = 0.01;
    const std::optional<SurgeLimit> diodes = SurgeLimitOf(30.0, std::nullopt, window);
    struct Case {
        const char* what;
        double steadyRms, i2tScale, peakScale;
        std::optional<SurgeLimit> surge;
        std::optional<double> r25;
        double fuseRating;
        double runR25;
        bool fuseMet;
    };
    const Case cases[] = {
        // steady 0.25 A: T 400 mA bears 0.29 · 0.16 = 0.0464 A²s; 2/R25 ≤ it from 43 Ω
        {"the fuse sets it", 0.25, 2.0, 300.0, diodes, 47.0, 0.4, 47.0, true},
        // 0.1/R25 ≤ 0.0464 from 2.2 Ω; 600/R25 ≤ 30 A from 20 Ω
        {"the diodes set it", 0.25, 0.1, 600.0, diodes, 22.0, 0.4, 22.0, true},
        {"without diodes the fuse alone", 0.25, 0.1, 600.0, std::nullopt, 2.5, 0.4, 2.5, true},
        {"the smallest already does", 0.25, 0.01, 20.0, diodes, 1.0, 0.4, 1.0, true},
        // 10/120 = 0.083 A²s is still too much
        {"none does", 0.25, 10.0, 300.0, diodes, std::nullopt, 0.4, 120.0, false},
        // 1.5 A: T 2 A bears 1.16 A²s, from 26 Ω on, but only the parts up
        // to 16 Ω carry 1.5 A
        {"the parts that carry the current", 1.5, 30.0, 300.0, diodes, std::nullopt, 2.0, 16.0, false},
        {"a part that carries the current", 1.5, 15.0, 300.0, diodes, 16.0, 2.0, 16.0, true},
    };
    for (const Case& c : cases) {
        std::vector<double> calls;
        const SoftStartChoice choice = ChooseThermistor(FakeRun{c.i2tScale, c.peakScale, &calls}, c.steadyRms,
                                                        Rules(), c.surge, window, D());
        EXPECT_EQ(choice.fuseRating, c.fuseRating) << c.what;
        EXPECT_EQ(choice.r25, c.r25) << c.what;
        EXPECT_EQ(choice.shortfall, c.r25 ? SoftStartShortfall::None : SoftStartShortfall::SwitchOn) << c.what;
        EXPECT_EQ(choice.part.r25, c.runR25) << c.what;
        EXPECT_EQ(choice.fuseMet, c.fuseMet) << c.what;
        EXPECT_EQ(choice.surge.has_value(), c.surge.has_value()) << c.what;
        // the energy the chosen part absorbs is its own run's
        EXPECT_DOUBLE_EQ(choice.figures.thermistorEnergy, 1.0 + 0.01 * c.runR25) << c.what;
        // every run at a standard part that carries the current, none twice,
        // fewer than the whole series
        const std::set<double> distinct(calls.begin(), calls.end());
        EXPECT_EQ(distinct.size(), calls.size()) << c.what;
        EXPECT_LE(calls.size(), 5u) << c.what;
        for (const double r25 : calls)
            EXPECT_TRUE(std::any_of(D().thermistors.begin(), D().thermistors.end(),
                                    [&](const ThermistorPart& p) { return p.r25 == r25 && Carries(p, c.steadyRms); }))
                << c.what << " ran " << r25;
    }
}

TEST(SwitchOnChoose, WithoutRunsWhenNoSoftStartCanHelp)
{
    std::vector<double> calls;
    const FakeRun run{0.1, 10.0, &calls};
    // 5 A needs more than T 6.3 A carries
    const SoftStartChoice noFuse = ChooseThermistor(run, 5.0, Rules(), std::nullopt, 0.01, D());
    EXPECT_EQ(noFuse.shortfall, SoftStartShortfall::NoFuse);
    EXPECT_EQ(noFuse.fuseRating, std::nullopt);
    EXPECT_EQ(noFuse.r25, std::nullopt);
    // parts of 1 A at most for 1.5 A
    SwitchOnDefaults small = D();
    small.thermistors = {{22, 1.0, 0.95}, {47, 1.0, 1.2}};
    const SoftStartChoice noPart = ChooseThermistor(run, 1.5, Rules(), std::nullopt, 0.01, small);
    EXPECT_EQ(noPart.shortfall, SoftStartShortfall::SteadyCurrent);
    EXPECT_EQ(noPart.fuseRating, 2.0);
    EXPECT_TRUE(calls.empty());
    EXPECT_THAT(SoftStartWords(noFuse), HasSubstr("软启动无济于事"));
    EXPECT_THAT(SoftStartWords(noPart), HasSubstr("初级电流 1.50 A，超过所有标准 NTC 热敏电阻的最大电流"));
}

TEST(SwitchOnChoose, WordsNameThePartItsEnergyAndWhatIsExceeded)
{
    const double window = 0.01;
    const std::optional<SurgeLimit> diodes = SurgeLimitOf(30.0, std::nullopt, window);
    std::vector<double> calls;
    const auto words = [&](double i2tScale, double peakScale) {
        return SoftStartWords(
            ChooseThermistor(FakeRun{i2tScale, peakScale, &calls}, 0.25, Rules(), diodes, window, D()));
    };
    EXPECT_EQ(words(2.0, 300.0),
              "选用 R25 = 47 Ω 的 NTC 热敏电阻（最大电流 1 A）：接通时它吸收 1.47 J，请核对其能量额定值；保险丝 T 400 mA");
    EXPECT_EQ(words(10.0, 300.0), "即使用 R25 = 120 Ω 的 NTC 热敏电阻，接通时仍超出 T 400 mA 保险丝");
    EXPECT_EQ(words(0.01, 6000.0), "即使用 R25 = 120 Ω 的 NTC 热敏电阻，接通时仍超出整流管的浪涌额定值");
    EXPECT_EQ(words(10.0, 6000.0),
              "即使用 R25 = 120 Ω 的 NTC 热敏电阻，接通时仍超出 T 400 mA 保险丝和整流管的浪涌额定值");
}

TEST(SwitchOnDefaults, EchoedWithTheirSources)
{
    const Json json = ToJson(DefaultSimDefaults()).at("switchOn");
    const Json& ratings = json.at("fuseSeries").at("ratings");
    ASSERT_EQ(ratings.size(), D().fuseSeries.size());
    EXPECT_EQ(ratings.front(), 0.032);
    EXPECT_EQ(ratings.back(), 6.3);
    EXPECT_EQ(json.at("thermistors").at("parts").size(), D().thermistors.size());
    for (const char* section : {"fuseSeries", "fuseDerating", "fusePulseFactor", "fusePreArcing", "thermistors"})
        EXPECT_FALSE(json.at(section).at("source").get<std::string>().empty()) << section;
    // every default part runs well below its R25, the parts in rising R25
    for (std::size_t i = 0; i < D().thermistors.size(); ++i) {
        const ThermistorPart& p = D().thermistors[i];
        EXPECT_LT(p.resistanceAtMax, p.r25 / 10) << p.r25;
        if (i > 0) {
            EXPECT_LT(D().thermistors[i - 1].r25, p.r25);
        }
    }
}

// The window and the command line accept every default they show.
TEST(SwitchOnDefaults, LieWithinTheInputRanges)
{
    const auto within = [](InputLimit limit, double value) { return limit.low <= value && value <= limit.high; };
    EXPECT_TRUE(within(ProtectionLimits::FuseDerating, D().fuseDerating));
    EXPECT_TRUE(within(ProtectionLimits::PulseFactor, D().fusePulseFactor));
    EXPECT_TRUE(within(ProtectionLimits::ThermistorExponent, D().thermistorExponent));
    const FuseRules rules = Rules();
    for (const double rating : {D().fuseSeries.front(), D().fuseSeries.back()})
        EXPECT_TRUE(within(ProtectionLimits::FuseI2t, PreArcingI2t(rules, rating))) << rating;
    for (const ThermistorPart& p : D().thermistors) {
        EXPECT_TRUE(within(ProtectionLimits::ThermistorR25, p.r25)) << p.r25;
        EXPECT_TRUE(within(ProtectionLimits::ThermistorCurrent, p.maxCurrent)) << p.r25;
        EXPECT_TRUE(within(ProtectionLimits::ThermistorResidual, p.resistanceAtMax)) << p.r25;
    }
}

}  // namespace
