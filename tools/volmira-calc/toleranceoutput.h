#pragma once
#include <string>

#include "sim/tolerance.h"

// Each requirement's worst sample as a sample file for --sample, named
// worst-REQUIREMENT.json in `folder` (made when missing). Throws OutputError.
void WriteWorstSamples(const std::string& folder, const ToleranceResult& result);
