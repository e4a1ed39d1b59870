#pragma once
#include <vector>

#include <QJsonObject>
#include <QString>

#include "report/reportcontent.h"
#include "report/verifytable.h"

// What a verification report holds besides the simulated result itself.
struct VerifyReportParts {
    QJsonObject result;          // the verification's JSON
    VerifyTable table;           // as the window shows it
    bool centreTap = false;
    std::vector<ReportPlot> plots;  // waveforms, in the order shown
    QString programVersion;
    QString date;                // yyyy-MM-dd hh:mm
};

// The report: inputs, the result table, the transformer to buy, the part
// ratings, the waveforms, the model and defaults used, the assumptions.
ReportContent BuildVerifyReport(const VerifyReportParts& parts);
