#include <cmath>

#include <gmock/gmock.h>

#include "verify/curvemodel.h"

namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

// A finished point whose rated corner has the headroom given, or a failed one without figures.
SweepPointResult Point(std::size_t index, std::optional<double> headroom, std::optional<double> secondary = {})
{
    SweepPointResult point;
    point.index = index;
    point.x = static_cast<double>(index + 1);
    if (!headroom) {
        point.failure = "仿真不收敛";
        return point;
    }
    for (const char* corner : {"low", "rated", "high"}) {
        PointResult run;
        run.corner = corner;
        run.completed = true;
        run.figures.headroom = *headroom + (std::string(corner) == "low" ? -0.5 : std::string(corner) == "high" ? 0.5 : 0);
        run.figures.secondaryRms = secondary;
        point.corners.push_back(run);
    }
    return point;
}

std::vector<PreparedPoint> Prepared(const std::vector<double>& xs)
{
    std::vector<PreparedPoint> prepared;
    for (const double x : xs) {
        PreparedPoint point;
        point.x = x;
        point.design = DesignInputs{};
        point.quick = QuickNumbers{12.0, x * 0.5, 20.0, 1.0};
        prepared.push_back(point);
    }
    return prepared;
}

CurveSetup Drawing(QString first, QString second = {})
{
    CurveSetup setup;
    setup.results = {std::move(first), std::move(second), QString()};
    return setup;
}

// Six points: the headroom falls below zero between the second and the
// fourth, across a point the simulation failed, and rises above it between
// the fifth and the sixth; the last point has not arrived.
class CurveModelRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.Start(Drawing(QStringLiteral("headroom")), Prepared({1, 2, 3, 4, 5, 6, 7}), true, false, std::nullopt);
        const std::optional<double> headroom[] = {2, 1, std::nullopt, -1, -3, 1};
        for (std::size_t i = 0; i < std::size(headroom); ++i)
            EXPECT_TRUE(model.Take(Point(i, headroom[i])));
    }
    CurveModel model;
};

TEST_F(CurveModelRun, SeriesKeepTheGapsOfFailedAndMissingPoints)
{
    EXPECT_THAT(model.Values(QStringLiteral("headroom"), "rated"),
                ElementsAre(Optional(2.0), Optional(1.0), std::nullopt, Optional(-1.0), Optional(-3.0), Optional(1.0),
                            std::nullopt));
    EXPECT_THAT(model.Values(QStringLiteral("headroom"), "low").front(), Optional(1.5));
    EXPECT_EQ(model.Done(), 6);
    EXPECT_EQ(model.Gaps(), 1);
    EXPECT_FALSE(model.IsGap(1));
    EXPECT_TRUE(model.IsGap(2));
    EXPECT_FALSE(model.IsGap(6)) << "a point not yet simulated is no gap";
    EXPECT_THAT(model.GapText(2).toStdString(), ::testing::HasSubstr("仿真没有结果：仿真不收敛"));
}

TEST_F(CurveModelRun, CrossingsAreNotFoundAcrossAGap)
{
    EXPECT_THAT(model.CrossingsOf(QStringLiteral("headroom")), ElementsAre(5.75));
    EXPECT_THAT(model.CrossingsOf(QStringLiteral("headroom"), "low"), ElementsAre(5.875));
    EXPECT_TRUE(model.CrossingsOf(QStringLiteral("rippleP2P")).empty()) << "a result without a requirement";
}

TEST_F(CurveModelRun, TheAxisSpansTheCurveAndItsRequirement)
{
    const CurveAxisSpan left = model.AxisSpan(true);
    EXPECT_EQ(left.values.low, -3);
    EXPECT_EQ(left.values.high, 2);
    EXPECT_THAT(left.levels, ElementsAre(0.0));
    EXPECT_EQ(left.units, QStringList{QStringLiteral("V")});
    EXPECT_TRUE(model.AxisSpan(false).units.isEmpty()) << "one unit needs no right axis";
}

