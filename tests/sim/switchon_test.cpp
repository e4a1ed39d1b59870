#include <algorithm>
#include <cmath>
#include <mutex>

#include <gtest/gtest.h>

#include "sim/core.h"
#include "sim/designsetup.h"
#include "sim/netlist.h"
#include "sim/sweep.h"
#include "sim/verification.h"
#include "sim/workerpool.h"
#include "simhelpers.h"

namespace {

const CoreModel& TestCore()
{
    // A 30 VA toroid's branch, referred to its 13.44 V winding.
    static const CoreModel core = [] {
        const ResolvedCore resolved = ResolveCore({}, DefaultCoreDefaults(), TransformerType::Toroidal, 0.576, 13.44 / 220.0);
        return MagnetisingBranch(resolved, 30.0, 13.44, 220.0, 50.0);
    }();
    return core;
}

// The law below the knee is the no-load current's slope, deep in saturation
// the air core's, and odd in the flux; at the working peak the current is
// the no-load current's peak.
TEST(Core, TheMagnetisingLawTurnsFromTheKneeToTheAirCore)
{
    const CoreModel& c = TestCore();
    const double working = std::sqrt(2.0) * 13.44 / (2.0 * M_PI * 50.0);
    EXPECT_NEAR(c.saturationFlux, 1.25 * working, 1e-12);
    EXPECT_NEAR(c.startFlux, 0.8 * c.saturationFlux, 1e-12);
    // 3 % of 30 VA at 13.44 V, as a peak.
    const double noLoadPeak = std::sqrt(2.0) * 0.03 * 30.0 / 13.44;
    EXPECT_NEAR(MagnetisingCurrent(c, working), noLoadPeak, 1e-9 * noLoadPeak);
    const double small = 0.1 * working;
    EXPECT_NEAR(MagnetisingCurrent(c, small), small / c.kneeInductance, 1e-6 * small / c.kneeInductance);
    EXPECT_GT(MagnetisingCurrent(c, small), 0.5 * 0.1 * noLoadPeak);
    const double deep = 3.0 * c.saturationFlux;
    const double slope = (MagnetisingCurrent(c, deep * 1.01) - MagnetisingCurrent(c, deep)) / (0.01 * deep);
    EXPECT_NEAR(slope, 1.0 / c.airInductance, 1e-3 / c.airInductance);
    for (const double flux : {small, working, c.saturationFlux, deep})
        EXPECT_DOUBLE_EQ(MagnetisingCurrent(c, -flux), -MagnetisingCurrent(c, flux));
}

TEST(Core, TheUsersFiguresOverrideTheTableAndIdealMainsHasNone)
{
    SwitchOnInputs in;
    in.idealMains = true;
    in.primaryResistance = 20.0;
    in.remanence = 0.5;
    const ResolvedCore core = ResolveCore(in, DefaultCoreDefaults(), TransformerType::Ei, 1.0, 0.1);
    EXPECT_EQ(core.mainsResistance, 0.0);
    EXPECT_EQ(core.mainsInductance, 0.0);
    EXPECT_EQ(core.primaryResistance, 20.0);
    EXPECT_EQ(core.constants.remanence, 0.5);
    EXPECT_EQ(core.constants.noLoadShare, DefaultCoreDefaults().ei.noLoadShare);
    // Half of 1 Ω referred to the secondary is 50 Ω at the primary through 1:10.
    const ResolvedCore split = ResolveCore({}, DefaultCoreDefaults(), TransformerType::Toroidal, 1.0, 0.1);
    EXPECT_NEAR(split.primaryResistance, 50.0, 1e-9);
    EXPECT_EQ(split.mainsResistance, 0.4);
    EXPECT_EQ(split.mainsInductance, 0.8e-3);
}

// The mains' impedance, referred by the turns ratio squared, is in series
// with the winding of a steady run: it lowers the output, and ideal mains
// leave it out of the deck.
TEST(MainsImpedance, ASteadyRunCarriesItReferredAndIdealMainsLeaveItOut)
{
    DesignInputs in = PowerDesign(4, 12.0, 1.0, 4700.0);
    const DesignSetup withMains(in, DefaultSimDefaults());
    in.switchOn.idealMains = true;
    const DesignSetup ideal(in, DefaultSimDefaults());
    in.switchOn.idealMains = false;
    in.switchOn.mainsResistance = 40.0;
    const DesignSetup weak(in, DefaultSimDefaults());
    const TransformerChoice t = withMains.Transformer(TransformerType::Toroidal, 30, 12, std::nullopt, std::nullopt);
    const double n = t.emfRms / 220.0;
    const PointRequest rated = withMains.CornerRequest(t, Corner::Rated);
    EXPECT_NEAR(rated.model.mainsResistance, 0.4 * n * n, 1e-12);
    EXPECT_NEAR(rated.model.mainsInductance, 0.8e-3 * n * n, 1e-15);
    // Ideal mains and no leakage: no inductor in the deck.
    in.switchOn.idealMains = true;
    in.leakageInductance = 0.0;
    const DesignSetup bare(in, DefaultSimDefaults());
    const TransformerChoice noLeakage = bare.Transformer(TransformerType::Toroidal, 30, 12, std::nullopt, std::nullopt);
    const std::string plain =
        JoinLines(BuildNetlist(bare.CornerRequest(noLeakage, Corner::Rated).model, 0.02, DeckUse::SharedLibrary));
    EXPECT_EQ(plain.find("lla "), std::string::npos);
    EXPECT_NE(JoinLines(BuildNetlist(rated.model, 0.02, DeckUse::SharedLibrary)).find("lla "), std::string::npos);

    WorkerPool pool(TestWorkers());
    const std::vector<PointResult> runs = pool.Run({ideal.CornerRequest(t, Corner::Rated), rated,
                                                    weak.CornerRequest(t, Corner::Rated)});
    for (const PointResult& r : runs)
        ASSERT_TRUE(r.completed) << r.messages.back();
    const double idealDc = *runs[0].figures.outputDc, mainsDc = *runs[1].figures.outputDc, weakDc = *runs[2].figures.outputDc;
    EXPECT_LT(mainsDc, idealDc);
    EXPECT_GT(mainsDc, idealDc - 0.01);  // 0.4 Ω is little beside a 30 VA winding
    EXPECT_LT(weakDc, mainsDc - 0.1);
    // The plug's power leaves out what the mains' own resistance takes.
    EXPECT_LT(*runs[2].figures.inputPower, *runs[0].figures.inputPower * 1.2);
}

// Switched on at the voltage zero with remanence the core saturates: the
// primary's peak lies far above the peak switch-on's, yet below what the
// resistances alone allow; the peak switch-on charges the capacitor harder.
TEST(SwitchOn, TheCoresWorstCaseAndTheCapacitorsDiffer)
{
    const DesignSetup setup(PowerDesign(4, 12.0, 1.0, 2200.0), DefaultSimDefaults());
    const TransformerChoice t = setup.Transformer(TransformerType::Toroidal, 30, 12, std::nullopt, std::nullopt);
    std::vector<PointRequest> requests = setup.SwitchOnRequests(t, 0.0);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].corner, "switchOn");
    EXPECT_EQ(requests[1].corner, "switchOnZero");
    EXPECT_EQ(requests[0].model.mainsScale, setup.MainsScale(Corner::High));
    // Without remanence the same switch-on at the voltage zero.
    PointRequest noRemanence = requests[1];
    noRemanence.corner = "switchOnZero";
    noRemanence.model.core->startFlux = 0.0;
    requests.push_back(noRemanence);
    WorkerPool pool(TestWorkers());
    const std::vector<PointResult> runs = pool.Run(requests);
    for (const PointResult& r : runs)
        ASSERT_TRUE(r.completed) << r.messages.back();
    const Figures &peak = runs[0].figures, &zero = runs[1].figures, &plain = runs[2].figures;
    EXPECT_GT(*zero.inrushPrimaryPeak, 2.0 * *peak.inrushPrimaryPeak);
    EXPECT_GT(*zero.inrushPrimaryPeak, 1.2 * *plain.inrushPrimaryPeak);
    for (const Figures* f : {&peak, &zero, &plain}) {
        EXPECT_LT(*f->inrushPrimaryPeak, *f->inrushPrimaryBound);
        EXPECT_LE(*f->inrushPrimaryI2tHalf, *f->inrushPrimaryI2t);
    }
    EXPECT_GT(*peak.inrushDiodePeak, *zero.inrushDiodePeak);
    EXPECT_GT(*runs[0].switchOnCapacitorPeak, 0.0);
    // With no steady peak to wait for, each run lasts its shortest time.
    EXPECT_EQ(runs[0].model.cycles, 5);
}

