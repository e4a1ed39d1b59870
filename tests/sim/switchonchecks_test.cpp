// The switch-on runs checked from outside the model: against a rebuild of
// each reported model in plain ngspice (tests/sim/switchon/make.py), against
// physics a designer can check by hand, and through the fuse rule on whole
// verifications.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sim/verification.h"
#include "simhelpers.h"

namespace {

// Every switch-on run of seven designs (bridge, centre tap at 120 V 60 Hz,
// "±", half-wave EI, 5 VA at a light load, 1500 VA, a fixed 10 Ω soft start
// with its warm restart) as the program reported it, run again through the
// worker: it lasts as long as the reference did and every figure lies within
// 1 % of what plain ngspice measured on the generator's own deck at T/20000.
TEST(SwitchOnRebuild, EveryRunMatchesItsPlainNgspiceRebuildWithinOnePercent)
{
    struct Row {
        std::string name;
        Json reference;
    };
    std::vector<Row> rows;
    std::vector<PointRequest> requests;
    const std::filesystem::path folder = VOLMIRA_SWITCHON_FIXTURES;
    for (const std::string& name : FixtureCases(folder)) {
        const Json models = ReadJson(folder / (name + ".model.json"));
        const Json figures = ReadJson(folder / (name + ".figures.json"));
        for (const auto& [run, given] : models.items()) {
            PointRequest request;
            request.corner = run;
            request.kind = RunKind::SwitchOn;
            request.model = SimModelFromJson(given.at("model"));
            request.context.turnsRatio = given.at("turnsRatio").get<double>();
            request.context.steadyPrimaryPeak = given.at("steadyPrimaryPeak").get<double>();
            requests.push_back(request);
            rows.push_back({name + " " + run, figures.at(run)});
        }
    }
    ASSERT_EQ(rows.size(), 15u);  // seven designs, two runs each, one restart
    WorkerPool pool(TestWorkers());
    const std::vector<PointResult> results = pool.Run(requests);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(rows[k].name);
        const PointResult& r = results[k];
        ASSERT_TRUE(r.completed) << r.messages.back();
        const Json& reference = rows[k].reference;
        EXPECT_NEAR(r.model.windowEnd, reference.at("stopTime").get<double>(), r.model.maxStep);
        for (const char* figure : {"inrushPrimaryPeak", "inrushPrimaryI2tHalf", "inrushPrimaryI2t",
                                   "inrushPrimaryBound", "inrushDiodePeak", "inrushDiodeI2tHalf"}) {
            const double own = reference.at(figure).get<double>();
            const std::optional<double> got = FigureNamed(r.figures, figure);
            ASSERT_TRUE(got) << figure;
            EXPECT_LT(Relative(*got, own), 0.01) << figure << ": " << *got << " against " << own;
        }
    }
}

}  // namespace
