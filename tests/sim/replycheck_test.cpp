// A worker's reply is checked against what its kind of run must hold: real
// replies pass, each kind of damage done to one is named.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "sim/replycheck.h"
#include "simhelpers.h"

namespace {

using ::testing::HasSubstr;

enum class Reply { Power, Regulated, SwitchOn };

struct Exchange {
    PointRequest request;
    PointResult result;
};

// One real run of each kind, made once for the whole table.
class ReplyCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const DesignSetup power(PowerDesign(4, 12.0, 1.0, 4700.0), DefaultSimDefaults());
        const DesignSetup regulated(RegulatedDesign(0, 12.0, 1.0, 4700.0), DefaultSimDefaults());
        const TransformerChoice t = power.Transformer(TransformerType::Toroidal, 30, 12, std::nullopt, std::nullopt);
        const TransformerChoice tr =
            regulated.Transformer(TransformerType::Toroidal, 30, 15, std::nullopt, std::nullopt);
        std::vector<PointRequest> requests = {power.CornerRequest(t, Corner::Rated),
                                              regulated.CornerRequest(tr, Corner::Rated), power.SwitchOnRequests(t, 0.0).front()};
        requests[0].waveforms = true;
        WorkerPool pool(TestWorkers());
        const std::vector<PointResult> results = pool.Run(requests);
        for (std::size_t k = 0; k < requests.size(); ++k)
            exchanges_[static_cast<Reply>(k)] = {requests[k], results[k]};
    }
    static std::map<Reply, Exchange> exchanges_;
};

std::map<Reply, Exchange> ReplyCheck::exchanges_;

TEST_F(ReplyCheck, RealRepliesPass)
{
    for (const auto& [kind, e] : exchanges_) {
        ASSERT_TRUE(e.result.completed) << static_cast<int>(kind);
        EXPECT_EQ(ReplyDamage(e.request, e.result), "") << static_cast<int>(kind);
    }
    EXPECT_TRUE(exchanges_.at(Reply::Power).result.waveforms);
    EXPECT_TRUE(exchanges_.at(Reply::Regulated).result.figures.headroom);
}

struct Damage {
    const char* name;
    Reply reply;
    std::function<void(PointResult&)> damage;
    const char* message;  // "" for a reply that is still sound
};

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

