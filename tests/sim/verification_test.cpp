// The design handed from a page's quick calculation to the simulation.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <string>
#include <tuple>
#include <variant>

#include "calc/circuitcatalogue.h"
#include "calc/enginestate.h"
#include "sim/diodefit.h"
#include "sim/quickdesign.h"
#include "sim/sweep.h"
#include "sim/verification.h"

namespace {

// A float as the page shows it, read back in double: 0.8f gives 0.8.
double AsShown(float value)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::strtod(std::string(text, written.ptr).c_str(), nullptr);
}

struct HandOver {
    int circuit;
    std::int16_t diodeSelectMode;
    const char* series;
    float current;
    const char* expectedSeries;  // "" for the entered drop
};

// The conduction state as a calculation leaves it, for comparing two runs.
auto Conduction(const EngineState& engine)
{
    const ConductionState& c = engine.Conduction;
    return std::tie(c.Frequency, c.ReferencePeriod, c.TimeConstant, c.Instant, c.DecayLevel, c.SineLevel, c.Deviation,
                    c.ConductionTime);
}

// The LC circuits simulate 3·Lc with the capacitance for it; the diode is the
// family whose table gave the drop, or the entered drop. The quick outcome is
// the page's own calculation's from the same engine state, which carries on.
TEST(DesignHandOver, PowerPageGivesTheQuickMethodsFilterAndDiode)
{
    const HandOver cases[] = {
        {4, 0, "定制", 1.0f, ""},
        {4, 0, "1N4000系列", 0.5f, "1N4000系列"},
        {5, 1, "定制", 2.0f, "1N5400系列"},
        {7, 0, "1N4000系列", 0.5f, "1N4000系列"},
        {8, 1, "定制", 0.5f, "1N4000系列"},
    };
    for (const HandOver& c : cases) {
        SCOPED_TRACE(c.circuit);
        const RectifierInputs inputs{220, 50, 0.8f, 12, c.current, 4700};
        const std::string name = RectifierCircuitNameOf(c.circuit);
        EngineState pageEngine;
        const RectifierOutcome outcome =
            CalculateRectifierPower(inputs, name, c.diodeSelectMode, c.series, pageEngine);
        ASSERT_TRUE(outcome.result);
        SimulationChoices choices;
        choices.type = TransformerType::Ei;
        choices.copperRise = 40.0;
        EngineState engine;
        const QuickDesign quick =
            DesignOfPage({Page::Power, c.circuit, inputs, {}}, {c.diodeSelectMode, c.series}, engine, choices);
        ASSERT_TRUE(std::holds_alternative<RectifierOutcome>(quick.outcome));
        const RectifierOutcome& given = std::get<RectifierOutcome>(quick.outcome);
        ASSERT_TRUE(given.result);
        EXPECT_EQ(given.newDiodeDrop, outcome.newDiodeDrop);
        EXPECT_EQ(given.result->SecondaryVoltage->text, outcome.result->SecondaryVoltage->text);
        EXPECT_EQ(given.result->TransformerPower->text, outcome.result->TransformerPower->text);
        EXPECT_EQ(Conduction(engine), Conduction(pageEngine));
        ASSERT_TRUE(quick.design);
        const DesignInputs& in = *quick.design;
        EXPECT_EQ(in.page, Page::Power);
        EXPECT_EQ(in.circuit, c.circuit);
        EXPECT_EQ(in.diodeSeries, c.expectedSeries);
        // Every float goes on as the page shows it, not widened: 0.8, not 0.800000012.
        EXPECT_EQ(in.diodeDrop, AsShown(outcome.newDiodeDrop.value_or(0.8f)));
        if (!outcome.newDiodeDrop) {
            EXPECT_EQ(in.diodeDrop, 0.8);
        }
        EXPECT_EQ(in.type, TransformerType::Ei);
        EXPECT_EQ(in.copperRise, 40.0);
        EXPECT_EQ(in.mainsTolerancePercent, DefaultSimDefaults().mainsTolerancePercent);
        const RectifierResult& r = *outcome.result;
        if (r.CriticalInductance) {
            EXPECT_DOUBLE_EQ(in.inductanceMillihenry, 3.0 * AsShown(r.CriticalInductance->value));
            EXPECT_EQ(in.capacitanceMicrofarad, AsShown(r.CapacitanceAt3Lc->value));
            EXPECT_NE(in.capacitanceMicrofarad, 4700.0);
        } else {
            EXPECT_EQ(in.inductanceMillihenry, 0.0);
            EXPECT_EQ(in.capacitanceMicrofarad, 4700.0);
        }
        EXPECT_EQ(in.quickSecondaryVoltage, AsShown(r.SecondaryVoltage->value));
        EXPECT_EQ(in.quickTransformerPower, AsShown(r.TransformerPower->value));
        EXPECT_EQ(DesignSetup(in, DefaultSimDefaults()).CentreTap(), c.circuit >= 6);
    }
}

