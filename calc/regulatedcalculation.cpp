/*
 * Sizes the transformer and works out the ripple of a regulated supply from its mains, load,
 * capacitor and diode data. The free function builds one calculation object per call, whose base
 * supplies the inputs, fault tracker, engine state and outcome. One pass leads from the time
 * constant through the diode drop and the conduction point to secondary voltage, current and
 * power. The arithmetic helpers merely note a fault, so the pass tests for it before judging the
 * capacitor and again before storing results.
 */
#include "calc/regulatedcalculation.h"

#include <cmath>
#include <string>

#include "calc/calculationmessages.h"
#include "calc/calculationrun.h"
#include "calc/circuitcatalogue.h"
#include "calc/conductionsolver.h"
#include "calc/diodeselection.h"
#include "calc/numbertext.h"
#include "calc/singleprecision.h"

namespace {

constexpr double FormFactor = 1.11072073454;                 // π/(2√2)
constexpr double CentreTapPowerFactor = 1.70710678118655;    // 1 + 1/√2

// The values must match the indexes that RegulatorCircuitIndexOf returns, since Execute compares
// the two directly.
enum Circuit {
    BridgePositive = 0,
    BridgeNegative = 1,
    BridgeDual = 2,
    CentreTapPositive = 3,
    CentreTapNegative = 4,
};

// Every regulated result has the same pattern.
ResultValue Shown(float value, std::string_view prefix = {})
{
    return ShownResult(value, "#0.0#", prefix);
}

class RegulatedCalculation : CalculationRun<RegulatedInputs, RegulatedResult> {
public:
    RegulatedCalculation(const RegulatedInputs& in, std::string_view circuitName, std::int16_t diodeSelectMode,
                         std::string_view diodeSeriesName, EngineState& engine)
        : CalculationRun(in, circuitName, diodeSelectMode, diodeSeriesName, engine, RegulatedCalculationFaultCode)
    {
    }

    RegulatedOutcome Run()
    {
        Execute();
        return std::move(outcome);
    }

private:
    void Execute()
    {
        // Tested first because the ripple formula divides by the capacitance; here zero gets its
        // own message instead of ending as a fault.
        if (in.Capacitance == 0.0f)
            return EndStopped(CapacitorTestMessage(ZeroCapacitanceText));

        const double io = in.OutputCurrent;
        const double c = in.Capacitance;
        // The filter sees the regulator's input: Uo plus half the dropout.
        const float halfPeriod = math.Store(math.Divide(0.5, in.SupplyFrequency));
        const float rl = math.Store(math.Divide(static_cast<double>(in.RegulatorDropout) * 0.5 + in.OutputVoltage, io));
        const float tau = math.Store(static_cast<double>(rl) * c * 0.000001);
        // A zero load current makes Divide return 0, so tau is 0 too; without this test the run
        // would report too small a capacitance instead of a fault.
        if (math.Faulted())
            return EndFaulted();
        ConductionState& state = engine.Conduction;
        // FindConductionPoint is handed the engine, not these values, so they must be stored
        // before it is called.
        state.Frequency = in.SupplyFrequency;
        state.ReferencePeriod = halfPeriod;
        state.TimeConstant = tau;

        // At 50 Hz the half period is 0.01 s, so a time constant below 0.007 s stops the run.
        const float minimum = math.Store(static_cast<double>(halfPeriod) * 0.7);
        if (minimum > tau)
            return EndStopped(CapacitorTestMessage(CapacitanceTooSmallText));

        const DiodeDropChoice choice = SelectDiodeDrop(in.OutputCurrent, Page::Regulated,
                                                       diodeSelectMode, diodeSeriesName, engine, outcome.messages);
        float ud = in.DiodeDrop;
        if (choice.kind == DiodeDropChoice::Kind::Stop)
            return EndStopped(choice.message);
        if (choice.kind == DiodeDropChoice::Kind::NewDrop) {
            ud = choice.drop;
            outcome.newDiodeDrop = choice.drop;
            // Marks how many messages precede the new drop; the solver below may append more.
            outcome.messagesBeforeDrop = outcome.messages.size();
        }

        const float start = math.Store(static_cast<double>(halfPeriod) * 0.5);
        const double t1 = FindConductionPoint(start, engine, outcome.messages);
        const double tc = state.ConductionTime;

        // The capacitor alone carries Io from the peak to the conduction point.
        const float ripple = math.Store(math.Divide(io * 1000000.0 * t1, c));

        const int circuit = RegulatorCircuitIndexOf(circuitName);
        const bool bridge = circuit == BridgePositive || circuit == BridgeNegative;
        const double diodeFactor = bridge ? 1.6 : 0.8;
        // With 12 V output, 3 V dropout, 3.18 V ripple and a 0.7 V drop on a bridge, the peak is
        // 12 + 3 + 3.18 + 1.12 = 19.3 V, or 13.65 V after the division by √2. A rated 220 V over a
        // lowest 198 V then raises it to 15.16 V.
        float s = math.Store(static_cast<double>(in.OutputVoltage) + in.RegulatorDropout + ripple
                             + static_cast<double>(ud) * diodeFactor);
        s = math.Store(s / std::sqrt(2.0));
        // Scaled from the lowest mains up to the rated mains.
        const float u2 = math.Store(math.Divide(static_cast<double>(in.RatedInputVoltage) * s, in.LowestInputVoltage));
        const double share = circuit == CentreTapPositive || circuit == CentreTapNegative ? 0.5 : 1.0;
        // The shorter the conduction time, the larger the current factor: 0.01 s over 0.0025 s
        // gives y = 4 and g = 2 / 1.1107 = 1.80. A centre-tapped circuit halves y to 2, and g
        // becomes 1.27.
        const float y = math.Store(math.Divide(static_cast<double>(halfPeriod) * share, tc));
        const float g = math.Store(math.SquareRoot(y) / FormFactor);
        const float i2 = math.Store(io * g);
        float p = 0.0f;
        if (bridge)
            p = math.Store(static_cast<double>(u2) * i2);
        else if (circuit == BridgeDual)
            p = math.Store((static_cast<double>(u2) + u2) * i2);
        else
            p = math.Store(static_cast<double>(u2) * CentreTapPowerFactor * i2);

        // At a fixed t1 the ripple is inversely proportional to the capacitance, so these are the
        // ripples at 0.8 and 1.8 times the given value.
        const float rippleLowC = math.Store(static_cast<double>(ripple) * 1.25);
        const float rippleHighC = math.Store(static_cast<double>(ripple) / 1.8);
        if (math.Faulted())
            return EndFaulted();

        RegulatedResult& r = outcome.result.emplace();
        r.SecondaryVoltage = Shown(u2, bridge ? "" : "2×");
        r.SecondaryCurrent = Shown(i2);
        r.TransformerPower = Shown(p);
        r.RippleVoltage = Shown(ripple);
        r.RippleAtLowC = Shown(rippleLowC);
        r.RippleAtHighC = Shown(rippleHighC);
        outcome.end = CalculationEnd::Completed;
    }

};

}  // namespace

RegulatedOutcome CalculateRegulatedSupply(const RegulatedInputs& inputs, std::string_view circuitName,
                                          std::int16_t diodeSelectMode, std::string_view diodeSeriesName,
                                          EngineState& engine)
{
    return RegulatedCalculation(inputs, circuitName, diodeSelectMode, diodeSeriesName, engine).Run();
}
