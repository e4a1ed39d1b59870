// The heat-and-life formulas on hand-worked cases, the choices resolved
// against the defaults, and the context's way to the worker and back.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

#include "sim/thermal.h"

namespace {

// Every test that needs the default tables or the resolver's defaults goes through this reference.
// Many expected values below are literals, such as 1.30 at 1000 Hz or 50 K/W for a TO-220, so a
// changed default has to be followed there by hand.
const ThermalDefaults& D()
{
    return DefaultThermalDefaults();
}

// Reading a package name accepts two spellings, the one the program writes and a short lower-case
// one. Anything else comes back empty instead of falling back to some package, so the caller can
// tell a typing error from a choice.
TEST(ThermalNames, PackagesAndMountingsReadBackByEitherSpelling)
{
    // The short names are literals because nothing else in this test would notice one being
    // renamed. The written names are checked by the round trip alone, except D2PAK below.
    const std::pair<RegulatorPackage, const char*> packages[] = {
        {RegulatorPackage::To220, "to220"}, {RegulatorPackage::To3, "to3"},     {RegulatorPackage::To247, "to247"},
        {RegulatorPackage::D2pak, "d2pak"}, {RegulatorPackage::Entered, "entered"}};
    for (const auto& [package, shortName] : packages) {
        EXPECT_EQ(RegulatorPackageNamed(RegulatorPackageName(package)), package) << shortName;
        EXPECT_EQ(RegulatorPackageNamed(shortName), package) << shortName;
    }
    EXPECT_EQ(RegulatorPackageName(RegulatorPackage::D2pak), "D2PAK");
    // Letter case counts: "to220" is read, "TO220" is neither spelling and is refused.
    EXPECT_EQ(RegulatorPackageNamed("TO220"), std::nullopt);
    EXPECT_EQ(RegulatorPackageNamed("to-92"), std::nullopt);
    for (const DiodeMounting mounting : {DiodeMounting::Discrete, DiodeMounting::Block})
        EXPECT_EQ(DiodeMountingNamed(DiodeMountingName(mounting)), mounting);
    EXPECT_EQ(DiodeMountingName(DiodeMounting::Block), "block");
    EXPECT_EQ(DiodeMountingNamed("bridge"), std::nullopt);
}

// The required resistance is (Tj,max − margin − ambient)/P − θJC − θCS. It is returned as
// computed, without clamping at zero: a negative result is the sign that no heat sink can hold the
// junction at its limit.
TEST(ThermalFormulas, RequiredHeatSink)
{
    struct Case {
        const char* what;
        double tjMax, margin, ambient, dissipation, thetaJC, thetaCS;
        double expected;
    };
    const Case cases[] = {
        // (125 − 10 − 40)/5 − 5 − 0.5 = 15 − 5.5
        {"5 W in a TO-220", 125, 10, 40, 5, 5, 0.5, 9.5},
        // (125 − 10 − 85)/2 − 2 − 0.5 = 15 − 2.5
        {"2 W in a TO-3 at 85 °C", 125, 10, 85, 2, 2, 0.5, 12.5},
        // 75/1.5 − 5.5 = 44.5: with θJC and θCS just the TO-220's free-air 50 K/W
        {"free air just suffices", 125, 10, 40, 1.5, 5, 0.5, 44.5},
        // 75/20 − 5.5 = 3.75 − 5.5: even an ideal heat sink is too warm
        {"20 W is too much for a TO-220", 125, 10, 40, 20, 5, 0.5, -1.75},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RequiredHeatSink(c.tjMax, c.margin, c.ambient, c.dissipation, c.thetaJC, c.thetaCS), c.expected,
                    1e-12)
            << c.what;
    // Without dissipation there is nothing to divide by. The answer is positive infinity, meaning
    // that a heat sink of any resistance will do, and it compares correctly with any finite
    // resistance.
    EXPECT_EQ(RequiredHeatSink(125, 10, 40, 0, 5, 0.5), std::numeric_limits<double>::infinity());
}

// At the dissipation where free air just suffices, θJA is the required
// θJC + θCS + θSA and the junction sits exactly at Tj,max − margin.
TEST(ThermalFormulas, NoHeatSinkBoundaryAndJunction)
{
    const double thetaJA = 50.0, tjMax = 125.0, margin = 10.0, ambient = 40.0;
    // 75 K over 50 K/W gives 1.5 W, the same dissipation as in the free-air case of the test
    // above.
    const double boundary = (tjMax - margin - ambient) / thetaJA;  // 1.5 W
    EXPECT_DOUBLE_EQ(JunctionTemperature(ambient, boundary, thetaJA), tjMax - margin);
    // The same boundary reached from the other formula: 75/1.5 − 5.5 = 44.5, and adding θJC and
    // θCS back gives 50 K/W. The two formulas must agree here, or the choice between free air and
    // a heat sink would jump.
    EXPECT_DOUBLE_EQ(RequiredHeatSink(tjMax, margin, ambient, boundary, 5.0, 0.5) + 5.0 + 0.5, thetaJA);
    // 40 + 5 · (5 + 0.5 + 9.5) = 115: the required heat sink brings the junction to the limit less the margin
    EXPECT_DOUBLE_EQ(JunctionTemperature(40, 5, 5 + 0.5 + 9.5), 115.0);
}

// The core lies above the ambient by the rated rise times (ripple/rating)², and life is L0 ·
// 2^((rated temperature + rise − core)/10). The rise counts in both: L0 belongs to the core at
// rated ripple, 110 °C here, not to the 105 °C ambient.
TEST(ThermalFormulas, CoreTemperatureAndLife)
{
    // Rated point: 105 °C ambient + 5 K at rated ripple = 110 °C core gives L0.
    EXPECT_DOUBLE_EQ(CapacitorCoreTemperature(105, 5, 2.0, 2.0), 110.0);
    // The exponent is zero at the rated point, so the factor is exactly 1 and the comparison can
    // be exact.
    EXPECT_EQ(CapacitorLife(2000, 105, 5, 110), 2000.0);
    // 10 K cooler doubles, 20 K hotter quarters.
    EXPECT_DOUBLE_EQ(CapacitorLife(2000, 105, 5, 100), 4000.0);
    // (110 − 130)/10 = −2, hence 2000/4. A core hotter than the rated point is not refused; its
    // life merely falls below L0.
    EXPECT_DOUBLE_EQ(CapacitorLife(2000, 105, 5, 130), 500.0);
    // Half the rated ripple: 5 K · (0.5)² = 1.25 K above the ambient.
    EXPECT_DOUBLE_EQ(CapacitorCoreTemperature(40, 5, 0.5, 1.0), 41.25);
    // 40 °C + 5 K at rated ripple: 2000 h · 2^((110 − 45)/10) = 2000 · 64√2
    EXPECT_NEAR(CapacitorLife(2000, 105, 5, CapacitorCoreTemperature(40, 5, 1.0, 1.0)), 2000 * 64 * std::sqrt(2.0),
                1e-9);
}

// This function inverts the two of the test above: it turns the target life into an allowed rise
// over the ambient, then scales the ripple by √(rated rise/allowed rise). If the allowed rise is
// zero or less, no rating can reach the target and the result is empty.
TEST(ThermalFormulas, SmallestRippleRatingGivesTheTargetLife)
{
    // Allowed rise = 105 + 5 − 10·log2(50000/2000) − 40 = 23.5614 K; I0 = 1 A · √(5/23.5614)
    EXPECT_NEAR(*SmallestRippleRating(1.0, 40, 5, 105, 2000, 50000), 0.460664, 1e-6);
    struct Case {
        const char* what;
        double ripple, ambient, rise, ratedTemperature, ratedLife, target;
    };
    // The last row has a target shorter than L0, so the logarithm turns negative and widens the
    // allowance: 105 + 10 + 7.37 − 100 = 22.37 K, and 0.3 A · √(10/22.37) gives about 0.2 A. The
    // rating may thus lie below the actual ripple.
    const Case cases[] = {
        {"105 °C series at 40 °C", 1.0, 40, 5, 105, 2000, 50000},
        {"85 °C series at 30 °C", 2.5, 30, 5, 85, 2000, 20000},
        {"a target below L0 at 100 °C", 0.3, 100, 10, 105, 5000, 3000},
    };
    // No expected ratings are listed. Each result is fed back through the forward formulas and
    // must give the target life, which holds the inverse and the forward direction together if
    // either is changed.
    for (const Case& c : cases) {
        const std::optional<double> rating =
            SmallestRippleRating(c.ripple, c.ambient, c.rise, c.ratedTemperature, c.ratedLife, c.target);
        ASSERT_TRUE(rating) << c.what;
        const double core = CapacitorCoreTemperature(c.ambient, c.rise, c.ripple, *rating);
        // Dividing by the target makes the tolerance relative, so 3000 h and 50000 h are held to
        // the same precision.
        EXPECT_NEAR(CapacitorLife(c.ratedLife, c.ratedTemperature, c.rise, core) / c.target, 1.0, 1e-12) << c.what;
    }
    // 70 °C: the ambient alone gives 2000 · 2^(40/10) = 32 000 h < 50 000 h.
    EXPECT_EQ(SmallestRippleRating(1.0, 70, 5, 105, 2000, 50000), std::nullopt);
    // At the rated point itself no ripple is left for a target of L0.
    EXPECT_EQ(SmallestRippleRating(1.0, 110, 5, 105, 2000, 2000), std::nullopt);
    // No ripple needs no rating, which is an answer of 0 and differs from the empty result for an
    // unreachable target. It stays out of the loop above because ripple over rating would be 0/0
    // there.
    EXPECT_EQ(SmallestRippleRating(0.0, 40, 5, 105, 2000, 50000), 0.0);
}

// The two tables interpolate differently and end differently. The ripple factor is linear in log f
// and holds its end values on both sides; the temperature factor is linear in kelvins, holds its
// last value, but drops to 0 before its first row.
TEST(ThermalFormulas, MultipliersInterpolate)
{
    const std::vector<RippleMultiplier>& ripple = D().rippleMultipliers;
    struct Case {
        const char* what;
        double at, expected;
    };
    const Case ripples[] = {
        {"at a row", 1000, 1.30},
        {"at the reference", 120, 1.00},
        // √(1000 · 10000) lies halfway on log f: (1.30 + 1.40)/2
        {"between rows, on log f", std::sqrt(1000.0 * 10000.0), 1.35},
        // √(50 · 60): (0.80 + 0.82)/2
        {"between 50 and 60 Hz", std::sqrt(50.0 * 60.0), 0.81},
        {"below the first row", 20, 0.80},
        {"beyond the last row", 1e6, 1.50},
    };
    for (const Case& c : ripples)
        EXPECT_NEAR(RippleMultiplierAt(ripple, c.at), c.expected, 1e-12) << c.what;
    // This table is keyed by kelvins below the rated temperature, so −1 means one kelvin above it.
    // The factor 0 there leaves no permitted ripple, where holding the first row would still grant
    // the full rating.
    const std::vector<TemperatureMultiplier>& temperature = D().temperatureMultipliers;
    const Case temperatures[] = {
        {"at the rated temperature", 0, 1.00},
        {"at a row", 20, 1.70},
        // halfway between 20 K and 35 K: (1.70 + 2.00)/2
        {"between rows, linear in K", 27.5, 1.85},
        {"beyond the last row", 60, 2.20},
        {"above the rated temperature", -1, 0.0},
    };
    for (const Case& c : temperatures)
        EXPECT_NEAR(TemperatureMultiplierAt(temperature, c.at), c.expected, 1e-12) << c.what;
}

// Each harmonic is divided by the factor at its own frequency before the squares are added; the
// first entry is the fundamental. Whatever part of rms² the list doesn't cover is divided by the
// table's last factor: 0.6² + (0.8/2)² + 0.21/2² = 0.5725, whose root is 0.7566.
TEST(ThermalFormulas, EffectiveRipple)
{
    struct Case {
        const char* what;
        std::vector<double> harmonics;
        double fundamental, rms;
        std::vector<RippleMultiplier> table;
        double expected;
    };
    // With unit factors the weighting vanishes, so harmonics and residual must add up to the plain
    // rms however it is split between them.
    const std::vector<RippleMultiplier> ones{{50, 1.0}, {100000, 1.0}};
    const Case cases[] = {
        // 0.8² + 0.3² + 0.1² = 0.74, residual 0.81 − 0.74 = 0.07: √0.81
        {"all factors 1 give the rms", {0.8, 0.3, 0.1}, 100, 0.9, ones, 0.9},
        // K(100) = 1, K(200) = 2, residual 1.21 − 1 = 0.21 at K = 2: √(0.36 + 0.16 + 0.0525)
        {"each harmonic at n·f, the rest at the last", {0.6, 0.8}, 100, 1.1, {{100, 1.0}, {200, 2.0}}, 0.756637298},
        // rms a little below the listed harmonics' sum: no residual, √(0.36 + 0.16)
        {"no negative residual", {0.6, 0.8}, 100, 0.99, {{100, 1.0}, {200, 2.0}}, 0.721110255},
        // half-wave: 1 A at 50 Hz, K = 0.80
        {"50 Hz heats more than 100 Hz", {1.0}, 50, 1.0, D().rippleMultipliers, 1.25},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EffectiveRipple(c.harmonics, c.fundamental, c.rms, c.table), c.expected, 1e-9) << c.what;
}

// A value the user gives wins over the table. For the diodes the order is the given θJA, then the
// block's, then the series' own; a block counts only on a bridge, and without one the resolved
// mounting goes back to discrete.
TEST(ResolveThermal, PackagesOverridesAndTheBridgeBlock)
{
    struct Case {
        const char* what;
        ThermalInputs inputs;
        std::string_view series;
        bool bridge;
        double thetaJC, thetaJA, diodeThetaJA;
        DiodeMounting mounting;
    };
    ThermalInputs to3;
    to3.package = RegulatorPackage::To3;
    ThermalInputs entered;
    entered.package = RegulatorPackage::Entered;
    entered.thetaJC = 1.2;
    ThermalInputs block;
    block.diodeMounting = DiodeMounting::Block;
    // Copying the block request leaves the given 12 K/W as the only difference, so the last row
    // shows which of the two wins: 12, not the block's 20.
    ThermalInputs blockGiven = block;
    blockGiven.diodeThetaJA = 12.0;
    const Case cases[] = {
        {"the package's row", to3, "1N4000系列", true, 2.0, 35.0, 50.0, DiodeMounting::Discrete},
        {"entered θJC, TO-220's θJA", entered, "1N5400系列", false, 1.2, 50.0, 20.0, DiodeMounting::Discrete},
        {"a block on a bridge", block, "1N4000系列", true, 5.0, 50.0, 20.0, DiodeMounting::Block},
        {"no block without a bridge", block, "1N4000系列", false, 5.0, 50.0, 50.0, DiodeMounting::Discrete},
        {"an entered drop", ThermalInputs{}, "", false, 5.0, 50.0, 50.0, DiodeMounting::Discrete},
        {"a given θJA before the block's", blockGiven, "1N5400系列", true, 5.0, 50.0, 12.0, DiodeMounting::Block},
    };
    for (const Case& c : cases) {
        const ThermalContext t = ResolveThermal(c.inputs, D(), true, c.series, c.bridge);
        EXPECT_EQ(t.thetaJC, c.thetaJC) << c.what;
        EXPECT_EQ(t.thetaJA, c.thetaJA) << c.what;
        EXPECT_EQ(t.diodeThetaJA, c.diodeThetaJA) << c.what;
        // The diode's limit is no column of the table, as neither series nor mounting changes it
        // in these rows.
        EXPECT_EQ(t.diodeTjMax, 150.0) << c.what;
        EXPECT_EQ(t.diodeMounting, c.mounting) << c.what;
    }

    ThermalInputs given;
    given.ambient = 55.0;
    // Two rows replace the whole default table; they are not merged into it. The temperature table
    // isn't given and keeps its default size, so each table is resolved by itself.
    given.rippleMultipliers = {{100, 1.0}, {1000, 1.2}};
    const ThermalContext t = ResolveThermal(given, D(), false, "1N4000系列", true);
    EXPECT_FALSE(t.regulator);
    EXPECT_EQ(t.ambient, 55.0);
    EXPECT_EQ(t.rippleMultipliers.size(), 2u);
    EXPECT_EQ(t.temperatureMultipliers.size(), D().temperatureMultipliers.size());
    const ThermalContext byDefault = ResolveThermal(ThermalInputs{}, D(), true, "1N4000系列", true);
    EXPECT_EQ(byDefault.ambient, 40.0);
    EXPECT_EQ(byDefault.tjMax, 125.0);
    EXPECT_EQ(byDefault.margin, 10.0);
    EXPECT_EQ(byDefault.thetaCS, 0.5);
    EXPECT_EQ(byDefault.quiescentCurrent, 0.005);
    EXPECT_EQ(byDefault.rippleMultipliers.size(), D().rippleMultipliers.size());
    // The ripple rating has no default. It stays empty so that a rating not given can be told from
    // a real one.
    EXPECT_EQ(byDefault.capacitorRippleRating, std::nullopt);
}

// Every field differs from its default, so a field lost on the way shows.
ThermalContext Unusual()
{
    // A field added to the context needs a value here and a comparison in the round trip below;
    // the fields are compared one by one, so a forgotten one goes unnoticed.
    ThermalContext c;
    c.ambient = 47.3;
    c.regulator = true;
    c.package = RegulatorPackage::To247;
    c.quiescentCurrent = 0.0061;
    c.thetaJC = 1.1;
    c.thetaCS = 0.7;
    // A third has no finite decimal or binary form, so with the exact comparisons below it shows
    // whether the JSON text carries enough digits to restore the same double.
    c.thetaJA = 41.0 / 3.0;
    c.tjMax = 150;
    c.margin = 7;
    c.heatSink = 4.2;
    c.capacitorRatedTemperature = 85;
    c.capacitorRatedLife = 3000;
    c.capacitorRise = 6;
    c.targetLife = 80000;
    c.capacitorRippleRating = 1.9;
    c.rippleMultipliers = {{100, 1.0}, {1000, 1.0 / 3.0}};
    c.temperatureMultipliers = {{0, 1.0}, {30, 2.1}};
    c.diodeMounting = DiodeMounting::Block;
    c.diodeThetaJA = 19;
    c.diodeTjMax = 175;
    c.lifeRequired = true;
    c.junctionRequired = true;
    return c;
}

// The context passes through text and not just through a JSON object, because digits can be lost
// only in printing and parsing.
TEST(ThermalContextJson, RoundTripsEveryField)
{
    const ThermalContext c = Unusual();
    const ThermalContext back = ThermalContextFromJson(Json::parse(ToJson(c).dump()));
    EXPECT_EQ(back.ambient, c.ambient);
    EXPECT_EQ(back.regulator, c.regulator);
    EXPECT_EQ(back.package, c.package);
    EXPECT_EQ(back.quiescentCurrent, c.quiescentCurrent);
    EXPECT_EQ(back.thetaJC, c.thetaJC);
    EXPECT_EQ(back.thetaCS, c.thetaCS);
    EXPECT_EQ(back.thetaJA, c.thetaJA);
    EXPECT_EQ(back.tjMax, c.tjMax);
    EXPECT_EQ(back.margin, c.margin);
    EXPECT_EQ(back.heatSink, c.heatSink);
    EXPECT_EQ(back.capacitorRatedTemperature, c.capacitorRatedTemperature);
    EXPECT_EQ(back.capacitorRatedLife, c.capacitorRatedLife);
    EXPECT_EQ(back.capacitorRise, c.capacitorRise);
    EXPECT_EQ(back.targetLife, c.targetLife);
    EXPECT_EQ(back.capacitorRippleRating, c.capacitorRippleRating);
    // The size is asserted, not expected, since the next lines index the second row and would read
    // past the end of a shorter table.
    ASSERT_EQ(back.rippleMultipliers.size(), 2u);
    EXPECT_EQ(back.rippleMultipliers[1].hertz, 1000.0);
    EXPECT_EQ(back.rippleMultipliers[1].factor, 1.0 / 3.0);
    ASSERT_EQ(back.temperatureMultipliers.size(), 2u);
    EXPECT_EQ(back.temperatureMultipliers[1].belowRated, 30.0);
    EXPECT_EQ(back.temperatureMultipliers[1].factor, 2.1);
    EXPECT_EQ(back.diodeMounting, c.diodeMounting);
    EXPECT_EQ(back.diodeThetaJA, c.diodeThetaJA);
    EXPECT_EQ(back.diodeTjMax, c.diodeTjMax);
    EXPECT_EQ(back.lifeRequired, c.lifeRequired);
    EXPECT_EQ(back.junctionRequired, c.junctionRequired);

    // Empty optionals are left out of the JSON instead of being written as null, and a key left
    // out reads back as empty.
    ThermalContext bare = c;
    bare.heatSink.reset();
    bare.capacitorRippleRating.reset();
    const Json json = ToJson(bare);
    EXPECT_FALSE(json.contains("heatSink"));
    EXPECT_FALSE(json.contains("capacitorRippleRating"));
    const ThermalContext bareBack = ThermalContextFromJson(json);
    EXPECT_EQ(bareBack.heatSink, std::nullopt);
    EXPECT_EQ(bareBack.capacitorRippleRating, std::nullopt);
}

// The error must name the offending key, also one nested in a table's row. An optional key such as
// heatSink may be absent, but when present it needs the right type, and a flag must be a real
// boolean: 1 is refused.
TEST(ThermalContextJson, NamesTheMissingOrWrongKey)
{
    struct Case {
        const char* key;
        std::function<void(Json&)> damage;
    };
    const Case cases[] = {
        {"thetaJC", [](Json& j) { j.erase("thetaJC"); }},
        {"heatSink", [](Json& j) { j["heatSink"] = "none"; }},
        {"package", [](Json& j) { j["package"] = "TO-92"; }},
        {"diodeMounting", [](Json& j) { j.erase("diodeMounting"); }},
        {"lifeRequired", [](Json& j) { j["lifeRequired"] = 1; }},
        {"factor", [](Json& j) { j["rippleMultipliers"][0].erase("factor"); }},
        {"temperatureMultipliers", [](Json& j) { j["temperatureMultipliers"] = 2.0; }},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so the error can only come from its own key.
        Json json = ToJson(Unusual());
        c.damage(json);
        try {
            ThermalContextFromJson(json);
            // Without this line a reader that accepts the damaged JSON would pass the test
            // silently.
            ADD_FAILURE() << c.key << " damaged was read";
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr(c.key));
        }
    }
}

// Omission works on two levels: a part that wasn't computed has no key at all, and a part that is
// present leaves out those of its values that are unset.
TEST(HeatAndLifeJson, WritesThePresentPartsAndValues)
{
    HeatAndLife heat;
    heat.ambient = 40;
    RegulatorHeat regulator;
    regulator.corner = "high";
    regulator.requiredHeatSink = 9.5;
    // The part is copied in here, so its fields have to be set before this assignment to reach the
    // JSON.
    heat.regulator = regulator;
    CapacitorHeat capacitor;
    capacitor.smallestRating = 0.46;
    heat.capacitor = capacitor;
    const Json json = ToJson(heat);
    EXPECT_EQ(json.at("ambient"), 40.0);
    EXPECT_FALSE(json.contains("diodes"));
    EXPECT_FALSE(json.contains("transformer"));
    EXPECT_EQ(json.at("regulator").at("corner"), "high");
    EXPECT_EQ(json.at("regulator").at("requiredHeatSink"), 9.5);
    EXPECT_FALSE(json.at("regulator").contains("heatSink"));
    EXPECT_EQ(json.at("capacitor").at("smallestRating"), 0.46);
    EXPECT_FALSE(json.at("capacitor").contains("lifeHours"));
}

}  // namespace
