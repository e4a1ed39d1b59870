// The switch-on runs checked from outside the model: against a rebuild of
// each reported model in plain ngspice (tests/sim/switchon/make.py), against
// physics a designer can check by hand, and through the fuse rule on whole
// verifications.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sim/verification.h"
#include "simhelpers.h"

namespace {

// Every switch-on run of seven designs (bridge, centre tap at 120 V 60 Hz,
// "±", half-wave EI, 5 VA at a light load, 1500 VA, a fixed 10 Ω soft start
// with its warm restart) as the program reported it, run again through the
// worker: it lasts as long as the reference did and every figure lies within
// 1 % of what plain ngspice measured on the generator's own deck at T/20000.
TEST(SwitchOnRebuild, EveryRunMatchesItsPlainNgspiceRebuildWithinOnePercent)
{
    struct Row {
        std::string name;
        Json reference;
    };
    std::vector<Row> rows;
    std::vector<PointRequest> requests;
    const std::filesystem::path folder = VOLMIRA_SWITCHON_FIXTURES;
    for (const std::string& name : FixtureCases(folder)) {
        const Json models = ReadJson(folder / (name + ".model.json"));
        const Json figures = ReadJson(folder / (name + ".figures.json"));
        for (const auto& [run, given] : models.items()) {
            PointRequest request;
            request.corner = run;
            request.kind = RunKind::SwitchOn;
            request.model = SimModelFromJson(given.at("model"));
            request.context.turnsRatio = given.at("turnsRatio").get<double>();
            request.context.steadyPrimaryPeak = given.at("steadyPrimaryPeak").get<double>();
            requests.push_back(request);
            rows.push_back({name + " " + run, figures.at(run)});
        }
    }
    ASSERT_EQ(rows.size(), 15u);  // seven designs, two runs each, one restart
    WorkerPool pool(TestWorkers());
    const std::vector<PointResult> results = pool.Run(requests);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(rows[k].name);
        const PointResult& r = results[k];
        ASSERT_TRUE(r.completed) << r.messages.back();
        const Json& reference = rows[k].reference;
        EXPECT_NEAR(r.model.windowEnd, reference.at("stopTime").get<double>(), r.model.maxStep);
        for (const char* figure : {"inrushPrimaryPeak", "inrushPrimaryI2tHalf", "inrushPrimaryI2t",
                                   "inrushPrimaryBound", "inrushDiodePeak", "inrushDiodeI2tHalf"}) {
            const double own = reference.at(figure).get<double>();
            const std::optional<double> got = FigureNamed(r.figures, figure);
            ASSERT_TRUE(got) << figure;
            EXPECT_LT(Relative(*got, own), 0.01) << figure << ": " << *got << " against " << own;
        }
    }
}

}  // namespace

