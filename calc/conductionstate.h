#pragma once

// Shared by the solver and both calculations; lives as long as the program
// and is never reset between calculations.
struct ConductionState {
    float Frequency = 0.0f;
    float ReferencePeriod = 0.0f;
    float TimeConstant = 0.0f;
    float Instant = 0.0f;
    float DecayLevel = 0.0f;
    float SineLevel = 0.0f;
    float Deviation = 0.0f;
    float ConductionTime = 0.0f;
};
