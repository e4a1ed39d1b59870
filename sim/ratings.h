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
    // Switch-on: the smallest time-lag fuse of the series for the steady
    // current at high mains and the worst switch-on, the diodes' worst first
    // half period's I²t and, with a soft start, its part: R25, its running
    // resistance at high mains and the most energy it takes in a switch-on.
    std::optional<double> primaryFuse;        // A
    std::optional<double> diodeSurgeI2t;      // A²s
    std::optional<double> thermistorR25, thermistorRunning;  // Ω
    std::optional<double> thermistorEnergy;  // J
    // A restart with the part still warm: its first half period's I²t, and
    // the chosen fuse's pre-arcing I²t it must stay below once.
    std::optional<double> restartI2t, restartFuseI2t;
    std::optional<FuseChoice> fuse;  // the choice with its reasons
    std::optional<SurgeCheck> surge;  // none without diodes or a known IFSM
};
// One switch-on run's figures as the protection rules take them.
SwitchOnFigures SwitchOnFiguresOf(const PointResult& run, double turnsRatio);

// From the completed corners (low, rated, high) and the switch-on runs, the
// worst of which sets the surge; the no-load peak enters the capacitor voltage.
// Without switch-on runs (a tolerance sample's steady runs) there is no surge rating.
Ratings ComputeRatings(const DesignSetup& setup, const std::vector<PointResult>& corners,
                       const std::vector<PointResult>& switchOns, double noLoadPeak);

// What each regulator dissipates at the high corner, with the margin of the
// ratings; none off the regulated page or without the figure.
std::optional<double> RegulatorDissipation(const DesignSetup& setup, const PointResult& high);

Json ToJson(const Ratings& ratings);
