#pragma once
#include <QString>

#include "report/reportcontent.h"

// Lays the content out on A4 pages and writes a PDF. False, with the reason
// in error, when the file cannot be written.
bool WriteReportPdf(const ReportContent& content, const QString& path, QString& error);