// A run waits until its primary has fallen to twice the steady peak: one
// that can never get there stops at the longest time.
TEST(SwitchOn, ARunGoesOnUntilThePrimarySettlesAtMostItsLongest)
{
    const DesignSetup setup(PowerDesign(4, 12.0, 1.0, 2200.0), DefaultSimDefaults());
    const TransformerChoice t = setup.Transformer(TransformerType::Toroidal, 30, 12, std::nullopt, std::nullopt);
    WorkerPool pool(TestWorkers());
    const PointResult high = pool.Run({setup.CornerRequest(t, Corner::High)}).front();
    ASSERT_TRUE(high.completed);
    const double steady = *high.figures.primaryPeak;
    const PointRequest settles = setup.SwitchOnRequests(t, steady)[1];
    const PointRequest never = setup.SwitchOnRequests(t, 1e-6)[1];
    const std::vector<PointResult> runs = pool.Run({settles, never});
    ASSERT_TRUE(runs[0].completed && runs[1].completed);
    EXPECT_GE(runs[0].model.cycles, 5);
    EXPECT_EQ(runs[1].model.cycles, 50);
    EXPECT_NEAR(runs[1].model.windowEnd, 1.0, 1e-6);
}

}  // namespace

namespace {

const GivenTransformer Toroid100{TransformerType::Toroidal, 100, 20, std::nullopt, std::nullopt};

DesignInputs SoftStartDesign(SoftStart mode, std::optional<double> r25 = std::nullopt)
{
    DesignInputs in = PowerDesign(4, 24.0, 3.0, 10000.0);
    in.ratedMains = 230.0;
    in.quickTransformerPower = 100.0;
    in.thermistor.mode = mode;
    in.thermistor.r25 = r25;
    return in;
}

// The switch-on runs start beside the corners, before the high corner's
// steady peak is known; each ends as a run started after it with that peak
// does: a bridge settled at its shortest time, a half-wave (whose switch-on
// has not) run again until it settles or for its longest.
TEST(SwitchOn, RunsStartedBesideTheCornersEndAsThoseStartedAfterThem)
{
    const struct {
        const char* name;
        int circuit;
        bool settlesAtShortest;
    } cases[] = {{"bridge", 4, true}, {"half-wave", 2, false}};
    WorkerPool pool(TestWorkers());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesignInputs in = SoftStartDesign(SoftStart::None);
        in.circuit = c.circuit;
        const DesignSetup setup(in, DefaultSimDefaults());
        const VerificationResult v = RunVerification(setup, Toroid100, pool, false);
        ASSERT_FALSE(v.failed);
        const double steady = *v.corners.back().figures.primaryPeak;
        const std::vector<PointResult> after = pool.Run(setup.SwitchOnRequests(v.transformer, steady));
        const PointResult* beside[] = {&*v.switchOn, &*v.switchOnZero};
        for (std::size_t i = 0; i < after.size(); ++i) {
            SCOPED_TRACE(after[i].corner);
            ASSERT_TRUE(after[i].completed && after[i].switchOnLastPeak);
            EXPECT_EQ(beside[i]->model.cycles, after[i].model.cycles);
            EXPECT_EQ(after[i].model.cycles == 5, c.settlesAtShortest);
            EXPECT_EQ(*after[i].switchOnLastPeak <= 2.0 * steady, after[i].model.cycles < 50);
            for (const auto field : {&Figures::inrushPrimaryPeak, &Figures::inrushPrimaryI2tHalf,
                                     &Figures::inrushPrimaryI2t, &Figures::inrushDiodeI2tHalf})
                EXPECT_EQ(beside[i]->figures.*field, after[i].figures.*field);
        }
    }
}

