#pragma once

// The capacitor-input rectifier with a very large capacitor, in closed form:
// p charging pulses per mains period, nd diodes in the charging path, each a
// drop V0 plus Rd·i, Rs the whole series resistance (winding, diodes, ESR).
struct ClosedFormCircuit {
    int pulses = 2;            // p: 1 half-wave, 2 bridge and centre-tap
    int diodesInPath = 2;      // nd
    int pulsesPerWinding = 2;  // through one winding (half): 1 half-wave and centre-tap, 2 bridge
    double diodeDrop = 0.7;    // V0
    double seriesResistance = 0.0;  // Rs
    double load = 1.0;              // RL, Ω
};

struct ClosedFormResult {
    double halfAngle = 0.0;     // θ, half the conduction angle (rad)
    double outputDc = 0.0;      // V
    double diodePeak = 0.0;     // A
    double windingRms = 0.0;    // A, of one winding (half)
};

// θ from tan θ − θ = π·Rs / (p·RL).
double ConductionHalfAngle(const ClosedFormCircuit& circuit);
// The figures for an EMF (V rms, per half for a centre tap).
ClosedFormResult ClosedFormFigures(const ClosedFormCircuit& circuit, double emfRms);
// The EMF (V rms) that gives the wanted DC output.
double ClosedFormEmf(const ClosedFormCircuit& circuit, double outputDc);