TEST_F(CurveModelRun, ACancelledPointIsNoProgress)
{
    SweepPointResult cancelled = Point(6, std::nullopt);
    cancelled.failure = std::string(CancelledMessage);
    EXPECT_FALSE(model.Take(cancelled));
    EXPECT_EQ(model.Done(), 6);
    EXPECT_EQ(model.Points()[6]->failure, CancelledMessage);
}

TEST_F(CurveModelRun, TheCsvNamesWhyAPointHasNoFigures)
{
    const QStringList lines = model.CsvText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 9) << "a header, seven points and the closing line break";
    EXPECT_EQ(lines[0].count(QLatin1Char(',')), 5) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("1,1.5,2,2.5,,"));
    EXPECT_EQ(lines[3], QStringLiteral("3,,,,,仿真不收敛"));
    EXPECT_EQ(lines[7], QStringLiteral("7,,,,,未算"));
}

TEST_F(CurveModelRun, TheReportPlotDrawsTheCurveAndItsRequirement)
{
    const std::vector<ReportPlot> plots = model.ReportPlots();
    ASSERT_EQ(plots.size(), 1u);
    ASSERT_EQ(plots[0].series.size(), 2u);
    EXPECT_FALSE(plots[0].series[0].requirement);
    EXPECT_TRUE(std::isnan(plots[0].series[0].y[2])) << "the failed point breaks the line";
    EXPECT_TRUE(plots[0].series[1].requirement);
    EXPECT_THAT(plots[0].series[1].y, ::testing::Each(0.0));
    EXPECT_THAT(plots[0].title.toStdString(), ::testing::HasSubstr("越过要求于"));
}

TEST(CurveModel, AReportHasNoCurvesBeforeAPointIsDone)
{
    CurveModel model;
    model.Start(Drawing(QStringLiteral("headroom")), Prepared({1, 2}), true, false, std::nullopt);
    EXPECT_TRUE(model.ReportPlots().empty());
}

