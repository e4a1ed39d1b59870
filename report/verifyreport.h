#pragma once
#include <map>
#include <vector>

#include <QString>

#include "report/reportcontent.h"
#include "report/verifieddesign.h"
#include "report/verifytable.h"
#include "report/waveformdata.h"
#include "sim/inrushfit.h"
#include "sim/tolerance.h"

// Design curves of the same design as the report's results, with the words
// that say which transformer and conditions they were drawn for.
struct ReportCurves {
    std::vector<ReportPlot> plots;
    std::vector<QString> drawnFor;
};

// What a verification report holds besides the verified design itself.
struct VerifyReportParts {
    VerifyTable table;           // as the window shows it
    std::vector<ReportPlot> plots;   // waveforms, in the order shown
    ReportCurves curves;             // when drawn
    QString programVersion;
    QString date;                // yyyy-MM-dd hh:mm
    const ToleranceResult* tolerance = nullptr;  // none: no tolerance page
    // The fit of the air reactance the design was verified with; none: no fit section.
    const InrushFit* inrushFit = nullptr;
};

// The whole report of a verification: its table, the rated and switch-on
// waveforms as plots, today's date and this program's version, the
// tolerance analysis's page and the air reactance's fit when given. False,
// with the reason, when the file cannot be written.
bool WriteVerifyReport(const VerifiedDesign& design, const std::map<QString, WaveformData>& waveforms,
                       const QString& path, QString& error, const ReportCurves& curves = {},
                       const ToleranceResult* tolerance = nullptr, const InrushFit* inrushFit = nullptr);

// The report: inputs, the result table, the transformer to buy, the part
// ratings, the heat and life and the tolerance analysis (each on a page of
// its own), the waveforms, the model and defaults used, the assumptions.
ReportContent BuildVerifyReport(const VerifiedDesign& design, const VerifyReportParts& parts);
