#pragma once
#include <string>

#include "sim/tolerance.h"

// The yields as CSV, a header and a row per requirement: its kind, rail,
// severity, the samples that judged and met it, the share with its 95 %
// interval, the worst sample and its margin.
std::string YieldCsv(const ToleranceResult& result);

// A requirement's name in the documents: its kind, and the rail's number
// after a dot for a rail's own ("railHeadroom.1").
std::string YieldName(const RequirementYield& y);

// Every sample as CSV: its parameters as drawn (the diodes' mean shift and
// each diode's, diode1 …), its status and a failed run's reason, the spread
// figures, and met (1) or failed (0) with the margin per requirement.
std::string SamplesCsv(const ToleranceResult& result);

// Each requirement's worst sample as a sample file for --sample, named
// worst-REQUIREMENT.json in `folder` (made when missing). Throws OutputError.
void WriteWorstSamples(const std::string& folder, const ToleranceResult& result);
