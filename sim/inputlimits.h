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
inline constexpr InputLimit Regulation{0, 60};          // %
inline constexpr InputLimit Resistance{0, 100};         // Ω, winding or inductor
inline constexpr InputLimit MainsTolerance{0, 30};      // %
inline constexpr InputLimit CopperRise{0, 120};         // K
inline constexpr InputLimit Esr{0, 10};                 // Ω
inline constexpr InputLimit LeakageMillihenry{0, 10000};  // mH, the window's field
inline constexpr InputLimit WorkerTime{1, 3600};         // s one simulation worker may take
}  // namespace SimulationLimits
