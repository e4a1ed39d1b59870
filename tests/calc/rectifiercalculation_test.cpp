/*
 * Runs the rectifier calculation on worked inputs and compares the shown texts, the messages and
 * the state left in an EngineState with values worked out beforehand. Calculate turns a circuit
 * number into its name and makes the call; TextsOf flattens a result so that one comparison covers
 * seven labels. A call ends Completed with a result, Stopped with a message about the input, or
 * Faulted with code 1502. The engine outlives the call, and a conduction time found by one search
 * can enter a later result, so tests choose deliberately between a new engine and a shared one.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "calc/circuitcatalogue.h"
#include "calc/numbertext.h"
#include "calc/rectifiercalculation.h"

namespace {

// Lets the calculation choose the diode drop from the current and hand it back in newDiodeDrop. It
// overrides the series text: tests below pass it with “定制” and still receive a chosen drop.
constexpr std::int16_t Automatic = -1;
constexpr std::int16_t BySeries = 0;

// Label2, Label3, Label4, Label5, Label6, Label16, Label14; "" for a result
// the circuit does not produce.
using Texts = std::array<std::string, 7>;

// An absent value becomes "", so an unexpected extra result fails the comparison just as a wrong
// number does. The order must match that of the expected arrays.
Texts TextsOf(const RectifierResult& r)
{
    auto text = [](const std::optional<ResultValue>& v) { return v ? v->text : std::string(); };
    return {text(r.SecondaryVoltage),  text(r.SecondaryCurrent),   text(r.TransformerPower),
            text(r.RippleVoltage),     text(r.TimeConstantRatio), text(r.CriticalInductance),
            text(r.CapacitanceAt3Lc)};
}

// f = 50 Hz, Ud = 0.8 V, Uo = 12 V, Io = 1 A: RL = 12 Ω, T = 0.02 s.
RectifierInputs ExampleInputs(float capacitance)
{
    // Positional: the values follow the field order of RectifierInputs. The capacitance is in μF,
    // so 4700 gives τ = 12 Ω · 4700 μF = 56.4 ms, or 2.82 T.
    return RectifierInputs{220, 50, 0.8f, 12, 1, capacitance};
}

// The caller owns the engine and so decides whether calls share conduction state. With the default
// mode and series, the drop typed into the inputs is the one used.
RectifierOutcome Calculate(const RectifierInputs& in, int circuit, EngineState& engine,
                           std::int16_t mode = BySeries, const char* series = "定制")
{
    return CalculateRectifierPower(in, RectifierCircuitNameOf(circuit), mode, series, engine);
}

UserMessage Fault1502() { return {MessageIcon::Warning, "错误提示", "参数错误。错误代码 1502"}; }
UserMessage DataError(const char* text) { return {MessageIcon::Information, "数据错误", text}; }

struct Example {
    const char* name;
    int circuit;
    float capacitance;
    Texts texts;
    // Capacitor filters: where the search started and how many steps it made.
    float start;
    // 0 marks a circuit that makes no search; start and conductionTime are then not compared.
    int steps;
    float conductionTime;
};

TEST(RectifierPower, WorkedExamples)
{
    const Example examples[] = {
        {"no rectifier", 0, 4700, {"12.0", "1.0", "12.0", "", "", "", ""}, 0, 0, 0},
        {"half-wave", 1, 4700, {"28.43", "1.57", "44.7", "", "", "", ""}, 0, 0, 0},
        {"half-wave capacitor, r 2.82", 2, 4700, {"10.37", "2.6", "27.0", "3.7", "2.8", "", ""}, 0.0158f, 181,
         0.00239f},
        {"half-wave capacitor, r 4.08", 2, 6800, {"9.98", "2.82", "28.1", "2.6", "4.1", "", ""}, 0.0168f, 116,
         0.00204f},
        {"bridge", 3, 4700, {"15.11", "1.11", "16.8", "", "", "", ""}, 0, 0, 0},
        {"bridge capacitor", 4, 4700, {"10.14", "2.19", "22.2", "1.8", "5.6", "", ""}, 0.006f, 231, 0.00169f},
        {"bridge LC", 5, 4700, {"15.11", "1.0", "15.1", "", "", "12.732", "599"}, 0, 0, 0},
        {"centre-tapped", 6, 4700, {"2×14.22", "0.79", "19.1", "", "", "", ""}, 0, 0, 0},
        {"centre-tapped capacitor", 7, 4700, {"2×9.67", "1.55", "25.6", "1.8", "5.6", "", ""}, 0.006f, 231,
         0.00169f},
        {"centre-tapped LC", 8, 4700, {"2×14.22", "0.79", "17.2", "", "", "12.732", "580"}, 0, 0, 0},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(e.name);
        // New for each row, so that an Instant of 0 proves this circuit made no search, whatever
        // the rows before it did.
        EngineState engine;
        const RectifierOutcome outcome = Calculate(ExampleInputs(e.capacitance), e.circuit, engine);
        ASSERT_EQ(outcome.end, CalculationEnd::Completed);
        ASSERT_TRUE(outcome.result);
        EXPECT_EQ(TextsOf(*outcome.result), e.texts);
        EXPECT_TRUE(outcome.messages.empty());
        EXPECT_FALSE(outcome.newDiodeDrop);
        EXPECT_EQ(engine.Conduction.Frequency, 50.0f);
        EXPECT_EQ(engine.Conduction.ReferencePeriod, 0.02f);
        if (e.steps > 0) {
            // Exact equality works because the sum is formed in double and rounded to float once:
            // for the bridge 231 · 0.00001 + 0.006 = 0.00831 s. Adding up the steps in float could
            // end on a neighbouring value.
            EXPECT_EQ(engine.Conduction.Instant, static_cast<float>(e.steps * 0.00001 + e.start));
            // What remains of the period after the found instant: 0.02 − 0.01761 = 0.00239 s for
            // the half-wave circuit, and 0.01 − 0.00831 = 0.00169 s for the bridge, which works
            // per half period. The tolerance is far below the 10 μs step, so a search that is one
            // step off fails.
            EXPECT_NEAR(engine.Conduction.ConductionTime, e.conductionTime, 5e-8);
        } else {
            EXPECT_EQ(engine.Conduction.Instant, 0.0f);  // no search
        }
    }
}

TEST(RectifierPower, ShownValuesAreTheStoredFloats)
{
    EngineState engine;
    const RectifierOutcome outcome = Calculate(ExampleInputs(4700), 8, engine);
    ASSERT_TRUE(outcome.result);
    const RectifierResult& r = *outcome.result;
    // 12.8 V is Uo plus one diode drop, and 1.1107 is π/(2√2). Only the text carries the “2×”
    // prefix.
    EXPECT_FLOAT_EQ(r.SecondaryVoltage->value, 12.8f * 1.11072073f);  // the half winding, without "2×"
    EXPECT_FLOAT_EQ(r.CriticalInductance->value, 12.7323954f);         // 12 Ω · 1000 / (6π · 50)
    EXPECT_EQ(FormatNumber(r.CapacitanceAt3Lc->value, "#0"), r.CapacitanceAt3Lc->text);
}

struct Stop {
    const char* name;
    int circuit;
    float capacitance;
    std::int16_t mode;
    const char* series;
    float current;
    UserMessage message;
    const char* newDrop;  // "#0.0##" text written into the box, or nullptr
};

TEST(RectifierPower, StopsLeaveNoResult)
{
    // The rows pin the order of the checks. With 1000 μF, τ = 12 ms lies below 0.7 T = 14 ms and
    // stops the half-wave circuit. Automatic mode chooses the drop before it tests the capacitor,
    // so both capacitor stops still deliver 0.922 V, while a current above the automatic range
    // stops without a drop.
    const Stop stops[] = {
        {"half-wave, 0.7 T above τ", 2, 1000, BySeries, "定制", 1, DataError("滤波电容太小！"), nullptr},
        {"zero capacitance after an automatic choice", 7, 0, Automatic, "定制", 1,
         DataError("电容滤波电路中电容不能为零！"), "0.922"},
        {"too small after an automatic choice", 2, 1000, Automatic, "定制", 1, DataError("滤波电容太小！"),
         "0.922"},
        {"automatic above 3 A", 4, 4700, Automatic, "定制", 3.5f,
         {MessageIcon::Information, "数据错误提示",
          "    电流超过3A，请在选项卡中将整流管\r\n\r\n选择为“定制”，并给出压降。"},
         nullptr},
        {"1N4000 above 1 A", 1, 4700, BySeries, "1N4000系列", 1.2f,
         {MessageIcon::Information, "数据错误提示",
          "    电流超过1A，请在选项卡中将整流管\r\n\r\n选择为“1N5400系列”后计算。"},
         nullptr},
        {"1N5400 below 1 mA", 0, 4700, BySeries, "1N5400系列", 0.0005f,
         {MessageIcon::Information, "数据错误提示", "电流应不小于1mA，请修改输出电流。"}, nullptr},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.name);
        EngineState engine;
        RectifierInputs in = ExampleInputs(s.capacitance);
        in.OutputCurrent = s.current;
        const RectifierOutcome outcome = Calculate(in, s.circuit, engine, s.mode, s.series);
        EXPECT_EQ(outcome.end, CalculationEnd::Stopped);
        EXPECT_FALSE(outcome.result);
        EXPECT_EQ(outcome.messages, std::vector<UserMessage>{s.message});
        if (s.newDrop) {
            ASSERT_TRUE(outcome.newDiodeDrop);
            EXPECT_EQ(FormatNumber(*outcome.newDiodeDrop, "#0.0##"), s.newDrop);
            // No message preceded the drop, so a caller that replays the outcome in order writes
            // the box before it shows the message.
            EXPECT_EQ(outcome.messagesBeforeDrop, 0u);
        } else {
            EXPECT_FALSE(outcome.newDiodeDrop);
        }
        EXPECT_EQ(engine.LastErrorCode, "");
    }
}

TEST(RectifierPower, TimeConstantEqualToTheMinimumIsAccepted)
{
    // At 1 A and 1000 μF on the bridge, Uo = 6.9999995 V (a float) gives a τ
    // that is exactly the float 0.35 T; one float less stops.
    const float atTheMinimum = 6.9999995f;
    EngineState engine;
    EXPECT_EQ(Calculate(RectifierInputs{220, 50, 0.8f, atTheMinimum, 1, 1000}, 4, engine).end,
              CalculationEnd::Completed);
    // nextafter gives the closest smaller float, so this pair of calls tells a “less than” check
    // from a “less than or equal” one.
    const RectifierOutcome below =
        Calculate(RectifierInputs{220, 50, 0.8f, std::nextafter(atTheMinimum, 0.0f), 1, 1000}, 4, engine);
    ASSERT_EQ(below.messages.size(), 1u);
    EXPECT_EQ(below.messages[0], DataError("滤波电容太小！"));
}

TEST(RectifierPower, AutomaticDropIsShownAndUsed)
{
    struct Row {
        float current;
        const char* shown;
        float drop;
        const char* secondaryVoltage;  // bridge: (2·Ud + 12) × π/(2√2)
    };
    // 1 A still reads the 1N4000 value while 1.5 A reads the 1N5400 one, so the drop falls
    // although the current rises. For 0.5 A, (2 · 0.87186 + 12) · 1.1107 = 15.27 V.
    for (const Row& r : {Row{0.5f, "0.872", 0.87186f, "15.27"}, Row{1.0f, "0.922", 0.92161f, "15.38"},
                         Row{1.5f, "0.869", 0.86949f, "15.26"}}) {
        SCOPED_TRACE(r.shown);
        EngineState engine;
        RectifierInputs in = ExampleInputs(4700);
        in.OutputCurrent = r.current;
        const RectifierOutcome outcome = Calculate(in, 3, engine, Automatic);
        ASSERT_EQ(outcome.end, CalculationEnd::Completed);
        ASSERT_TRUE(outcome.newDiodeDrop);
        EXPECT_FLOAT_EQ(*outcome.newDiodeDrop, r.drop);
        EXPECT_EQ(FormatNumber(*outcome.newDiodeDrop, "#0.0##"), r.shown);
        EXPECT_EQ(outcome.result->SecondaryVoltage->text, r.secondaryVoltage);
    }
}

// CapacitanceAt3Lc is computed, not an echo of the input, so even 0, which stops a capacitor
// circuit, must leave all seven texts unchanged.
TEST(RectifierPower, InductorCircuitsIgnoreTheCapacitance)
{
    for (int circuit : {5, 8}) {
        SCOPED_TRACE(circuit);
        EngineState engine;
        const Texts reference = TextsOf(*Calculate(ExampleInputs(4700), circuit, engine).result);
        for (float c : {0.0f, 1.0f, -100.0f}) {
            const RectifierOutcome outcome = Calculate(ExampleInputs(c), circuit, engine);
            ASSERT_EQ(outcome.end, CalculationEnd::Completed);
            EXPECT_EQ(TextsOf(*outcome.result), reference);
        }
    }
}

// A negative frequency makes T negative. These circuits then complete with zeros for voltage,
// current and power, and leave the other four values absent instead of 0.
TEST(RectifierPower, NegativeFrequencyGivesZerosForFilteredCircuits)
{
    struct Row {
        int circuit;
        const char* secondaryVoltage;
    };
    for (const Row& r : {Row{2, "0.0"}, Row{4, "0.0"}, Row{5, "0.0"}, Row{7, "2×0.0"}, Row{8, "2×0.0"}}) {
        SCOPED_TRACE(r.circuit);
        EngineState engine;
        RectifierInputs in = ExampleInputs(0);  // no capacitor stop either
        in.SupplyFrequency = -50;
        const RectifierOutcome outcome = Calculate(in, r.circuit, engine);
        ASSERT_EQ(outcome.end, CalculationEnd::Completed);
        EXPECT_EQ(TextsOf(*outcome.result), (Texts{r.secondaryVoltage, "0.0", "0.0", "", "", "", ""}));
    }
}

// The name ends in a blank. Matching is exact, and a name that matches nothing gives the texts of
// circuit 0 without any message.
TEST(RectifierPower, UnknownCircuitNameIsTheFirstCircuit)
{
    EngineState engine;
    const RectifierOutcome outcome = CalculateRectifierPower(ExampleInputs(4700), "桥式整流_电容滤波 ", BySeries, "定制", engine);
    ASSERT_EQ(outcome.end, CalculationEnd::Completed);
    EXPECT_EQ(TextsOf(*outcome.result), (Texts{"12.0", "1.0", "12.0", "", "", "", ""}));
}

struct Fault {
    const char* name;
    int circuit;
    RectifierInputs inputs;
    std::int16_t mode;
    bool dropWritten;
};

TEST(RectifierPower, ArithmeticFaultsEndWith1502)
{
    std::vector<Fault> faults;
    // Io = 0: RL = Uo / Io faults before the automatic choice could refuse 0 A.
    for (int circuit = 0; circuit < RectifierCircuitCount; ++circuit)
        faults.push_back({"zero current", circuit, {220, 50, 0.8f, 12, 0, 4700}, Automatic, false});
    faults.push_back({"zero frequency", 4, {220, 0, 0.8f, 12, 1, 4700}, Automatic, false});
    // 1e38 / 0.001 = 1e41 exceeds the largest float, about 3.4e38. Overflow ends the calculation
    // in the same way as a division by zero.
    faults.push_back({"load resistance overflows", 0, {220, 50, 0.8f, 1e38f, 0.001f, 4700}, BySeries, false});
    faults.push_back({"infinite output voltage", 1, {220, 50, 0.8f, TextToNumber("1e39"), 1, 4700}, BySeries, false});
    // Uo = 0 passes RL and T but divides in the C3L steps, after the drop was written.
    faults.push_back({"zero output voltage in C3L", 5, {220, 50, 0.8f, 0, 1, 4700}, Automatic, true});
    faults.push_back({"time constant overflows", 4, {220, 50, 0.8f, 1e30f, 1, 1e20f}, BySeries, false});
    // 1 Hz: no conduction point in the window and none found before.
    faults.push_back({"conduction time 0", 4, {220, 1, 0.8f, 12, 1, 47000}, BySeries, false});
    for (const Fault& f : faults) {
        SCOPED_TRACE(testing::Message() << f.name << ", circuit " << f.circuit);
        // Has to be new, since the last row relies on a conduction time that is still 0.
        EngineState engine;
        const RectifierOutcome outcome = Calculate(f.inputs, f.circuit, engine, f.mode);
        EXPECT_EQ(outcome.end, CalculationEnd::Faulted);
        EXPECT_FALSE(outcome.result);
        EXPECT_EQ(outcome.messages, std::vector<UserMessage>{Fault1502()});
        EXPECT_EQ(engine.LastErrorCode, "1502");
        // A fault withholds the result but does not take back a drop that was already chosen.
        EXPECT_EQ(outcome.newDiodeDrop.has_value(), f.dropWritten);
    }
}

TEST(RectifierPower, ZeroCurrentChangesNoConductionField)
{
    EngineState engine;
    // Values unlike the 50 Hz and 0.02 s this call would store, so an overwrite shows. The
    // division by Io = 0 must fault before either is written.
    engine.Conduction = {60, 0.5f, 0.25f, 0.125f, 0.75f, 0.7f, 0.05f, 0.001f};
    Calculate({220, 50, 0.8f, 12, 0, 4700}, 4, engine);
    EXPECT_EQ(engine.Conduction.Frequency, 60.0f);
    EXPECT_EQ(engine.Conduction.ReferencePeriod, 0.5f);
}

// The search's own fault ("1002") cannot arise from this calculation: it
// searches only with T > 0 and τ ≥ 0.35 T, where no step can overflow, so
// that path is tested on the solver itself.
//
// A failed search leaves ConductionTime of the last successful one, which the
// formulas then use: here the 50 Hz bridge's 1.69 ms gives I2 = √(0.5 / 0.00169) / 1.1107.
TEST(RectifierPower, FailedSearchUsesTheEarlierConductionTime)
{
    EngineState engine;
    ASSERT_EQ(Calculate(ExampleInputs(4700), 4, engine).end, CalculationEnd::Completed);
    const float earlier = engine.Conduction.ConductionTime;
    const RectifierOutcome outcome = Calculate({220, 1, 0.8f, 12, 1, 47000}, 4, engine);
    // With a new engine the same 1 Hz inputs fault, as the last row of the fault table shows; here
    // the earlier conduction time keeps the divisor away from 0.
    ASSERT_EQ(outcome.end, CalculationEnd::Completed);
    EXPECT_EQ(engine.Conduction.ConductionTime, earlier);
    EXPECT_FLOAT_EQ(engine.Conduction.Instant, 0.32f);  // start 0.3 s + 20 ms
    EXPECT_EQ(outcome.result->SecondaryCurrent->text, "15.49");
}

}  // namespace
