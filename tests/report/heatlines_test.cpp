/*
 * Checks the Chinese sentences HeatLines writes about heat and life, and which of them it marks as
 * failed. Three helpers build plausible part records as plain literals, and every table row edits
 * a copy that starts with the regulator alone. One loop then puts the edited record into a fresh
 * VerifiedDesign, calls HeatLines and compares the fragments, their colour and the number of
 * failed lines. Nothing here recalculates a figure, so a row that changes one value must also set
 * the values and flags that follow from it.
 */
#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "report/verifytexts.h"

namespace {

// A regulated bridge supply at 40 °C: 5 W in a TO-220 (θJC 5, θCS 0.5,
// θJA 50 K/W, 125 °C less 10 K) needs θSA ≤ (115 − 40)/5 − 5.5 = 9.5 K/W
// and would reach 40 + 5·50 = 290 °C in free air.
RegulatorHeat Regulator()
{
    // The last figure is the junction with just the required heat sink: 40 + 5·(5 + 0.5 + 9.5) =
    // 115 °C, which is 125 less the margin of 10. Fields not named here, such as heatSinkTooSmall,
    // keep their defaults.
    return {.corner = "high", .dissipation = 5, .thetaJC = 5, .thetaCS = 0.5, .thetaJA = 50, .tjMax = 125,
            .margin = 10, .requiredHeatSink = 9.5, .noHeatSinkNeeded = false, .tooLarge = false,
            .junctionFreeAir = 290, .heatSink = std::nullopt, .junctionWithHeatSink = 115};
}

// 1.5 A weighted against I0 = 2 A: the core runs 5·0.75² = 2.8 K above the air.
CapacitorHeat Capacitor()
{
    // The measured and the weighted ripple differ (1.6 and 1.5 A) so that a sentence printing the
    // wrong one is noticed. The rows for an unknown rating clear rippleRating and what depends on
    // it.
    return {.corner = "rated", .rippleRms = 1.6, .rippleEffective = 1.5, .ratedTemperature = 105,
            .ratedLife = 2000, .rise = 5, .targetLife = 50000, .rippleRating = 2, .coreTemperature = 42.8125,
            .lifeHours = 64000, .allowedRipple = 3.4, .overRipple = false, .smallestRating = std::nullopt};
}

DiodeHeat Diodes()
{
    // The junction follows from the ambient of 40 °C the loop sets: 40 + 0.8·50 = 80 °C.
    return {.corner = "low", .average = 0.5, .rms = 1.3, .dissipation = 0.8, .thetaJA = 50, .tjMax = 150,
            .junction = 80, .overMax = false};
}

struct Expected {
    // A fragment, not the whole line: the first line that contains it is the one judged.
    const char* text;
    bool failed;
};

struct Case {
    const char* name;
    // Runs after the ambient and the regulator are set and before the record is copied into the
    // design.
    std::function<void(HeatAndLife&)> change;  // to a heat with the regulator only
    DiodeMounting mounting;
    std::vector<Expected> lines;  // each in one line, with its colour
    // Null skips this check, for rows that have no wording to rule out.
    const char* absent;           // in no line
};

TEST(HeatLines, SayWhatEachPartNeedsAndAreRedWhereALimitFails)
{
    const Case cases[] = {
        {"a heat sink needed and the chosen one enough",
         [](HeatAndLife& h) {
             h.regulator->heatSink = 5;
             h.regulator->junctionWithHeatSink = 92.5;  // 40 + 5·(5 + 0.5 + 5)
         },
         DiodeMounting::Discrete,
         {{"环境温度 40.0 °C；每项取最不利的工况。", false},
          {"稳压器（最高电网）：耗散 5.00 W（每只，含静态电流）", false},
          {"需散热器 θSA ≤ 9.50 K/W（θJC 5.00 K/W，θCS 0.500 K/W），使结温不超过 115 °C（最高结温 125 °C 减余量 10.0 K）",
           false},
          {"无散热器时结温将达 290 °C", false},
          {"用所选散热器 θSA 5.00 K/W：结温 92.5 °C", false}},
         "，超过"},
        {"the chosen heat sink too warm",
         [](HeatAndLife& h) {
             // 127.5 is printed as 128 because the text keeps three significant digits. The flag
             // is set by hand along with the temperature.
             h.regulator->heatSink = 12;
             h.regulator->junctionWithHeatSink = 127.5;  // 40 + 5·17.5
             h.regulator->heatSinkTooSmall = true;
         },
         DiodeMounting::Discrete,
         {{"用所选散热器 θSA 12.0 K/W：结温 128 °C，超过 115 °C", true}},
         nullptr},
        {"none chosen: the junction with the one required",
         [](HeatAndLife&) {},
         DiodeMounting::Discrete,
         {{"用所需的散热器：结温 115 °C", false}},
         "所选"},
        {"free air is enough",
         [](HeatAndLife& h) {
             // At 1 W the limit is (115 − 40)/1 − 5.5 = 69.5 K/W and free air gives 40 + 1·50 = 90
             // °C, below 115, so no heat sink is named.
             RegulatorHeat& r = *h.regulator;
             r.dissipation = 1, r.requiredHeatSink = 69.5, r.junctionFreeAir = 90, r.noHeatSinkNeeded = true;
         },
         DiodeMounting::Discrete,
         {{"无需散热器：自由空气中结温 90.0 °C（θJA 50.0 K/W），结温不超过 115 °C", false}},
         "散热器 θSA"},
        {"too much for the package",
         [](HeatAndLife& h) {
             // At 20 W the limit is (115 − 40)/20 − 5.5 = −1.75 K/W. A negative resistance can't
             // be built, so the text must give advice instead of a heat sink.
             RegulatorHeat& r = *h.regulator;
             r.dissipation = 20, r.requiredHeatSink = -1.75, r.junctionFreeAir = 1040, r.tooLarge = true;
         },
         DiodeMounting::Discrete,
         {{"封装散热能力不足：即使散热器 θSA 为 0", true}, {"减小压差、换变压器或加预稳压", true}},
         "用所需"},
        {"the capacitor's life from its rating",
         [](HeatAndLife& h) { h.capacitor = Capacitor(); },
         DiodeMounting::Discrete,
         {{"滤波电容（额定）：纹波电流 1.60 A，按频率系数折算为 1.50 A", false},
          {"芯温 42.8 °C（I0 2.00 A，额定 105 °C、2000 h，ΔT0 5.00 K）", false},
          {"预期寿命 64000 h，约 7.31 年连续工作（目标 50000 h）", false}},
         "达不到"},
        {"a life short of the target, and too much ripple",
         [](HeatAndLife& h) {
             h.capacitor = Capacitor();
             // A year counts 8760 hours in the text: 20000/8760 = 2.28, as 64000/8760 = 7.31 in
             // the row before.
             h.capacitor->lifeHours = 20000;
             h.capacitor->belowTarget = true;
             h.capacitor->allowedRipple = 1.2;
             h.capacitor->overRipple = true;
         },
         DiodeMounting::Discrete,
         {{"预期寿命 20000 h，约 2.28 年连续工作（目标 50000 h，达不到）", true},
          {"纹波电流 1.50 A 超过允许值 1.20 A", true}},
         nullptr},
        {"too much ripple, its allowance not known",
         [](HeatAndLife& h) {
             h.capacitor = Capacitor();
             // With no allowance to print, the sentence must still report the excess, only without
             // a number.
             h.capacitor->allowedRipple.reset();
             h.capacitor->overRipple = true;
         },
         DiodeMounting::Discrete,
         {{"纹波电流 1.50 A 超过 I0 在这一环境温度下允许的值", true}},
         "允许值"},
        {"no rating given: the smallest that lives long enough",
         [](HeatAndLife& h) {
             h.capacitor = Capacitor();
             // Core temperature and life can't be known without the rating, so all three are
             // emptied together.
             h.capacitor->rippleRating.reset(), h.capacitor->coreTemperature.reset(), h.capacitor->lifeHours.reset();
             h.capacitor->smallestRating = 1.234;
         },
         DiodeMounting::Discrete,
         {{"未给出额定纹波电流 I0：达到目标寿命 50000 h 需要 I0 ≥ 1.23 A（100/120 Hz，额定 105 °C、2000 h，ΔT0 5.00 K）",
           false}},
         "预期寿命"},
        {"no rating given, and the air alone too hot for the target",
         [](HeatAndLife& h) {
             h.ambient = 95;
             h.capacitor = Capacitor();
             // smallestRating stays empty as Capacitor() left it. That, with no rating given,
             // selects the sentence that no ripple rating would help.
             h.capacitor->rippleRating.reset(), h.capacitor->coreTemperature.reset(), h.capacitor->lifeHours.reset();
         },
         DiodeMounting::Discrete,
         {{"环境温度 95.0 °C 下，额定 105 °C、2000 h的电容即使没有纹波也达不到目标寿命 50000 h", true}},
         "需要 I0"},
        {"discrete diodes over their maximum",
         [](HeatAndLife& h) {
             h.diodes = Diodes();
             h.diodes->junction = 160;
             h.diodes->overMax = true;
         },
         DiodeMounting::Discrete,
         {{"整流管（最低电网）：每只管子平均电流 0.500 A，有效值 1.30 A；耗散 0.800 W（每只）", false},
          {"结温 160 °C（θJA 50.0 K/W，最高结温 150 °C，已超过）", true}},
         "桥堆"},
        {"a bridge block within its maximum, and the transformer's loss",
         [](HeatAndLife& h) {
             h.diodes = Diodes();
             // For a block the loss printed is that of all four diodes, 4·0.8 = 3.2 W, so the
             // wording "each" must not appear.
             h.diodes->dissipation = 3.2;
             h.transformer = TransformerHeat{"high", 1.2, 1.0, 1.2};
         },
         DiodeMounting::Block,
         {{"整流桥堆（最低电网）：", false},
          {"耗散 3.20 W（整个桥堆）", false},
          {"结温 80.0 °C（θJA 50.0 K/W，最高结温 150 °C）", false},
          {"变压器（最高电网）：铜损 1.20 W，额定电流时 1.00 W（120 %）", false}},
         "每只）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VerifiedDesign design;
        design.thermal.diodeMounting = c.mounting;
        HeatAndLife heat;
        heat.ambient = 40;
        heat.regulator = Regulator();
        c.change(heat);
        design.result.heat = heat;
        const std::vector<HeatLine> lines = HeatLines(design);
        // Without this stop, an empty result would pass the check for absent wording without
        // testing anything.
        ASSERT_FALSE(lines.empty());
        std::size_t failed = 0;
        for (const HeatLine& line : lines) {
            failed += line.failed;
            if (c.absent) {
                EXPECT_FALSE(line.text.contains(QString::fromUtf8(c.absent))) << line.text.toStdString();
            }
        }
        // Holds addresses within lines, which stays unchanged while they are used. Two fragments
        // found in the same line therefore count as one red line.
        std::set<const HeatLine*> red;  // the lines expected red
        for (const Expected& expected : c.lines) {
            const QString text = QString::fromUtf8(expected.text);
            const auto found = std::find_if(lines.begin(), lines.end(),
                                            [&text](const HeatLine& line) { return line.text.contains(text); });
            // Must stop the test here, since found is dereferenced next.
            ASSERT_NE(found, lines.end()) << expected.text;
            EXPECT_EQ(found->failed, expected.failed) << expected.text;
            if (expected.failed)
                red.insert(&*found);
        }
        // Every expected red line is in the set, so a larger count of failed lines means HeatLines
        // coloured one that the row doesn't list.
        EXPECT_EQ(failed, red.size()) << "no other line is red";
    }
}

TEST(HeatLines, AreNoneWithoutAResult)
{
    // A default design has had no heat result put into it; the report then has nothing to say, not
    // even the ambient line.
    EXPECT_TRUE(HeatLines(VerifiedDesign{}).empty());
}

}  // namespace
