#include <gtest/gtest.h>

#include "sim/heatfigures.h"

namespace {

ThermalContext Context()
{
    ThermalContext c;
    c.ambient = 40;
    c.regulator = true;
    c.quiescentCurrent = 0.005;
    c.thetaJC = 5, c.thetaCS = 0.5, c.thetaJA = 50, c.tjMax = 125, c.margin = 10;
    c.capacitorRatedTemperature = 105, c.capacitorRatedLife = 2000, c.capacitorRise = 5, c.targetLife = 50000;
    c.rippleMultipliers = {{100, 1.0}};
    c.temperatureMultipliers = {{0, 1.0}, {20, 1.7}};
    c.diodeThetaJA = 50, c.diodeTjMax = 150;
    return c;
}

HeatSources TwoRails()
{
    HeatSources s;
    s.regulatorOutput = 12.0;
    // 16 V and 17 V in at 1 A: 4 W and 5 W, and 5 mA of each input.
    s.regulators = {{16.0, 1.0}, {17.0, 1.0}};
    s.diodes = true;
    s.worstDiodeLoss = 0.9, s.allDiodesLoss = 3.4;
    s.capacitorRippleRms = 2.0;
    s.capacitorHarmonics = {0.0, 2.0};  // all at 100 Hz
    s.frequency = 50;
    s.windingRmsSquares = 2 * 1.5 * 1.5, s.windings = 2, s.ratedWindingCurrent = 2.0;
    return s;
}

}  // namespace

// The worst regulator's heat with its quiescent share, the diodes' package
// by how they are mounted, the capacitor's life only with a rating, and the
// copper loss as a share of the nameplate's.
TEST(HeatFigures, FollowTheRunsDissipations)
{
    ThermalContext c = Context();
    Figures f;
    AddHeatFigures(c, TwoRails(), f);
    const double worst = 5.0 + 0.005 * 17.0;
    EXPECT_DOUBLE_EQ(*f.regulatorDissipation, worst);
    EXPECT_DOUBLE_EQ(*f.heatSinkRequired, (125.0 - 10.0 - 40.0) / worst - 5.0 - 0.5);
    EXPECT_DOUBLE_EQ(*f.regulatorJunction, 115.0) << "a heat sink of the required θSA holds the limit less the margin";
    EXPECT_DOUBLE_EQ(*f.capacitorRippleEffective, 2.0);
    EXPECT_FALSE(f.capacitorLife) << "no life without the capacitor's rating";
    EXPECT_TRUE(f.capacitorRatingNeeded);
    EXPECT_DOUBLE_EQ(*f.diodeDissipation, 0.9);
    EXPECT_DOUBLE_EQ(*f.diodeJunction, 40.0 + 0.9 * 50.0);
    EXPECT_DOUBLE_EQ(*f.copperLossRatio, 1.5 * 1.5 / 4.0);

    c.diodeMounting = DiodeMounting::Block;
    c.capacitorRippleRating = 2.0;
    c.heatSink = 4.0;
    Figures g;
    AddHeatFigures(c, TwoRails(), g);
    EXPECT_DOUBLE_EQ(*g.diodeDissipation, 3.4) << "a block heats with all its diodes";
    EXPECT_DOUBLE_EQ(*g.regulatorJunction, 40.0 + worst * (5.0 + 0.5 + 4.0));
    EXPECT_DOUBLE_EQ(*g.capacitorCoreTemperature, 45.0);
    EXPECT_DOUBLE_EQ(*g.capacitorLife, CapacitorLife(2000, 105, 5, 45.0));

    // Little enough heat for free air: the junction is free air's.
    HeatSources light = TwoRails();
    light.regulators = {{12.5, 0.1}};
    Figures h;
    AddHeatFigures(Context(), light, h);
    EXPECT_DOUBLE_EQ(*h.regulatorJunction, 40.0 + (0.05 + 0.005 * 12.5) * 50.0);
}

// The summary takes each part at the corner where it fares worst, with the
// flags a reader words.
TEST(HeatFigures, TheSummaryTakesEachPartsWorstCorner)
{
    ThermalContext c = Context();
    c.capacitorRippleRating = 1.0;
    std::vector<PointResult> runs(3);
    const char* names[] = {"low", "rated", "high"};
    const double inputs[] = {15.0, 40.0, 30.0};
    const double ripples[] = {3.0, 1.0, 2.0};
    for (std::size_t k = 0; k < 3; ++k) {
        runs[k].corner = names[k];
        runs[k].completed = true;
        HeatSources s = TwoRails();
        s.regulators = {{inputs[k], 1.0}};
        s.capacitorRippleRms = ripples[k];
        s.capacitorHarmonics = {0.0, ripples[k]};
        AddHeatFigures(c, s, runs[k].figures);
    }
    const std::optional<HeatAndLife> heat = HeatAndLifeOf(c, runs);
    ASSERT_TRUE(heat);
    ASSERT_TRUE(heat->regulator);
    EXPECT_EQ(heat->regulator->corner, "rated");
    EXPECT_TRUE(heat->regulator->tooLarge) << "28 W cannot leave a TO-220 within its limit";
    EXPECT_FALSE(heat->regulator->noHeatSinkNeeded);
    ASSERT_TRUE(heat->capacitor);
    EXPECT_EQ(heat->capacitor->corner, "low");
    EXPECT_TRUE(heat->capacitor->overRipple);
    ASSERT_TRUE(heat->capacitor->allowedRipple);
    EXPECT_DOUBLE_EQ(*heat->capacitor->allowedRipple, 1.0 * TemperatureMultiplierAt(c.temperatureMultipliers, 65.0));
    EXPECT_FALSE(heat->regulator->heatSinkTooSmall) << "no heat sink was chosen";
    // 3 A weighted against an I0 of 1 A: a core 45 K above the air ages past the target.
    EXPECT_TRUE(heat->capacitor->belowTarget);
    ASSERT_TRUE(heat->transformer);
    EXPECT_DOUBLE_EQ(heat->transformer->lossRatio, 1.5 * 1.5 / 4.0);

    // A failed corner counts for nothing.
    runs[1].completed = false;
    EXPECT_EQ(HeatAndLifeOf(c, runs)->regulator->corner, "high");
}