namespace {

DesignInputs At230(DesignInputs in)
{
    in.ratedMains = 230.0;
    return in;
}

// The hand bound of a transformer at the design's highest mains: √2·U1max
// over the primary's own, the mains' and the cold soft start's resistance,
// the primary's own being half the winding resistance referred to it.
double HandBound(const DesignSetup& setup, const DesignInputs& in, const TransformerChoice& t, double mainsOhms,
                 double r25)
{
    const double n = t.emfRms / in.ratedMains;
    const double primary = 0.5 * t.windingResistance / (n * n);
    return std::sqrt(2.0) * in.ratedMains * setup.MainsScale(Corner::High) / (primary + mainsOhms + r25);
}

// A core that never leaves its linear range: saturation at the largest
// ratio the inputs allow and no remanence, so that switched on at the
// voltage zero the flux rises to twice its peak at high mains, short of the
// knee. Its primary then carries the capacitor's charging current referred
// through the turns ratio and a magnetising current of at most that flux's,
// twice the no-load current's peak at high mains; nothing more. The
// capacitor's worst case, the switch-on at the voltage peak, stays the
// larger. The default core switched on alike exceeds both: the comparison
// tells a saturating core.
TEST(SwitchOnPhysics, ALinearCoreAddsNoInrushBeyondTheCapacitors)
{
    DesignInputs in = At230(PowerDesign(4, 24.0, 3.0, 10000.0));
    const DesignSetup saturating(in, DefaultSimDefaults());
    in.switchOn.saturationRatio = SwitchOnLimits::SaturationRatio.high;
    in.switchOn.remanence = SwitchOnLimits::Remanence.low;
    const DesignSetup linear(in, DefaultSimDefaults());
    const TransformerChoice t = linear.Transformer(TransformerType::Toroidal, 100, 20, std::nullopt, std::nullopt);
    std::vector<PointRequest> requests = linear.SwitchOnRequests(t, 0.0);
    requests.push_back(saturating.SwitchOnRequests(t, 0.0).back());
    WorkerPool pool(TestWorkers());
    const std::vector<PointResult> runs = pool.Run(requests);
    for (const PointResult& r : runs)
        ASSERT_TRUE(r.completed) << r.messages.back();
    const double n = t.emfRms / in.ratedMains;
    const double noLoadPeak = std::sqrt(2.0) * DefaultCoreDefaults().toroidal.noLoadShare * t.va / in.ratedMains;
    const double magnetising = 2.0 * linear.MainsScale(Corner::High) * noLoadPeak;
    const auto beyondTheCapacitor = [&](const PointResult& r) {
        return *r.figures.inrushPrimaryPeak - (n * *r.inrushPeak + magnetising);
    };
    const PointResult &peak = runs[0], &zero = runs[1], &saturated = runs[2];
    EXPECT_LE(beyondTheCapacitor(zero), 0.0) << "primary " << *zero.figures.inrushPrimaryPeak << " A, secondary "
                                             << *zero.inrushPeak << " A";
    EXPECT_LE(*zero.figures.inrushPrimaryPeak, *peak.figures.inrushPrimaryPeak);
    EXPECT_GT(beyondTheCapacitor(saturated), 0.0);
    EXPECT_GT(*saturated.figures.inrushPrimaryPeak, 2.0 * *peak.figures.inrushPrimaryPeak);
}

// Fully saturated and without inductance the primary is its resistances
// alone: no run's peak may exceed √2·U1max/(R1 + R_mains + R_NTC), and the
// bound reported is the one computed here by hand. Small and large, toroid
// and EI, with and without a soft start and with ideal mains; both runs each.
TEST(SwitchOnPhysics, NoPeakExceedsTheResistiveBound)
{
    struct Case {
        const char* name;
        int circuit;
        TransformerType type;
        double va, secondary, uo, io, microfarad;
        double r25 = 0.0;  // Ω; 0 none
        bool idealMains = false;
    };
    const Case cases[] = {
        {"5 VA toroid, bridge", 4, TransformerType::Toroidal, 5, 12, 12, 0.2, 470},
        {"50 VA EI, half-wave", 2, TransformerType::Ei, 50, 15, 15, 1.0, 4700},
        {"100 VA toroid, 10 ohm soft start", 4, TransformerType::Toroidal, 100, 20, 24, 3, 10000, 10},
        {"1500 VA toroid, ideal mains", 4, TransformerType::Toroidal, 1500, 40, 48, 20, 47000, 0, true},
        {"300 VA EI, centre tap, 5 ohm soft start, ideal mains", 7, TransformerType::Ei, 300, 24, 24, 8, 22000, 5,
         true},
    };
    std::vector<PointRequest> requests;
    std::vector<double> bounds;
    for (const Case& c : cases) {
        DesignInputs in = At230(PowerDesign(c.circuit, c.uo, c.io, c.microfarad));
        in.switchOn.idealMains = c.idealMains;
        if (c.r25 > 0.0) {
            in.thermistor.mode = SoftStart::Fixed;
            in.thermistor.r25 = c.r25;
        }
        const DesignSetup setup(in, DefaultSimDefaults());
        const TransformerChoice t = setup.Transformer(c.type, c.va, c.secondary, std::nullopt, std::nullopt);
        const double bound = HandBound(setup, in, t, c.idealMains ? 0.0 : DefaultCoreDefaults().mainsResistance, c.r25);
        for (const PointRequest& request : setup.SwitchOnRequests(t, 0.0)) {
            requests.push_back(request);
            bounds.push_back(bound);
        }
    }
    WorkerPool pool(TestWorkers());
    const std::vector<PointResult> runs = pool.Run(requests);
    for (std::size_t k = 0; k < runs.size(); ++k) {
        SCOPED_TRACE(std::string(cases[k / 2].name) + " " + runs[k].corner);
        ASSERT_TRUE(runs[k].completed) << runs[k].messages.back();
        const Figures& f = runs[k].figures;
        EXPECT_NEAR(*f.inrushPrimaryBound, bounds[k], 1e-9 * bounds[k]);
        EXPECT_LT(*f.inrushPrimaryPeak, bounds[k]);
    }
}

// Makers quote 25 to 40 times the rated primary current for a toroid's first
// half cycle; a 50 VA toroid at 230 V with the default core and the typical
// regulation, switched on at the voltage zero, lies between the lower figure
// and the resistive bound (near 37 times at 10 % regulation: the winding's
// resistance limits a small toroid's inrush).
TEST(SwitchOnPhysics, ASmallToroidsInrushLiesBetweenTheMakersLowerFigureAndTheBound)
{
    const DesignInputs in = At230(PowerDesign(4, 18.0, 2.0, 4700.0));
    const DesignSetup setup(in, DefaultSimDefaults());
    const TransformerChoice t = setup.Transformer(TransformerType::Toroidal, 50, 15, std::nullopt, std::nullopt);
    WorkerPool pool(TestWorkers());
    const PointResult zero = pool.Run({setup.SwitchOnRequests(t, 0.0).back()}).front();
    ASSERT_TRUE(zero.completed) << zero.messages.back();
    EXPECT_EQ(zero.corner, "switchOnZero");
    const double rated = t.va / in.ratedMains;
    const double peak = *zero.figures.inrushPrimaryPeak, bound = *zero.figures.inrushPrimaryBound;
    EXPECT_GE(peak, 25.0 * rated) << peak / rated << " times S/U1";
    EXPECT_LT(peak, bound) << peak / rated << " times S/U1, the bound " << bound / rated;
}

}  // namespace

