#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "calc/rectifiercalculation.h"
#include "calc/regulatedcalculation.h"
#include "sim/designsetup.h"
#include "sim/verdict.h"
#include "sim/verification.h"

// The quick method's figures for the same inputs, as its page shows them.
struct QuickFigure {
    double value = 0;
    QString text;  // with the page's pattern and prefix ("2×")
};
struct QuickFigures {
    std::optional<QuickFigure> secondaryVoltage;
    std::optional<QuickFigure> secondaryCurrent;
    std::optional<QuickFigure> transformerPower;
    std::optional<QuickFigure> ripple;
};

// The quick figures the table compares with, from a page's result.
QuickFigures QuickFiguresOf(const RectifierResult& result);
QuickFigures QuickFiguresOf(const RegulatedResult& result);

// The page's quick calculation a verification started from: the inputs as
// it read them (those of the design's page), the drop it took from the
// diode tables, and its figures.
struct QuickRun {
    RectifierInputs power;
    RegulatedInputs regulated;
    std::optional<float> tableDiodeDrop;
    QuickFigures figures;
};

// A finished verification as the window and the report read it: the design
// it was run for, the simulated result and the verdict on it.
struct VerifiedDesign {
    Page page = Page::Power;
    int circuitIndex = 0;
    std::string circuitName;
    bool centreTap = false;
    QuickRun quick;
    Json usedDefaults;  // as DesignSetup::UsedDefaults() writes them
    std::vector<std::string> assumptions;
    std::array<CornerConditions, 3> conditions;  // low, rated, high
    Corner currentCorner = Corner::Rated;          // where I2 is held to the nameplate
    std::optional<double> regulatorInputLimit;     // V, on the regulated page
    ThermalContext thermal;                        // the heat-and-life inputs as the runs used them
    std::string diodeSeries;                       // the diodes' series; empty for an entered drop
    VerificationResult result;
    Verdict verdict;

    // The transformer sized for the design; null when it was given (or the
    // sizing failed).
    const TransformerChoice* Sized() const;
};

// Judges the result against what the design asks.
VerifiedDesign VerifiedDesignOf(const DesignSetup& setup, const QuickRun& quick, VerificationResult result);
