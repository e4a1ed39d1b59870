#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "calc/calculationoutcome.h"
#include "calc/enginestate.h"

struct RectifierInputs {
    float RatedInputVoltage = 0.0f;  // read but used by no formula
    float SupplyFrequency = 0.0f;
    float DiodeDrop = 0.0f;
    float OutputVoltage = 0.0f;
    float OutputCurrent = 0.0f;
    float Capacitance = 0.0f;
};

// Only the results the circuit produced are present; texts carry the page's
// patterns, including the "2×" prefix of the centre-tapped circuits.
struct RectifierResult {
    std::optional<ResultValue> SecondaryVoltage;    // Label2
    std::optional<ResultValue> SecondaryCurrent;    // Label3
    std::optional<ResultValue> TransformerPower;    // Label4
    std::optional<ResultValue> RippleVoltage;       // Label5
    std::optional<ResultValue> TimeConstantRatio;   // Label6
    std::optional<ResultValue> CriticalInductance;  // Label16
    std::optional<ResultValue> CapacitanceAt3Lc;    // Label14
};

using RectifierOutcome = CalculationOutcome<RectifierResult>;

// The power page's calculation on the given inputs. circuitName is
// RectifierCircuitName of the settings; diodeSelectMode and diodeSeriesName
// as stored there.
RectifierOutcome CalculateRectifierPower(const RectifierInputs& inputs, std::string_view circuitName,
                                         std::int16_t diodeSelectMode, std::string_view diodeSeriesName,
                                         EngineState& engine);
