#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/conductionstate.h"
#include "outcomewriter.h"
#include "pagedescription.h"
#include "report/verifytable.h"
#include "sim/csvtext.h"
#include "sim/designsetup.h"
#include "sim/figuretable.h"
#include "sim/inrushfit.h"
#include "sim/verification.h"

// One set of inputs of verify or size: its quick calculation and, when that
// completed, the design to simulate.
struct VerifyPoint {
    InputValues values{};
    PageOutcome outcome;
    ConductionState conduction;  // as the calculation left it
    std::unique_ptr<DesignSetup> design;
    QuickFigures quickFigures;
    std::optional<InrushFit> inrushFit;  // the air reactance the design was given, fitted to a measured inrush
};

// The run of a corner ("low", "rated", "high", "switchOn"); null when the
// verification has none.
const PointResult* RunOf(const VerificationResult& result, std::string_view corner);

// The CSV form: the swept input, the point's status, the transformer, each
// corner's mains and capacitance and its main figures, the inrush, and the
// verdict: a column per kind of check and the first failure's reason.
class CsvLayout {
public:
    CsvLayout(const PageDescription& page, int circuit, std::optional<std::size_t> swept);
    std::string Header() const;
    std::string Row(const VerifyPoint& point, const VerificationResult* result) const;

private:
    std::string CornerCells(const VerifyPoint& point, const VerificationResult& result, Corner corner) const;
    static std::string VerdictCells(const Verdict& verdict);
    static std::string LargerCapacitorCells(const VerificationResult& result);

    const PageDescription& page_;
    std::optional<std::size_t> swept_;
    std::vector<const FigureRow*> figures_;
};

// Each point's output in the command's format.
class VerifyFormatter {
public:
    VerifyFormatter(const PageDescription& page, int circuit, OutputFormat format, std::optional<std::size_t> swept,
                    std::size_t rows);

    // What goes before the first point: the CSV header, or nothing.
    std::string Header() const;
    // The point in row `row`: the quick method's output alone when it gave
    // no design (`result` null).
    std::string Text(std::size_t row, const VerifyPoint& point, const VerificationResult* result) const;
    // The document of a point: its JSON output and what the report reads.
    Json Document(const VerifyPoint& point, const VerificationResult* result) const;

private:
    std::string SweepHeading(std::size_t row, const VerifyPoint& point) const;
    std::string QuickTable(const VerifyPoint& point) const;

    const PageDescription& page_;
    int circuit_;
    OutputFormat format_;
    std::optional<std::size_t> swept_;
    std::size_t rows_;
    CsvLayout csv_;
};
