/*
 * Computes the transformer's secondary voltage, current and power for nine rectifier circuits,
 * with ripple or choke values where a filter is present. Execute forms load resistance and period,
 * settles the diode drop and calls ApplyFormulas, which handles unfiltered circuits itself and
 * passes the others to the inductor or capacitor member. The numbers gather in Values, and
 * EndCompleted turns them into result texts last. The capacitor path exchanges data with the
 * conduction solver through engine.Conduction, whose inputs must be written before the solver is
 * called.
 */
#include "calc/rectifiercalculation.h"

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

// Form factors of the rectified sine.
constexpr double HalfWaveVoltageFactor = 2.221441469;       // π/√2
constexpr double HalfWaveCurrentFactor = 1.5707963268;      // π/2
// Product of the voltage and current factors: 2.2214 × 1.5708 = 3.4894.
constexpr double HalfWavePowerFactor = 3.4894321;           // π²/(2√2)
constexpr double FullWaveFactor = 1.11072073453959;         // π/(2√2)
constexpr double BridgePowerFactor = 1.23370055013617;      // π²/8
constexpr double CentreTapCurrentFactor = 0.785398163397448;  // π/4
constexpr double CentreTapPowerFactor = 1.48920830002294;   // (π²/8)(1 + √2)/2
constexpr double CentreTapLcPowerFactor = 1.34075853066724;   // (π/(2√2))(1 + √2)/2
constexpr double CentreTapCapacitorPowerFactor = 1.70710678118655;  // 1 + 1/√2
constexpr double SixPi = 18.8495559215388;
constexpr double FourPiSquared = 39.4784176043574;

// The numbers are those RectifierCircuitIndexOf returns, and the conduction solver branches on 2,
// 4 and 7 as well, so they cannot be renumbered here alone.
enum Circuit {
    Direct = 0,
    HalfWave = 1,
    HalfWaveCapacitor = 2,
    Bridge = 3,
    BridgeCapacitor = 4,
    BridgeInductor = 5,
    CentreTap = 6,
    CentreTapCapacitor = 7,
    CentreTapInductor = 8,
};

// The values the formulas form; texts are made at the end.
struct Values {
    // The zeros are what a filtered circuit shows when the period is not positive. The two flags
    // tell EndCompleted which optional results were really formed.
    float u2 = 0.0f, i2 = 0.0f, p = 0.0f;
    bool capacitorResults = false, inductorResults = false;
    float ripple = 0.0f, ratio = 0.0f;
    float lc = 0.0f, c3l = 0.0f;
};

class PowerCalculation : CalculationRun<RectifierInputs, RectifierResult> {
public:
    PowerCalculation(const RectifierInputs& in, std::string_view circuitName, std::int16_t diodeSelectMode,
                     std::string_view diodeSeriesName, EngineState& engine)
        : CalculationRun(in, circuitName, diodeSelectMode, diodeSeriesName, engine, RectifierCalculationFaultCode)
    {
    }

    // Moves the outcome out, so an object serves for one run.
    RectifierOutcome Run()
    {
        Execute();
        return std::move(outcome);
    }

private:
    // Each path ends by one of the End… members, which complete the outcome.
    void Execute()
    {
        const double uo = in.OutputVoltage;
        const double io = in.OutputCurrent;

        // Both quotients are tested for a fault before engine.Conduction is touched, so a run that
        // ends here leaves the solver's values as they were.
        rl = math.Store(math.Divide(uo, io));
        t = math.Store(math.Divide(1.0, in.SupplyFrequency));
        if (math.Faulted())
            return EndFaulted();
        engine.Conduction.Frequency = in.SupplyFrequency;
        engine.Conduction.ReferencePeriod = t;

        circuit = RectifierCircuitIndexOf(circuitName);

        const DiodeDropChoice choice = SelectDiodeDrop(in.OutputCurrent, Page::Power, diodeSelectMode,
                                                       diodeSeriesName, engine, outcome.messages);
        ud = in.DiodeDrop;
        if (choice.kind == DiodeDropChoice::Kind::Stop)
            return EndStopped(choice.message);
        // The message count is taken right after the table look-up, so it separates the look-up's
        // warnings from those added later by the solver.
        if (choice.kind == DiodeDropChoice::Kind::NewDrop) {
            ud = choice.drop;
            outcome.newDiodeDrop = choice.drop;
            outcome.messagesBeforeDrop = outcome.messages.size();
        }

        // On false the outcome is already complete, and a further End… call would end the run
        // twice.
        if (!ApplyFormulas())
            return;
        if (math.Faulted())
            return EndFaulted();
        EndCompleted();
    }

