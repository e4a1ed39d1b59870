/*
 * Checks the regulated supply calculation from typed inputs to shown texts, along with its
 * refusals, its faults and the conduction state it leaves behind. Calculate maps a circuit number
 * to its name and passes the caller's EngineState on. The capacitor is tested before a diode drop
 * is chosen, and the search for the conduction instant comes before the currents that depend on
 * it. A failed search does not end the calculation: the conduction time already in the engine is
 * used, so the outcome depends on what ran before, even on the other page.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <array>
#include <string>
#include <vector>

#include "calc/circuitcatalogue.h"
#include "calc/numbertext.h"
#include "calc/regulatedcalculation.h"

namespace {

constexpr std::int16_t Automatic = -1;
constexpr std::int16_t BySeries = 0;

// Label7, Label8, Label11, Label9, Label12, Label13.
using Texts = std::array<std::string, 6>;

// The fields are plain values, not optional ones: a completed calculation fills all six whatever
// the circuit.
Texts TextsOf(const RegulatedResult& r)
{
    return {r.SecondaryVoltage.text, r.SecondaryCurrent.text, r.TransformerPower.text,
            r.RippleVoltage.text,    r.RippleAtLowC.text,     r.RippleAtHighC.text};
}

// U1 220 V, U1min 198 V, f 50 Hz, Ud 0.8 V, Ureg 2 V, Uo 12 V, Io 1.5 A.
RegulatedInputs ExampleInputs(float capacitance = 4700)
{
    // Positional, in the field order of RegulatedInputs. Rated and lowest mains differ by 220/198
    // = 1.111, and the secondary voltage is scaled up by that ratio.
    return RegulatedInputs{220, 198, 50, 0.8f, 2, 12, 1.5f, capacitance};
}

RegulatedOutcome Calculate(const RegulatedInputs& in, int circuit, EngineState& engine,
                           std::int16_t mode = BySeries, const char* series = "定制")
{
    return CalculateRegulatedSupply(in, RegulatorCircuitNameOf(circuit), mode, series, engine);
}

UserMessage Fault1501() { return {MessageIcon::Warning, "错误提示", "参数错误。错误代码 1501"}; }
UserMessage DataError(const char* text) { return {MessageIcon::Information, "数据错误", text}; }

TEST(RegulatedSupply, WorkedExamples)
{
    struct Example {
        int circuit;
        Texts texts;
    };
    // For circuit 0, √(10 / 1.94) · 1.5 A / 1.1107 = 3.07 A, and 14.03 V times that is 43.01.
    // Circuit 2 counts both halves, 2 · 13.52 · 3.07. Circuits 3 and 4 carry 3.07 / √2 = 2.17 A
    // per half, and their power is the mean of 58.6 for the two halves and 41.5 for one winding at
    // the full 3.07 A.
    const Example examples[] = {
        {0, {"14.03", "3.07", "43.01", "2.57", "3.22", "1.43"}},
        {1, {"14.03", "3.07", "43.01", "2.57", "3.22", "1.43"}},
        {2, {"2×13.52", "3.07", "82.93", "2.57", "3.22", "1.43"}},
        {3, {"2×13.52", "2.17", "50.05", "2.57", "3.22", "1.43"}},
        {4, {"2×13.52", "2.17", "50.05", "2.57", "3.22", "1.43"}},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(RegulatorCircuitNameOf(e.circuit));
        EngineState engine;
        const RegulatedOutcome outcome = Calculate(ExampleInputs(), e.circuit, engine);
        ASSERT_EQ(outcome.end, CalculationEnd::Completed);
        EXPECT_EQ(TextsOf(*outcome.result), e.texts);
        EXPECT_TRUE(outcome.messages.empty());
        EXPECT_FALSE(outcome.newDiodeDrop);
        // RL = 13 / 1.5 Ω, τ = RL · 4700 µF; the search from a quarter period
        // ends at step 306.
        const ConductionState& s = engine.Conduction;
        EXPECT_EQ(s.Frequency, 50.0f);
        // Half a mains period, 1 / (2 · 50 Hz). The power calculation stores the full 0.02 s in
        // the same field, so its meaning depends on which calculation ran last.
        EXPECT_EQ(s.ReferencePeriod, 0.01f);
        EXPECT_NEAR(s.TimeConstant, 0.04073f, 1e-5);
        EXPECT_EQ(s.Instant, static_cast<float>(306 * 0.00001 + 0.005f));
        EXPECT_FLOAT_EQ(s.Instant, 0.00806f);
        // Half period minus the found instant: 0.01 − 0.00806 s.
        EXPECT_NEAR(s.ConductionTime, 0.00194f, 5e-8);
    }
}

TEST(RegulatedSupply, EqualMainsGiveTheVoltageAtTheLowestMains)
{
    EngineState engine;
    RegulatedInputs in = ExampleInputs();
    // Makes the mains ratio 1, which leaves the voltage formula without its scaling: 14.03 V ·
    // 198/220 = 12.62 V.
    in.RatedInputVoltage = 198;
    const RegulatedOutcome outcome = Calculate(in, 0, engine);
    ASSERT_EQ(outcome.end, CalculationEnd::Completed);
    // (12 + 2 + Upp + 1.6 · 0.8) / √2 with Upp = 1.5 A · 8.06 ms / 4700 µF.
    EXPECT_EQ(outcome.result->SecondaryVoltage.text, "12.62");
}

struct Stop {
    const char* name;
    RegulatedInputs inputs;
    std::int16_t mode;
    UserMessage message;
};

TEST(RegulatedSupply, StopsComeBeforeAnyDropIsWritten)
{
    // At 800 μF, τ = 13 / 1.5 · 0.8 ms = 6.93 ms, just short of 7 ms. The second row would divide
    // by zero if anything ran before the test for zero capacitance. A negative current makes τ
    // negative, so it is refused as too small a capacitor before the automatic choice can judge
    // the current.
    const Stop stops[] = {
        {"τ 6.93 ms below 0.7 Th", {220, 198, 50, 0.8f, 2, 12, 1.5f, 800}, BySeries, DataError("滤波电容太小！")},
        {"zero capacitance first, even with Io 0 and f 0", {220, 0, 0, 0.8f, 2, 12, 0, 0}, Automatic,
         DataError("电容滤波电路中电容不能为零！")},
        {"negative current, automatic", {220, 198, 50, 0.8f, 2, 12, -1, 4700}, Automatic,
         DataError("滤波电容太小！")},
        {"negative current, custom", {220, 198, 50, 0.8f, 2, 12, -1, 4700}, BySeries, DataError("滤波电容太小！")},
        {"automatic below 1 mA", {220, 198, 50, 0.8f, 2, 12, 0.0005f, 4700}, Automatic,
         {MessageIcon::Information, "数据错误提示", "电流应不小于1mA，请重新输入二极管压降。"}},
        {"automatic above 3 A", {220, 198, 50, 0.8f, 2, 12, 3.5f, 47000}, Automatic,
         {MessageIcon::Information, "数据错误提示",
          "    电流超过3A，请在选项卡中将整流管\r\n\r\n选择为“定制”，并给出压降。"}},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.name);
        EngineState engine;
        const RegulatedOutcome outcome = Calculate(s.inputs, 0, engine, s.mode);
        EXPECT_EQ(outcome.end, CalculationEnd::Stopped);
        EXPECT_FALSE(outcome.result);
        // Unlike the power calculation, which may stop with a drop already chosen, a stop here
        // comes before any drop is handed out.
        EXPECT_FALSE(outcome.newDiodeDrop);
        EXPECT_EQ(outcome.messages, std::vector<UserMessage>{s.message});
        EXPECT_EQ(engine.LastErrorCode, "");
    }
}

TEST(RegulatedSupply, CapacitanceJustLargeEnoughIsAccepted)
{
    EngineState engine;
    const RegulatedOutcome outcome = Calculate(ExampleInputs(1000), 0, engine);  // τ 8.67 ms
    EXPECT_EQ(outcome.end, CalculationEnd::Completed);

    // Uo = 5.9999995 V (a float) at 1 A, 2 V dropout and 1000 μF gives a τ
    // that is exactly the float 0.7 Th: only a minimum above τ stops, so one
    // float less does.
    const float uo = 5.9999995f;
    // The load resistance counts half of the 2 V dropout: (6 + 1) V / 1 A · 1000 μF = 7 ms, which
    // equals 0.7 · 10 ms.
    EXPECT_EQ(Calculate(RegulatedInputs{220, 198, 50, 0.8f, 2, uo, 1, 1000}, 0, engine).end,
              CalculationEnd::Completed);
    const RegulatedOutcome below =
        Calculate(RegulatedInputs{220, 198, 50, 0.8f, 2, std::nextafter(uo, 0.0f), 1, 1000}, 0, engine);
    ASSERT_EQ(below.messages.size(), 1u);
    EXPECT_EQ(below.messages[0].text, "滤波电容太小！");
}

TEST(RegulatedSupply, AutomaticDropIsWrittenAndUsed)
{
    EngineState engine;
    const RegulatedOutcome outcome = Calculate(ExampleInputs(), 0, engine, Automatic);
    ASSERT_EQ(outcome.end, CalculationEnd::Completed);
    ASSERT_TRUE(outcome.newDiodeDrop);
    EXPECT_EQ(FormatNumber(*outcome.newDiodeDrop, "#0.0##"), "0.869");  // 1N5400 at 1500 mA
    EXPECT_EQ(outcome.messagesBeforeDrop, 0u);
    // 1.6 · 0.86949 instead of 1.6 · 0.8 raises s by 0.111 V / √2, U2 by 0.087 V.
    EXPECT_EQ(outcome.result->SecondaryVoltage.text, "14.11");
}

TEST(RegulatedSupply, ArithmeticFaultsEndWith1501)
{
    struct Fault {
        const char* name;
        RegulatedInputs inputs;
    };
    // The first three rows divide by zero: in the half period, in the load resistance and in the
    // mains ratio. In the fourth, 1e39 lies beyond the float range and is read as infinity.
    const Fault faults[] = {
        {"zero frequency", {220, 198, 0, 0.8f, 2, 12, 1.5f, 4700}},
        {"zero current", {220, 198, 50, 0.8f, 2, 12, 0, 4700}},
        {"zero lowest mains", {220, 0, 50, 0.8f, 2, 12, 1.5f, 4700}},
        {"infinite rated mains", {TextToNumber("1e39"), 198, 50, 0.8f, 2, 12, 1.5f, 4700}},
        // At 1 Hz the window holds no conduction point; right after start the
        // conduction time is still 0.
        {"no conduction time yet", {220, 198, 1, 0.8f, 2, 12, 1.5f, 47000}},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        // A conduction time left by an earlier row would let the 1 Hz case complete, so the rows
        // must not share an engine.
        EngineState engine;
        const RegulatedOutcome outcome = Calculate(f.inputs, 0, engine);
        EXPECT_EQ(outcome.end, CalculationEnd::Faulted);
        EXPECT_FALSE(outcome.result);
        EXPECT_EQ(outcome.messages, std::vector<UserMessage>{Fault1501()});
        EXPECT_EQ(engine.LastErrorCode, "1501");
    }
}

TEST(RegulatedSupply, NoConductionPointRightAfterStartLeavesConductionTimeZero)
{
    // Looks at the state behind the 1 Hz fault: the search moves Instant to the end of its window
    // even when it finds nothing, but leaves ConductionTime alone.
    EngineState engine;
    Calculate({220, 198, 1, 0.8f, 2, 12, 1.5f, 47000}, 0, engine);
    EXPECT_FLOAT_EQ(engine.Conduction.Instant, 0.27f);  // quarter period 0.25 s + 20 ms
    EXPECT_EQ(engine.Conduction.ConductionTime, 0.0f);
}

// f = -49 Hz and C = -10 µF pass the capacitor test (τ and 0.7 Th both
// negative); the level e^(-t/τ) then grows until it overflows in the search.
TEST(RegulatedSupply, SearchFaultIsReportedAndTheCalculationGoesOn)
{
    // τ = 13 / 1.5 Ω · −10 μF = −0.087 ms is greater than 0.7 Th = −7.1 ms, so the capacitor is
    // not refused as too small.
    const RegulatedInputs growing{220, 198, -49, 0.8f, 2, 12, 1.5f, -10};
    const UserMessage searchFault{MessageIcon::Warning, "错误提示", "计算错误。错误代码 1001"};
    {
        SCOPED_TRACE("right after start: conduction time 0 ends it with 1501");
        EngineState engine;
        const RegulatedOutcome outcome = Calculate(growing, 0, engine);
        EXPECT_EQ(outcome.end, CalculationEnd::Faulted);
        // Messages keep the order in which they arose, while LastErrorCode holds the latest code,
        // so 1501 replaces 1001.
        EXPECT_EQ(outcome.messages, (std::vector<UserMessage>{searchFault, Fault1501()}));
        EXPECT_EQ(engine.LastErrorCode, "1501");
    }
    {
        SCOPED_TRACE("after a search that left a usable conduction time");
        // Both calls must share this engine. The first leaves a negative conduction time; divided
        // into the negative half period of the second it gives a positive ratio, so the square
        // root for the current exists.
        EngineState engine;
        // -50 Hz, -100 µF: found at the first step, conduction time -5.01 ms.
        ASSERT_EQ(Calculate({220, 198, -50, 0.8f, 2, 12, 1.5f, -100}, 0, engine).end, CalculationEnd::Completed);
        const RegulatedOutcome outcome = Calculate(growing, 0, engine);
        ASSERT_EQ(outcome.end, CalculationEnd::Completed);
        // Completed does not mean silent: the search fault is still reported beside a full result.
        EXPECT_EQ(outcome.messages, std::vector<UserMessage>{searchFault});
        EXPECT_EQ(engine.LastErrorCode, "1001");
        // The search returned 0, so the capacitor carried no ripple.
        EXPECT_EQ(outcome.result->RippleVoltage.text, "0.0");
        EXPECT_EQ(outcome.result->RippleAtLowC.text, "0.0");
    }
}

TEST(RegulatedSupply, PowerPageConductionTimeIsUsedAfterAFailedSearch)
{
    EngineState engine;
    // Set by hand in place of a run of the other calculation. At 1 Hz the search finds nothing, so
    // this value reaches the current formula unchanged.
    engine.Conduction.ConductionTime = 0.00169f;  // as the 50 Hz bridge of the power page leaves it
    const RegulatedOutcome outcome = Calculate({220, 198, 1, 0.8f, 2, 12, 1.5f, 47000}, 0, engine);
    ASSERT_EQ(outcome.end, CalculationEnd::Completed);
    // I2 = 1.5 · √(0.5 / 0.00169) / 1.1107
    EXPECT_EQ(outcome.result->SecondaryCurrent.text, "23.23");
}

}  // namespace
