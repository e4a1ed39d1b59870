#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "calc/conductionsolver.h"

namespace {

// The instant after `steps` steps of 10 µs from `start`, as the search forms it.
float InstantAfter(int steps, float start) { return static_cast<float>(steps * 0.00001 + start); }

auto Fields(const ConductionState& s)
{
    return std::tuple(s.Frequency, s.ReferencePeriod, s.TimeConstant, s.Instant, s.DecayLevel, s.SineLevel,
                      s.Deviation, s.ConductionTime);
}

constexpr int Regulated = -1;  // FindConductionPoint instead of a rectifier circuit

float Search(int circuit, float start, EngineState& engine, std::vector<UserMessage>& messages)
{
    return circuit == Regulated ? FindConductionPoint(start, engine, messages)
                                : FindRectifierConductionPoint(start, circuit, engine, messages);
}

struct Example {
    const char* name;
    int circuit;
    float frequency, referencePeriod, timeConstant, start;
    int steps;
    float instant;
    float decayLevel, sineLevel;  // to 1e-4
    float conductionTime;         // to 1e-8
};

TEST(ConductionSolver, WorkedExamples)
{
    const Example examples[] = {
        {"regulated page", Regulated, 50, 0.01f, 0.05f, 0.005f, 322, 0.00822f, 0.8484f, 0.8477f, 0.00178f},
        {"bridge", 4, 50, 0.02f, 0.05f, 0.006f, 222, 0.00822f, 0.8484f, 0.8477f, 0.00178f},
        {"centre-tapped full-wave", 7, 50, 0.02f, 0.05f, 0.006f, 222, 0.00822f, 0.8484f, 0.8477f, 0.00178f},
        {"half-wave, signed source", 2, 50, 0.02f, 0.014f, 0.014f, 203, 0.01603f, 0.3182f, 0.3180f, 0.00397f},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(e.name);
        EngineState engine;
        ConductionState& s = engine.Conduction;
        s.Frequency = e.frequency;
        s.ReferencePeriod = e.referencePeriod;
        s.TimeConstant = e.timeConstant;
        std::vector<UserMessage> messages;
        const float found = Search(e.circuit, e.start, engine, messages);
        EXPECT_EQ(found, InstantAfter(e.steps, e.start));
        EXPECT_FLOAT_EQ(found, e.instant);
        EXPECT_EQ(s.Instant, found);
        EXPECT_NEAR(s.DecayLevel, e.decayLevel, 1e-4);
        EXPECT_NEAR(s.SineLevel, e.sineLevel, 1e-4);
        EXPECT_LT(s.Deviation, 0.002f);
        EXPECT_NEAR(s.ConductionTime, e.conductionTime, 1e-8);
        EXPECT_TRUE(messages.empty());
    }
}

TEST(ConductionSolver, CircuitsWithoutCapacitorMakeNoStep)
{
    for (int circuit : {0, 1, 3, 5, 6, 8}) {
        SCOPED_TRACE(circuit);
        EngineState engine;
        engine.Conduction = {50, 0.02f, 0.05f, 0.0123f, 0.5f, 0.25f, 0.125f, 0.001f};
        const auto before = Fields(engine.Conduction);
        std::vector<UserMessage> messages;
        EXPECT_EQ(FindRectifierConductionPoint(0.006f, circuit, engine, messages), 0.0123f);
        EXPECT_EQ(Fields(engine.Conduction), before);
        EXPECT_TRUE(messages.empty());
    }
}

TEST(ConductionSolver, WindowWithoutConductionPointKeepsConductionTime)
{
    // At 1 Hz the source rises only from 0 to 0.13 (regulated) or 0.31 to 0.43
    // (bridge) in the 20 ms window, far below the capacitor's level.
    struct Row {
        const char* name;
        int circuit;
        float referencePeriod, timeConstant, start, previousConductionTime;
    };
    const Row rows[] = {
        {"regulated, right after start", Regulated, 0.5f, 0.4073f, 0.25f, 0.0f},
        {"regulated, after an earlier search", Regulated, 0.5f, 0.4073f, 0.25f, 0.00194f},
        {"bridge", 4, 1.0f, 0.564f, 0.3f, 0.00169f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EngineState engine;
        ConductionState& s = engine.Conduction;
        s.Frequency = 1;
        s.ReferencePeriod = r.referencePeriod;
        s.TimeConstant = r.timeConstant;
        s.ConductionTime = r.previousConductionTime;
        std::vector<UserMessage> messages;
        const float end = Search(r.circuit, r.start, engine, messages);
        EXPECT_EQ(end, InstantAfter(ConductionSearchSteps, r.start));
        EXPECT_FLOAT_EQ(end, r.start + 0.02f);
        EXPECT_GE(s.Deviation, 0.002f);
        EXPECT_EQ(s.ConductionTime, r.previousConductionTime);
        EXPECT_TRUE(messages.empty());
    }
}

// At the last step of this window the capacitor level has decayed to about
// 0.0005 while |cos| has fallen to about 0.0025; the time constants are chosen
// so that the deviation there is exactly the float 0.002, or one float below.
TEST(ConductionSolver, DeviationOfExactly0002DoesNotSucceed)
{
    struct Row {
        const char* name;
        float timeConstant;
        float deviation;
        bool succeeds;
    };
    const Row rows[] = {
        {"exactly 0.002", 0x1.5a1612p-9f, 0.002f, false},
        {"one float below", 0x1.5a1614p-9f, std::nextafter(0.002f, 0.0f), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EngineState engine;
        ConductionState& s = engine.Conduction;
        s.Frequency = 12.48f;
        s.ReferencePeriod = 0.01f;
        s.TimeConstant = r.timeConstant;
        s.ConductionTime = 0.5f;
        std::vector<UserMessage> messages;
        EXPECT_EQ(FindConductionPoint(0.0f, engine, messages), 0.02f);  // step 2000 either way
        EXPECT_EQ(s.Deviation, r.deviation);
        EXPECT_EQ(s.ConductionTime, r.succeeds ? 0.01f - 0.02f : 0.5f);
    }
}

TEST(ConductionSolver, ArithmeticFaultReturnsZeroWithItsCode)
{
    struct Row {
        const char* name;
        int circuit;
        float frequency, referencePeriod, timeConstant, start;
        const char* code;
        const char* text;
    };
    const Row rows[] = {
        {"regulated, zero time constant", Regulated, 50, 0.01f, 0.0f, 0.005f, "1001", "计算错误。错误代码 1001"},
        {"bridge, zero time constant", 4, 50, 0.02f, 0.0f, 0.006f, "1002", "计算错误。错误代码 1002"},
        {"half-wave, zero time constant", 2, 50, 0.02f, 0.0f, 0.014f, "1002", "计算错误。错误代码 1002"},
        // A negative time constant makes the level grow until e^q overflows; the
        // start lies between two steps of t = 0, where the levels would meet.
        {"regulated, growing level", Regulated, -49, -0.01021f, -8.667e-5f, -0.005105f, "1001",
         "计算错误。错误代码 1001"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EngineState engine;
        ConductionState& s = engine.Conduction;
        s.Frequency = r.frequency;
        s.ReferencePeriod = r.referencePeriod;
        s.TimeConstant = r.timeConstant;
        s.ConductionTime = 0.00178f;
        s.DecayLevel = 0.75f;
        std::vector<UserMessage> messages;
        EXPECT_EQ(Search(r.circuit, r.start, engine, messages), 0.0f);
        EXPECT_EQ(engine.LastErrorCode, r.code);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], (UserMessage{MessageIcon::Warning, "错误提示", r.text}));
        EXPECT_EQ(s.ConductionTime, 0.00178f);
        EXPECT_TRUE(std::isfinite(s.DecayLevel));
        if (r.timeConstant == 0.0f) {
            // The first step got as far as its instant.
            EXPECT_EQ(s.Instant, InstantAfter(1, r.start));
            EXPECT_EQ(s.DecayLevel, 0.75f);
        } else {
            EXPECT_GT(s.DecayLevel, 1e38f);  // the last level before the overflow
        }
    }
}

}  // namespace
