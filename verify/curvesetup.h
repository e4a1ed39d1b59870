#pragma once
#include <array>

#include <QString>

#include "sim/sweep.h"

// A result a design curve can draw: a curve row of the figure table.
struct CurveResult {
    const char* key;    // a figure of the simulation, or one of the transformer simulated
    const char* label;  // with its unit
    const char* unit;
    // As the regulated page names it: its filter feeds the regulator, not
    // the load.
    const char* regulatedLabel = nullptr;

    QString Label(bool regulated) const;
};
const std::vector<CurveResult>& CurveResults();
const CurveResult* CurveResultOf(const QString& key);

// A swept input with its label and unit.
struct CurveInput {
    SweepInput input;
    const char* key;
    const char* label;
    const char* unit;
    double start, stop;  // the range a new choice of this input starts with
    SweepSpacing spacing = SweepSpacing::Linear;  // and its spacing
};
const std::vector<CurveInput>& CurveInputs();
const CurveInput& CurveInputOf(SweepInput input);

// The curve tab's choices, kept with the window's own settings.
struct CurveSetup {
    SweepInput input = SweepInput::OutputCurrent;
    double start = 0.1;
    double stop = 3;
    int points = 20;
    SweepSpacing spacing = SweepSpacing::Linear;
    std::array<QString, 3> results{QStringLiteral("headroom"), QStringLiteral("secondaryRms"), QString()};
    bool resize = false;      // size a transformer at every point
    bool allCorners = false;  // low and high as a band around rated

    void Load();
    void Save() const;
};

// The values a setup sweeps (at most 200).
std::vector<double> CurveValues(const CurveSetup& setup);
