#include <gtest/gtest.h>

#include <set>

#include "sim/figuretable.h"
#include "sim/verdict.h"

namespace {

PointResult At(const char* corner, Figures figures, bool completed = true)
{
    PointResult r;
    r.corner = corner;
    r.completed = completed;
    r.figures = std::move(figures);
    return r;
}

Figures Output(double dc, double current)
{
    Figures f;
    f.outputDc = dc;
    f.secondaryRms = current;
    return f;
}

Figures Headroom(double low, std::vector<double> rails = {})
{
    Figures f;
    f.headroom = low;
    for (double h : rails) {
        RailFigures rail;
        rail.headroom = h;
        f.rails.push_back(rail);
    }
    return f;
}

Requirements Power(double uo, double ratedCurrent)
{
    Requirements r;
    r.outputVoltage = uo;
    r.ratedCurrent = ratedCurrent;
    return r;
}

Requirements Regulated()
{
    Requirements r;
    r.regulated = true;
    return r;
}

}  // namespace

// The output and the current are judged at rated mains only; the headroom
// at every corner, the first one below zero named.
TEST(Verdict, JudgesEachRequirementAtItsCorners)
{
    struct Case {
        const char* what;
        Requirements requirements;
        std::vector<PointResult> runs;
        std::vector<std::pair<std::string_view, int>> failing;  // figure, rail
        std::vector<std::string> reasons;
    };
    const Case cases[] = {
        {"power page meets",
         Power(12, 1.0),
         {At("low", Output(10, 1.2)), At("rated", Output(12, 1.0)), At("high", Output(14, 1.3))},
         {},
         {}},
        {"output below Uo at rated mains",
         Power(12, 1.0),
         {At("rated", Output(11.9, 0.5))},
         {{"outputDc", -1}},
         {"额定电网时输出电压低于 Uo = 12.0 V"}},
        {"current above its rating",
         Power(12, 0.75),
         {At("rated", Output(12.5, 0.8))},
         {{"secondaryRms", -1}},
         {"额定电网时次级电流超过变压器额定电流 0.750 A"}},
        {"headroom lost at high mains only",
         Regulated(),
         {At("low", Headroom(0.5)), At("rated", Headroom(0)), At("high", Headroom(-0.1))},
         {{"headroom", -1}},
         {"稳压余量低于零：稳压器在最高电网时失去调整"}},
        {"a failed run judges nothing",
         Regulated(),
         {At("low", Headroom(-3), false), At("rated", Headroom(1))},
         {},
         {}},
        {"the negative rail of a ± supply",
         Regulated(),
         {At("low", Headroom(-0.2, {0.4, -0.2})), At("rated", Headroom(1, {1, 1}))},
         {{"headroom", -1}, {"headroom", 1}},
         {"稳压余量低于零：稳压器在最低电网时失去调整", "稳压余量低于零：− 轨的稳压器失去调整"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Verdict verdict = Judge(c.requirements, c.runs);
        EXPECT_EQ(verdict.Met(), c.failing.empty());
        std::vector<std::string> reasons;
        for (const RequirementCheck& check : verdict.checks) {
            const bool expectedToFail =
                std::find(c.failing.begin(), c.failing.end(), std::pair{check.figure, check.rail}) != c.failing.end();
            EXPECT_EQ(!check.met, expectedToFail) << check.figure << " rail " << check.rail;
            EXPECT_EQ(verdict.FailureOf(check.figure, check.rail) != nullptr, expectedToFail);
            if (!check.met)
                reasons.push_back(check.reason);
        }
        EXPECT_EQ(reasons, c.reasons);
    }
}

TEST(Verdict, LevelsAreTheRequirementsBounds)
{
    EXPECT_EQ(Regulated().LevelOf("headroom"), 0.0);
    EXPECT_FALSE(Regulated().LevelOf("outputDc"));
    const Requirements power = Power(12, 2.5);
    EXPECT_EQ(power.LevelOf("outputDc"), 12.0);
    EXPECT_EQ(power.LevelOf("secondaryRms"), 2.5);
    EXPECT_FALSE(power.LevelOf("headroom"));
    EXPECT_FALSE(Power(12, 0).LevelOf("secondaryRms"));  // no rating known
}

// Every run figure survives the document's JSON, and every reader's list
// is drawn from rows that exist on that page.
TEST(FigureTable, RowsAreWholeAndReadersAgree)
{
    Figures f;
    double value = 1.0;
    std::set<std::string_view> keys;
    for (const FigureRow& row : FigureTable()) {
        EXPECT_TRUE(keys.insert(row.key).second) << row.key;
        if (row.field)
            f.*row.field = value += 0.25;
    }
    const Figures back = FiguresFromJson(ToJson(f), Json());
    for (const FigureRow& row : FigureTable())
        if (row.field)
            EXPECT_EQ(back.*row.field, f.*row.field) << row.key;

    auto keysOf = [](const std::vector<const FigureRow*>& rows) {
        std::vector<std::string_view> k;
        for (const FigureRow* row : rows)
            k.push_back(row->key);
        return k;
    };
    using K = std::vector<std::string_view>;
    EXPECT_EQ(keysOf(CsvFigures(true, false)),
              (K{"outputDc", "rippleP2P", "capacitorMin", "headroom", "secondaryRms", "transformerVA"}));
    EXPECT_EQ(keysOf(CsvFigures(false, false)),
              (K{"outputDc", "rippleP2P", "capacitorMin", "secondaryRms", "transformerVA"}));
    EXPECT_EQ(keysOf(CsvFigures(false, true)), (K{"outputRms", "secondaryRms", "transformerVA"}));
    for (const FigureRow* row : CurveFigures(false))
        EXPECT_TRUE(row->power && row->key != "headroom") << row->key;
    EXPECT_EQ(TableFigures().front()->key, "outputDc");
    EXPECT_EQ(TableFigures()[5]->key, "headroom");
}

namespace {

TEST(RatedWindingCurrent, ACentreTappedWindingCarriesHalfTheRatingPerHalf)
{
    EXPECT_DOUBLE_EQ(RatedWindingCurrent(30, 10, 1), 3.0);
    EXPECT_DOUBLE_EQ(RatedWindingCurrent(30, 10, 2), 1.5);
    EXPECT_DOUBLE_EQ(RatedWindingCurrent(30, 0, 1), 0.0);
}

}  // namespace
