#pragma once
#include <vector>

#include "sim/designpoint.h"

// Runs design points and gives one result per request, in order. The
// command line runs them in worker processes; tests and the coming window
// may drive the same orchestration with their own.
class PointRunner {
public:
    virtual ~PointRunner() = default;
    virtual std::vector<PointResult> Run(const std::vector<PointRequest>& requests) = 0;
};
