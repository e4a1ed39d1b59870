#pragma once
#include <optional>
#include <string>
#include <vector>

#include "sim/designsetup.h"
#include "sim/pointrunner.h"

// A switch-on measured on the bench: the primary's peak and the mains it was
// switched on with. The air-core inductance is the core figure a nameplate
// least pins down, and the peak depends on it most, so it is the one fitted.
struct MeasuredInrush {
    double peak = 0.0;   // A at the primary
    double mains = 0.0;  // V rms
    double phase = 0.0;  // degrees of the mains voltage at switch-on; 0 is its rising zero
    // The source it was switched on from, at the primary; none: the design's own mains'.
    std::optional<double> sourceResistance, sourceInductance;  // Ω, H
    std::optional<double> remanence;  // of the saturation flux; none: the core's
};

// The measured peak is matched to this share of itself.
inline constexpr double InrushFitTolerance = 0.005;

enum class InrushFitOutcome {
    Fitted,
    AboveRange,  // more than the smallest reactance gives: the resistances limit the peak
    BelowRange,  // less than the largest reactance gives
    Failed,      // a run failed, or the peaks did not close in on the measured one
};

struct InrushProbe {
    double airReactance = 0.0;  // of U1²/S
    double peak = 0.0;          // A, the simulated primary peak
};

struct InrushFit {
    MeasuredInrush measured;
    double sourceResistance = 0.0, sourceInductance = 0.0;  // Ω, H: the mains the runs used
    double remanence = 0.0;                                  // of the saturation flux, as the runs used it
    InrushFitOutcome outcome = InrushFitOutcome::Failed;
    double airReactance = 0.0;   // of U1²/S, when fitted
    double airInductance = 0.0;  // H at the primary: the same reactance at the rated mains and frequency
    double simulatedPeak = 0.0;  // A at it
    // The reactances the answer lies between: the closest run on either side.
    double lowReactance = 0.0, highReactance = 0.0;
    // The peaks the whole range of reactances gives: at its largest and its smallest.
    double smallestPeak = 0.0, largestPeak = 0.0;
    std::vector<InrushProbe> runs;  // every run, in the order run
    std::string message;            // why there is no fit
};

// The design's switch-on at the voltage zero, moved to the measured mains,
// phase and source impedance (referred, as every switch-on's), with the
// winding cold, the capacitor empty and `airReactance` in the core.
PointRequest MeasuredSwitchOnRequest(const DesignSetup& setup, const TransformerChoice& transformer,
                                     const MeasuredInrush& measured, double airReactance);

// The air reactance within SwitchOnLimits::AirReactance whose simulated
// primary peak is the measured one, to InrushFitTolerance: the range's ends
// and the design's own reactance first, then three runs a step inside the
// bracket (the peak falls as the reactance rises).
InrushFit FitAirReactance(const DesignSetup& setup, const TransformerChoice& transformer,
                          const MeasuredInrush& measured, PointRunner& runner);

Json ToJson(const InrushFit& fit);
