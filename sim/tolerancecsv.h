#pragma once
#include <string>

#include "sim/tolerance.h"

// The yields as CSV, a header and a row per requirement: its kind, rail,
// severity, the samples that judged and met it, the share with its 95 %
// interval, the worst sample and its margin.
std::string YieldCsv(const ToleranceResult& result);

// Every sample as CSV: its parameters as drawn, its status and a failed
// run's reason, the spread figures, and met (1) or failed (0) with the
// margin per requirement.
std::string SamplesCsv(const ToleranceResult& result);
