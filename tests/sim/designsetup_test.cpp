// The simulated circuit of each catalogue entry.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "calc/circuitcatalogue.h"
#include "sim/netlist.h"
#include "simhelpers.h"

namespace {

struct Shape {
    Page page;
    int circuit;
    Topology topology;
    FilterKind filter;
    bool negative;
    int halves;
};

// Written from the circuit diagrams, not from the catalogue: a wrong entry
// or a wrong mapping of the catalogue's terms shows here.
TEST(CircuitShapes, EveryCircuitSimulatesItsOwnTopologyFilterAndPolarity)
{
    const Shape shapes[] = {
        {Page::Power, 0, Topology::Direct, FilterKind::None, false, 1},
        {Page::Power, 1, Topology::HalfWave, FilterKind::None, false, 1},
        {Page::Power, 2, Topology::HalfWave, FilterKind::Capacitor, false, 1},
        {Page::Power, 3, Topology::Bridge, FilterKind::None, false, 1},
        {Page::Power, 4, Topology::Bridge, FilterKind::Capacitor, false, 1},
        {Page::Power, 5, Topology::Bridge, FilterKind::Lc, false, 1},
        {Page::Power, 6, Topology::CentreTap, FilterKind::None, false, 2},
        {Page::Power, 7, Topology::CentreTap, FilterKind::Capacitor, false, 2},
        {Page::Power, 8, Topology::CentreTap, FilterKind::Lc, false, 2},
        {Page::Regulated, 0, Topology::Bridge, FilterKind::Capacitor, false, 1},
        {Page::Regulated, 1, Topology::Bridge, FilterKind::Capacitor, true, 1},
        {Page::Regulated, 2, Topology::BridgeCentreTap, FilterKind::Capacitor, false, 2},
        {Page::Regulated, 3, Topology::CentreTap, FilterKind::Capacitor, false, 2},
        {Page::Regulated, 4, Topology::CentreTap, FilterKind::Capacitor, true, 2},
    };
    std::size_t count[2] = {0, 0};
    for (const Shape& s : shapes) {
        const CircuitRecord& record = CircuitOf(s.page, s.circuit);
        SCOPED_TRACE(std::string(record.name));
        ++count[s.page == Page::Regulated ? 1 : 0];
        const DesignInputs in =
            s.page == Page::Regulated ? RegulatedDesign(s.circuit, 12, 1, 4700) : PowerDesign(s.circuit, 12, 1, 4700);
        const DesignSetup setup(in, DefaultSimDefaults());
        EXPECT_EQ(setup.CircuitTopology(), s.topology);
        EXPECT_EQ(setup.Filter(), s.filter);
        EXPECT_EQ(setup.Halves(), s.halves);
        EXPECT_EQ(setup.CentreTap(), record.CentreTap());
        EXPECT_EQ(&setup.Circuit(), &record);
        EXPECT_EQ(record.DcOutput(), s.topology != Topology::Direct);
        EXPECT_EQ(record.HasCapacitor(), s.filter != FilterKind::None);
        const TransformerChoice t = setup.Transformer(TransformerType::Toroidal, 30, 12, std::nullopt, std::nullopt);
        const PointRequest request = setup.CornerRequest(t, Corner::Rated);
        EXPECT_EQ(request.model.topology, s.topology);
        EXPECT_EQ(request.model.filter, s.filter);
        EXPECT_EQ(request.model.negative, s.negative);
    }
    EXPECT_EQ(count[0], CircuitsOf(Page::Power).size());
    EXPECT_EQ(count[1], CircuitsOf(Page::Regulated).size());
}

TEST(CircuitShapes, ANumberOutsideThePagesListIsRefused)
{
    for (const auto& [page, circuit] : {std::pair{Page::Power, 9}, {Page::Power, -1}, {Page::Regulated, 5}}) {
        DesignInputs in = PowerDesign(0, 12, 1, 4700);
        in.page = page;
        in.circuit = circuit;
        EXPECT_THROW(DesignSetup(in, DefaultSimDefaults()), std::invalid_argument);
    }
}


struct LeakageCase {
    const char* name;
    int circuit;  // power page
    TransformerType type;
    double va, secondary, frequency;
    std::optional<double> given;  // H
    double henry;                 // the leakage the transformer gets
    double percent;               // its reactance against U²/S of a winding
    const char* percentText;      // both as the assumption writes them; "" for none
    const char* value;
};

// Unless given, a transformer's leakage is its core type's share of U²/S at
// the mains frequency, each half of a centre tap rated S/2; it reaches the
// run, the defaults and the assumptions, and a given 0 takes it out.
TEST(Leakage, TheCoreTypesShareUnlessGivenAndZeroLeavesItOut)
{
    using testing::HasSubstr;
    const LeakageCase cases[] = {
        // 1 % of 144/30 Ω at 50 Hz
        {"bridge, toroidal", 4, TransformerType::Toroidal, 30, 12, 50, std::nullopt, 152.789e-6, 1, "1", "153 µH"},
        // 4 % of 15²/20 Ω a half at 60 Hz
        {"centre tap, EI", 7, TransformerType::Ei, 40, 15, 60, std::nullopt, 1.19366e-3, 4, "4", "1.19 mH"},
        {"given", 4, TransformerType::Toroidal, 30, 12, 50, 2e-3, 2e-3, 13.09, "13.09", "2.00 mH"},
        {"given 0", 4, TransformerType::Ei, 30, 12, 50, 0.0, 0.0, 0, "", ""},
    };
    for (const LeakageCase& c : cases) {
        SCOPED_TRACE(c.name);
        DesignInputs in = PowerDesign(c.circuit, 12.0, 1.0, 4700.0);
        in.frequency = c.frequency;
        in.leakageInductance = c.given;
        in.switchOn.idealMains = true;  // the mains' inductance would be in series with it
        const DesignSetup setup(in, DefaultSimDefaults());
        const TransformerChoice t = setup.Transformer(c.type, c.va, c.secondary, std::nullopt, std::nullopt);
        EXPECT_NEAR(t.leakageInductance, c.henry, 1e-5 * c.henry);
        const SimModel model = setup.CornerRequest(t, Corner::Low).model;
        EXPECT_EQ(model.leakageInductance, t.leakageInductance);
        const std::vector<std::string> deck = BuildNetlist(model, 0.02, DeckUse::SharedLibrary);
        const bool inDeck = std::any_of(deck.begin(), deck.end(), [](const std::string& card) {
            return card.rfind("lla ", 0) == 0;
        });
        EXPECT_EQ(inDeck, c.henry > 0);

        const Json used = setup.UsedDefaults(t);
        EXPECT_EQ(used.at("leakageInductance").get<double>(), t.leakageInductance);
        EXPECT_NEAR(used.at("leakagePercent").get<double>(), c.percent, 0.005);
        EXPECT_EQ(used.at("leakageSource"), c.given ? "given" : "table");
        EXPECT_EQ(used.contains("leakageDamping"), c.henry > 0);

        const std::vector<std::string> assumptions = setup.Assumptions(t);
        const std::string leakage = assumptions.at(6);
        if (c.henry > 0) {
            EXPECT_THAT(leakage, HasSubstr(c.value)) << leakage;
            EXPECT_THAT(leakage, HasSubstr(std::string(c.percentText) + " %"));
            EXPECT_EQ(leakage.find("每半绕组") != std::string::npos, c.circuit == 7);
            EXPECT_EQ(leakage.find("给定") != std::string::npos, c.given.has_value());
        } else {
            EXPECT_EQ(leakage, "不计变压器漏感。");
        }
    }
    const Json tables = ToJson(DefaultSimDefaults()).at("leakageShareOfBaseImpedance");
    EXPECT_EQ(tables.at("toroidal").get<double>(), 0.01);
    EXPECT_EQ(tables.at("ei").get<double>(), 0.04);
    EXPECT_FALSE(tables.at("source").get<std::string>().empty());
}

// When no transformer was found, the rule is stated without a value: the
// core type's share by default, the given leakage as given.
TEST(Leakage, WithoutATransformerTheRuleIsStated)
{
    DesignInputs in = PowerDesign(7, 12.0, 1.0, 4700.0);
    in.type = TransformerType::Ei;
    const TransformerChoice none;
    const Json byType = DesignSetup(in, DefaultSimDefaults()).UsedDefaults(none);
    EXPECT_FALSE(byType.contains("leakageInductance"));
    EXPECT_EQ(byType.at("leakagePercent").get<double>(), 4.0);
    EXPECT_TRUE(byType.contains("leakageDamping"));
    EXPECT_THAT(DesignSetup(in, DefaultSimDefaults()).Assumptions(none).at(6),
                testing::StartsWith("变压器漏感取铁芯类型（EI 型(叠片)）的典型值：工频电抗为基准阻抗 U²/S 的 4 %。"));

    in.leakageInductance = 5e-4;
    const Json given = DesignSetup(in, DefaultSimDefaults()).UsedDefaults(none);
    EXPECT_EQ(given.at("leakageInductance").get<double>(), 5e-4);
    EXPECT_FALSE(given.contains("leakagePercent"));
    EXPECT_THAT(DesignSetup(in, DefaultSimDefaults()).Assumptions(none).at(6),
                testing::StartsWith("变压器漏感按给定值 500 µH（折算到次级，每半绕组）计算。"));
}

}  // namespace
