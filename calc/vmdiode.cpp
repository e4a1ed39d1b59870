/*
 * Builds two constant tables of diode forward voltage and looks load currents up in them. A table
 * comes from a list of knots, a fitted curve and some measured points that replace curve values;
 * it is built on first use and then kept. Both public lookups pass their table, highest current
 * and fault code to ForwardDrop, which checks the range and searches. The search needs rising
 * knots and a last knot equal to the maximum, so knot lists and limits must change together.
 */
#include "calc/vmdiode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>

#include "calc/calculationmessages.h"
#include "calc/singleprecision.h"

namespace {

// Forward characteristic V = B + A·ln(I) + R·I (mV, I in mA) of a family.
struct Characteristic {
    double B;
    double A;
    double R;
};

constexpr Characteristic Characteristic1N4000{597.909, 40.6063, 0.043202};
constexpr Characteristic Characteristic1N5400{467.684, 53.2805, 0.0081063};

// Measured points that the fitted characteristic does not meet to 0.01 mV.
constexpr DiodeTableEntry Measured1N4000[] = {
    {1, 597.95f},  {2, 626.14f},  {10, 691.84f},  {50, 758.92f},  {100, 789.23f}, {200, 821.70f},
    {500, 871.86f}, {505, 872.48f}, {600, 883.59f}, {610, 884.69f}, {1000, 921.61f},
};

// A point takes effect only if its current is also a knot of the table; the order of the points
// does not matter.
constexpr DiodeTableEntry Measured1N5400[] = {
    {1, 467.71f},    {2, 504.64f},    {10, 590.45f},   {50, 676.53f},   {100, 713.86f},  {102, 714.93f},
    {200, 751.60f},  {215, 755.83f},  {219, 756.64f},  {300, 774.02f},  {329, 779.24f},  {349, 782.54f},
    {389, 788.62f},  {499, 802.85f},  {510, 803.99f},  {599, 813.30f},  {600, 813.38f},  {1000, 843.84f},
    {1500, 869.49f}, {1550, 871.64f}, {2000, 888.87f}, {3000, 918.57f},
};

// The uneven knots of the 1N5400 table between 101 and 499 mA.
constexpr int MiddleKnots1N5400[] = {
    102, 104, 105, 107, 109, 111, 112, 114, 116, 118, 120, 122, 125, 127, 129, 130, 132, 134, 137, 139,
    140, 142, 144, 147, 150, 153, 155, 158, 160, 161, 164, 167, 170, 174, 180, 183, 187, 190, 194, 197,
    200, 201, 205, 208, 209, 212, 215, 219, 220, 224, 228, 229, 230, 232, 237, 239, 240, 241, 245, 249,
    250, 255, 259, 260, 264, 269, 270, 274, 279, 280, 284, 289, 290, 294, 299, 300, 305, 309, 310, 316,
    319, 320, 322, 327, 329, 330, 333, 339, 340, 346, 349, 350, 352, 358, 359, 360, 365, 369, 370, 371,
    378, 379, 380, 384, 389, 390, 391, 398, 399, 400, 405, 409, 410, 413, 419, 420, 428, 429, 430, 435,
    439, 440, 443, 449, 450, 451, 459, 460, 467, 470, 475, 479, 480, 484, 489, 490, 492, 499,
};

// Collects knots in rising order, then computes their voltages. The knots added must number
// exactly N: surplus ones are dropped by Add, and missing ones leave entries with knot 0 at the
// end, which would break the sorted order and feed zero to the logarithm.
template <std::size_t N>
class TableBuilder {
public:
    // Knots first..last in steps of step.
    void AddKnots(int first, int last, int step)
    {
        for (int knot = first; knot <= last; knot += step)
            Add(knot);
    }

    void AddKnots(std::span<const int> knots)
    {
        for (int knot : knots)
            Add(knot);
    }

    void Add(int knot)
    {
        if (count < N)
            entries[count++].Knot = knot;
    }

