#pragma once
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sim/designpoint.h"
#include "sim/designsetup.h"
#include "sim/ratings.h"
#include "sim/waveformfigures.h"

// The quick method's figure that a simulated one is compared with.
enum class QuickCounterpart { None, SecondaryVoltage, SecondaryCurrent, TransformerPower, Ripple };

// The quick figure a row is compared with, in a record of the quick
// method's figures that names them so; null for none.
template <typename Quick>
auto QuickCounterpartIn(Quick& quick, QuickCounterpart which) -> decltype(&quick.ripple)
{
    switch (which) {
    case QuickCounterpart::SecondaryVoltage: return &quick.secondaryVoltage;
    case QuickCounterpart::SecondaryCurrent: return &quick.secondaryCurrent;
    case QuickCounterpart::TransformerPower: return &quick.transformerPower;
    case QuickCounterpart::Ripple: return &quick.ripple;
    case QuickCounterpart::None: break;
    }
    return nullptr;
}

// Which circuits' outputs a figure belongs to: the CSV gives a DC circuit its
// DC columns and the AC output its rms one.
enum class OutputKind { Any, Dc, Ac };

// One figure a verification reports. Every reader (the window's and the
// report's table, the command line's JSON, CSV and table, the curve tab)
// takes its figures from these rows, so a new figure is one row.
struct FigureRow {
    std::string_view key;               // JSON and CSV name
    std::string_view caption;           // window and report; empty: not in their table
    std::string_view regulatedCaption;  // on the regulated page, where it differs
    std::string_view curveCaption;      // the curve tab, where it differs from caption
    std::string_view unit;
    // How it is read from a run: a figure of the run, or (null) of the
    // transformer the run was made with.
    std::optional<double> Figures::*field = nullptr;
    double TransformerChoice::*transformerField = nullptr;
    // A switch-on run's figure kept on the run itself rather than in its
    // Figures (the winding's peak, the capacitor's).
    std::optional<double> PointResult::*runField = nullptr;
    // Or of the ratings the corners and the switch-on runs give.
    std::optional<double> Ratings::*ratingField = nullptr;
    int readingPlace = 0;  // the window's and the report's order
    // A switch-on run's: the table's switch-on section, not the corners';
    // on a curve the worst of the runs counts.
    bool switchOn = false;
    bool power = true, regulated = true;  // the pages that have it
    OutputKind output = OutputKind::Any;
    bool csv = false;    // a column of the command line's CSV
    bool curve = false;  // offered by the curve tab
    QuickCounterpart quick = QuickCounterpart::None;

    bool OnPage(bool regulatedPage) const { return regulatedPage ? regulated : power; }
    std::string_view Caption(bool regulatedPage) const
    {
        return regulatedPage && !regulatedCaption.empty() ? regulatedCaption : caption;
    }
    std::string_view CurveCaption(bool regulatedPage) const
    {
        return curveCaption.empty() ? Caption(regulatedPage) : curveCaption;
    }
    // Whether the figure needs the switch-on runs to be made.
    bool NeedsSwitchOn() const { return switchOn || ratingField; }
    // The value of a completed run; none where the circuit has no such figure.
    std::optional<double> Value(const Figures& figures, const TransformerChoice* transformer) const;
    // The same of a whole run, the figures kept on it included.
    std::optional<double> Value(const PointResult& run) const
    {
        return runField ? run.*runField : Value(run.figures, nullptr);
    }
};

// Every figure, run figures in the order of the JSON and the command line's
// table, then the transformer's.
std::span<const FigureRow> FigureTable();
// Null for an unknown key.
const FigureRow* FigureRowOf(std::string_view key);
// The rows of the window's and the report's table, in the order a designer
// reads them: what the load gets, the transformer, the diodes, the
// capacitor, the losses.
std::vector<const FigureRow*> TableFigures();
// The rows of the table's switch-on section, in their reading order.
std::vector<const FigureRow*> SwitchOnTableFigures();
// The command line's CSV columns for a page and a circuit with an AC or a DC output.
std::vector<const FigureRow*> CsvFigures(bool regulatedPage, bool acOutput);
// The results the curve tab offers on a page.
std::vector<const FigureRow*> CurveFigures(bool regulatedPage);

// One figure of each rail of a "±" supply.
struct RailFigureRow {
    std::string_view key;
    double RailFigures::*field = nullptr;  // or, null, the headroom
    bool inTextTable = true;               // a row of the command line's table
    std::optional<double> Value(const RailFigures& rail) const
    {
        return field ? std::optional<double>(rail.*field) : rail.headroom;
    }
};
std::span<const RailFigureRow> RailFigureTable();

// What a part must be rated for, with its line in the report.
struct RatingRow {
    std::string_view key;
    std::optional<double> Ratings::*field = nullptr;
    std::string_view reportLine;  // "%1" for the value; empty: not in the report
};
std::span<const RatingRow> RatingTable();
