#pragma once
#include <optional>
#include <span>
#include <vector>

#include <QString>
#include <QStringList>

#include "calc/rectifiercalculation.h"
#include "calc/regulatedcalculation.h"
#include "report/verifieddesign.h"
#include "sim/ratings.h"

// The words the window and the report use for a verification's sizing and
// part ratings, one line per item.

// The transformer verified: the one to buy when it was sized, else the
// given one.
QStringList TransformerLines(const VerifiedDesign& design);
// What a larger filter capacitor would buy, a line each: the transformer
// sized for it, its ripple and its regulator's dissipation.
QStringList LargerCapacitorLines(const VerifiedDesign& design);
// The part ratings; empty without them.
QStringList PartRatingLines(const std::optional<Ratings>& ratings);
// What switch-on asks of the primary fuse, the diodes' surge rating and the
// soft start, each with its reason; empty without ratings.
QStringList SwitchOnProtectionLines(const VerificationResult& result, std::string_view diodeSeries);
// The runs of a verification that did not complete (its corners, then the
// switch-on run), one line each with the run's messages; empty when every
// run completed.
QStringList FailedRunLines(const VerificationResult& result);

// A line of the heat-and-life block; a failed one (a limit not kept) is
// shown in red.
struct HeatLine {
    QString text;
    bool failed = false;
};
// The worst corner's heat and life: the ambient, then the regulator, the
// filter capacitor, the diodes and the transformer, as far as the design
// has them; empty without a result.
std::vector<HeatLine> HeatLines(const VerifiedDesign& design);
// A regulator package and a diodes' mounting as the window lists them.
QString PackageWords(RegulatorPackage package);
QString MountingWords(DiodeMounting mounting);

// A page input in words: its key in a verification's "inputs", its name and
// unit, and where each page's inputs hold it (null: not on that page).
struct PageInputWords {
    const char* key;  // "LowestInputVoltage"
    const char* name;
    const char* unit;
    float RectifierInputs::*power;
    float RegulatedInputs::*regulated;
};
std::span<const PageInputWords> PageInputWordList();
const PageInputWords* PageInputWordsOf(const char* key);
