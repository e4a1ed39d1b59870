#pragma once
#include <span>
#include <string>
#include <vector>

#include "sim/designpoint.h"
#include "sim/simdefaults.h"

// One transient simulator holding one circuit at a time.
class TransientEngine {
public:
    virtual ~TransientEngine() = default;
    // Loads the deck; false with the simulator's message when it refuses it.
    virtual bool Load(const std::vector<std::string>& deck, std::string& message) = 0;
    // Runs (the first time) or resumes the loaded circuit until time passes
    // stopTime or timeLimit seconds of wall time are spent. False with the
    // simulator's error text when any came; reaching stopTime is checked by
    // the caller from the time vector.
    virtual bool RunUntil(double stopTime, double timeLimit, std::string& message) = 0;
    // A vector of the run so far; empty when it does not exist. Valid until
    // the next call that changes the engine.
    virtual std::span<const double> Vector(const std::string& name) = 0;
    // Forgets the circuit and its results.
    virtual void Unload() = 0;
};

// Runs one design point on the engine: the retry sequence of
// defaults.retries on failure; a steady corner shot onto its periodic state
// in at most defaults.shootingIterations Newton steps, or run in chunks until
// its last period settles where the shooting does not converge.
PointResult RunPoint(const PointRequest& request, TransientEngine& engine, const SimDefaults& defaults);