// A fixed soft start: the corners run it at the running resistance their own
// primary current gives, the switch-ons cold, the restart warm; the ratings
// name the fuse the cold switch-ons and the high corner's current need and
// the energy the part takes.
TEST(SoftStart, AFixedPartRunsWarmInTheCornersColdAtSwitchOnAndWarmAgainAtARestart)
{
    const DesignSetup setup(SoftStartDesign(SoftStart::Fixed, 10.0), DefaultSimDefaults());
    WorkerPool pool(TestWorkers());
    const VerificationResult v = RunVerification(setup, Toroid100, pool, false);
    ASSERT_FALSE(v.failed);
    const Thermistor part = *setup.FixedThermistor();
    const double n2 = std::pow(v.transformer.emfRms / 230.0, 2);
    for (const PointResult& corner : v.corners) {
        SCOPED_TRACE(corner.corner);
        const double running = RunningResistance(part, *corner.figures.primaryRms);
        EXPECT_NEAR(corner.model.thermistorResistance / n2, running, 0.011 * running);
        EXPECT_GT(*corner.figures.thermistorLoss, 0.0);
    }
    EXPECT_NEAR(v.switchOn->model.thermistorResistance / n2, 10.0, 1e-9);
    EXPECT_NEAR(v.switchOnZero->model.thermistorResistance / n2, 10.0, 1e-9);
    ASSERT_TRUE(v.switchOnRestart && v.switchOnRestart->completed);
    const double highRms = *v.corners.back().figures.primaryRms;
    EXPECT_NEAR(v.switchOnRestart->model.thermistorResistance / n2, RunningResistance(part, highRms), 1e-9);
    EXPECT_GT(*v.switchOnRestart->figures.inrushPrimaryPeak, *v.switchOnZero->figures.inrushPrimaryPeak);

    const Ratings& r = *v.ratings;
    const double pulse =
        std::max(*v.switchOn->figures.inrushPrimaryI2tHalf, *v.switchOnZero->figures.inrushPrimaryI2tHalf);
    const FuseChoice expected = ChooseFuse(highRms, pulse, ResolveFuse({}, DefaultSwitchOnDefaults()));
    ASSERT_TRUE(r.primaryFuse && expected.rating);
    EXPECT_EQ(*r.primaryFuse, *expected.rating);
    EXPECT_EQ(*r.thermistorR25, 10.0);
    const double energy =
        10.0 * std::max(*v.switchOn->figures.inrushPrimaryI2t, *v.switchOnZero->figures.inrushPrimaryI2t);
    EXPECT_NEAR(*r.thermistorEnergy, energy, 1e-9 * energy);
    EXPECT_EQ(*r.restartI2t, *v.switchOnRestart->figures.inrushPrimaryI2tHalf);
    const Verdict verdict = VerdictOf(setup, v);
    ASSERT_NE(verdict.Of(RequirementKind::RestartFuse), nullptr);
    EXPECT_EQ(verdict.Of(RequirementKind::RestartFuse)->met, *r.restartI2t <= *r.restartFuseI2t);
}

