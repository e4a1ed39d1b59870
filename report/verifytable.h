#pragma once
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "report/reportcontent.h"
#include "report/verifieddesign.h"

// The table of a verification: one row per simulated figure, the columns
// "快速估算", "最低电网", "额定", "最高电网", "差值"; then the switch-on
// section, headed by a row that names its two runs in the first two corner
// columns. Rows that fail a requirement are flagged, with the reason in words.
struct VerifyTable {
    ReportTable table;
    std::vector<QString> reasons;  // per row; empty where the row passes
    // The reasons of failed checks no row shows, and the warnings.
    QStringList unplaced;
    QStringList warnings;
};

// The rows come from the figure table, the flags and reasons from the
// design's verdict; the switch-on section's ratio of the primary peak to the
// rated primary current S/U1 is formed here, from the transformer's VA and
// the rated mains.
VerifyTable BuildVerifyTable(const VerifiedDesign& design);

// A corner by its name ("low", "rated", "high") as the table heads it:
// "最低电网", "额定", "最高电网"; another name as it is.
QString CornerWord(const std::string& corner);

// A value with three significant digits, in the style of the page's patterns
// (12.3, 1.23, 0.123, 123); "" for a missing value.
QString ThreeSignificant(std::optional<double> value);
