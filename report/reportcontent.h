#pragma once
#include <vector>

#include <QString>

// What a report shows, independent of where it came from: the window and
// volmira-calc fill it from the same simulated result.

struct ReportTable {
    std::vector<QString> header;
    std::vector<std::vector<QString>> rows;
    std::vector<bool> flagged;  // per row: drawn in red (a requirement fails)
    // The rows that head a section of the table: drawn as the header is.
    std::vector<std::size_t> headings;

    void AddRow(std::vector<QString> row, bool flag = false)
    {
        rows.push_back(std::move(row));
        flagged.push_back(flag);
    }
};

struct ReportSeries {
    QString name;
    std::vector<double> x;
    std::vector<double> y;
    bool requirement = false;  // a level the result must keep: drawn in the requirement colour, on top
};

struct ReportPlot {
    QString title;
    QString xLabel;
    QString yLabel;
    bool logarithmicX = false;
    std::vector<ReportSeries> series;
};

// One heading with what stands under it, in this order: paragraphs, the
// table, the plots.
struct ReportSection {
    QString heading;
    std::vector<QString> paragraphs;
    std::vector<bool> flaggedParagraphs;  // per paragraph: drawn in red (a limit fails); none: all black
    ReportTable table;
    std::vector<ReportPlot> plots;
    bool newPage = false;  // starts a page of its own
};

struct ReportContent {
    QString title;
    QString subtitle;  // date and program version
    std::vector<ReportSection> sections;
};
