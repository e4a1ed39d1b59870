#pragma once
#include <optional>
#include <vector>

#include "sim/designpoint.h"
#include "sim/designsetup.h"

// What the other parts of the supply must be rated for.
struct Ratings {
    std::optional<double> capacitorVoltage;        // V, from the series
    std::optional<double> capacitorRippleCurrent;  // A rms, high corner
    std::optional<double> diodeAverage;            // A
    std::optional<double> diodeRepetitivePeak;     // A
    std::optional<double> diodeSurge;              // A
    std::optional<double> diodeReverseVoltage;     // V, from the series
    std::optional<double> regulatorDissipation;    // W per regulator, high corner
    // V: the capacitor at high mains without load, from the model; it enters
    // the capacitor voltage.
    std::optional<double> capacitorNoLoadPeak;
};

// From the completed corners (low, rated, high) and the switch-on runs, the
// worst of which sets the surge; the no-load peak enters the capacitor voltage.
// Without switch-on runs (a tolerance sample's steady runs) there is no surge rating.
Ratings ComputeRatings(const DesignSetup& setup, const std::vector<PointResult>& corners,
                       const std::vector<PointResult>& switchOns, double noLoadPeak);

// What each regulator dissipates at the high corner, with the margin of the
// ratings; none off the regulated page or without the figure.
std::optional<double> RegulatorDissipation(const DesignSetup& setup, const PointResult& high);

Json ToJson(const Ratings& ratings);