TEST(DesignHandOver, RegulatedPageGivesItsLowestMainsAndDropout)
{
    const RegulatedInputs inputs{230, 200, 60, 0.8f, 2.5f, 15, 0.5f, 3300};
    const std::string name = RegulatorCircuitNameOf(2);
    EngineState pageEngine;
    const RegulatedOutcome outcome = CalculateRegulatedSupply(inputs, name, 0, "1N4000系列", pageEngine);
    ASSERT_TRUE(outcome.result);
    EngineState engine;
    const QuickDesign quick = DesignOfPage({Page::Regulated, 2, {}, inputs}, {0, "1N4000系列"}, engine, {});
    ASSERT_TRUE(std::holds_alternative<RegulatedOutcome>(quick.outcome));
    const RegulatedOutcome& given = std::get<RegulatedOutcome>(quick.outcome);
    ASSERT_TRUE(given.result);
    EXPECT_EQ(given.result->SecondaryVoltage.text, outcome.result->SecondaryVoltage.text);
    EXPECT_EQ(Conduction(engine), Conduction(pageEngine));
    ASSERT_TRUE(quick.design);
    const DesignInputs& in = *quick.design;
    EXPECT_EQ(in.page, Page::Regulated);
    EXPECT_EQ(in.circuit, 2);
    EXPECT_FLOAT_EQ(in.ratedMains, 230);
    EXPECT_FLOAT_EQ(in.lowestMains, 200);
    EXPECT_FLOAT_EQ(in.frequency, 60);
    EXPECT_FLOAT_EQ(in.regulatorDropout, 2.5f);
    EXPECT_EQ(in.diodeDrop, AsShown(*outcome.newDiodeDrop));
    EXPECT_EQ(in.outputCurrent, 0.5);
    EXPECT_EQ(in.capacitanceMicrofarad, 3300.0);
    EXPECT_EQ(in.quickSecondaryVoltage, AsShown(outcome.result->SecondaryVoltage.value));
    EXPECT_EQ(in.diodeSeries, "1N4000系列");
    EXPECT_EQ(in.mainsTolerancePercent, DefaultSimDefaults().mainsTolerancePercent);
    const DesignSetup setup(in, DefaultSimDefaults());
    EXPECT_DOUBLE_EQ(setup.MainsScale(Corner::Low), 200.0 / 230.0);
    EXPECT_EQ(setup.CircuitTopology(), Topology::BridgeCentreTap);
}

// An entered drop's diode is sane at both ends of its range and not one
// millivolt beyond: IS within 1 % of the current and ngspice's floor, for
// each family's side of 1 A.
TEST(EnteredDiodeDrop, TheRangeEndsWhereTheFittedIsLeavesTheSaneSpan)
{
    for (const double current : {0.05, 0.3, 1.0, 2.0, 10.0}) {
        SCOPED_TRACE(current);
        const InputLimit drops = CustomDiodeDrops(current);
        ASSERT_LT(drops.low, drops.high);
        const double largest = CustomDiodeLargestIsShare * current;
        EXPECT_LE(CustomDiode(drops.low, current).IS, largest);
        EXPECT_GT(CustomDiode(drops.low - 0.001, current).IS, largest);
        EXPECT_GE(CustomDiode(drops.high, current).IS, SpiceSmallestIs);
        EXPECT_LT(CustomDiode(drops.high + 0.001, current).IS, SpiceSmallestIs);
        // The model gives back the drop it was fitted to: nothing clamped.
        EXPECT_NEAR(ForwardVoltage(CustomDiode(drops.high, current), current), drops.high, 1e-9);
    }
    // 0 V and 3 V at 1 A, the drops ngspice used to clamp alike.
    EXPECT_LT(CustomDiode(0.0, 1.0).IS, 0.0);
    EXPECT_GT(CustomDiodeDrops(1.0).low, 0.0);
    EXPECT_LT(CustomDiodeDrops(1.0).high, 3.0);
}

