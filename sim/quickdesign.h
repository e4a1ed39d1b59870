#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "calc/circuitcatalogue.h"
#include "calc/enginestate.h"
#include "calc/rectifiercalculation.h"
#include "calc/regulatedcalculation.h"
#include "sim/designsetup.h"
#include "sim/switchon.h"

// What the simulation takes beyond the page: the user's choices, each empty
// for its default.
struct SimulationChoices {
    TransformerType type = TransformerType::Toroidal;
    std::optional<double> mainsTolerancePercent;  // power page: rated ± this
    std::optional<double> copperRise;             // K, hot winding at the low corner
    std::optional<double> esr;                    // Ω
    std::optional<double> inductorResistance;     // Ω
    std::optional<double> leakageInductance;      // H per half, damped; none: by core type
    bool currentAtHighMains = false;              // the sizing's current corner: high, not rated mains
    RegulatorType regulator = RegulatorType::Fixed;
    std::optional<double> regulatorInputLimit;    // V; none: by type and Uo
    ThermalInputs thermal;                        // heat and life
    SwitchOnInputs switchOn;                      // the mains' impedance and the core
    FuseInputs fuse;                              // the primary fuse's rules
    ThermistorInputs thermistor;                  // the soft start, if any
    std::optional<double> diodeI2t;               // A²s, the diodes' data sheet's
};

// A page's inputs as its quick calculation reads them; only the page's own
// input record counts.
struct QuickInputs {
    Page page = Page::Power;
    int circuit = 0;  // number in the page's list
    RectifierInputs power;
    RegulatedInputs regulated;
};

// The options' diode choice.
struct DiodeChoice {
    std::int16_t selectMode = -1;  // -1 automatic, 0 by series
    std::string seriesName;
};

// A page's quick calculation and the design the simulation takes from it.
struct QuickDesign {
    // The page's figures, the drop it took from the tables and its messages.
    std::variant<RectifierOutcome, RegulatedOutcome> outcome;
    // When the calculation completed and the simulation can take its inputs.
    std::optional<DesignInputs> design;
    // Why a completed calculation gives no design; empty otherwise.
    std::string refusal;
};

// Runs the quick calculation exactly as the page does, from `engine`, which
// carries on as successive calculations share it; the design holds the
// page's inputs and filter as the quick method used them, the diode whose
// table gave the drop, and the choices, and (for a capacitor filter) the
// same design with the next two E6 capacitances, each calculated from the
// state this one started from; an entered drop the diode model cannot fit,
// or a fixed soft start without its R25, gives a refusal instead. Throws std::invalid_argument for a circuit
// outside the page's list.
QuickDesign DesignOfPage(const QuickInputs& inputs, const DiodeChoice& diode, EngineState& engine,
                         const SimulationChoices& choices);