    // False when a message stopped or a fault ended the calculation (the
    // outcome is then complete).
    bool ApplyFormulas()
    {
        const double f = in.SupplyFrequency;
        const double uo = in.OutputVoltage;
        const double io = in.OutputCurrent;
        const double d = ud;

        switch (circuit) {
        case Direct:
            v.u2 = math.Check(in.OutputVoltage);
            v.i2 = math.Check(in.OutputCurrent);
            v.p = math.Store(io * uo);
            return true;
        case HalfWave:
            // With Uo = 10 V, a drop of 0.7 V and Io = 1 A: u2 = 10.7 × 2.2214 = 23.77 V, i2 =
            // 1.57 A and p = 10.7 × 3.4894 = 37.3.
            v.u2 = math.Store((uo + d) * HalfWaveVoltageFactor);
            v.i2 = math.Store(io * HalfWaveCurrentFactor);
            v.p = math.Store((uo + d) * HalfWavePowerFactor * io);
            return true;
        case Bridge:
            // Two diodes conduct in series in a bridge, hence twice the drop; the half-wave and
            // centre-tap circuits count it once.
            v.u2 = math.Store((2.0 * d + uo) * FullWaveFactor);
            v.i2 = math.Store(io * FullWaveFactor);
            v.p = math.Store((2.0 * d + uo) * BridgePowerFactor * io);
            return true;
        case CentreTap:
            v.u2 = math.Store((uo + d) * FullWaveFactor);
            v.i2 = math.Store(io * CentreTapCurrentFactor);
            v.p = math.Store((uo + d) * CentreTapPowerFactor * io);
            return true;
        default:
            break;
        }

        // Filtered circuits need a positive period; otherwise they give zeros.
        if (!(t > 0.0f))
            return true;
        if (circuit == BridgeInductor || circuit == CentreTapInductor) {
            ApplyInductorFilter(f, uo, io, d);
            return true;
        }
        return ApplyCapacitorFilter(uo, io, d);
    }

    void ApplyInductorFilter(double f, double uo, double io, double d)
    {
        if (circuit == BridgeInductor) {
            v.u2 = math.Store((2.0 * d + uo) * FullWaveFactor);
            v.i2 = math.Check(in.OutputCurrent);
            v.p = math.Store(static_cast<double>(v.i2) * v.u2);
        } else {
            v.u2 = math.Store((uo + d) * FullWaveFactor);
            v.i2 = math.Store(io * CentreTapCurrentFactor);
            v.p = math.Store((uo + d) * CentreTapLcPowerFactor * io);
        }
        // Critical inductance R / (6πf), in mH through the factor 1000: 100 Ω at 50 Hz gives
        // 100000 / 942.5 = 106.1 mH.
        v.lc = math.Store(math.Divide(static_cast<double>(rl) * 1000.0, f * SixPi));
        // The capacitance that goes with three times the critical inductance.
        float x = math.Store(math.Divide(v.u2, uo));
        x = math.Store(static_cast<double>(x) + 1.0);
        x = math.Store(math.Divide(static_cast<double>(x) * 1000.0, static_cast<double>(v.lc) * 3.0));
        x = math.Store(math.Divide(x, f));
        x = math.Store(math.Divide(x, f));
        // In all (u2/uo + 1) / ((2πf)² × 3Lc), scaled to µF. With Uo = 100 V, 100 Ω, 50 Hz and no
        // drop: 2.1107 × 1000 / 318.3 = 6.631, divided by 50 twice = 0.002652, and finally about
        // 67 µF.
        v.c3l = math.Store(static_cast<double>(x) * 1000000.0 / FourPiSquared);
        v.inductorResults = true;
    }

