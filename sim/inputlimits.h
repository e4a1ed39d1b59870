#pragma once

// The ranges a verification accepts for the user's own choices, the same in
// the window and on the command line.
struct InputLimit {
    double low;
    double high;
};

namespace SimulationLimits {
inline constexpr InputLimit SecondaryVoltage{1, 1000};  // V
inline constexpr InputLimit Va{1, 5000};
// Runs with a loss-free winding fail ("Timestep too small"), while 0.001 %
// and 0.01 mΩ still run; the floors are physical instead: no mains
// transformer of these sizes regulates better than 1 % (the typical tables
// end at 3.5 %, 1500 VA toroidal), and 0.1 mΩ lies below the winding of a
// 5000 VA 12 V transformer at 1 %.
inline constexpr InputLimit Regulation{1, 60};                   // %
inline constexpr InputLimit WindingResistance{0.0001, 100};      // Ω
inline constexpr InputLimit InductorResistance{0, 100};          // Ω
// A leakage reactance beyond the base impedance U²/S leaves no transformer
// (3 to 6 % is usual): 3000 H is 0.94 MΩ at 50 Hz, about the base impedance
// of the highest-impedance transformer the ranges above accept (1000 V at
// 1 VA: 1 MΩ), so above it no accepted transformer is one.
inline constexpr InputLimit LeakageInductance{0, 3000};          // H per half
// The same in the window's unit.
inline constexpr InputLimit LeakageMillihenry{0, 1000 * LeakageInductance.high};  // mH
inline constexpr InputLimit MainsTolerance{0, 30};      // %
inline constexpr InputLimit CopperRise{0, 120};         // K
inline constexpr InputLimit Esr{0, 10};                 // Ω
inline constexpr InputLimit WorkerTime{1, 3600};         // s one simulation worker may take
}  // namespace SimulationLimits

// The heat-and-life choices.
namespace ThermalLimits {
inline constexpr InputLimit Ambient{-40, 150};           // °C inside the enclosure
inline constexpr InputLimit ThermalResistance{0, 100};   // K/W
inline constexpr InputLimit JunctionMaximum{50, 250};    // °C
inline constexpr InputLimit QuiescentCurrent{0, 1};      // A
inline constexpr InputLimit JunctionMargin{0, 100};      // K
inline constexpr InputLimit Life{1, 1e7};                // h, rated and target
inline constexpr InputLimit RippleRating{0, 1000};       // A, above 0
inline constexpr InputLimit CapacitorRise{0.1, 50};      // K at rated ripple
}  // namespace ThermalLimits

// The mains' impedance and the core, for switch-on.
namespace SwitchOnLimits {
inline constexpr InputLimit MainsResistance{0, 100};      // Ω at the primary
inline constexpr InputLimit MainsInductance{0, 0.1};      // H
inline constexpr InputLimit PrimaryResistance{0.001, 10000};  // Ω
inline constexpr InputLimit NoLoadShare{0.001, 1};        // of the rated primary current
// Saturation at or below the working flux leaves no working point.
inline constexpr InputLimit SaturationRatio{1.05, 3};
inline constexpr InputLimit Remanence{0, 0.95};           // of the saturation flux
inline constexpr InputLimit AirReactance{0.0001, 1};      // of U1²/S
}  // namespace SwitchOnLimits

// A switch-on measured on the bench, to fit the air reactance to.
namespace MeasuredInrushLimits {
inline constexpr InputLimit Peak{0.001, 10000};  // A at the primary
inline constexpr InputLimit Mains{50, 500};      // V rms
inline constexpr InputLimit Phase{0, 360};       // degrees of the mains voltage
}  // namespace MeasuredInrushLimits