// "Choose" takes the smallest standard part whose cold switch-ons the fuse
// for the steady current bears, and runs the design with it.
TEST(SoftStart, ChooseTakesTheSmallestPartTheSteadyFuseBears)
{
    const DesignSetup setup(SoftStartDesign(SoftStart::Choose), DefaultSimDefaults());
    WorkerPool pool(TestWorkers());
    const VerificationResult v = RunVerification(setup, Toroid100, pool, false);
    ASSERT_FALSE(v.failed);
    ASSERT_TRUE(v.softStart && v.softStart->r25);
    const double r25 = *v.softStart->r25;
    EXPECT_EQ(*v.ratings->thermistorR25, r25);
    const std::vector<ThermistorPart>& parts = DefaultSwitchOnDefaults().thermistors;
    const auto chosen = std::find_if(parts.begin(), parts.end(), [&](const ThermistorPart& p) { return p.r25 == r25; });
    ASSERT_NE(chosen, parts.end());
    ASSERT_NE(chosen, parts.begin()) << "a part is needed at all";
    // The next smaller part lets the switch-on exceed the steady fuse.
    const FuseRules rules = ResolveFuse({}, DefaultSwitchOnDefaults());
    const FuseChoice steadyOnly = ChooseFuse(*v.corners.back().figures.primaryRms, 0.0, rules);
    DesignSetup smaller(SoftStartDesign(SoftStart::Fixed, (chosen - 1)->r25), DefaultSimDefaults());
    double worst = 0.0;
    for (PointRequest request : smaller.SwitchOnRequests(v.transformer, 0.0)) {
        const PointResult run = pool.Run({request}).front();
        ASSERT_TRUE(run.completed);
        worst = std::max(worst, *run.figures.inrushPrimaryI2tHalf);
    }
    EXPECT_FALSE(PulseWithstood(rules, *steadyOnly.rating, worst));
    const double chosenPulse =
        std::max(*v.switchOn->figures.inrushPrimaryI2tHalf, *v.switchOnZero->figures.inrushPrimaryI2tHalf);
    EXPECT_TRUE(PulseWithstood(rules, *steadyOnly.rating, chosenPulse));
}

}  // namespace