    bool ApplyCapacitorFilter(double uo, double io, double d)
    {
        // Tested first because a zero time constant would otherwise be reported as a capacitance
        // that is too small.
        if (in.Capacitance == 0.0f) {
            EndStopped(CapacitorTestMessage(ZeroCapacitanceText));
            return false;
        }
        // The capacitance is in µF: 10 Ω with 2200 µF gives 0.022 s.
        const float tau = math.Store(static_cast<double>(rl) * in.Capacitance * 0.000001);
        if (math.Faulted()) {
            EndFaulted();
            return false;
        }
        engine.Conduction.TimeConstant = tau;

        // At 50 Hz the least time constant is 0.014 s for half wave and 0.007 s for the other two
        // circuits. A time constant equal to the minimum is accepted.
        const float minimum = math.Store(static_cast<double>(t) * (circuit == HalfWaveCapacitor ? 0.7 : 0.35));
        if (minimum > tau) {
            EndStopped(CapacitorTestMessage(CapacitanceTooSmallText));
            return false;
        }

        float start = 0.0f;
        // Sets where the solver's search begins. At 50 Hz a time constant of 0.022 s gives r =
        // 1.1, share 0.75 and a start at 0.015 s; the full-wave circuits start at 0.006 s whatever
        // the time constant. A ratio of exactly 1 already takes the next share.
        if (circuit == HalfWaveCapacitor) {
            // The longer the time constant, the later the conduction point.
            const float r = math.Store(math.Divide(tau, t));
            const double share = r < 1.0f ? 0.7 : r < 2.0f ? 0.75 : r < 3.0f ? 0.79 : r < 4.0f ? 0.82
                               : r < 5.0f ? 0.84 : 0.86;
            start = math.Store(static_cast<double>(t) * share);
        } else {
            start = math.Store(static_cast<double>(t) * 0.3);
        }
        if (math.Faulted()) {
            EndFaulted();
            return false;
        }
        // The returned instant is not used. The results are read from engine.Conduction, so both
        // reads must follow this call.
        FindRectifierConductionPoint(start, circuit, engine, outcome.messages);
        const double decay = engine.Conduction.DecayLevel;
        const double conduction = engine.Conduction.ConductionTime;

        const float x = math.Store(1.0 - decay);
        // Average of the peak, taken as 1, and the level the capacitor has decayed to. For a decay
        // of 0.8, x is 0.2 and the mean 0.9, so Uo = 9 V needs a peak of 10 V, and the ripple
        // below becomes 2 V.
        const float mean = math.Store(static_cast<double>(x) * 0.5 + decay);
        const float peak = math.Store(math.Divide(uo, mean));
        const float s2 = math.Store(circuit == BridgeCapacitor ? d * 1.82 + peak : peak + d);
        v.u2 = math.Store(s2 / std::sqrt(2.0));

        const double share = circuit == HalfWaveCapacitor ? 1.0 : circuit == BridgeCapacitor ? 0.5 : 0.25;
        // The shorter the conduction, the larger the RMS current. For a bridge at 50 Hz conducting
        // for 0.0025 s, y = 0.01 / 0.0025 = 4 and g = 2 / 1.1107 = 1.80, so 1 A of output needs
        // 1.80 A in the winding.
        const float y = math.Store(math.Divide(static_cast<double>(t) * share, conduction));
        const float g = math.Store(math.SquareRoot(y) / FullWaveFactor);
        v.i2 = math.Store(io * g);
        if (circuit == CentreTapCapacitor)
            v.p = math.Store(static_cast<double>(v.u2) * CentreTapCapacitorPowerFactor * v.i2);
        else
            v.p = math.Store(static_cast<double>(v.i2) * v.u2);

        v.ripple = math.Store(static_cast<double>(x) * peak);
        // Half wave recharges the capacitor once per period, the others twice, so their time
        // constant is set against half a period: 0.022 s at 50 Hz gives 1.1 or 2.2.
        if (circuit == HalfWaveCapacitor)
            v.ratio = math.Store(math.Divide(tau, t));
        else
            v.ratio = math.Store(math.Divide(static_cast<double>(tau) + tau, t));
        v.capacitorResults = true;
        return true;
    }

    void EndCompleted()
    {
        RectifierResult& r = outcome.result.emplace();
        const bool centreTapped = circuit == CentreTap || circuit == CentreTapCapacitor || circuit == CentreTapInductor;
        // The prefix is in the text only; the stored value remains the voltage of one half of the
        // winding.
        r.SecondaryVoltage = ShownResult(v.u2, "#0.0#", centreTapped ? "2×" : "");
        r.SecondaryCurrent = ShownResult(v.i2, "#0.0#");
        r.TransformerPower = ShownResult(v.p, "#0.0");
        if (v.capacitorResults) {
            r.RippleVoltage = ShownResult(v.ripple, "#0.0");
            r.TimeConstantRatio = ShownResult(v.ratio, "#0.0");
        }
        if (v.inductorResults) {
            r.CriticalInductance = ShownResult(v.lc, "#0.00#");
            r.CapacitanceAt3Lc = ShownResult(v.c3l, "#0");
        }
        outcome.end = CalculationEnd::Completed;
    }

    int circuit = Direct;
    // ud is the drop in use, either the entered one or its replacement from the tables; Execute
    // sets all three before ApplyFormulas reads them.
    float rl = 0.0f, t = 0.0f, ud = 0.0f;
    Values v;
};

}  // namespace

RectifierOutcome CalculateRectifierPower(const RectifierInputs& inputs, std::string_view circuitName,
                                         std::int16_t diodeSelectMode, std::string_view diodeSeriesName,
                                         EngineState& engine)
{
    // Each call works on a fresh object, so engine alone carries values over to the next
    // calculation.
    return PowerCalculation(inputs, circuitName, diodeSelectMode, diodeSeriesName, engine).Run();
}
