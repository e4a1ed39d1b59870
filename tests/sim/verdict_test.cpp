#include <gtest/gtest.h>

#include <set>

#include "sim/figuretable.h"
#include "sim/simdefaults.h"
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
         {At("low", Output(10, 1.2)), At("rated", Output(12, 1.0)), At("high", Output(14, 0.99))},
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
            if (!check.judged)
                continue;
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

// The checks past the output and the headroom: the current at high mains,
// the regulator's largest input, the diode series' currents (each a
// failure) and a half-wave winding's DC on a toroid (a warning only).
TEST(Verdict, JudgesTheDesignersChecks)
{
    Requirements regulated = Regulated();
    regulated.ratedCurrent = 1.0;
    regulated.regulatorInputLimit = 40.0;
    regulated.diodeSeries = "1N4000系列";
    regulated.diodeAverageLimit = 1.0;
    regulated.diodeSurgeLimit = 30.0;
    Requirements halfWave = Power(12, 1.0);
    halfWave.ungappedHalfWave = true;
    auto ratings = [](double noLoadPeak, double average, double surge) {
        Ratings r;
        r.capacitorNoLoadPeak = noLoadPeak;
        r.diodeAverage = average;
        r.diodeSurge = surge;
        return r;
    };
    auto current = [](double rated, double high) {
        Figures r = Headroom(1), h = Headroom(2);
        r.secondaryRms = rated;
        h.secondaryRms = high;
        return std::vector<PointResult>{At("low", Headroom(0.5)), At("rated", r), At("high", h)};
    };
    Figures halfWaveRated = Output(12.5, 0.9);
    halfWaveRated.diodeAverage = 0.5;
    struct Case {
        const char* what;
        Requirements requirements;
        std::vector<PointResult> runs;
        Ratings ratings;
        std::vector<RequirementKind> failing;
        std::vector<std::string> reasons;
        bool met;
    };
    const Case cases[] = {
        {"every check holds", regulated, current(0.9, 0.99), ratings(39.9, 0.9, 29), {}, {}, true},
        {"the current at high mains only", regulated, current(0.9, 1.08), ratings(30, 0.5, 10),
         {RequirementKind::SecondaryCurrentHigh}, {"最高电网时次级电流超过变压器额定电流 1.00 A"}, false},
        {"a no-load peak above the regulator's input", regulated, current(0.9, 0.95), ratings(49.3, 0.5, 10),
         {RequirementKind::RegulatorInput}, {"最高电网空载时稳压器输入 49.3 V，超过其输入电压上限 40.0 V"}, false},
        {"an inrush above the series' surge", regulated, current(0.9, 0.95), ratings(30, 0.5, 70),
         {RequirementKind::DiodeSurge}, {"接通时整流管浪涌电流 70.0 A，超过1N4000系列的 IFSM 30.0 A"}, false},
        {"an average above the series' IF(AV)", regulated, current(0.9, 0.95), ratings(30, 1.2, 10),
         {RequirementKind::DiodeAverage}, {"整流管平均电流应不小于 1.20 A，超过1N4000系列的 IF(AV) 1.00 A"}, false},
        {"a half-wave winding on a toroid warns", halfWave, {At("rated", halfWaveRated), At("high", Output(13, 0.95))},
         Ratings{},
         {RequirementKind::CoreMagnetisation},
         {"半波电路的绕组直流 0.500 A 使无气隙的环形铁心单向磁化；建议改用 EI 铁心或全波电路"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Verdict verdict = Judge(c.requirements, c.runs, &c.ratings);
        EXPECT_EQ(verdict.Met(), c.met);
        std::vector<std::string> reasons;
        for (const RequirementCheck& check : verdict.checks) {
            EXPECT_TRUE(check.judged) << RequirementKindName(check.kind);
            const bool expectedToFail =
                std::find(c.failing.begin(), c.failing.end(), check.kind) != c.failing.end();
            EXPECT_EQ(!check.met, expectedToFail) << RequirementKindName(check.kind);
            if (!check.met)
                reasons.push_back(check.reason);
        }
        EXPECT_EQ(reasons, c.reasons);
    }
    // A warning marks no figure row as failed.
    const Verdict warned = Judge(halfWave, {At("rated", halfWaveRated)});
    EXPECT_EQ(warned.FailureOf("diodeAverage"), nullptr);
    // Without ratings the parts are not judged.
    for (const RequirementCheck& check : Judge(regulated, current(0.9, 0.95)).checks)
        EXPECT_TRUE(check.kind != RequirementKind::RegulatorInput && check.kind != RequirementKind::DiodeSurge &&
                    check.kind != RequirementKind::DiodeAverage);
}

// The heat-and-life checks at every corner: no heat sink would do is a
// failure, even beside a chosen one; a chosen one too small, the ripple and
// the diodes' junction are warnings unless the junction is made a
// requirement; the life is judged only when it is one. Runs without the
// figures judge none of them.
TEST(Verdict, JudgesHeatAndLife)
{
    auto runs = [](double low, double high, double life, double diode) {
        std::vector<PointResult> r;
        for (const auto& [name, sink] : {std::pair{"low", low}, std::pair{"rated", (low + high) / 2}, std::pair{"high", high}}) {
            Figures f = Headroom(1);
            f.heatSinkRequired = sink;
            f.capacitorRippleEffective = 1.0;
            f.capacitorLife = life;
            f.diodeJunction = diode;
            r.push_back(At(name, f));
        }
        return r;
    };
    Requirements base = Regulated();
    base.allowedRipple = 1.5;
    base.targetLife = 50000;
    base.diodeTjMax = 150;
    base.regulatorJunctionLimit = 115;
    Requirements chosen = base;
    chosen.heatSink = 3.0;
    Requirements strict = chosen;
    strict.junctionRequired = true;
    strict.lifeRequired = true;
    using K = RequirementKind;
    struct Case {
        const char* what;
        Requirements requirements;
        std::vector<PointResult> runs;
        std::vector<K> failing, warned;
        std::vector<std::string> reasons;
    };
    const Case cases[] = {
        {"all within", chosen, runs(9, 4, 80000, 90), {}, {}, {}},
        {"no heat sink would do", chosen, runs(2, -1.38, 80000, 90), {K::RegulatorHeat}, {},
         {"稳压器耗散太大，封装散热能力不足：即使理想散热器结温也超过 115 °C；减小压差、换变压器或加预稳压"}},
        {"the chosen heat sink is too small", chosen, runs(9, 2.5, 80000, 90), {}, {K::RegulatorHeat},
         {"所选散热器 θSA 3.00 K/W 不够：需要不大于 2.50 K/W"}},
        {"a hot diode warns", base, runs(9, 4, 80000, 160), {}, {K::DiodeJunction},
         {"整流管结温 160 °C，超过最高结温 150 °C"}},
        {"made requirements, they fail", strict, runs(9, 2.5, 20000, 160),
         {K::RegulatorHeat, K::CapacitorLife, K::DiodeJunction}, {},
         {"所选散热器 θSA 3.00 K/W 不够：需要不大于 2.50 K/W", "电容寿命 20000 h，短于目标寿命 50000 h",
          "整流管结温 160 °C，超过最高结温 150 °C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Verdict verdict = Judge(c.requirements, c.runs);
        std::vector<std::string> reasons;
        for (const RequirementCheck& check : verdict.checks) {
            const bool fails = std::find(c.failing.begin(), c.failing.end(), check.kind) != c.failing.end();
            const bool warns = std::find(c.warned.begin(), c.warned.end(), check.kind) != c.warned.end();
            EXPECT_EQ(!check.met, fails || warns) << RequirementKindName(check.kind);
            EXPECT_EQ(!check.met && check.warning, warns) << RequirementKindName(check.kind);
            if (!check.met)
                reasons.push_back(check.reason);
        }
        EXPECT_EQ(reasons, c.reasons);
        EXPECT_EQ(verdict.Met(), c.failing.empty());
    }
    for (const RequirementCheck& check : Judge(strict, {At("low", Headroom(1))}).checks)
        EXPECT_TRUE(check.kind == K::Headroom) << RequirementKindName(check.kind);
}

// What a page's setup asks: the regulator's input limit by type and Uo (or
// given), the diode series' currents (none for an entered drop), the
// half-wave warning on a toroid only.
TEST(Verdict, RequirementsFollowTheDesignsChoices)
{
    struct Case {
        const char* what;
        Page page;
        int circuit;
        double uo;
        RegulatorType regulator;
        std::optional<double> givenLimit;
        std::string series;
        TransformerType core;
        std::optional<double> limit;
        std::optional<double> average, surge;
        bool halfWave;
    };
    const Case cases[] = {
        {"fixed up to 18 V", Page::Regulated, 0, 18, RegulatorType::Fixed, {}, "", TransformerType::Toroidal, 35.0, {}, {}, false},
        {"fixed above 18 V", Page::Regulated, 0, 24, RegulatorType::Fixed, {}, "1N4000系列", TransformerType::Toroidal, 40.0, 1.0, 30.0, false},
        {"adjustable: Uo + 40 V", Page::Regulated, 0, 24, RegulatorType::Adjustable, {}, "1N5400系列", TransformerType::Ei, 64.0, 3.0, 200.0, false},
        {"a given limit", Page::Regulated, 3, 5, RegulatorType::Fixed, 30.0, "", TransformerType::Toroidal, 30.0, {}, {}, false},
        {"half-wave on a toroid", Page::Power, 2, 12, RegulatorType::Fixed, {}, "1N4000系列", TransformerType::Toroidal, {}, 1.0, 30.0, true},
        {"half-wave on an EI core", Page::Power, 2, 12, RegulatorType::Fixed, {}, "", TransformerType::Ei, {}, {}, {}, false},
        {"no rectifier, no diode", Page::Power, 0, 12, RegulatorType::Fixed, {}, "1N4000系列", TransformerType::Toroidal, {}, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesignInputs inputs;
        inputs.page = c.page;
        inputs.circuit = c.circuit;
        inputs.ratedMains = 220, inputs.lowestMains = 198, inputs.frequency = 50, inputs.diodeDrop = 0.7;
        inputs.regulatorDropout = 2, inputs.outputVoltage = c.uo, inputs.outputCurrent = 0.5;
        inputs.capacitanceMicrofarad = 2200, inputs.quickSecondaryVoltage = c.uo, inputs.quickTransformerPower = 20;
        inputs.regulator = c.regulator;
        inputs.regulatorInputLimit = c.givenLimit;
        inputs.diodeSeries = c.series;
        const DesignSetup setup(inputs, DefaultSimDefaults());
        const Requirements r = RequirementsOf(setup, setup.Transformer(c.core, 20, c.uo, std::nullopt, std::nullopt));
        EXPECT_EQ(r.regulatorInputLimit, c.limit);
        EXPECT_EQ(r.diodeAverageLimit, c.average);
        EXPECT_EQ(r.diodeSurgeLimit, c.surge);
        EXPECT_EQ(r.ungappedHalfWave, c.halfWave);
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
              (K{"outputDc", "rippleP2P", "capacitorMin", "headroom", "secondaryRms", "transformerVA",
                 "regulatorDissipation", "heatSinkRequired", "regulatorJunction", "capacitorRippleEffective",
                 "capacitorCoreTemperature", "capacitorLife", "capacitorRatingNeeded", "diodeDissipation",
                 "diodeJunction", "copperLossRatio"}));
    // The power page has no regulator; an AC output no diodes and no capacitor.
    EXPECT_EQ(keysOf(CsvFigures(false, false)),
              (K{"outputDc", "rippleP2P", "capacitorMin", "secondaryRms", "transformerVA", "capacitorRippleEffective",
                 "capacitorCoreTemperature", "capacitorLife", "capacitorRatingNeeded", "diodeDissipation",
                 "diodeJunction", "copperLossRatio"}));
    EXPECT_EQ(keysOf(CsvFigures(false, true)), (K{"outputRms", "secondaryRms", "transformerVA", "copperLossRatio"}));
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
