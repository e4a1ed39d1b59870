// The simulated figures against physics and against a fine-step run: the
// peak rectifier, the power balance, the closed form, the fixture.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sim/closedform.h"
#include "sim/diodefit.h"
#include "sim/simdefaults.h"
#include "simhelpers.h"

namespace {

TransformerChoice WithWinding(double emfRms, double windingResistance, double ratedVoltage, double va)
{
    TransformerChoice t;
    t.va = va;
    t.secondaryVoltage = ratedVoltage;
    t.windingResistance = windingResistance;
    t.emfRms = emfRms;
    return t;
}

TEST(PeakRectifier, LightLoadAndLargeCapacitorGiveThePeakLessTheDiodeDrops)
{
    DesignInputs in = PowerDesign(4, 12.0, 0.012, 10000.0);  // 1 kΩ on 10 mF
    in.esr = 0.0;
    const DesignSetup setup(in, DefaultSimDefaults());
    const double emf = 10.0;
    PointRequest request = setup.CornerRequest(WithWinding(emf, 0.01, emf, 10.0), Corner::Rated);
    WorkerPool pool(TestWorkers());
    const PointResult r = pool.Run({request}).front();
    ASSERT_TRUE(r.completed) << r.messages.back();
    const double peak = std::sqrt(2.0) * emf;
    const Figures& f = r.figures;
    // Two diodes conduct, at the short pulse's peak current.
    const double expected = peak - 2.0 * ForwardVoltage(setup.Diode(), *f.diodePeak);
    EXPECT_NEAR(*f.outputDc, expected, 0.003 * peak);
    EXPECT_LT(*f.outputDc, peak - 2.0 * ForwardVoltage(setup.Diode(), 0.012));
    EXPECT_LT(*f.rippleP2P, 0.002 * peak);
}

struct BalanceCase {
    const char* name;
    bool regulated;
    int circuit;
    double va, secondary;
    double leakage = 0.0;  // H
};

// Every circuit kind: what the EMFs deliver is what the load takes plus the losses.
TEST(PowerBalance, InputIsLoadPlusLossesWithinOnePercent)
{
    const BalanceCase cases[] = {
        {"direct", false, 0, 15, 12},       {"half-wave resistor", false, 1, 50, 30},
        {"half-wave capacitor", false, 2, 30, 12}, {"bridge LC", false, 5, 25, 15},
        {"centre-tap capacitor", false, 7, 40, 10}, {"regulated bridge, negative", true, 1, 30, 15},
        {"regulated ±", true, 2, 60, 15},         {"bridge capacitor, leakage", false, 4, 30, 12, 200e-6},
    };
    std::vector<PointRequest> requests;
    std::vector<DesignSetup> setups;
    setups.reserve(std::size(cases));
    for (const BalanceCase& c : cases) {
        DesignInputs in = c.regulated ? RegulatedDesign(c.circuit, 12.0, 1.0, 4700.0)
                                      : PowerDesign(c.circuit, 12.0, 1.0, 4700.0);
        in.leakageInductance = c.leakage;
        setups.emplace_back(in, DefaultSimDefaults());
        const TransformerChoice t =
            setups.back().Transformer(TransformerType::Toroidal, c.va, c.secondary, std::nullopt, std::nullopt);
        requests.push_back(setups.back().CornerRequest(t, Corner::Rated));
    }
    WorkerPool pool(TestWorkers());
    const std::vector<PointResult> results = pool.Run(requests);
    for (std::size_t k = 0; k < results.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        const PointResult& r = results[k];
        ASSERT_TRUE(r.completed) << r.messages.back();
        const Figures& f = r.figures;
        const double out = *f.loadPower + *f.windingLoss + f.diodeLoss.value_or(0.0) + f.esrLoss.value_or(0.0) +
                           f.inductorLoss.value_or(0.0) + f.regulatorLoss.value_or(0.0);
        EXPECT_GT(*f.inputPower, 1.0);
        EXPECT_LT(Relative(out, *f.inputPower), 0.01) << "in " << *f.inputPower << " W, out " << out << " W";
    }
}

// With real winding resistance the closed form is a fair estimate: the EMF it
// gives for 12 V lands near 12 V, and its winding current near the simulated.
TEST(ClosedForm, AgreesWithTheSimulationAtHalfAnOhmAndMore)
{
    std::vector<PointRequest> requests;
    std::vector<ClosedFormResult> estimates;
    DesignInputs in = PowerDesign(4, 12.0, 1.0, 47000.0);
    in.esr = 0.0;
    const DesignSetup setup(in, DefaultSimDefaults());
    const std::vector<double> windings = {0.5, 1.0, 2.0};
    for (const double rw : windings) {
        const ClosedFormCircuit circuit = setup.ClosedForm(rw, 12.0);
        const double emf = ClosedFormEmf(circuit, 12.0);
        estimates.push_back(ClosedFormFigures(circuit, emf));
        EXPECT_NEAR(estimates.back().outputDc, 12.0, 1e-9);
        requests.push_back(setup.CornerRequest(WithWinding(emf, rw, emf, 30.0), Corner::Rated));
    }
    WorkerPool pool(TestWorkers());
    const std::vector<PointResult> results = pool.Run(requests);
    for (std::size_t k = 0; k < results.size(); ++k) {
        SCOPED_TRACE("winding " + std::to_string(windings[k]) + " ohm");
        ASSERT_TRUE(results[k].completed) << results[k].messages.back();
        const Figures& f = results[k].figures;
        EXPECT_LT(Relative(*f.outputDc, 12.0), 0.015) << *f.outputDc;
        EXPECT_LT(Relative(*f.secondaryRms, estimates[k].windingRms), 0.025)
            << *f.secondaryRms << " A simulated, " << estimates[k].windingRms << " A closed form";
    }
}

// The fixture: the rated corner of four circuits run once by plain ngspice at
// a step of T/20000 and reltol 1e-5 (tests/sim/finestep/make.py, the decks
// beside it). The normal run must come within the accuracy it promises.
TEST(FineStep, NormalRunsMatchTheFineStepReference)
{
    const std::vector<std::string> names = {"bridge", "halfwave", "centretap", "plusminus"};
    std::vector<PointRequest> requests;
    for (const std::string& name : names) {
        PointRequest request;
        request.corner = "rated";
        request.model = SimModelFromJson(ReadJson(std::string(VOLMIRA_SIM_FIXTURES) + "/" + name + ".model.json"));
        request.model.retries = 0;
        request.model.method = IntegrationMethod::Trap;
        request.context.ratedSecondaryVoltage = 1.0;
        request.context.turnsRatio = 0.05;
        requests.push_back(request);
    }
    WorkerPool pool(TestWorkers());
    const std::vector<PointResult> results = pool.Run(requests);
    for (std::size_t k = 0; k < names.size(); ++k) {
        SCOPED_TRACE(names[k]);
        ASSERT_TRUE(results[k].completed) << results[k].messages.back();
        const Json reference = ReadJson(std::string(VOLMIRA_SIM_FIXTURES) + "/" + names[k] + ".figures.json");
        const Figures& f = results[k].figures;
        // The reference measures the first rail.
        const RailFigures& rail = f.rails.front();
        EXPECT_LT(Relative(rail.outputDc, reference.at("outputDc").get<double>()), 0.001);
        EXPECT_LT(Relative(rail.rippleP2P, reference.at("rippleP2P").get<double>()), 0.001);
        EXPECT_LT(Relative(*f.secondaryRms, reference.at("secondaryRms").get<double>()), 0.002);
    }
}

}  // namespace
