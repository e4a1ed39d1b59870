// The simulated circuit of each catalogue entry.

#include <gtest/gtest.h>

#include <optional>

#include "calc/circuitcatalogue.h"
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

}  // namespace
