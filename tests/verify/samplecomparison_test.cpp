// A sample run again beside its recorded runs: which lines agree.

#include <gmock/gmock.h>

#include "verify/samplecomparison.h"

namespace {

// A sample of two runs, own mains and rated mains, with a few figures and
// the headroom and output judged.
ToleranceSample Recorded()
{
    ToleranceSample s;
    for (const char* corner : {"sample", "sampleRated"}) {
        PointResult& run = s.runs.emplace_back();
        run.corner = corner;
        run.completed = true;
        run.figures.outputDc = 15.25;
        run.figures.headroom = 0.75;
        run.figures.secondaryRms = 1.5;
    }
    for (const RequirementKind kind : {RequirementKind::Headroom, RequirementKind::Output}) {
        RequirementCheck& c = s.verdict.checks.emplace_back();
        c.kind = kind;
        c.figure = kind == RequirementKind::Headroom ? "headroom" : "outputDc";
        c.judged = true;
        c.margin = 0.75;
    }
    return s;
}

const ComparedLine* LineOf(const std::vector<ComparedLine>& lines, const char* run, const char* item)
{
    for (const ComparedLine& line : lines)
        if (line.run == QString::fromUtf8(run) && line.item == QString::fromUtf8(item))
            return &line;
    return nullptr;
}

struct Change {
    const char* name;
    void (*apply)(ToleranceSample&);
    const char* run;   // a line that differs; none: every line agrees
    const char* item;
    const char* again;       // as that line shows the run again
    const char* difference;  // again less recorded, where both are numbers
    std::size_t differing = 1;
};

const Change Changes[] = {
    {"Nothing", [](ToleranceSample&) {}, nullptr, nullptr, nullptr, nullptr},
    // One bit off in the last place: shown alike, yet not the same.
    {"LastBitOfAFigure", [](ToleranceSample& s) { s.runs[1].figures.outputDc = std::nextafter(15.25, 16.0); },
     "额定电网", "稳压器输入直流电压 (V)", "15.3", "1.78e-15"},
    {"AFigureOnlyTheRecordHas", [](ToleranceSample& s) { s.runs[0].figures.secondaryRms.reset(); }, "自身电网",
     "次级电流 I2 (A)", "—", ""},
    {"AMargin", [](ToleranceSample& s) { s.verdict.checks[0].margin = 0.5; }, "判定（裕量）", "稳压余量 ≥ 0",
     "满足 0.500 V", "-0.25"},
    {"AVerdict",
     [](ToleranceSample& s) {
         s.verdict.checks[1].met = false;
         s.verdict.checks[1].margin = -0.25;
     },
     "判定（裕量）", "输出电压 ≥ Uo", "不满足 -0.250 V", "-1"},
    {"ARequirementNotJudged", [](ToleranceSample& s) { s.verdict.checks[1].judged = false; }, "判定（裕量）",
     "输出电压 ≥ Uo", "—", ""},
    // Every figure of the run: it has none.
    {"AFailedRun", [](ToleranceSample& s) { s.runs[1].completed = false; }, "额定电网", "次级电流 I2 (A)", "—", "", 3},
};

TEST(CompareSample, MarksExactlyTheLineThatDiffers)
{
    for (const Change& change : Changes) {
        SCOPED_TRACE(change.name);
        ToleranceSample again = Recorded();
        change.apply(again);
        const std::vector<ComparedLine> lines = CompareSample(Recorded(), again, true);
        // Three figures of each run and two requirements.
        ASSERT_EQ(lines.size(), 8u);
        const ComparedLine* changed = change.run ? LineOf(lines, change.run, change.item) : nullptr;
        if (change.run) {
            ASSERT_NE(changed, nullptr);
            EXPECT_EQ(changed->again.toStdString(), change.again);
            EXPECT_EQ(changed->difference.toStdString(), change.difference);
        }
        std::size_t differing = 0;
        for (const ComparedLine& line : lines) {
            differing += line.same ? 0 : 1;
            if (&line == changed)
                EXPECT_FALSE(line.same);
            else if (change.differing == 1)
                EXPECT_TRUE(line.same) << line.run.toStdString() << " " << line.item.toStdString();
        }
        EXPECT_EQ(differing, change.run ? change.differing : 0);
    }
}

// The recorded side reads the recorded sample: its output on the power
// page's caption, its margin with the figure's unit.
TEST(CompareSample, ShowsEachSideAsRecorded)
{
    ToleranceSample again = Recorded();
    again.runs[0].figures.outputDc = 14.0;
    const std::vector<ComparedLine> lines = CompareSample(Recorded(), again, false);
    const ComparedLine* output = LineOf(lines, "自身电网", "输出直流电压 Uo (V)");
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->recorded, QStringLiteral("15.3"));
    EXPECT_EQ(output->again, QStringLiteral("14.0"));
    EXPECT_EQ(LineOf(lines, "自身电网", "稳压余量 (V)"), nullptr) << "not a figure of the power page";
    const ComparedLine* margin = LineOf(lines, "判定（裕量）", "输出电压 ≥ Uo");
    ASSERT_NE(margin, nullptr);
    EXPECT_EQ(margin->recorded, QStringLiteral("满足 0.750 V"));
}

}  // namespace
