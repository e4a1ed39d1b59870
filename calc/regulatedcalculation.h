/*
 * Declares the calculation of a regulated supply: plain float inputs go in, and six display-ready
 * results come back in an outcome that also tells how the run ended.
 */
#pragma once
#include <cstdint>
#include <string_view>

#include "calc/calculationoutcome.h"
#include "calc/enginestate.h"

struct RegulatedInputs {
    float RatedInputVoltage = 0.0f;
    // Divisor when the secondary voltage is scaled to the rated mains, so zero ends in a fault.
    float LowestInputVoltage = 0.0f;
    float SupplyFrequency = 0.0f;
    float DiodeDrop = 0.0f;
    float RegulatorDropout = 0.0f;
    float OutputVoltage = 0.0f;
    float OutputCurrent = 0.0f;
    // In microfarads; zero stops the run before any formula is evaluated.
    float Capacitance = 0.0f;
};

struct RegulatedResult {
    ResultValue SecondaryVoltage;  // Label7
    ResultValue SecondaryCurrent;  // Label8
    ResultValue TransformerPower;  // Label11
    ResultValue RippleVoltage;     // Label9
    ResultValue RippleAtLowC;      // Label12
    ResultValue RippleAtHighC;     // Label13
};

using RegulatedOutcome = CalculationOutcome<RegulatedResult>;

RegulatedOutcome CalculateRegulatedSupply(const RegulatedInputs& inputs, std::string_view circuitName,
                                          std::int16_t diodeSelectMode, std::string_view diodeSeriesName,
                                          EngineState& engine);
