#pragma once
#include <cstdint>
#include <string_view>

#include "calc/calculationmessages.h"
#include "calc/calculationoutcome.h"
#include "calc/enginestate.h"
#include "calc/singleprecision.h"

// What both calculation commands share: the inputs and settings they read,
// the outcome they fill and the two ways they end early.
template <typename Inputs, typename Result>
class CalculationRun {
protected:
    CalculationRun(const Inputs& in, std::string_view circuitName, std::int16_t diodeSelectMode,
                   std::string_view diodeSeriesName, EngineState& engine, std::string_view faultCode)
        : in(in), circuitName(circuitName), diodeSelectMode(diodeSelectMode), diodeSeriesName(diodeSeriesName),
          engine(engine), faultCode_(faultCode)
    {
    }

    // An arithmetic fault: the code is kept and told; no result.
    void EndFaulted()
    {
        engine.LastErrorCode = faultCode_;
        outcome.messages.push_back(FaultMessage(faultCode_));
        outcome.end = CalculationEnd::Faulted;
    }

    void EndStopped(UserMessage message)
    {
        outcome.messages.push_back(std::move(message));
        outcome.end = CalculationEnd::Stopped;
    }

    const Inputs& in;
    std::string_view circuitName;
    std::int16_t diodeSelectMode;
    std::string_view diodeSeriesName;
    EngineState& engine;

    CalculationOutcome<Result> outcome;
    FaultTracker math;

private:
    std::string_view faultCode_;
};