// The quick method takes any drop; a design is given only within the range,
// and the refusal says the range. A table's drop is never refused.
TEST(DesignHandOver, AnEnteredDropOutsideTheDiodesRangeGivesARefusalInsteadOfADesign)
{
    struct Case {
        float drop;
        DiodeChoice diode;
        bool refused;
    };
    const InputLimit drops = CustomDiodeDrops(1.0);
    const Case cases[] = {
        {0.0f, {0, "定制"}, true},
        {3.0f, {0, "定制"}, true},
        {static_cast<float>(drops.low - 0.001), {0, "定制"}, true},
        {static_cast<float>(drops.high + 0.001), {0, "定制"}, true},
        {static_cast<float>(drops.low), {0, "定制"}, false},
        {static_cast<float>(drops.high), {0, "定制"}, false},
        {0.0f, {0, "1N4000系列"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drop);
        const RectifierInputs inputs{220, 50, c.drop, 12, 1, 4700};
        EngineState engine;
        const QuickDesign quick = DesignOfPage({Page::Power, 4, inputs, {}}, c.diode, engine, {});
        EXPECT_TRUE(std::get<RectifierOutcome>(quick.outcome).result) << "the quick method takes it";
        EXPECT_EQ(quick.design.has_value(), !c.refused);
        EXPECT_EQ(quick.refusal.empty(), !c.refused);
        if (c.refused)
            EXPECT_NE(quick.refusal.find(" V 到 "), std::string::npos) << quick.refusal;
    }
}

// A fixed soft start needs its part: without an R25 it would run without
// any, so the hand-over refuses it in words; the other modes need none.
TEST(DesignHandOver, AFixedSoftStartWithoutItsR25GivesARefusalInsteadOfADesign)
{
    struct Case {
        const char* name;
        ThermistorInputs thermistor;
        bool refused;
    };
    const Case cases[] = {
        {"fixed without R25", {SoftStart::Fixed}, true},
        {"fixed with its data sheet but no R25", {SoftStart::Fixed, std::nullopt, 3.0, 0.3}, true},
        {"fixed 10 ohm", {SoftStart::Fixed, 10.0}, false},
        {"choose", {SoftStart::Choose}, false},
        {"none", {SoftStart::None}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulationChoices choices;
        choices.thermistor = c.thermistor;
        EngineState engine;
        const QuickDesign quick =
            DesignOfPage({Page::Power, 4, RectifierInputs{220, 50, 0.8f, 12, 1, 4700}, {}}, {0, "1N4000系列"}, engine,
                         choices);
        EXPECT_EQ(quick.design.has_value(), !c.refused);
        EXPECT_EQ(quick.refusal, c.refused ? "软启动选了“指定 NTC”，但没有填入它的 R25 (Ω)。" : "");
        if (quick.design)
            EXPECT_EQ(quick.design->thermistor, c.thermistor) << "the choice goes on as it is";
    }
}

TEST(DesignHandOver, AnUnknownCircuitOrAStoppedCalculationGivesNoDesign)
{
    // No capacitance on a capacitor filter: the page stops with its message.
    const RectifierInputs noCapacitor{220, 50, 0.8f, 12, 1, 0};
    EngineState engine;
    const QuickDesign stopped = DesignOfPage({Page::Power, 4, noCapacitor, {}}, {0, "定制"}, engine, {});
    EXPECT_FALSE(stopped.design);
    const RectifierOutcome& outcome = std::get<RectifierOutcome>(stopped.outcome);
    EXPECT_EQ(outcome.end, CalculationEnd::Stopped);
    EXPECT_FALSE(outcome.messages.empty());
    const RectifierInputs inputs{220, 50, 0.8f, 12, 1, 4700};
    EXPECT_THROW(DesignOfPage({Page::Power, RectifierCircuitCount, inputs, {}}, {0, "定制"}, engine, {}),
                 std::invalid_argument);
    EXPECT_THROW(DesignOfPage({Page::Regulated, -1, {}, {}}, {0, "定制"}, engine, {}), std::invalid_argument);
}

// A curve's points are the page's designs at each value in turn, the engine
// state carried from one to the next; a value the page refuses is told.
TEST(DesignHandOver, SweepPointsAreThePagesDesignsInTurn)
{
    SweepBase base;
    base.inputs = {Page::Regulated, 3, {}, RegulatedInputs{220, 198, 50, 0.8f, 2, 12, 1, 4700}};
    base.diode = {-1, "定制"};
    base.choices.esr = 0.05;
    const std::vector<double> values = {2200, 0, 6800};
    const std::vector<PreparedPoint> points = PrepareSweep(base, SweepInput::Capacitance, values);
    ASSERT_EQ(points.size(), values.size());
    EXPECT_FALSE(points[1].design);  // no capacitance
    EngineState engine;
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i]);
        QuickInputs inputs = base.inputs;
        inputs.regulated.Capacitance = static_cast<float>(values[i]);
        const QuickDesign quick = DesignOfPage(inputs, base.diode, engine, base.choices);
        const RegulatedOutcome& outcome = std::get<RegulatedOutcome>(quick.outcome);
        EXPECT_EQ(points[i].x, values[i]);
        ASSERT_EQ(points[i].design.has_value(), quick.design.has_value());
        if (!quick.design) {
            EXPECT_FALSE(points[i].quick);
            ASSERT_FALSE(outcome.messages.empty());
            EXPECT_EQ(points[i].refusal, outcome.messages.front().text);
            continue;
        }
        EXPECT_EQ(points[i].design->capacitanceMicrofarad, values[i]);
        EXPECT_EQ(points[i].design->quickSecondaryVoltage, quick.design->quickSecondaryVoltage);
        EXPECT_EQ(points[i].design->diodeDrop, quick.design->diodeDrop);
        EXPECT_EQ(points[i].design->diodeSeries, quick.design->diodeSeries);
        EXPECT_EQ(points[i].design->esr, 0.05);
        ASSERT_TRUE(points[i].quick);
        EXPECT_EQ(points[i].quick->secondaryVoltage, AsShown(outcome.result->SecondaryVoltage.value));
        EXPECT_EQ(points[i].quick->ripple, AsShown(outcome.result->RippleVoltage.value));
    }
    // The page's design as it stands starts from the base's engine state.
    const PreparedPoint page = PreparePage(base);
    ASSERT_TRUE(page.design);
    EXPECT_EQ(page.design->capacitanceMicrofarad, 4700.0);
    EXPECT_EQ(page.design->page, Page::Regulated);
    EXPECT_EQ(page.design->circuit, 3);
    EXPECT_EQ(page.design->largerCapacitors.size(), 2u) << "the page's own design weighs larger capacitors";
    EXPECT_TRUE(points[0].design->largerCapacitors.empty()) << "a sweep's points are the alternatives";

    // Heat and life are no page inputs: a swept ambient or I0 moves the
    // choices of each point and leaves the page's figures alone.
    base.choices.thermal.capacitorRippleRating = 2.0;
    for (const SweepInput input : {SweepInput::Ambient, SweepInput::RippleRating}) {
        const std::vector<PreparedPoint> heat = PrepareSweep(base, input, {25, 50});
        ASSERT_EQ(heat.size(), 2u);
        for (std::size_t i = 0; i < heat.size(); ++i) {
            ASSERT_TRUE(heat[i].design);
            const ThermalInputs& t = heat[i].design->thermal;
            EXPECT_EQ(input == SweepInput::Ambient ? t.ambient : t.capacitorRippleRating, i == 0 ? 25.0 : 50.0);
            EXPECT_EQ(input == SweepInput::Ambient ? t.capacitorRippleRating : t.ambient,
                      input == SweepInput::Ambient ? std::optional(2.0) : std::nullopt);
            EXPECT_EQ(heat[i].design->quickSecondaryVoltage, page.design->quickSecondaryVoltage);
        }
    }
}

}  // namespace
