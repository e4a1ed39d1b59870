#pragma once
#include <string>

#include "report/verifytable.h"
#include "sim/verification.h"

// Writes a verification's PDF report, the same one the window writes:
// `document` is the whole JSON of the verification. Starts a GUI application
// of its own (offscreen without a display) when none runs. Throws
// OutputError when the file cannot be written.
void WriteVerifyReportFile(const std::string& path, const Json& document, const QuickFigures& quick, bool centreTap,
                           const VerificationResult& result);
