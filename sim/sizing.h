#pragma once
#include <string>
#include <vector>

#include "sim/designsetup.h"
#include "sim/pointrunner.h"

struct SizingResult {
    TransformerChoice transformer;
    bool meets = false;
    std::string reason;
    // A simulation failed after all its tries: its result, and no sizing.
    bool failed = false;
    PointResult failure;
    // The runs of the chosen transformer (the requirement corner, and the
    // rated corner for the current).
    std::vector<PointResult> points;
    int simulations = 0;
};

// The smallest standard VA, and for it the lowest standard secondary
// voltage, whose simulated design meets the requirement with that size's
// typical regulation and whose rated-corner rms current stays within its
// rating. Starts from the closed-form estimate.
SizingResult SizeTransformer(const DesignSetup& setup, TransformerType type, PointRunner& runner);

Json ToJson(const SizingResult& sizing);