namespace {

// The 100 VA supply above as its page hands it to a curve, held to that
// transformer, each point with its switch-on runs.
SweepBase SoftStartPage()
{
    SweepBase base;
    base.inputs = {Page::Power, 4, RectifierInputs{230, 50, 0.8f, 24, 3, 10000}, {}};
    base.diode = {-1, "定制"};
    return base;
}

std::vector<SweepPointResult> RunSwitchOnCurve(const SweepBase& base, SweepInput input, const std::vector<double>& xs)
{
    SweepOptions options;
    options.input = input;
    options.transformer = Toroid100;
    options.switchOn = true;
    SweepRunner runner(TestWorkers());
    std::vector<SweepPointResult> points(xs.size());
    std::mutex mutex;
    RunSweep(runner, PrepareSweep(base, input, xs), options, [&](const SweepPointResult& point) {
        const std::lock_guard lock(mutex);
        points.at(point.index) = point;
    });
    return points;
}

double WorstPrimaryPeak(const SweepPointResult& point)
{
    double worst = 0.0;
    for (const PointResult& run : point.switchOns)
        worst = std::max(worst, run.figures.inrushPrimaryPeak.value_or(0.0));
    return worst;
}

// A larger soft start takes the inrush down, so the fuse it allows never
// grows; without one the switch-on alone asks for a larger fuse than a
// large part leaves. Each point runs its own part cold at switch-on, after
// the high corner that sets the fuse's steady current.
TEST(SwitchOnCurves, ALargerThermistorLowersTheInrushAndNeverRaisesTheFuse)
{
    const std::vector<double> r25s = {1, 5, 16, 47};
    const std::vector<SweepPointResult> points = RunSwitchOnCurve(SoftStartPage(), SweepInput::ThermistorR25, r25s);
    std::optional<double> fuseBefore;
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(r25s[i]);
        const SweepPointResult& point = points[i];
        ASSERT_TRUE(point.failure.empty()) << point.failure;
        ASSERT_EQ(point.corners.size(), 2u);
        EXPECT_EQ(point.corners.back().corner, "high");
        ASSERT_EQ(point.switchOns.size(), 2u);
        const double n2 = std::pow(point.transformer->emfRms / 230.0, 2);
        for (const PointResult& run : point.switchOns)
            EXPECT_NEAR(run.model.thermistorResistance / n2, r25s[i], 1e-9 * r25s[i]) << run.corner;
        if (i > 0)
            EXPECT_LT(WorstPrimaryPeak(point), 0.9 * WorstPrimaryPeak(points[i - 1]));
        ASSERT_TRUE(point.ratings && point.ratings->fuse);
        const std::optional<double> fuse = point.ratings->primaryFuse;
        if (fuseBefore)
            EXPECT_TRUE(fuse && *fuse <= *fuseBefore) << "the fuse rose past " << *fuseBefore;
        if (fuse)
            fuseBefore = fuse;
        EXPECT_EQ(point.ratings->thermistorR25, r25s[i]);
    }
    const FuseChoice& small = *points.front().ratings->fuse;
    EXPECT_TRUE(small.inrushLimited || small.shortfall == FuseShortfall::InrushBeyondSeries)
        << "the smallest part leaves the switch-on to set the fuse";
    const FuseChoice& large = *points.back().ratings->fuse;
    ASSERT_TRUE(large.rating);
    EXPECT_FALSE(large.inrushLimited) << "the largest part leaves the steady current to set it";
}

