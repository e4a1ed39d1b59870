#pragma once
#include <vector>

#include "sim/designpoint.h"
#include "sim/thermal.h"
#include "sim/waveformfigures.h"

// What a run's window gives the heat-and-life figures.
struct HeatSources {
    struct Regulator {
        double inputDc = 0.0;  // V, the capacitor's mean
        double current = 0.0;  // A drawn
    };
    std::vector<Regulator> regulators;  // one per rail of the regulated page
    std::optional<double> regulatorOutput;
    double worstDiodeLoss = 0.0, allDiodesLoss = 0.0;  // W
    bool diodes = false;
    // The worst rail's capacitor current: its ripple's rms and harmonics (rms
    // of n = 1, 2 … of the mains frequency).
    std::optional<double> capacitorRippleRms;
    std::vector<double> capacitorHarmonics;
    double frequency = 0.0;  // Hz, the mains
    double windingRmsSquares = 0.0;  // Σ over the windings of I²
    int windings = 0;
    double ratedWindingCurrent = 0.0;
};

// The heat-and-life figures of one run.
void AddHeatFigures(const ThermalContext& context, const HeatSources& sources, Figures& figures);

// The worst corner's summary of the completed runs' heat-and-life figures;
// none when no completed run has them.
std::optional<HeatAndLife> HeatAndLifeOf(const ThermalContext& context, const std::vector<PointResult>& runs);
