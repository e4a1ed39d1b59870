// Light loads, where the capacitor's RC is up to 10⁵ mains periods: every
// steady corner is shot onto its periodic state and agrees with a reference
// that plain ngspice gave on decks of its own (tests/sim/lightload/make.py).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simhelpers.h"

namespace {

TEST(LightLoad, EveryCornerIsShotOntoThePeriodicStateOfTheReference)
{
    struct Row {
        std::string name, corner;
        Json reference;
    };
    std::vector<Row> rows;
    std::vector<PointRequest> requests;
    const std::filesystem::path folder = VOLMIRA_LIGHTLOAD_FIXTURES;
    for (const std::string& name : FixtureCases(folder)) {
        const Json models = ReadJson(folder / (name + ".model.json"));
        const Json figures = ReadJson(folder / (name + ".figures.json"));
        for (const auto& [corner, model] : models.items()) {
            PointRequest request;
            request.corner = corner;
            request.model = SimModelFromJson(model);
            request.context.ratedSecondaryVoltage = 12.0;
            request.context.turnsRatio = request.model.emfRms / request.model.mainsScale / 220.0;
            requests.push_back(request);
            rows.push_back({name, corner, figures.at(corner)});
        }
    }
    ASSERT_EQ(rows.size(), 30u);  // ten designs, three corners each
    WorkerPool pool(TestWorkers());
    const std::vector<PointResult> results = pool.Run(requests);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(rows[k].name + " " + rows[k].corner);
        const PointResult& r = results[k];
        ASSERT_TRUE(r.completed) << r.messages.back();
        EXPECT_EQ(r.model.settling, Settling::Shooting);
        EXPECT_LE(r.model.imbalance, 1.0);
        EXPECT_GE(r.model.cycles, 1 + r.model.iterations);
        for (const char* figure : {"secondaryRms", "diodePeak", "capacitorRippleRms"})
            EXPECT_LT(Relative(*FigureNamed(r.figures, figure), rows[k].reference.at(figure).get<double>()), 1e-3)
                << figure << ": " << *FigureNamed(r.figures, figure) << " against "
                << rows[k].reference.at(figure).get<double>();
    }
}

// A negative rail's capacitor has its flat side below its fixed point: the
// shooting crosses from there as from above a positive one.
TEST(LightLoad, NegativeRailsAreShotToo)
{
    std::vector<PointRequest> requests;
    for (const int circuit : {1, 2}) {  // the negative and the ± regulated bridge
        const DesignSetup setup(RegulatedDesign(circuit, 12.0, 0.001, 47000.0), DefaultSimDefaults());
        const TransformerChoice t = setup.Transformer(TransformerType::Toroidal, 30, 15, std::nullopt, std::nullopt);
        for (const Corner corner : {Corner::Low, Corner::Rated, Corner::High})
            requests.push_back(setup.CornerRequest(t, corner));
    }
    WorkerPool pool(TestWorkers());
    const std::vector<PointResult> results = pool.Run(requests);
    for (std::size_t k = 0; k < results.size(); ++k) {
        SCOPED_TRACE(std::string(k < 3 ? "negative " : "± ") + results[k].corner);
        ASSERT_TRUE(results[k].completed) << results[k].messages.back();
        EXPECT_EQ(results[k].model.settling, Settling::Shooting);
        EXPECT_LE(results[k].model.imbalance, 1.0);
        EXPECT_LT(results[k].model.startState.at("c" + std::to_string(k < 3 ? 1 : 2)), 0.0);
    }
}

}  // namespace