    std::array<DiodeTableEntry, N> Finish(const Characteristic& c, std::span<const DiodeTableEntry> measured)
    {
        for (DiodeTableEntry& entry : entries) {
            const double knot = entry.Knot;
            // For the 1N4000 at 3 mA this is 597.909 + 44.611 + 0.130 = 642.649, which the next
            // line rounds to 642.65 mV.
            const double volts = c.B + c.A * std::log(knot) + c.R * knot;
            entry.Millivolts = static_cast<float>(std::round(volts * 100.0) / 100.0);
            for (const DiodeTableEntry& point : measured)
                if (point.Knot == entry.Knot)
                    entry.Millivolts = point.Millivolts;
        }
        return entries;
    }

    std::size_t count = 0;
    std::array<DiodeTableEntry, N> entries{};
};

const std::array<DiodeTableEntry, 560>& Table1N4000()
{
    static const std::array<DiodeTableEntry, 560> table = [] {
        TableBuilder<560> builder;
        // The three ranges give 500 + 20 + 40 = 560 knots, the size of the table.
        builder.AddKnots(1, 500, 1);
        builder.AddKnots(505, 600, 5);
        builder.AddKnots(610, 1000, 10);
        return builder.Finish(Characteristic1N4000, Measured1N4000);
    }();
    return table;
}

const std::array<DiodeTableEntry, 370>& Table1N5400()
{
    static const std::array<DiodeTableEntry, 370> table = [] {
        TableBuilder<370> builder;
        // The seven groups give 100 + 138 + 1 + 9 + 2 + 90 + 30 = 370 knots. They must stay in
        // this order, as nothing sorts them afterwards.
        builder.AddKnots(1, 100, 1);
        builder.AddKnots(MiddleKnots1N5400);
        builder.AddKnots(500, 500, 1);
        builder.AddKnots(510, 590, 10);
        builder.AddKnots(599, 600, 1);
        builder.AddKnots(610, 1500, 10);
        builder.AddKnots(1550, 3000, 50);
        return builder.Finish(Characteristic1N5400, Measured1N5400);
    }();
    return table;
}

float ForwardDrop(std::span<const DiodeTableEntry> table, int maximum, std::string_view faultCode,
                  float currentMilliamperes, EngineState& engine, std::vector<UserMessage>& messages)
{
    // NaN must be caught first: it fails both range comparisons below and would reach the
    // conversion to int, which is undefined for it.
    if (std::isnan(currentMilliamperes)) {
        engine.LastErrorCode = faultCode;
        messages.push_back(FaultMessage(faultCode));
        return 0.0f;
    }
    // Fractions are cut off before the range checks, so 0.9 mA is below the range while 1000.7 mA
    // still counts as 1000. An infinite current is turned away by the upper check, before the
    // conversion to int.
    const float whole = std::floor(currentMilliamperes);
    if (whole < 1.0f)
        return ForwardDropBelowRange;
    if (whole > static_cast<float>(maximum))
        return ForwardDropAboveRange;
    // The run of a current is the entry with the smallest knot not below it.
    const int current = static_cast<int>(whole);
    // The last knot equals the maximum, so an entry is found for each current that gets here. For
    // the 1N4000, 503 mA lands on knot 505 and gives 872.48 mV, or 0.87248 V.
    const auto entry = std::lower_bound(table.begin(), table.end(), current,
                                        [](const DiodeTableEntry& e, int value) { return e.Knot < value; });
    return RoundToSingle(static_cast<double>(entry->Millivolts) * 0.001);
}

}  // namespace

// The span stays valid until the program ends, because it views a function-local static.
std::span<const DiodeTableEntry> DiodeTable1N4000() { return Table1N4000(); }
std::span<const DiodeTableEntry> DiodeTable1N5400() { return Table1N5400(); }

float ForwardDrop1N4000(float currentMilliamperes, EngineState& engine, std::vector<UserMessage>& messages)
{
    return ForwardDrop(Table1N4000(), Maximum1N4000, Diode1N4000FaultCode, currentMilliamperes, engine, messages);
}

float ForwardDrop1N5400(float currentMilliamperes, EngineState& engine, std::vector<UserMessage>& messages)
{
    return ForwardDrop(Table1N5400(), Maximum1N5400, Diode1N5400FaultCode, currentMilliamperes, engine, messages);
}
