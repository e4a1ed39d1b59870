#pragma once
#include <string_view>
#include <vector>

#include "sim/simmodel.h"
#include "sim/switchon.h"
#include "sim/thermal.h"

std::string_view TransformerTypeName(TransformerType type);

// A value by size: `value` holds from the previous row's size up to `size`.
struct SizeRow {
    double size;
    double value;
};

// One try of a failed run: the integration method, the step as a share of
// the normal one, and the relative tolerance.
struct RetryStep {
    IntegrationMethod method;
    double stepFactor;
    double reltol;
};

struct DiodeFamilyConstants {
    std::string_view name;
    double CJO;   // F
    double BV;    // V
    double averageCurrent;  // A, IF(AV)
    double surgeCurrent;    // A, IFSM over one 8.3 ms half-sine
};

enum class RegulatorType { Fixed, Adjustable };
std::string_view RegulatorTypeName(RegulatorType type);

// Every default and table the simulation uses, in one place; all of it is
// echoed in the JSON.
struct SimDefaults {
    // Typical regulation (%) of small 50 Hz transformers by rating (VA),
    // interpolated on log VA; a starting point for the nameplate figure.
    std::vector<SizeRow> regulationToroidal;
    std::vector<SizeRow> regulationEi;
    std::vector<SizeRow> esrByCapacitance;         // μF → Ω, typical 100 Hz ESR of aluminium electrolytics
    std::vector<SizeRow> inductorResistanceByInductance;  // mH → Ω
    std::vector<double> standardVA;
    std::vector<double> standardSecondaryVoltage;  // V, per half for a centre tap
    double copperCoefficient = 0.0039;  // 1/K
    double copperRise = 50.0;           // K at the low corner
    double mainsTolerancePercent = 10.0;
    double capacitorLowPercent = -20.0;
    double capacitorHighPercent = 80.0;
    // Leakage reactance at the mains frequency as a share of the base
    // impedance U²/S (of each half for a centre tap, S/2 a half), referred to
    // the secondary: the reactive part of small transformers' usual
    // short-circuit impedance. Toroids wind both windings round the whole
    // core, so most of their few per cent is resistance and about 1 % is
    // leakage; EI stacks with the windings on one leg, one over the other, have
    // 3–5 %, of which 4 % is taken here.
    double leakageToroidal = 0.01;
    double leakageEi = 0.04;
    double leakageDamping = 100.0;  // Ω
    double diodeTnom = 27.0;        // °C
    std::vector<DiodeFamilyConstants> diodeFamilies;
    double noLoadCurrent = 0.001;   // A: the diode drop of the no-load peak
    // Runs.
    int stepsPerPeriod = 1000;
    int stepsPerConduction = 100;   // finer steps for short charging pulses
    double reltol = 1e-4;
    // Settled: over one period each capacitor's charge changes by at most
    // steadyCharge · Io · T, each inductor's current by steadyCharge · Io.
    double steadyCharge = 1e-5;
    double shootingPerturbation = 1e-4;  // of the state's scale, for the first Jacobian
    double shootingMaxStep = 0.1;        // of the state's scale, in one iteration
    int shootingIterations = 12;         // Newton steps at most; then the run in chunks
    int chunkPeriods = 5;               // the fallback when shooting fails
    int maxPeriods = 400;
    // A switch-on run lasts this long at least, then until its primary current
    // has fallen to this many times its steady peak, and at most the longest.
    double switchOnShortest = 0.1;  // s
    double switchOnLongest = 1.0;   // s
    double switchOnSettledRatio = 2.0;
    // The switch-on run's largest step over the high corner's: the
    // integrator's own error control resolves the inrush. Four times keeps
    // its figures within 0.2 % of a rebuild at a twentieth of the step and
    // the switch-on's share of a verification's time small; eight times
    // doubled the error for little more speed.
    double switchOnStepFactor = 4.0;
    std::vector<RetryStep> retries;
    double attemptSeconds = 20.0;   // one try of a run inside a worker
    double workerSeconds = 120.0;   // one worker, all its tries
    // Ratings: margins over the simulated worst case, and the series the
    // voltages are chosen from.
    double capacitorVoltageMargin = 1.2;
    std::vector<double> capacitorVoltageSeries;
    double diodeAverageMargin = 2.0;
    double diodeRepetitivePeakMargin = 1.0;
    double diodeSurgeMargin = 1.0;
    double diodeReverseMargin = 2.0;
    std::vector<double> diodeReverseSeries;
    double regulatorDissipationMargin = 1.0;
    // The largest input of a three-terminal regulator: a fixed one's up to
    // its split output voltage and above it; an adjustable one's above its output.
    double fixedRegulatorInputLow = 35.0;   // V
    double fixedRegulatorInputHigh = 40.0;  // V
    double fixedRegulatorSplit = 18.0;      // V of Uo, the low limit's last
    double adjustableRegulatorDifferential = 40.0;  // V from input to output
    ThermalDefaults thermal;
    CoreDefaults core;  // the mains' impedance and the cores, for every run
    SwitchOnDefaults switchOn;
};

const SimDefaults& DefaultSimDefaults();

// Whether a switch-on whose primary peaked at `lastPeak` over its last
// period has settled: within the settled ratio of the steady peak. Without a
// steady peak to judge by it has.
inline bool SwitchOnSettled(double lastPeak, double steadyPeak, const SimDefaults& defaults)
{
    return steadyPeak <= 0.0 || lastPeak <= defaults.switchOnSettledRatio * steadyPeak;
}

// The largest input a regulator of the type takes at an output voltage.
double RegulatorInputLimit(const SimDefaults& defaults, RegulatorType type, double outputVoltage);
// The diode series of that name; null for none (an entered drop).
const DiodeFamilyConstants* DiodeFamilyOf(const SimDefaults& defaults, std::string_view series);
// The regulation (%) of a transformer of the type and rating.
double TypicalRegulation(const SimDefaults& defaults, TransformerType type, double va);
// The leakage reactance of a type as a share of U²/S.
double TypicalLeakageShare(const SimDefaults& defaults, TransformerType type);
// The value of the first row whose size is not below `size`; the last row's beyond.
double ValueBySize(const std::vector<SizeRow>& rows, double size);
// The first value of the series not below `minimum`; the minimum itself beyond the series.
double NextInSeries(const std::vector<double>& series, double minimum);

Json ToJson(const SimDefaults& defaults);