TEST(CurveModel, TheRatedCurrentIsARequirementOnlyOfAHeldTransformer)
{
    GivenTransformer held;
    held.va = 24;
    held.secondaryVoltage = 12;
    struct Case {
        const char* what;
        bool resize;
        bool centreTap;
        std::optional<GivenTransformer> transformer;
        std::optional<double> level;
    } cases[] = {
        {"held", false, false, held, 2.0},
        {"held, centre-tapped", false, true, held, 1.0},
        {"sized at every point", true, false, held, std::nullopt},
        {"not yet sized", false, false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        CurveSetup setup = Drawing(QStringLiteral("secondaryRms"));
        setup.resize = c.resize;
        CurveModel model;
        model.Start(setup, Prepared({1, 2}), false, c.centreTap, c.transformer);
        EXPECT_EQ(model.RequirementLevel(QStringLiteral("secondaryRms")), c.level) << c.what;
    }
}

TEST(CurveModel, TheRightAxisCarriesTheOtherUnits)
{
    CurveModel model;
    model.Start(Drawing(QStringLiteral("headroom"), QStringLiteral("secondaryRms")), Prepared({1, 2}), true, false,
                std::nullopt);
    model.Take(Point(0, 1.0, 0.4));
    model.Take(Point(1, 2.0, 0.6));
    EXPECT_FALSE(model.OnLeft(QStringLiteral("secondaryRms")));
    const CurveAxisSpan right = model.AxisSpan(false);
    EXPECT_EQ(right.units, QStringList{QStringLiteral("A")});
    // The quick method's counterpart (half the input here) is drawn on the same axis.
    EXPECT_EQ(right.values.low, 0.4);
    EXPECT_EQ(right.values.high, 1.0);
}

TEST(CurveModel, ThePowerPageDrawsNoHeadroom)
{
    CurveModel model;
    model.Start(Drawing(QStringLiteral("headroom"), QStringLiteral("rippleP2P")), Prepared({1, 2}), false, false,
                std::nullopt);
    EXPECT_THAT(model.DrawnResults(), ElementsAre(QStringLiteral("rippleP2P")));
}

TEST(CurveModel, ALogarithmicSweepNeedsPositiveInputs)
{
    CurveSetup setup = Drawing(QStringLiteral("rippleP2P"));
    setup.spacing = SweepSpacing::Logarithmic;
    CurveModel model;
    model.Start(setup, Prepared({10, 100, 1000}), true, false, std::nullopt);
    EXPECT_TRUE(model.Logarithmic());
    EXPECT_THAT(model.AxisXs(), ElementsAre(1.0, 2.0, 3.0));
    model.Start(setup, Prepared({0, 100}), true, false, std::nullopt);
    EXPECT_FALSE(model.Logarithmic());
    EXPECT_THAT(model.AxisXs(), ElementsAre(0.0, 100.0));
}

// A point's switch-on runs: at the voltage peak and at its zero, with their
// primary peaks, and the fuse the ratings chose for its pulse (none when the
// series has none that bears it).
SweepPointResult SwitchedOn(std::size_t index, double peakRun, double zeroRun, double pulseI2t)
{
    SweepPointResult point = Point(index, 1.0);
    for (const auto& [corner, peak] : {std::pair{"switchOn", peakRun}, std::pair{"switchOnZero", zeroRun}}) {
        PointResult run;
        run.corner = corner;
        run.completed = true;
        run.figures.inrushPrimaryPeak = peak;
        point.switchOns.push_back(run);
    }
    point.ratings = Ratings{};
    point.ratings->fuse = ChooseFuse(0.5, pulseI2t, ResolveFuse({}, DefaultSwitchOnDefaults()));
    point.ratings->primaryFuse = point.ratings->fuse->rating;
    return point;
}

// The inrush is the worse switch-on run's, the fuse the ratings' own; both
// are a point's one value, drawn as its line even with all corners, and a
// point whose pulse no fuse of the series bears is a gap that says why.
TEST(CurveModel, SwitchOnResultsAreTheWorstRunAndTheChosenFuse)
{
    CurveSetup setup = Drawing(QStringLiteral("inrushPrimaryPeak"), QStringLiteral("primaryFuse"));
    setup.allCorners = true;
    CurveModel model;
    model.Start(setup, Prepared({1, 2}), false, false, std::nullopt);
    EXPECT_TRUE(model.NeedsSwitchOn());
    model.Take(SwitchedOn(0, 6.0, 18.0, 1.0));
    SweepPointResult beyond = SwitchedOn(1, 9.0, 4.0, 1000.0);
    beyond.switchOns.back().completed = false;  // a failed run shows nothing
    model.Take(beyond);

    EXPECT_THAT(model.Values(QStringLiteral("inrushPrimaryPeak"), "rated"), ElementsAre(Optional(18.0), Optional(9.0)));
    EXPECT_THAT(model.Values(QStringLiteral("primaryFuse"), "rated"), ElementsAre(Optional(2.0), std::nullopt));
    for (const char* corner : {"low", "high"})
        for (const char* key : {"inrushPrimaryPeak", "primaryFuse"})
            EXPECT_THAT(model.Values(QString::fromLatin1(key), corner), ::testing::Each(std::nullopt))
                << key << " at " << corner;

    const QString why = QString::fromStdString(FuseWords(*beyond.ratings->fuse));
    EXPECT_FALSE(model.IsGap(0));
    EXPECT_TRUE(model.IsGap(1));
    EXPECT_EQ(model.Gaps(), 1);
    EXPECT_TRUE(model.GapText(1).contains(why)) << model.GapText(1).toStdString();
    EXPECT_TRUE(model.PointText(1).contains(why)) << model.PointText(1).toStdString();
    const QStringList lines = model.CsvText().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[2].endsWith(QString(why).replace(QLatin1Char(','), QStringLiteral("，")))) << lines[2].toStdString();
    EXPECT_FALSE(lines[1].contains(QStringLiteral("保险丝"))) << "a fuse chosen needs no note";

    // The steady results alone make no switch-on runs.
    model.Start(Drawing(QStringLiteral("secondaryRms"), QStringLiteral("rippleP2P")), Prepared({1, 2}), false, false,
                std::nullopt);
    EXPECT_FALSE(model.NeedsSwitchOn());
}

}  // namespace
