#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/rectifiercalculation.h"
#include "calc/regulatedcalculation.h"
#include "sim/designsetup.h"
#include "sim/pointrunner.h"
#include "sim/ratings.h"
#include "sim/sizing.h"

// What the simulation takes beyond the page: the user's choices, each empty
// for its default.
struct SimulationChoices {
    TransformerType type = TransformerType::Toroidal;
    std::optional<double> mainsTolerancePercent;  // power page: rated ± this
    std::optional<double> copperRise;             // K, hot winding at the low corner
    std::optional<double> esr;                    // Ω
    std::optional<double> inductorResistance;     // Ω
    std::optional<double> leakageInductance;      // H per half, damped; none by default
};

// The design of a completed quick calculation, as the page ran it: its
// circuit name (as the settings store it), inputs, diode choice and outcome.
// Throws std::invalid_argument for an unknown circuit or an outcome without
// results.
DesignInputs PowerDesignInputs(std::string_view circuitName, const RectifierInputs& inputs,
                               std::int16_t diodeSelectMode, std::string_view diodeSeriesName,
                               const RectifierOutcome& outcome, const SimulationChoices& choices = {});
DesignInputs RegulatedDesignInputs(std::string_view circuitName, const RegulatedInputs& inputs,
                                   std::int16_t diodeSelectMode, std::string_view diodeSeriesName,
                                   const RegulatedOutcome& outcome, const SimulationChoices& choices = {});

// A transformer the user already has: its nameplate, with its regulation or
// its winding resistance (the table's regulation when neither is given).
struct GivenTransformer {
    TransformerType type = TransformerType::Toroidal;
    double va = 0.0;                // whole secondary
    double secondaryVoltage = 0.0;  // rated full-load, per half for a centre tap
    std::optional<double> regulationPercent;
    std::optional<double> windingResistance;  // Ω per half, referred to the secondary
};

struct VerificationResult {
    // The transformer simulated: the given one, or the one sized.
    TransformerChoice transformer;
    std::optional<SizingResult> sizing;  // when one was sized
    // low, rated, high (verification); for a sizing alone the runs of the
    // chosen transformer; the failed run when a sizing failed.
    std::vector<PointResult> corners;
    std::optional<PointResult> switchOn;
    std::optional<Ratings> ratings;  // only when every run completed
    // A run failed after all its tries (or was cancelled): the results above
    // hold what completed and the failed runs with their messages.
    bool failed = false;
    // The simulation part of the document: `defaults`, `corners`, `switchOn`,
    // `ratings`, `assumptions`, `sizing` (see VerificationJson). Messages
    // carry ngspice's own text, which need not be UTF-8: dump with
    // Json::error_handler_t::replace.
    Json json;
};

// Sizes a transformer when none is given, then runs the low, rated and high
// corners and the switch-on run, and rates the parts. With wantWaveforms
// each run returns the waveforms the window draws; netlistCorner ("low",
// "rated", "high", "switchOn") asks that run for its plain-ngspice deck.
VerificationResult RunVerification(const DesignSetup& setup, const std::optional<GivenTransformer>& given,
                                   PointRunner& runner, bool wantWaveforms, std::string_view netlistCorner = {});

// The transformer alone: the sizing and the runs it chose by.
VerificationResult RunSizing(const DesignSetup& setup, TransformerType type, PointRunner& runner);

// The document's simulation keys for a result; the caller puts `page`,
// `circuit`, `inputs` and `quick` in front.
Json VerificationJson(const DesignSetup& setup, const VerificationResult& result, bool sizeOnly);

// One corner or the switch-on run as the document shows it.
Json CornerJson(const PointResult& result);
Json SwitchOnJson(const PointResult& result);