namespace {

// The series' rating just below `rating`; none below the smallest.
std::optional<double> RatingBelow(const FuseRules& rules, double rating)
{
    const auto at = std::find(rules.series.begin(), rules.series.end(), rating);
    if (at == rules.series.end() || at == rules.series.begin())
        return std::nullopt;
    return *(at - 1);
}

// The fuse rule through whole verifications: the verification hands it the
// high corner's primary current and the worse switch-on's first half period,
// and the fuse is the smallest of the series that bears both. One design's
// steady current sets it, one's switch-on, one's switch-on leaves none of
// the series, and with "choose" a soft start brings that one back to the
// fuse its steady current needs.
TEST(SwitchOnFuse, TheVerificationChoosesByTheRuleThatBinds)
{
    enum class Binds { Steady, SwitchOn, NoFuse, SoftStart };
    struct Case {
        const char* name;
        DesignInputs in;
        GivenTransformer transformer;
        Binds binds;
    };
    DesignInputs stiff = At230(PowerDesign(4, 24.0, 4.0, 10000.0));
    const GivenTransformer stiffToroid{TransformerType::Toroidal, 200, 20, 5.0, std::nullopt};
    DesignInputs softStarted = stiff;
    softStarted.thermistor.mode = SoftStart::Choose;
    const Case cases[] = {
        {"15 VA EI", At230(PowerDesign(4, 12.0, 0.6, 2200.0)), {TransformerType::Ei, 15, 12, std::nullopt, std::nullopt},
         Binds::Steady},
        {"50 VA toroid", At230(PowerDesign(4, 18.0, 2.0, 4700.0)),
         {TransformerType::Toroidal, 50, 15, std::nullopt, std::nullopt}, Binds::SwitchOn},
        {"200 VA toroid at 5 %", stiff, stiffToroid, Binds::NoFuse},
        {"200 VA toroid at 5 %, soft start chosen", softStarted, stiffToroid, Binds::SoftStart},
    };
    const FuseRules rules = ResolveFuse({}, DefaultSwitchOnDefaults());
    WorkerPool pool(TestWorkers());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DesignSetup setup(c.in, DefaultSimDefaults());
        const VerificationResult v = RunVerification(setup, c.transformer, pool, false);
        ASSERT_FALSE(v.failed);
        ASSERT_TRUE(v.ratings && v.ratings->fuse);
        const FuseChoice& fuse = *v.ratings->fuse;
        EXPECT_EQ(fuse.steadyRms, *v.corners.back().figures.primaryRms);
        EXPECT_EQ(fuse.pulseI2t,
                  std::max(*v.switchOn->figures.inrushPrimaryI2tHalf, *v.switchOnZero->figures.inrushPrimaryI2tHalf));
        ASSERT_TRUE(fuse.steadyRating);
        EXPECT_EQ(v.ratings->primaryFuse, fuse.rating);
        const RequirementCheck* check = VerdictOf(setup, v).Of(RequirementKind::PrimaryFuse);
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->met, fuse.rating.has_value());
        EXPECT_EQ(v.softStart.has_value(), c.binds == Binds::SoftStart);
        if (c.binds == Binds::NoFuse) {
            EXPECT_FALSE(fuse.rating);
            EXPECT_EQ(fuse.shortfall, FuseShortfall::InrushBeyondSeries);
            EXPECT_FALSE(PulseWithstood(rules, rules.series.back(), fuse.pulseI2t));
            continue;
        }
        ASSERT_TRUE(fuse.rating);
        const double rating = *fuse.rating;
        EXPECT_LE(fuse.steadyRms, rules.derating * rating);
        EXPECT_TRUE(PulseWithstood(rules, rating, fuse.pulseI2t));
        const std::optional<double> below = RatingBelow(rules, rating);
        ASSERT_TRUE(below) << "a design whose fuse is the series' smallest shows no rule";
        if (c.binds == Binds::SwitchOn) {
            EXPECT_TRUE(fuse.inrushLimited);
            EXPECT_GT(rating, *fuse.steadyRating);
            EXPECT_LE(fuse.steadyRms, rules.derating * *below);
            EXPECT_FALSE(PulseWithstood(rules, *below, fuse.pulseI2t));
        } else {
            EXPECT_FALSE(fuse.inrushLimited);
            EXPECT_EQ(rating, *fuse.steadyRating);
            EXPECT_GT(fuse.steadyRms, rules.derating * *below);
        }
        if (c.binds == Binds::SoftStart) {
            ASSERT_TRUE(v.softStart->r25);
            EXPECT_EQ(v.ratings->thermistorR25, v.softStart->r25);
            const double n2 = std::pow(v.transformer.emfRms / c.in.ratedMains, 2);
            EXPECT_NEAR(v.switchOnZero->model.thermistorResistance / n2, *v.softStart->r25, 1e-9 * *v.softStart->r25);
        }
    }
}

}  // namespace
