/*
 * Verifies the forward drop tables of two diode families and the look-up that reads them. A
 * current in mA is rounded down to a whole number and takes the voltage of the first knot not
 * below it, so a knot closes the run of currents before it. The tests approach this from several
 * sides: edges of runs and ranges, measured entries, the formula behind the remaining entries, and
 * a sweep over whole currents. Currents out of range return negative codes without a message,
 * whereas a current that is no number is reported as a fault.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "calc/vmdiode.h"

namespace {

enum class Family { N4000, N5400 };

// Gives both families one signature, so that the tables below can name a family as data.
float Drop(Family family, float milliamperes, EngineState& engine, std::vector<UserMessage>& messages)
{
    return family == Family::N4000 ? ForwardDrop1N4000(milliamperes, engine, messages)
                                   : ForwardDrop1N5400(milliamperes, engine, messages);
}

struct Edge {
    const char* name;
    Family family;
    float milliamperes;
    // Volts, or a code when negative: −2 for a current below 1 mA and −1 for one above the table's
    // end.
    float volts;
};

TEST(VmDiode, LookUpsAtTheEdges)
{
    // Rounding down comes first, so 1000.9 mA is still inside the 1N4000 table while 1001 is not,
    // and 0.999 counts as 0. The run rows show the upward choice: 501 takes the value at knot 505,
    // and 103 that of 104.
    const Edge edges[] = {
        {"4000 below 1 mA", Family::N4000, 0.999f, -2.0f},
        {"4000 half a mA is 0", Family::N4000, 0.5f, -2.0f},
        {"4000 negative", Family::N4000, -0.5f, -2.0f},
        {"4000 first", Family::N4000, 1.0f, 0.59795f},
        {"4000 rounded down into 1000", Family::N4000, 1000.9f, 0.92161f},
        {"4000 above", Family::N4000, 1001.0f, -1.0f},
        {"4000 infinite", Family::N4000, std::numeric_limits<float>::infinity(), -1.0f},
        {"4000 500 is its own knot", Family::N4000, 500.0f, 0.87186f},
        {"4000 run 501-505 low end", Family::N4000, 501.0f, 0.87248f},
        {"4000 run 501-505 knot", Family::N4000, 505.0f, 0.87248f},
        {"4000 999.9 in run 991-1000", Family::N4000, 999.9f, 0.92161f},
        {"5400 below 1 mA", Family::N5400, 0.999f, -2.0f},
        {"5400 negative", Family::N5400, -3.0f, -2.0f},
        {"5400 first", Family::N5400, 1.0f, 0.46771f},
        {"5400 rounded down into 3000", Family::N5400, 3000.5f, 0.91857f},
        {"5400 above", Family::N5400, 3001.0f, -1.0f},
        {"5400 run 1001-1010", Family::N5400, 1001.0f, 0.84445f},
        {"5400 103 takes knot 104", Family::N5400, 103.0f, 0.71598f},
        {"5400 104", Family::N5400, 104.0f, 0.71598f},
        {"5400 500 is its own knot", Family::N5400, 500.0f, 0.80285f},
        {"5400 run 501-510", Family::N5400, 501.0f, 0.80399f},
        {"5400 run 591-599", Family::N5400, 591.0f, 0.8133f},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.name);
        EngineState engine;
        std::vector<UserMessage> messages;
        const float volts = Drop(e.family, e.milliamperes, engine, messages);
        if (e.volts < 0.0f) {
            EXPECT_EQ(volts, e.volts);  // the range codes are exact
        } else {
            EXPECT_FLOAT_EQ(volts, e.volts);
        }
        // A range code is an ordinary return value. The look-up adds no message and no error code,
        // so wording the refusal is left to its caller.
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(engine.LastErrorCode, "");
    }
}

// The measured points: a missing or misplaced knot would give another run's value.
TEST(VmDiode, MeasuredEntriesAtTheirKnots)
{
    struct Point {
        Family family;
        int knot;
        float volts;
    };
    // Given in volts, as the look-up returns them; the tables themselves hold millivolts.
    const Point points[] = {
        {Family::N4000, 1, 0.59795f},  {Family::N4000, 2, 0.62614f},   {Family::N4000, 10, 0.69184f},
        {Family::N4000, 50, 0.75892f}, {Family::N4000, 100, 0.78923f}, {Family::N4000, 200, 0.8217f},
        {Family::N4000, 500, 0.87186f}, {Family::N4000, 505, 0.87248f}, {Family::N4000, 600, 0.88359f},
        {Family::N4000, 610, 0.88469f}, {Family::N4000, 1000, 0.92161f},
        {Family::N5400, 1, 0.46771f},    {Family::N5400, 2, 0.50464f},    {Family::N5400, 10, 0.59045f},
        {Family::N5400, 50, 0.67653f},   {Family::N5400, 100, 0.71386f},  {Family::N5400, 102, 0.71493f},
        {Family::N5400, 200, 0.7516f},   {Family::N5400, 215, 0.75583f},  {Family::N5400, 219, 0.75664f},
        {Family::N5400, 300, 0.77402f},  {Family::N5400, 329, 0.77924f},  {Family::N5400, 349, 0.78254f},
        {Family::N5400, 389, 0.78862f},  {Family::N5400, 499, 0.80285f},  {Family::N5400, 510, 0.80399f},
        {Family::N5400, 599, 0.8133f},   {Family::N5400, 600, 0.81338f},  {Family::N5400, 1000, 0.84384f},
        {Family::N5400, 1500, 0.86949f}, {Family::N5400, 1550, 0.87164f}, {Family::N5400, 2000, 0.88887f},
        {Family::N5400, 3000, 0.91857f},
    };
    EngineState engine;
    std::vector<UserMessage> messages;
    for (const Point& p : points) {
        SCOPED_TRACE(p.knot);
        EXPECT_FLOAT_EQ(Drop(p.family, static_cast<float>(p.knot), engine, messages), p.volts);
    }
}

// Every other entry is the characteristic at its knot to 0.01 mV; the
// hand-worked values guard its constants, the sweep its rounding.
TEST(VmDiode, OtherEntriesFollowTheCharacteristic)
{
    struct Characteristic {
        const char* name;
        std::span<const DiodeTableEntry> entries;
        double b, a, r;
        // These knots are left out of the formula check because their entries come from
        // measurement and need not lie on the curve.
        std::vector<int> measuredKnots;
        std::vector<std::pair<int, float>> worked;  // knot, mV (worked out by hand)
    };
    const Characteristic families[] = {
        {"1N4000", DiodeTable1N4000(), 597.909, 40.6063, 0.043202,
         {1, 2, 10, 50, 100, 200, 500, 505, 600, 610, 1000},
         {{3, 642.65f}, {250, 832.92f}, {700, 894.17f}}},
        {"1N5400", DiodeTable1N5400(), 467.684, 53.2805, 0.0081063,
         {1, 2, 10, 50, 100, 102, 200, 215, 219, 300, 329, 349, 389, 499, 510, 599, 600, 1000, 1500, 1550, 2000,
          3000},
         {{3, 526.24f}, {150, 735.87f}, {700, 822.40f}, {2500, 904.82f}}},
    };
    for (const Characteristic& family : families) {
        SCOPED_TRACE(family.name);
        // A missing knot is recorded without ending the test, because the fatal gtest macros
        // cannot be used in a function that returns a value. The 0 then fails the comparison as
        // well.
        auto entryAt = [&](int knot) {
            for (const DiodeTableEntry& entry : family.entries)
                if (entry.Knot == knot)
                    return entry.Millivolts;
            ADD_FAILURE() << "no knot " << knot;
            return 0.0f;
        };
        for (const auto& [knot, millivolts] : family.worked)
            EXPECT_FLOAT_EQ(entryAt(knot), millivolts) << knot << " mA";
        for (const DiodeTableEntry& entry : family.entries) {
            if (std::find(family.measuredKnots.begin(), family.measuredKnots.end(), entry.Knot) !=
                family.measuredKnots.end())
                continue;
            const double v = family.b + family.a * std::log(static_cast<double>(entry.Knot)) + family.r * entry.Knot;
            // Rounding to 0.01 mV moves a value by at most 0.005. The extra 1e-4 covers float
            // storage, since floats near 900 lie about 6e-5 apart.
            EXPECT_NEAR(entry.Millivolts, v, 0.005 + 1e-4) << entry.Knot << " mA";
            // Scaled by 100, an entry must be a whole number. Float error grows to about 0.003 by
            // the scaling, hence the tolerance of 0.01.
            EXPECT_NEAR(entry.Millivolts * 100.0, std::round(entry.Millivolts * 100.0), 1e-2)
                << entry.Knot << " mA is held to 0.01 mV";
        }
    }
}

TEST(VmDiode, TablesCoverEveryCurrentAndNeverFall)
{
    struct Table {
        const char* name;
        std::span<const DiodeTableEntry> entries;
        std::size_t size;
        int maximum;
        Family family;
    };
    const Table tables[] = {
        {"1N4000", DiodeTable1N4000(), 560, Maximum1N4000, Family::N4000},
        {"1N5400", DiodeTable1N5400(), 370, Maximum1N5400, Family::N5400},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.name);
        // Fatal on purpose: front() and back() below need a table that is not empty.
        ASSERT_EQ(t.entries.size(), t.size);
        EXPECT_EQ(t.entries.front().Knot, 1);
        EXPECT_EQ(t.entries.back().Knot, t.maximum);
        for (std::size_t i = 1; i < t.entries.size(); ++i) {
            // Knots must rise strictly, since a repeated one would leave an entry no current can
            // reach. Voltages may repeat, as they do at 499 and 500 mA of the 1N5400, both 0.80285
            // V.
            EXPECT_LT(t.entries[i - 1].Knot, t.entries[i].Knot) << "entry " << i;
            EXPECT_LE(t.entries[i - 1].Millivolts, t.entries[i].Millivolts) << "knot " << t.entries[i].Knot;
        }
        // Through the look-up: every whole current has a voltage, never lower
        // than that of a smaller current.
        EngineState engine;
        std::vector<UserMessage> messages;
        // Starting at 0 lets the comparison below catch the negative range codes too, so a whole
        // current inside the range that was refused would fail here.
        float previous = 0.0f;
        for (int current = 1; current <= t.maximum; ++current) {
            const float volts = Drop(t.family, static_cast<float>(current), engine, messages);
            // Fatal, so a fault in the table is reported at its first current and not again for
            // those that follow.
            ASSERT_GE(volts, previous) << current << " mA";
            previous = volts;
        }
    }
}

// Comparisons with NaN are false, so plain range checks cannot sort it out; it takes the fault
// path, with a separate code for each family.
TEST(VmDiode, CurrentThatIsNoNumberIsCaughtWithTheFamilyCode)
{
    struct Row {
        Family family;
        const char* code;
        const char* text;
    };
    const Row rows[] = {
        {Family::N4000, "1101", "数据错误。错误代码 1101"},
        {Family::N5400, "1102", "数据错误。错误代码 1102"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        EngineState engine;
        std::vector<UserMessage> messages;
        // The returned 0 is neither of the range codes, so the message and LastErrorCode are what
        // identify this case.
        EXPECT_EQ(Drop(r.family, std::numeric_limits<float>::quiet_NaN(), engine, messages), 0.0f);
        EXPECT_EQ(engine.LastErrorCode, r.code);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], (UserMessage{MessageIcon::Warning, "错误提示", r.text}));
    }
}

}  // namespace