// The mains' own resistance limits the inrush as it grows; swept from ideal
// mains it comes without the inductance ideal mains left out.
TEST(SwitchOnCurves, AWeakerMainsLowersTheInrush)
{
    SweepBase base = SoftStartPage();
    base.choices.switchOn.idealMains = true;
    const std::vector<double> ohms = {0, 1, 2};
    const std::vector<SweepPointResult> points = RunSwitchOnCurve(base, SweepInput::MainsResistance, ohms);
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(ohms[i]);
        ASSERT_TRUE(points[i].failure.empty()) << points[i].failure;
        ASSERT_EQ(points[i].switchOns.size(), 2u);
        for (const PointResult& run : points[i].switchOns)
            EXPECT_EQ(run.model.mainsInductance, 0.0) << run.corner;
        const double n2 = std::pow(points[i].transformer->emfRms / 230.0, 2);
        EXPECT_NEAR(points[i].switchOns.front().model.mainsResistance / n2, ohms[i], 1e-9);
        if (i > 0)
            EXPECT_LT(WorstPrimaryPeak(points[i]), 0.99 * WorstPrimaryPeak(points[i - 1]));
    }
    // Values outside the choices' ranges are refused before any run, in words.
    const std::vector<PreparedPoint> refused = PrepareSweep(base, SweepInput::MainsResistance, {-0.5, 101});
    const std::vector<PreparedPoint> tiny = PrepareSweep(base, SweepInput::ThermistorR25, {0.05});
    for (const PreparedPoint* point : {&refused[0], &refused[1], &tiny[0]}) {
        EXPECT_FALSE(point->design);
        EXPECT_NE(point->refusal.find("应在"), std::string::npos) << point->refusal;
    }
}

// A design that chooses its soft start chooses it at each point, the part
// the verification of that design chooses, and is switched on with it cold;
// its corners run with the part at its running resistance, so that the
// point's steady figures are the verification's.
TEST(SwitchOnCurves, ADesignThatChoosesItsSoftStartChoosesItAtEachPoint)
{
    SweepBase base = SoftStartPage();
    base.choices.thermistor.mode = SoftStart::Choose;
    const SweepPointResult point = RunSwitchOnCurve(base, SweepInput::MainsResistance, {0.4}).front();
    ASSERT_TRUE(point.failure.empty()) << point.failure;
    ASSERT_TRUE(point.ratings && point.ratings->thermistorR25);
    const double r25 = *point.ratings->thermistorR25;
    const double n2 = std::pow(point.transformer->emfRms / 230.0, 2);
    for (const PointResult& run : point.switchOns)
        EXPECT_NEAR(run.model.thermistorResistance / n2, r25, 1e-9 * r25) << run.corner;

    const DesignSetup setup(*PrepareSweep(base, SweepInput::MainsResistance, {0.4}).front().design, DefaultSimDefaults());
    WorkerPool pool(TestWorkers());
    const VerificationResult v = RunVerification(setup, Toroid100, pool, false);
    ASSERT_TRUE(v.softStart && v.softStart->r25 && v.ratings);
    EXPECT_EQ(r25, *v.softStart->r25);
    EXPECT_EQ(point.ratings->primaryFuse, v.ratings->primaryFuse);
    ASSERT_TRUE(v.ratings->fuse && point.ratings->fuse);
    EXPECT_EQ(point.ratings->fuse->steadyRms, v.ratings->fuse->steadyRms);
    EXPECT_EQ(point.ratings->thermistorRunning, v.ratings->thermistorRunning);

    DesignInputs withPart = setup.Inputs();
    withPart.thermistor.mode = SoftStart::Fixed;
    withPart.thermistor.r25 = r25;
    const Thermistor part = DesignSetup(withPart, DefaultSimDefaults()).ThermistorOf(r25);
    ASSERT_EQ(point.corners.size(), 2u);
    for (const PointResult& corner : point.corners) {
        SCOPED_TRACE(corner.corner);
        ASSERT_TRUE(corner.completed && corner.figures.primaryRms);
        const double running = RunningResistance(part, *corner.figures.primaryRms);
        EXPECT_LT(running, 0.5 * r25) << "the part runs warm";
        EXPECT_NEAR(corner.model.thermistorResistance / n2, running, 0.01 * running);
        const auto same = std::find_if(v.corners.begin(), v.corners.end(),
                                       [&](const PointResult& c) { return c.corner == corner.corner; });
        ASSERT_NE(same, v.corners.end());
        EXPECT_EQ(corner.model.thermistorResistance, same->model.thermistorResistance);
        for (const auto field : {&Figures::outputDc, &Figures::rippleP2P, &Figures::primaryRms, &Figures::secondaryRms})
            EXPECT_EQ(corner.figures.*field, same->figures.*field);
    }
}

}  // namespace
