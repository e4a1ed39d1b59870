#pragma once
#include <vector>

#include "calc/enginestate.h"
#include "calc/usermessage.h"

// The conduction point of a capacitor-input filter: the first instant after
// `start` where the rectified source, relative to its peak, meets the
// capacitor's decay e^(-t/τ) to within 0.002. The search steps 10 µs at a time
// through a window of 2000 steps and leaves its working values in
// engine.Conduction; ConductionTime changes only when a step meets the
// tolerance. Before a call the caller sets Frequency, ReferencePeriod and
// TimeConstant.

inline constexpr int ConductionSearchSteps = 2000;
inline constexpr double ConductionSearchStep = 0.00001;  // s

// Regulated page: source |cos(2πft)|; on success ConductionTime =
// ReferencePeriod - t. Returns the instant found, start + 0.02 s when none is
// found, or 0 after an arithmetic fault ("1001" in LastErrorCode and a warning
// appended to messages).
float FindConductionPoint(float start, EngineState& engine, std::vector<UserMessage>& messages);

// Power page: circuit 2 uses the signed cos(2πft) and ConductionTime =
// ReferencePeriod - t; circuits 4 and 7 use |cos(2πft)| and ConductionTime =
// ReferencePeriod × 0.5 - t; any other circuit makes no step and returns the
// current Instant. A fault gives "1002" and returns 0.
float FindRectifierConductionPoint(float start, int circuit, EngineState& engine, std::vector<UserMessage>& messages);
