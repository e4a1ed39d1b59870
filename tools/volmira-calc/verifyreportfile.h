#pragma once
#include <optional>
#include <string>

#include "pagedescription.h"
#include "report/verifieddesign.h"
#include "sim/inrushfit.h"
#include "sim/tolerance.h"
#include "sim/verification.h"

// Writes a verification's PDF report, the same one the window writes, for
// the design of a page's inputs (`values`) and the quick calculation's drop
// from the diode tables and figures, with the tolerance analysis's page and
// the air reactance's fit when given. Starts a GUI application of its own
// (offscreen without a display) when none runs. Throws OutputError when the
// file cannot be written.
void WriteVerifyReportFile(const std::string& path, const DesignSetup& setup, const InputValues& values,
                           std::optional<float> tableDiodeDrop, const QuickFigures& quick,
                           const VerificationResult& result, const ToleranceResult* tolerance = nullptr,
                           const InrushFit* inrushFit = nullptr);
