// The tolerance analysis: its statistics on hand-worked tables, its draws,
// its samples' runs, and a yield with a known answer.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <sstream>
#include <vector>

#include "sim/diodefit.h"
#include "sim/simdefaults.h"
#include "sim/tolerance.h"
#include "simhelpers.h"

namespace {

TEST(ToleranceStatistics, WilsonIntervalsOfHandWorkedCounts)
{
    struct Case {
        std::size_t met, count;
        double low, high;
    };
    const Case cases[] = {
        {8, 10, 0.4901624715, 0.9433178485},
        {0, 10, 0.0, 0.2775327999},
        {10, 10, 0.7224672001, 1.0},
        {50, 100, 0.4038315304, 0.5961684696},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.met) + " of " + std::to_string(c.count));
        const Interval i = WilsonInterval(c.met, c.count);
        EXPECT_NEAR(i.low, c.low, 1e-9);
        EXPECT_NEAR(i.high, c.high, 1e-9);
    }
}

TEST(ToleranceStatistics, QuantilesInterpolateAndTheCountDecidesWhichAreGiven)
{
    const std::vector<double> sorted = {1, 2, 3, 4};
    EXPECT_DOUBLE_EQ(Quantile(sorted, 0.0), 1.0);
    EXPECT_DOUBLE_EQ(Quantile(sorted, 0.25), 1.75);
    EXPECT_DOUBLE_EQ(Quantile(sorted, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(Quantile(sorted, 1.0), 4.0);
    EXPECT_TRUE(SupportedQuantiles(199).empty());
    EXPECT_EQ(SupportedQuantiles(200), (std::vector<double>{0.01, 0.5, 0.99}));
    EXPECT_EQ(SupportedQuantiles(999).size(), 3u);
    EXPECT_EQ(SupportedQuantiles(1000), (std::vector<double>{0.001, 0.01, 0.5, 0.99, 0.999}));

    // Few values: the minimum and maximum alone, with a histogram over them.
    const FigureSpread few = SpreadOf("headroom", {3, 1, 2, 2, 7});
    EXPECT_EQ(few.count, 5u);
    EXPECT_DOUBLE_EQ(few.mean, 3.0);
    EXPECT_DOUBLE_EQ(few.standardDeviation, std::sqrt(5.5));
    EXPECT_DOUBLE_EQ(few.minimum, 1.0);
    EXPECT_DOUBLE_EQ(few.maximum, 7.0);
    EXPECT_TRUE(few.quantiles.empty());
    EXPECT_EQ(few.histogram.counts, (std::vector<std::size_t>{3, 1, 1}));  // bins of 2 from 1 to 7
}

TEST(ToleranceStatistics, SpearmanGivesTiesTheirMeanRank)
{
    // Ranks 1, 2.5, 2.5, 4, 5 against 2, 1, 5, 3.5, 3.5: 3.5 / 9.5.
    EXPECT_NEAR(*SpearmanCorrelation({1, 2, 2, 3, 5}, {2, 1, 4, 3, 3}), 3.5 / 9.5, 1e-12);
    // Monotonic, however curved, is ±1.
    EXPECT_NEAR(*SpearmanCorrelation({1, 2, 3, 4}, {1, 8, 27, 64}), 1.0, 1e-12);
    EXPECT_NEAR(*SpearmanCorrelation({1, 2, 3, 4}, {9, 4, 1, 0}), -1.0, 1e-12);
    EXPECT_FALSE(SpearmanCorrelation({1, 2, 3}, {5, 5, 5}));  // a constant side has no ranks
    EXPECT_FALSE(SpearmanCorrelation({1, 2}, {1, 2}));
}

DesignInputs Regulated()
{
    return RegulatedDesign(0, 12.0, 1.0, 4700.0);
}

TolerancePlan AllOff(std::size_t samples)
{
    TolerancePlan plan;
    for (VariationRange& range : plan.ranges)
        range.on = false;
    plan.samples = samples;
    return plan;
}

// A seed gives its draws again; a variation switched off leaves the others'
// draws alone; uniform draws stay in their range and a normal has σ at a
// third of its half width.
TEST(ToleranceDraws, RepeatAndStayIndependentOfEachOther)
{
    const DesignSetup setup(Regulated(), DefaultSimDefaults());
    TolerancePlan plan = DefaultTolerancePlan(setup);
    plan.samples = 5000;
    const std::vector<DrawnParameters> first = DrawSamples(plan);
    EXPECT_EQ(DrawSamples(plan), first);
    TolerancePlan fewer = plan;
    fewer[Variation::Capacitance].on = false;
    const std::vector<DrawnParameters> without = DrawSamples(fewer);
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(without[i][static_cast<std::size_t>(Variation::Capacitance)], 0.0);
        EXPECT_EQ(without[i][static_cast<std::size_t>(Variation::Mains)],
                  first[i][static_cast<std::size_t>(Variation::Mains)]);
        EXPECT_EQ(without[i][static_cast<std::size_t>(Variation::Esr)], first[i][static_cast<std::size_t>(Variation::Esr)]);
        const double c = first[i][static_cast<std::size_t>(Variation::Capacitance)];
        EXPECT_TRUE(c >= -20.0 && c <= 80.0) << c;
    }
    TolerancePlan other = plan;
    other.seed += 1;
    EXPECT_NE(DrawSamples(other), first);

    TolerancePlan normal = AllOff(5000);
    normal[Variation::Mains] = VariationRange{true, -10.0, 10.0, Distribution::Normal};
    std::vector<double> mains;
    for (const DrawnParameters& d : DrawSamples(normal))
        mains.push_back(d[static_cast<std::size_t>(Variation::Mains)]);
    const FigureSpread spread = SpreadOf("mains", mains);
    EXPECT_NEAR(spread.mean, 0.0, 0.15);
    EXPECT_NEAR(spread.standardDeviation, 10.0 / 3.0, 0.1);
}

// What a sample's requests carry: its drawn parts on the rated corner's
// request, its own mains with hot windings on the first, rated mains cold on
// the second, and each diode its own drop on both.
TEST(ToleranceSamples, RequestsCarryTheDrawnParameters)
{
    const DesignSetup setup(PowerDesign(4, 12.0, 1.0, 4700.0), DefaultSimDefaults());
    const TransformerChoice t = setup.Transformer(TransformerType::Toroidal, 30, 12, std::nullopt, std::nullopt);
    const PointRequest nominal = setup.CornerRequest(t, Corner::Rated);
    const TolerancePlan plan = DefaultTolerancePlan(setup);
    DrawnParameters drawn{};
    auto set = [&drawn](Variation v, double x) { drawn[static_cast<std::size_t>(v)] = x; };
    set(Variation::Mains, -5.0);
    set(Variation::Frequency, 1.0);
    set(Variation::Capacitance, 50.0);
    set(Variation::Esr, -50.0);
    set(Variation::Secondary, 3.0);
    set(Variation::Regulation, 20.0);
    set(Variation::Leakage, -30.0);
    drawn.diodes = {0.05, -0.05, 0.02, 0.0};
    set(Variation::Diode, 0.005);
    const std::vector<PointRequest> requests = SampleRequests(setup, t, plan, drawn);
    ASSERT_EQ(requests.size(), 2u);  // the output is judged at rated mains
    const SimModel& own = requests[0].model;
    const SimModel& rated = requests[1].model;
    EXPECT_DOUBLE_EQ(own.mainsScale, 0.95);
    EXPECT_DOUBLE_EQ(rated.mainsScale, 1.0);
    const double emf = 12.0 * 1.03 * (1.0 + t.regulationPercent * 1.2 / 100.0);
    EXPECT_NEAR(rated.emfRms, emf, 1e-9);
    EXPECT_NEAR(own.emfRms, 0.95 * emf, 1e-9);
    const SimDefaults& d = DefaultSimDefaults();
    EXPECT_NEAR(own.windingResistance, rated.windingResistance * (1.0 + d.copperCoefficient * 50.0), 1e-12);
    for (const SimModel* m : {&own, &rated}) {
        EXPECT_DOUBLE_EQ(m->frequency, 50.5);
        EXPECT_DOUBLE_EQ(m->capacitance, 1.5 * nominal.model.capacitance);
        EXPECT_DOUBLE_EQ(m->esr, 0.5 * nominal.model.esr);
        EXPECT_DOUBLE_EQ(m->leakageInductance, 0.7 * t.leakageInductance);
        // Each diode's drop at the output current moves by its own shift.
        ASSERT_EQ(m->diodeIsFactors.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(ForwardVoltage(m->DiodeAt(i), 1.0) - ForwardVoltage(nominal.model.diode, 1.0),
                        drawn.diodes[i], 1e-9)
                << i;
    }
    // The output is judged at rated mains: its own run, cold, even when the
    // mains does not vary; the diodes alike when their drop does not vary.
    TolerancePlan fixed = plan;
    fixed[Variation::Mains].on = false;
    fixed[Variation::Diode].on = false;
    set(Variation::Mains, 0.0);
    const std::vector<PointRequest> atRated = SampleRequests(setup, t, fixed, drawn);
    ASSERT_EQ(atRated.size(), 2u);
    EXPECT_EQ(atRated[0].model.mainsScale, 1.0);
    EXPECT_GT(atRated[0].model.windingResistance, atRated[1].model.windingResistance);
    EXPECT_TRUE(atRated[0].model.diodeIsFactors.empty());
}

// Diodes are drawn four a sample whatever the circuit: a half-wave's one
// diode has the bridge's first, and the one number is their mean.
TEST(ToleranceDraws, EachDiodeHasItsOwnShift)
{
    const DesignSetup bridge(Regulated(), DefaultSimDefaults());
    const DesignSetup halfWave(PowerDesign(1, 12.0, 1.0, 4700.0), DefaultSimDefaults());
    ASSERT_EQ(halfWave.CircuitTopology(), Topology::HalfWave);
    TolerancePlan plan = AllOff(500);
    plan[Variation::Diode] = TableRange(Variation::Diode);
    const std::vector<DrawnParameters> four = DrawSamples(ForDesign(plan, bridge));
    const std::vector<DrawnParameters> one = DrawSamples(ForDesign(plan, halfWave));
    std::vector<double> first, second;
    for (std::size_t i = 0; i < four.size(); ++i) {
        ASSERT_EQ(four[i].diodes.size(), 4u);
        ASSERT_EQ(one[i].diodes, std::vector<double>{four[i].diodes[0]});
        const auto& dd = four[i].diodes;
        EXPECT_DOUBLE_EQ(four[i][static_cast<std::size_t>(Variation::Diode)], (dd[0] + dd[1] + dd[2] + dd[3]) / 4.0);
        for (const double shift : dd)
            EXPECT_TRUE(shift >= -0.05 && shift <= 0.05) << shift;
        first.push_back(dd[0]);
        second.push_back(dd[1]);
    }
    // Independent of each other: no rank correlation beyond chance.
    EXPECT_LT(std::abs(*SpearmanCorrelation(first, second)), 0.15);
}

// Every variation off: each sample's rated run is the rated corner, and its
// own run the low corner's request at rated mains and the page's C, that is
// the rated corner with hot windings.
TEST(ToleranceSamples, EveryVariationOffGivesTheCornersAtRatedMainsInEachSample)
{
    const DesignSetup setup(Regulated(), DefaultSimDefaults());
    const TransformerChoice t = setup.Transformer(TransformerType::Toroidal, 50, 15, std::nullopt, std::nullopt);
    SweepRunner runner(TestWorkers());
    const ToleranceResult result = RunTolerance(setup, t, AllOff(3), runner);
    DesignInputs lowAtRated = Regulated();
    lowAtRated.lowestMains = lowAtRated.ratedMains;
    SimDefaults nominalC = DefaultSimDefaults();
    nominalC.capacitorLowPercent = 0.0;
    const DesignSetup hotOnly(lowAtRated, nominalC);
    WorkerPool pool(TestWorkers());
    const std::vector<PointResult> corner =
        pool.Run({hotOnly.CornerRequest(t, Corner::Low), setup.CornerRequest(t, Corner::Rated)});
    ASSERT_TRUE(corner[0].completed && corner[1].completed);
    ASSERT_EQ(result.samples.size(), 3u);
    EXPECT_EQ(result.failed, 0u);
    for (const ToleranceSample& s : result.samples) {
        ASSERT_EQ(s.runs.size(), 2u);
        ASSERT_TRUE(s.runs[0].completed && s.runs[1].completed);
        EXPECT_EQ(ToJson(s.runs[0].figures), ToJson(corner[0].figures));
        EXPECT_EQ(ToJson(s.runs[1].figures), ToJson(corner[1].figures));
    }
    for (const RequirementYield& y : result.yields) {
        SCOPED_TRACE(std::string(RequirementKindName(y.kind)));
        EXPECT_EQ(y.judged, 3u);
        EXPECT_TRUE(y.met == 0 || y.met == 3);
    }
    const auto headroom = std::find_if(result.figures.begin(), result.figures.end(),
                                       [](const FigureSpread& f) { return f.figure == "headroom"; });
    ASSERT_NE(headroom, result.figures.end());
    EXPECT_EQ(headroom->standardDeviation, 0.0);
    EXPECT_EQ(headroom->minimum, *corner[0].figures.headroom);
    EXPECT_LT(*corner[0].figures.headroom, *corner[1].figures.headroom) << "hot windings drop more";
    EXPECT_THAT(ToJson(result).at("assumptions").dump(), ::testing::HasSubstr("windings hot at the sample's own mains"));
}

// One diode's drop 50 mV lower, every other parameter nominal: only that
// diode's model differs in the deck; its half-cycle charges the capacitor
// higher, so the headroom rises by less than the shift, that diode's pair
// carries more than half the current, and the no-load peak, set by the path
// with the smaller drop, rises by the shift.
TEST(ToleranceSamples, OneDiodesOwnDropMovesOnlyItsModelAndItsHalfCycle)
{
    const DesignSetup setup(Regulated(), DefaultSimDefaults());
    const TransformerChoice t = setup.Transformer(TransformerType::Toroidal, 50, 15, std::nullopt, std::nullopt);
    WorkerPool pool(TestWorkers());
    SampleFile nominal{AllOff(1), {}, 0};
    SampleFile shifted = nominal;
    shifted.plan[Variation::Diode] = TableRange(Variation::Diode);
    shifted.drawn.diodes = {0.0, -0.05, 0.0, 0.0};
    const ToleranceSample alike = RunSingleSample(setup, t, nominal, pool, "sample").samples.front();
    const ToleranceSample own = RunSingleSample(setup, t, shifted, pool, "sample").samples.front();
    ASSERT_FALSE(alike.failed || own.failed) << own.reason;

    auto models = [](const std::string& deck) {
        std::vector<std::string> lines;
        std::istringstream in(deck);
        for (std::string line; std::getline(in, line);)
            if (line.starts_with(".model"))
                lines.push_back(line);
        return lines;
    };
    const std::vector<std::string> one = models(alike.runs[0].netlist), four = models(own.runs[0].netlist);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(four.size(), 4u);
    const std::string nominalCard = one[0].substr(std::string(".model dx").size());
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string name = ".model dx" + std::to_string(i + 1);
        ASSERT_TRUE(four[i].starts_with(name)) << four[i];
        EXPECT_EQ(four[i].substr(name.size()) == nominalCard, i != 1) << four[i];
    }
    EXPECT_THAT(own.runs[0].netlist, ::testing::HasSubstr("d2 da2 out dx2"));

    const Figures& before = alike.runs[0].figures;
    const Figures& after = own.runs[0].figures;
    EXPECT_GT(*after.headroom, *before.headroom);
    EXPECT_LT(*after.headroom, *before.headroom + 0.05);
    EXPECT_GT(*after.diodeAverage, *before.diodeAverage);
    const RequirementCheck* peakBefore = alike.verdict.Of(RequirementKind::RegulatorInput);
    const RequirementCheck* peakAfter = own.verdict.Of(RequirementKind::RegulatorInput);
    ASSERT_TRUE(peakBefore && peakAfter);
    EXPECT_NEAR(*peakBefore->margin - *peakAfter->margin, 0.05, 1e-6);
}

// A set-up kept from another design varies only what this one has: no
// dropout off the regulated page, no C, ESR or diodes on a circuit without them.
TEST(ToleranceSamples, VariationsOfPartsTheDesignLacksAreOff)
{
    const DesignSetup direct(PowerDesign(0, 12.0, 1.0, 0.0), DefaultSimDefaults());
    TolerancePlan plan = AllOff(1);
    for (const Variation v : {Variation::Capacitance, Variation::Esr, Variation::Diode, Variation::Dropout,
                              Variation::Secondary})
        plan[v] = TableRange(v);
    const TolerancePlan used = ForDesign(plan, direct);
    for (const Variation v : {Variation::Capacitance, Variation::Esr, Variation::Diode, Variation::Dropout})
        EXPECT_FALSE(used[v].on) << VariationName(v);
    EXPECT_TRUE(used[Variation::Secondary].on);
    EXPECT_TRUE(ForDesign(plan, DesignSetup(Regulated(), DefaultSimDefaults()))[Variation::Dropout].on);
}

// A cancel at the first sample's end: the samples not run are failed with
// the cancel's reason, kept and counted, and every sample's end is told.
TEST(ToleranceSamples, ACancelKeepsTheSamplesNotRunAsFailures)
{
    const DesignSetup setup(Regulated(), DefaultSimDefaults());
    const TransformerChoice t = setup.Transformer(TransformerType::Toroidal, 50, 15, std::nullopt, std::nullopt);
    TolerancePlan plan = DefaultTolerancePlan(setup);
    plan.samples = 8;
    SweepRunner runner(TestWorkers());
    std::vector<std::size_t> told;
    std::mutex mutex;
    const ToleranceResult result = RunTolerance(setup, t, plan, runner, [&](std::size_t done, std::size_t all) {
        const std::lock_guard lock(mutex);
        EXPECT_EQ(all, 8u);
        told.push_back(done);
        runner.Cancel();
    });
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(result.samples.size(), 8u);
    // At most one sample on each of the two threads ran on past the cancel.
    EXPECT_GE(result.failed, 5u);
    std::size_t failed = 0;
    for (const ToleranceSample& s : result.samples) {
        EXPECT_EQ(s.failed, !s.reason.empty());
        if (s.failed) {
            ++failed;
            EXPECT_EQ(s.reason, CancelledMessage);
            EXPECT_TRUE(s.verdict.checks.empty());
        }
    }
    EXPECT_EQ(failed, result.failed);
    for (const RequirementYield& y : result.yields)
        EXPECT_EQ(y.judged, 8u - result.failed);
}

// Runs that fail after all their tries fail their samples, which stay in
// place with ngspice's words, counted, and judge nothing.
TEST(ToleranceSamples, FailedRunsAreCountedAndKeptWithTheirReason)
{
    const DesignSetup setup(Regulated(), DefaultSimDefaults());
    const TransformerChoice t = setup.Transformer(TransformerType::Toroidal, 50, 15, std::nullopt, std::nullopt);
    TolerancePlan plan = DefaultTolerancePlan(setup);
    plan.samples = 3;
    SweepRunner runner(FaultyWorkers({"VOLMIRA_TESTWORKER_FAILED_LOADS=99"}));
    const ToleranceResult result = RunTolerance(setup, t, plan, runner);
    ASSERT_EQ(result.samples.size(), 3u);
    EXPECT_EQ(result.failed, 3u);
    for (std::size_t i = 0; i < result.samples.size(); ++i) {
        const ToleranceSample& s = result.samples[i];
        EXPECT_EQ(s.index, i);
        EXPECT_TRUE(s.failed);
        EXPECT_FALSE(s.reason.empty());
        EXPECT_NE(s.reason, CancelledMessage);
        EXPECT_FALSE(SampleFigure(s, "headroom"));
    }
    EXPECT_TRUE(result.yields.empty());
    EXPECT_TRUE(result.figures.empty());
    const Json json = ToJson(result);
    EXPECT_EQ(json.at("failures").size(), 3u);
    EXPECT_EQ(json.at("failures").at(0).at("reason"), result.samples[0].reason);
}

// Only the mains varies, uniformly: a sample keeps its regulation exactly
// when its mains lies above the threshold a bisection finds, and the yield's
// interval holds the share of the range above it. The regulator's input
// limit is the no-load peak at rated mains: the samples below rated mains
// meet it, each judged at its own mains, and the yield's interval holds one
// half.
TEST(ToleranceYield, YieldsAreTheSharesOfTheMainsRangeOnTheGoodSideOfTheirThresholds)
{
    DesignInputs in = Regulated();
    const TransformerChoice t = DesignSetup(in, DefaultSimDefaults())
                                    .Transformer(TransformerType::Toroidal, 50, 12.5, std::nullopt, std::nullopt);
    const DesignSetup nominal(in, DefaultSimDefaults());
    in.regulatorInputLimit =
        std::sqrt(2.0) * t.emfRms - 2.0 * ForwardVoltage(nominal.Diode(), DefaultSimDefaults().noLoadCurrent);
    const DesignSetup setup(in, DefaultSimDefaults());
    TolerancePlan plan = AllOff(100);
    plan[Variation::Mains] = VariationRange{true, -10.0, 10.0, Distribution::Uniform};
    WorkerPool pool(TestWorkers());
    auto headroomAt = [&](double percent) {
        DrawnParameters drawn{};
        drawn[static_cast<std::size_t>(Variation::Mains)] = percent;
        const std::vector<PointResult> runs = pool.Run({SampleRequests(setup, t, plan, drawn).front()});
        EXPECT_TRUE(runs.front().completed);
        return runs.front().figures.headroom.value_or(0.0);
    };
    double low = -10.0, high = 10.0;
    ASSERT_LT(headroomAt(low), 0.0);
    ASSERT_GT(headroomAt(high), 0.0);
    while (high - low > 0.1) {
        const double middle = 0.5 * (low + high);
        (headroomAt(middle) >= 0.0 ? high : low) = middle;
    }
    SweepRunner runner(TestWorkers());
    const ToleranceResult result = RunTolerance(setup, t, plan, runner);
    EXPECT_EQ(result.failed, 0u);
    const auto yield = std::find_if(result.yields.begin(), result.yields.end(),
                                    [](const RequirementYield& y) { return y.kind == RequirementKind::Headroom; });
    ASSERT_NE(yield, result.yields.end());
    EXPECT_EQ(yield->judged, 100u);
    const double share = (10.0 - 0.5 * (low + high)) / 20.0;
    EXPECT_LE(yield->interval.low, share);
    EXPECT_GE(yield->interval.high, share);
    for (const ToleranceSample& s : result.samples) {
        const double mains = s.drawn[static_cast<std::size_t>(Variation::Mains)];
        const RequirementCheck* check = s.verdict.Of(RequirementKind::Headroom);
        ASSERT_NE(check, nullptr);
        if (mains > high || mains < low) {
            EXPECT_EQ(check->met, mains > high) << mains;
        }
    }
    // The worst sample is the lowest mains, and the mains is all the margin follows.
    const auto lowest = std::min_element(result.samples.begin(), result.samples.end(), [](const auto& a, const auto& b) {
        return a.drawn[static_cast<std::size_t>(Variation::Mains)] < b.drawn[static_cast<std::size_t>(Variation::Mains)];
    });
    EXPECT_EQ(yield->worst, lowest->index);
    EXPECT_NEAR(*yield->sensitivity[static_cast<std::size_t>(Variation::Mains)], 1.0, 1e-12);
    EXPECT_FALSE(yield->sensitivity[static_cast<std::size_t>(Variation::Capacitance)]);

    const auto input = std::find_if(result.yields.begin(), result.yields.end(),
                                    [](const RequirementYield& y) { return y.kind == RequirementKind::RegulatorInput; });
    ASSERT_NE(input, result.yields.end());
    EXPECT_EQ(input->judged, 100u);
    EXPECT_LE(input->interval.low, 0.5);
    EXPECT_GE(input->interval.high, 0.5);
    for (const ToleranceSample& s : result.samples) {
        const RequirementCheck* check = s.verdict.Of(RequirementKind::RegulatorInput);
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->met, s.drawn[static_cast<std::size_t>(Variation::Mains)] < 0.0);
        // The diodes' IF(AV) from the run at the sample's own mains, with the ratings' margin.
        const RequirementCheck* average = s.verdict.Of(RequirementKind::DiodeAverage);
        ASSERT_NE(average, nullptr);
        EXPECT_DOUBLE_EQ(*average->margin, average->level - DefaultSimDefaults().diodeAverageMargin *
                                                                 *s.OwnMains()->figures.diodeAverage);
        EXPECT_EQ(s.verdict.Of(RequirementKind::DiodeSurge), nullptr) << "the surge needs a switch-on run";
    }
}

}  // namespace
