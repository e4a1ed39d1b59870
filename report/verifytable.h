#pragma once
#include <optional>
#include <vector>

#include <QJsonObject>
#include <QString>

#include "report/reportcontent.h"

// The quick method's figures for the same inputs, as its page shows them.
struct QuickFigure {
    double value = 0;
    QString text;  // with the page's pattern and prefix ("2×")
};
struct QuickFigures {
    std::optional<QuickFigure> secondaryVoltage;
    std::optional<QuickFigure> secondaryCurrent;
    std::optional<QuickFigure> transformerPower;
    std::optional<QuickFigure> ripple;
};

// The table of a verification: one row per simulated figure, the columns
// "快速估算", "最低电网", "额定", "最高电网", "差值". Rows that fail a
// requirement are flagged, with the reason in words.
struct VerifyTable {
    ReportTable table;
    std::vector<QString> reasons;  // per row; empty where the row passes
};

// The transformer verified: sized or given. Voltages per half winding for a
// centre-tapped secondary, whose halves are each rated va / 2.
struct TransformerRating {
    double secondaryVoltage = 0;  // rated full-load rms voltage
    double va = 0;
    bool centreTap = false;

    // The rms current one winding may carry; 0 when the rating is unknown.
    double RatedCurrent() const;
};

// `result` is the JSON of a verification (its corners).
VerifyTable BuildVerifyTable(const QJsonObject& result, const QuickFigures& quick,
                             const TransformerRating& transformer);

// A value with three significant digits, in the style of the page's patterns
// (12.3, 1.23, 0.123, 123); "" for a missing value.
QString ThreeSignificant(std::optional<double> value);
