#pragma once
#include <string>

#include "calc/conductionstate.h"

// The process-wide values that the calculations carry from one run to the next.
struct EngineState {
    ConductionState Conduction;
    std::string LastErrorCode;
};
