#include <gtest/gtest.h>

#include "calc/circuitcatalogue.h"
#include "report/verifytable.h"
#include "sim/figuretable.h"
#include "sim/simdefaults.h"

namespace {

// A corner's run with figures by their keys.
PointResult CornerRun(const char* corner, std::initializer_list<std::pair<const char*, double>> figures,
                bool completed = true)
{
    PointResult run;
    run.corner = corner;
    run.completed = completed;
    for (const auto& [key, value] : figures)
        run.figures.*(FigureRowOf(key)->field) = value;
    return run;
}

// The runs of a design with the verdict of `requirements` on them.
VerifiedDesign Verified(std::vector<PointResult> corners, const Requirements& requirements = {})
{
    VerifiedDesign design;
    design.verdict = Judge(requirements, corners);
    design.result.corners = std::move(corners);
    return design;
}

const std::vector<QString>* RowOf(const VerifyTable& table, const QString& label, std::size_t* index = nullptr)
{
    for (std::size_t i = 0; i < table.table.rows.size(); ++i) {
        if (table.table.rows[i][0] == label) {
            if (index)
                *index = i;
            return &table.table.rows[i];
        }
    }
    return nullptr;
}

TEST(ThreeSignificant, KeepsThreeDigitsRoundingHalfAwayFromZero)
{
    const std::pair<double, const char*> cases[] = {
        {123.4, "123"}, {12.34, "12.3"}, {1.234, "1.23"}, {0.1234, "0.123"}, {0.01234, "0.0123"},
        {1.235, "1.24"}, {-11.96, "-12.0"}, {0, "0"}, {1234.5, "1235"}, {0.000012, "1.2e-05"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ThreeSignificant(value).toStdString(), text) << value;
    EXPECT_TRUE(ThreeSignificant(std::nullopt).isEmpty());
}

TEST(VerifyTable, CornersQuickFiguresDifferencesAndFailedRequirements)
{
    Requirements requirements;
    requirements.regulated = true;
    requirements.ratedCurrent = RatedWindingCurrent(15, 10.1, 1);
    VerifiedDesign design = Verified(
        {CornerRun("low", {{"outputDc", 11.2}, {"rippleP2P", 1.31}, {"secondaryRms", 1.71}, {"headroom", -0.35}}),
         CornerRun("rated", {{"outputDc", 12.4}, {"rippleP2P", 1.2}, {"secondaryRms", 1.84}, {"headroom", 0.52},
                       {"transformerVA", 18.6}}),
         CornerRun("high", {{"outputDc", 99}}, false)},
        requirements);
    design.result.corners[2].messages = {"Timestep too small"};
    design.result.transformer.secondaryVoltage = 10.1;
    design.result.transformer.va = 15;
    design.quick.figures.secondaryVoltage = QuickFigure{9.85, QStringLiteral("9.85")};
    design.quick.figures.secondaryCurrent = QuickFigure{1.6, QStringLiteral("1.60")};
    design.quick.figures.ripple = QuickFigure{1.5, QStringLiteral("1.50")};
    const VerifyTable table = BuildVerifyTable(design);
    ASSERT_EQ(table.table.header.size(), 6u);
    EXPECT_EQ(table.table.header[1], QStringLiteral("快速估算"));
    EXPECT_EQ(table.table.header[5], QStringLiteral("差值"));

    const auto* u2 = RowOf(table, QStringLiteral("次级电压 U2 (V)"));
    ASSERT_NE(u2, nullptr);
    EXPECT_EQ((*u2)[1], QStringLiteral("9.85"));
    EXPECT_EQ((*u2)[3], QStringLiteral("10.1"));
    EXPECT_EQ((*u2)[5], QStringLiteral("+2.5 %"));

    std::size_t i2Index = 0;
    const auto* i2 = RowOf(table, QStringLiteral("次级电流 I2 (A)"), &i2Index);
    ASSERT_NE(i2, nullptr);
    EXPECT_EQ(*i2, (std::vector<QString>{QStringLiteral("次级电流 I2 (A)"), QStringLiteral("1.60"),
                                         QStringLiteral("1.71"), QStringLiteral("1.84"), QString(),
                                         QStringLiteral("+15.0 %")}));
    // 15 VA at 10.1 V is rated 1.49 A, which the rated corner exceeds.
    EXPECT_TRUE(table.table.flagged[i2Index]);
    EXPECT_TRUE(table.reasons[i2Index].contains(QStringLiteral("1.49")));

    std::size_t rippleIndex = 0;
    const auto* ripple = RowOf(table, QStringLiteral("纹波电压(峰-峰) Upp (V)"), &rippleIndex);
    ASSERT_NE(ripple, nullptr);
    EXPECT_EQ((*ripple)[5], QStringLiteral("-20.0 %"));
    EXPECT_FALSE(table.table.flagged[rippleIndex]);

    std::size_t headroomIndex = 0;
    ASSERT_NE(RowOf(table, QStringLiteral("稳压余量 (V)"), &headroomIndex), nullptr);
    EXPECT_TRUE(table.table.flagged[headroomIndex]);
    EXPECT_TRUE(table.reasons[headroomIndex].contains(QStringLiteral("最低电网")));

    // A failed corner shows no number; a figure no corner has gets no row.
    const auto* dc = RowOf(table, QStringLiteral("输出直流电压 Uo (V)"));
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE((*dc)[4].isEmpty());
    EXPECT_EQ(RowOf(table, QStringLiteral("整流管峰值电流 (A)")), nullptr);
}

// The power page asks for Uo at rated mains; only the rated corner counts.
TEST(VerifyTable, AnOutputBelowUoAtRatedMainsIsAFailedRequirement)
{
    for (const auto& [rated, failed] : {std::pair{11.6, true}, std::pair{12.0, false}}) {
        Requirements power;
        power.outputVoltage = 12;
        const VerifyTable table = BuildVerifyTable(Verified(
            {CornerRun("low", {{"outputDc", 10.5}}), CornerRun("high", {{"outputDc", 13.9}}), CornerRun("rated", {{"outputDc", rated}})},
            power));
        std::size_t index = 0;
        ASSERT_NE(RowOf(table, QStringLiteral("输出直流电压 Uo (V)"), &index), nullptr);
        EXPECT_EQ(table.table.flagged[index], failed) << rated;
        if (failed)
            EXPECT_EQ(table.reasons[index], QStringLiteral("额定电网时输出电压低于 Uo = 12.0 V"));
    }
}

TEST(VerifyTable, DualRailsHaveAHeadroomRowEach)
{
    PointResult low = CornerRun("low", {{"headroom", 0.2}});
    for (const double headroom : {0.4, -0.1}) {
        RailFigures rail;
        rail.headroom = headroom;
        low.figures.rails.push_back(rail);
    }
    VerifiedDesign design = Verified({low});
    design.result.transformer.secondaryVoltage = 15;
    design.result.transformer.va = 50;
    design.centreTap = true;
    const VerifyTable table = BuildVerifyTable(design);
    // The transformer's voltage per half, written as the page writes it.
    const auto* u2 = RowOf(table, QStringLiteral("次级电压 U2 (V)"));
    ASSERT_NE(u2, nullptr);
    EXPECT_EQ((*u2)[3], QStringLiteral("2×15.0"));
    std::size_t plus = 0, minus = 0;
    ASSERT_NE(RowOf(table, QStringLiteral("稳压余量 + 轨 (V)"), &plus), nullptr);
    ASSERT_NE(RowOf(table, QStringLiteral("稳压余量 − 轨 (V)"), &minus), nullptr);
    EXPECT_FALSE(table.table.flagged[plus]);
    EXPECT_TRUE(table.table.flagged[minus]);
}

// Each corner's column says the mains and the capacitor it ran with; a
// corner that did not run is headed by its name alone.
TEST(VerifyTable, CornerHeadingsCarryMainsAndCapacitance)
{
    struct Case {
        const char* name;
        std::vector<const char*> runs;
        std::array<CornerConditions, 3> conditions;
        const char* headings[3];
    };
    const Case cases[] = {
        {"capacitor filter",
         {"low", "rated", "high"},
         {CornerConditions{198, -20}, CornerConditions{220, 0}, CornerConditions{242.00000000000003, 80}},
         {"最低电网 198 V, C −20 %", "额定 220 V, C ±0 %", "最高电网 242 V, C +80 %"}},
        {"no capacitor, 115 V mains",
         {"high", "low", "rated"},
         {CornerConditions{103.5, {}}, CornerConditions{115, {}}, CornerConditions{126.5, {}}},
         {"最低电网 103.5 V", "额定 115 V", "最高电网 126.5 V"}},
        {"no corners",
         {},
         {CornerConditions{198, -20}, CornerConditions{220, 0}, CornerConditions{242, 80}},
         {"最低电网", "额定", "最高电网"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PointResult> runs;
        for (const char* corner : c.runs)
            runs.push_back(CornerRun(corner, {}, std::string_view(corner) != "high"));
        VerifiedDesign design = Verified(runs);
        design.conditions = c.conditions;
        const VerifyTable table = BuildVerifyTable(design);
        ASSERT_EQ(table.table.header.size(), 6u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(table.table.header[static_cast<std::size_t>(i) + 2], QString::fromUtf8(c.headings[i]));
    }
}

// The regulated page's filter feeds the regulator: its DC is named so, not Uo.
TEST(VerifyTable, RowsAreNamedByWhatTheyShowOnEachPage)
{
    for (const auto& [regulated, label] : {std::pair{false, "输出直流电压 Uo (V)"}, std::pair{true, "稳压器输入直流电压 (V)"}}) {
        SCOPED_TRACE(regulated ? "regulated" : "power");
        VerifiedDesign design = Verified({CornerRun("rated", {{"outputDc", 21.4}, {"headroom", 7.4}})});
        design.page = regulated ? Page::Regulated : Page::Power;
        const VerifyTable table = BuildVerifyTable(design);
        const auto* dc = RowOf(table, QString::fromUtf8(label));
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ((*dc)[3], QStringLiteral("21.4"));
        for (const auto& row : table.table.rows)
            if (regulated)
                EXPECT_FALSE(row[0].contains(QStringLiteral("Uo"))) << row[0].toStdString();
    }
}

// A verified design is judged where it is made, by what its page asks, and
// its table heads each corner with the conditions the design gave it.
// A failed check no row shows (the regulator's input, from the ratings) and
// a warning each get a line of their own; a warning flags no row.
TEST(VerifyTable, ChecksWithoutARowAndWarningsHaveTheirOwnLines)
{
    Requirements requirements;
    requirements.regulated = true;
    requirements.regulatorInputLimit = 40;
    requirements.ungappedHalfWave = true;
    std::vector<PointResult> corners = {
        CornerRun("low", {{"headroom", 0.5}}), CornerRun("rated", {{"headroom", 1.0}, {"diodeAverage", 0.4}})};
    Ratings ratings;
    ratings.capacitorNoLoadPeak = 49.3;
    VerifiedDesign design;
    design.verdict = Judge(requirements, corners, &ratings);
    design.result.corners = std::move(corners);
    const VerifyTable table = BuildVerifyTable(design);
    EXPECT_EQ(table.unplaced, QStringList{QStringLiteral("最高电网空载时稳压器输入 49.3 V，超过其输入电压上限 40.0 V")});
    ASSERT_EQ(table.warnings.size(), 1);
    EXPECT_TRUE(table.warnings.front().contains(QStringLiteral("0.400 A")));
    EXPECT_TRUE(std::none_of(table.table.flagged.begin(), table.table.flagged.end(), [](bool f) { return f; }));
}

// The switch-on section: a heading that names both runs, then each figure
// of the switch-on rows with the peak run's value beside the zero run's,
// the primary peak's ratio to S/U1 under the peak and the bound beside it;
// a switch-on figure never makes a row among the corners'.
TEST(VerifyTable, TheSwitchOnSectionPutsBothRunsSideBySide)
{
    PointResult rated = CornerRun("rated", {{"outputDc", 12.3}, {"inrushPrimaryPeak", 99}});
    PointResult peak = CornerRun("switchOn", {{"inrushPrimaryPeak", 3.2}, {"inrushPrimaryBound", 8.1},
                                              {"inrushPrimaryI2tHalf", 0.012}, {"inrushPrimaryI2t", 0.021},
                                              {"inrushDiodePeak", 30.1}, {"inrushDiodeI2tHalf", 1.15}});
    peak.inrushPeak = 30.4;
    peak.switchOnCapacitorPeak = 17.2;
    PointResult zero = CornerRun("switchOnZero", {{"inrushPrimaryPeak", 6.4}, {"inrushPrimaryBound", 8.1},
                                                  {"inrushPrimaryI2tHalf", 0.19}, {"inrushPrimaryI2t", 0.2},
                                                  {"inrushDiodePeak", 14.2}});
    zero.inrushPeak = 14.3;
    zero.switchOnCapacitorPeak = 17.1;
    struct Case {
        const char* name;
        bool zeroCompleted;
        double va;
        std::vector<std::vector<QString>> rows;  // under the heading: caption, peak run, zero run
    };
    const auto q = [](const char* text) { return QString::fromUtf8(text); };
    const Case cases[] = {
        {"both runs",
         true,
         40,
         {{q("初级电流峰值 (A)"), q("3.20"), q("6.40")},
          {q("初级峰值 / 额定初级电流 S/U1"), q("17.6"), q("35.2")},
          {q("初级峰值上限（仅计电阻）(A)"), q("8.10"), q("8.10")},
          {q("初级 I²t（首个半周期）(A²s)"), q("0.0120"), q("0.190")},
          {q("初级 I²t（整个接通过程）(A²s)"), q("0.0210"), q("0.200")},
          {q("次级电流峰值 (A)"), q("30.4"), q("14.3")},
          {q("整流管峰值电流 (A)"), q("30.1"), q("14.2")},
          {q("整流管 I²t（首个半周期）(A²s)"), q("1.15"), QString()},
          {q("电容峰值电压 (V)"), q("17.2"), q("17.1")}}},
        // A failed run shows nothing; without a rating there is no ratio.
        {"the zero run failed, no VA",
         false,
         0,
         {{q("初级电流峰值 (A)"), q("3.20"), QString()},
          {q("初级峰值上限（仅计电阻）(A)"), q("8.10"), QString()},
          {q("初级 I²t（首个半周期）(A²s)"), q("0.0120"), QString()},
          {q("初级 I²t（整个接通过程）(A²s)"), q("0.0210"), QString()},
          {q("次级电流峰值 (A)"), q("30.4"), QString()},
          {q("整流管峰值电流 (A)"), q("30.1"), QString()},
          {q("整流管 I²t（首个半周期）(A²s)"), q("1.15"), QString()},
          {q("电容峰值电压 (V)"), q("17.2"), QString()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VerifiedDesign design = Verified({rated});
        design.result.switchOn = peak;
        design.result.switchOnZero = zero;
        design.result.switchOnZero->completed = c.zeroCompleted;
        design.result.transformer.va = c.va;
        design.conditions = {CornerConditions{198, -20}, CornerConditions{220, 0}, CornerConditions{242, 80}};
        const VerifyTable table = BuildVerifyTable(design);
        std::size_t heading = 0;
        const auto* head = RowOf(table, QStringLiteral("接通（最高电网 242 V）"), &heading);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(*head, (std::vector<QString>{QStringLiteral("接通（最高电网 242 V）"), QString(),
                                               QStringLiteral("电压峰值接通"), QStringLiteral("电压过零接通（剩磁）"),
                                               QString(), QString()}));
        EXPECT_EQ(table.table.headings, std::vector<std::size_t>{heading});
        EXPECT_EQ(heading, 1u) << "after the corners' one figure; the corner's inrush figure has no row there";
        std::vector<std::vector<QString>> shown;
        for (std::size_t r = heading + 1; r < table.table.rows.size(); ++r) {
            const auto& cells = table.table.rows[r];
            EXPECT_TRUE(cells[1].isEmpty() && cells[4].isEmpty() && cells[5].isEmpty()) << cells[0].toStdString();
            shown.push_back({cells[0], cells[2], cells[3]});
        }
        EXPECT_EQ(shown, c.rows);
        EXPECT_EQ(table.table.flagged.size(), table.table.rows.size());
        EXPECT_EQ(table.reasons.size(), table.table.rows.size());
    }

    // Without a completed switch-on run there is no section at all.
    VerifiedDesign none = Verified({rated});
    none.result.switchOn = peak;
    none.result.switchOn->completed = false;
    const VerifyTable table = BuildVerifyTable(none);
    EXPECT_TRUE(table.table.headings.empty());
    EXPECT_EQ(table.table.rows.size(), 1u);
}

TEST(VerifiedDesign, IsJudgedByWhatItsPageAsks)
{
    DesignInputs inputs;
    inputs.page = Page::Power;
    inputs.circuit = 4;  // bridge with a capacitor
    inputs.ratedMains = 220, inputs.frequency = 50, inputs.diodeDrop = 0.7;
    inputs.outputVoltage = 12, inputs.outputCurrent = 1, inputs.capacitanceMicrofarad = 2200;
    inputs.quickSecondaryVoltage = 12, inputs.quickTransformerPower = 20;
    const DesignSetup setup(inputs, DefaultSimDefaults());
    VerificationResult result;
    result.transformer = setup.Transformer(TransformerType::Toroidal, 30, 12, std::nullopt, std::nullopt);
    result.corners = {CornerRun("low", {{"outputDc", 10.9}, {"secondaryRms", 2.2}}),
                      CornerRun("rated", {{"outputDc", 11.5}, {"secondaryRms", 1.9}}),
                      CornerRun("high", {{"outputDc", 13.8}, {"secondaryRms", 2.6}})};
    const VerifiedDesign design = VerifiedDesignOf(setup, {}, result);
    EXPECT_EQ(design.circuitName, RectifierCircuitNameOf(4));
    EXPECT_FALSE(design.centreTap);
    EXPECT_EQ(design.Sized(), nullptr);

    const VerifyTable table = BuildVerifyTable(design);
    EXPECT_EQ(table.table.header[2], QStringLiteral("最低电网 198 V, C −20 %"));
    EXPECT_EQ(table.table.header[3], QStringLiteral("额定 220 V, C ±0 %"));
    EXPECT_EQ(table.table.header[4], QStringLiteral("最高电网 242 V, C +80 %"));
    std::size_t uo = 0, i2 = 0;
    ASSERT_NE(RowOf(table, QStringLiteral("输出直流电压 Uo (V)"), &uo), nullptr);
    EXPECT_EQ(table.reasons[uo], QStringLiteral("额定电网时输出电压低于 Uo = 12.0 V"));
    // 30 VA at 12 V is rated 2.5 A: the rated corner's 1.9 A keeps it, high
    // mains' 2.6 A does not; the low corner is not held to it.
    ASSERT_NE(RowOf(table, QStringLiteral("次级电流 I2 (A)"), &i2), nullptr);
    EXPECT_TRUE(table.table.flagged[i2]);
    EXPECT_EQ(table.reasons[i2], QStringLiteral("最高电网时次级电流超过变压器额定电流 2.50 A"));
}

}  // namespace
