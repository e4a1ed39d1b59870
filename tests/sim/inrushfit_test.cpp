#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/inrushfit.h"
#include "sim/workerpool.h"
#include "simhelpers.h"

namespace {

// A 30 VA toroid switched on at 230 V through a weaker mains than the
// reference one, the remanence a little below the table's.
struct InrushFitFixture : ::testing::Test {
    const DesignSetup setup{PowerDesign(4, 12.0, 1.0, 2200.0), DefaultSimDefaults()};
    const TransformerChoice transformer =
        setup.Transformer(TransformerType::Toroidal, 30, 12, std::nullopt, std::nullopt);
    const MeasuredInrush measured{0.0, 230.0, 0.0, 1.0, 0.5e-3, 0.7};
    WorkerPool pool{TestWorkers()};

    double PeakOf(const PointResult& run) const
    {
        EXPECT_TRUE(run.completed) << (run.messages.empty() ? "" : run.messages.back());
        return run.figures.inrushPrimaryPeak.value_or(0.0);
    }
};

// The fit brackets on the peak falling as the reactance rises; switched on
// at the falling zero the core runs the other way from the opposite
// remanence, to the same peak.
TEST_F(InrushFitFixture, ThePeakFallsAsTheReactanceRisesAndEitherZeroGivesIt)
{
    const std::vector<double> reactances{1e-4, 1e-3, 5e-3, 0.05, 1.0};
    std::vector<PointRequest> requests;
    for (const double x : reactances)
        requests.push_back(MeasuredSwitchOnRequest(setup, transformer, measured, x));
    MeasuredInrush falling = measured;
    falling.phase = 180.0;
    requests.push_back(MeasuredSwitchOnRequest(setup, transformer, falling, 5e-3));
    EXPECT_LT(requests.back().model.core->startFlux, 0.0);
    EXPECT_NEAR(requests[0].model.emfRms, transformer.emfRms * 230.0 / 220.0, 1e-12);
    const std::vector<PointResult> runs = pool.Run(requests);
    for (std::size_t i = 1; i < reactances.size(); ++i)
        EXPECT_LT(PeakOf(runs[i]), PeakOf(runs[i - 1])) << "at " << reactances[i];
    EXPECT_NEAR(PeakOf(runs.back()), PeakOf(runs[2]), 0.01 * PeakOf(runs[2]));
    // The saturated core's peak stays below the resistive bound; a linear-looking core far below.
    EXPECT_LT(PeakOf(runs[0]), *runs[0].figures.inrushPrimaryBound);
    EXPECT_LT(PeakOf(runs[4]), 0.2 * PeakOf(runs[0]));
}

// A source impedance the measurement leaves out is the design's mains':
// the reference impedance, or none for ideal mains.
TEST_F(InrushFitFixture, WhatTheMeasurementLeavesOutIsTheDesignsMains)
{
    DesignInputs in = setup.Inputs();
    in.switchOn.idealMains = true;
    const DesignSetup ideal(in, DefaultSimDefaults());
    const double n = transformer.emfRms / 220.0;
    MeasuredInrush m = measured;
    m.sourceInductance.reset();
    const PointRequest fromIdeal = MeasuredSwitchOnRequest(ideal, transformer, m, 0.01);
    EXPECT_NEAR(fromIdeal.model.mainsResistance, 1.0 * n * n, 1e-12);
    EXPECT_EQ(fromIdeal.model.mainsInductance, 0.0);
    const PointRequest fromReference = MeasuredSwitchOnRequest(setup, transformer, m, 0.01);
    EXPECT_NEAR(fromReference.model.mainsInductance, DefaultCoreDefaults().mainsInductance * n * n, 1e-15);
    m.sourceResistance.reset();
    EXPECT_EQ(MeasuredSwitchOnRequest(ideal, transformer, m, 0.01).model.mainsResistance, 0.0);
}

// A peak simulated with a chosen reactance, fitted from the table's: the
// reactance comes back between the closest runs either side, at a peak
// within the tolerance. Near the table's reactance the resistances hold the
// peak and a wide bracket of reactances gives it; ten times that the peak
// follows the reactance and pins it down.
TEST_F(InrushFitFixture, AMeasuredPeakGivesBackTheReactanceItWasMadeWith)
{
    struct Case {
        double chosen;
        double within;  // the largest relative error of the fitted reactance
    };
    const double own = setup.Core(transformer).constants.airReactance;
    for (const Case& c : {Case{0.005, 1.0}, Case{0.05, 0.05}}) {
        ASSERT_NE(c.chosen, own);
        MeasuredInrush m = measured;
        m.peak = PeakOf(pool.Run({MeasuredSwitchOnRequest(setup, transformer, measured, c.chosen)}).front());
        const InrushFit fit = FitAirReactance(setup, transformer, m, pool);
        ASSERT_EQ(fit.outcome, InrushFitOutcome::Fitted) << fit.message;
        EXPECT_LE(Relative(fit.simulatedPeak, m.peak), InrushFitTolerance);
        EXPECT_LE(fit.lowReactance, c.chosen * (1 + 1e-9));
        EXPECT_GE(fit.highReactance, c.chosen * (1 - 1e-9));
        EXPECT_GE(fit.airReactance, fit.lowReactance);
        EXPECT_LE(fit.airReactance, fit.highReactance);
        EXPECT_LE(Relative(fit.airReactance, c.chosen), c.within);
        EXPECT_GT(fit.largestPeak, m.peak);
        EXPECT_LT(fit.smallestPeak, m.peak);
        EXPECT_DOUBLE_EQ(fit.sourceResistance, 1.0);
        EXPECT_DOUBLE_EQ(fit.sourceInductance, 0.5e-3);
        EXPECT_DOUBLE_EQ(fit.remanence, 0.7);
        const Json json = ToJson(fit);
        EXPECT_EQ(json.at("outcome"), "fitted");
        EXPECT_EQ(json.at("runs").size(), fit.runs.size());
        EXPECT_DOUBLE_EQ(json.at("airReactance").get<double>(), fit.airReactance);
        // The inductance at the primary is the model's, referred back through the turns ratio.
        const double n = transformer.emfRms / 220.0;
        const double modelled =
            MeasuredSwitchOnRequest(setup, transformer, m, fit.airReactance).model.core->airInductance / (n * n);
        EXPECT_LE(Relative(fit.airInductance, modelled), 1e-9);
        EXPECT_DOUBLE_EQ(json.at("airInductance").get<double>(), fit.airInductance);
    }
}

// Beyond what the range can give nothing is fitted: above the peak at the
// smallest reactance (the resistances limit it) and below the largest's.
TEST_F(InrushFitFixture, APeakOutsideTheRangeIsRefusedWithTheRangeOfPeaks)
{
    struct Case {
        double peak;
        InrushFitOutcome outcome;
        std::string says;
    };
    const double bound = std::sqrt(2.0) * 230.0 /
                         (1.0 + setup.Core(transformer).primaryResistance);  // full saturation, no inductance
    for (const Case& c : {Case{1.2 * bound, InrushFitOutcome::AboveRange, "lies above what the resistances allow"},
                          Case{0.01, InrushFitOutcome::BelowRange, "lies below the peak at the largest"}}) {
        MeasuredInrush m = measured;
        m.peak = c.peak;
        const InrushFit fit = FitAirReactance(setup, transformer, m, pool);
        EXPECT_EQ(fit.outcome, c.outcome) << c.says;
        EXPECT_NE(fit.message.find(c.says), std::string::npos) << fit.message;
        EXPECT_NE(fit.message.find("the model gives"), std::string::npos) << fit.message;
        EXPECT_EQ(fit.runs.size(), 3u);  // the range's ends and the table's reactance, no more
        EXPECT_GT(fit.largestPeak, fit.smallestPeak);
        EXPECT_FALSE(ToJson(fit).contains("airReactance"));
    }
}

}  // namespace