TEST_F(ReplyCheck, EachDamageIsNamed)
{
    const Damage cases[] = {
        {"WrongCorner", Reply::Power, [](PointResult& r) { r.corner = "high"; }, "answers the corner high, not rated"},
        {"NaNFigure", Reply::Power, [](PointResult& r) { r.figures.outputDc = NaN; },
         "the number reply.figures.outputDc is not finite"},
        {"InfiniteRail", Reply::Regulated, [](PointResult& r) { r.figures.rails[0].headroom = -Infinity; },
         "the number reply.rails[0].headroom is not finite"},
        {"InfiniteWaveformSample", Reply::Power, [](PointResult& r) { r.waveforms->capacitorVoltage[3] = Infinity; },
         "the number reply.waveforms.capacitorVoltage[3] is not finite"},
        {"NaNInTheModel", Reply::Power, [](PointResult& r) { r.model.windingResistance = NaN; },
         "reply.model.windingResistance is not finite"},
        {"NaNInrush", Reply::SwitchOn, [](PointResult& r) { r.inrushPeak = NaN; }, "reply.inrushPeak is not finite"},
        {"ReversedWindow", Reply::Power, [](PointResult& r) { std::swap(r.model.windowStart, r.model.windowEnd); },
         "its window runs from"},
        {"EmptyWindow", Reply::SwitchOn, [](PointResult& r) { r.model.windowEnd = r.model.windowStart; },
         "its window runs from"},
        {"FiguresMissing", Reply::Power, [](PointResult& r) { r.figures = Figures(); },
         "the figure inputPower is missing"},
        {"DiodeFigureMissing", Reply::Power, [](PointResult& r) { r.figures.diodePeak.reset(); },
         "the figure diodePeak is missing"},
        {"HeadroomOnThePowerPage", Reply::Power, [](PointResult& r) { r.figures.headroom = 1.0; },
         "the figure headroom does not belong to this circuit"},
        {"RailHeadroomOnThePowerPage", Reply::Power, [](PointResult& r) { r.figures.rails[0].headroom = 1.0; },
         "a rail has a headroom"},
        {"NoHeadroomOnTheRegulatedPage", Reply::Regulated, [](PointResult& r) { r.figures.headroom.reset(); },
         "the figure headroom is missing"},
        {"NoRailHeadroomOnTheRegulatedPage", Reply::Regulated,
         [](PointResult& r) { r.figures.rails[0].headroom.reset(); }, "a rail has no headroom"},
        {"NegativeRms", Reply::Power, [](PointResult& r) { r.figures.secondaryRms = -0.1; },
         "the figure secondaryRms is negative"},
        {"NegativeLoss", Reply::Regulated, [](PointResult& r) { r.figures.windingLoss = -1.0; },
         "the figure windingLoss is negative"},
        // A headroom below zero is a verdict, not damage.
        {"NegativeHeadroom", Reply::Regulated,
         [](PointResult& r) { r.figures.headroom = -1.0, r.figures.rails[0].headroom = -1.0; }, ""},
        {"ARailTooMany", Reply::Power, [](PointResult& r) { r.figures.rails.push_back(r.figures.rails[0]); },
         "it has 2 rails, not 1"},
        {"RailPeakBelowItsMinimum", Reply::Power,
         [](PointResult& r) { std::swap(r.figures.rails[0].capacitorPeak, r.figures.rails[0].capacitorMin); },
         "a rail's capacitor peak lies below its minimum"},
        {"NegativeRailRipple", Reply::Power, [](PointResult& r) { r.figures.rails[0].rippleP2P = -0.5; },
         "a rail's ripple is negative"},
        {"SteadyRunWithAnInrush", Reply::Power, [](PointResult& r) { r.inrushPeak = 5.0; },
         "a steady run has switch-on peaks"},
        {"WaveformsMissing", Reply::Power, [](PointResult& r) { r.waveforms.reset(); }, "the waveforms are missing"},
        {"WaveformsNobodyAskedFor", Reply::Regulated, [](PointResult& r) { r.waveforms = Waveforms{{0.0}}; },
         "it has waveforms nobody asked for"},
        {"WaveformsOfUnequalLength", Reply::Power, [](PointResult& r) { r.waveforms->windingCurrent.pop_back(); },
         "the waveforms differ in length"},
        {"DiodeCurrentShort", Reply::Power, [](PointResult& r) { r.waveforms->diodeCurrent.clear(); },
         "the diode current differs in length"},
        {"TimeRunsBackwards", Reply::Power, [](PointResult& r) { std::swap(r.waveforms->time[1], r.waveforms->time[2]); },
         "the waveforms' time runs backwards"},
        {"NegativeInrush", Reply::SwitchOn, [](PointResult& r) { *r.inrushPeak = -26.0; },
         "the inrush peak is negative"},
        {"InrushMissing", Reply::SwitchOn, [](PointResult& r) { r.inrushPeak.reset(); }, "the inrush peak is missing"},
        {"CapacitorPeakMissing", Reply::SwitchOn, [](PointResult& r) { r.switchOnCapacitorPeak.reset(); },
         "the capacitor peak is missing"},
        {"SwitchOnWithSteadyFigures", Reply::SwitchOn, [](PointResult& r) { r.figures.outputDc = 12.0; },
         "a switch-on run has the figure outputDc"},
        {"SwitchOnWithoutItsPrimary", Reply::SwitchOn, [](PointResult& r) { r.figures.inrushPrimaryI2t.reset(); },
         "the switch-on figure inrushPrimaryI2t is missing"},
        {"FailedWithoutAReason", Reply::Power,
         [](PointResult& r) { r = PointResult{r.corner, false, {}, r.model}; }, "a failed run gives no reason"},
        {"FailedWithItsReason", Reply::Power,
         [](PointResult& r) { r = PointResult{r.corner, false, {"try 1: no convergence"}, r.model}; }, ""},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        const Exchange& e = exchanges_.at(c.reply);
        ASSERT_TRUE(e.result.completed);
        PointResult damaged = e.result;
        c.damage(damaged);
        const std::string found = ReplyDamage(e.request, damaged);
        if (*c.message == '\0')
            EXPECT_EQ(found, "");
        else
            EXPECT_THAT(found, HasSubstr(c.message));
    }
}

}  // namespace
