#pragma once
#include <span>
#include <vector>

#include "calc/enginestate.h"
#include "calc/usermessage.h"

// Forward voltage of one rectifier diode of the two known families at a DC
// load current, from constant tables indexed by whole milliamperes.

// One run of consecutive whole currents ending at Knot (mA), all with the same
// forward voltage in millivolts.
struct DiodeTableEntry {
    int Knot = 0;
    float Millivolts = 0.0f;
};

inline constexpr int Maximum1N4000 = 1000;  // mA
inline constexpr int Maximum1N5400 = 3000;  // mA

// The results that are no voltage: a current below 1 mA, or above the table.
inline constexpr float ForwardDropBelowRange = -2.0f;
inline constexpr float ForwardDropAboveRange = -1.0f;

// The entries in rising knot order (560 and 370 of them).
std::span<const DiodeTableEntry> DiodeTable1N4000();
std::span<const DiodeTableEntry> DiodeTable1N5400();

// Forward voltage in volts at a load current in milliamperes, or one of the two
// range codes. A current that is not a number is a fault: LastErrorCode becomes
// "1101" (1N4000) or "1102" (1N5400), its warning is appended to messages and
// the result is 0.
float ForwardDrop1N4000(float currentMilliamperes, EngineState& engine, std::vector<UserMessage>& messages);
float ForwardDrop1N5400(float currentMilliamperes, EngineState& engine, std::vector<UserMessage>& messages);
