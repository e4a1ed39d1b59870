// The deck's capacitors start charged as the rail they hold up: positive on
// a positive rail, turned round on a negative one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/netlist.h"

namespace {

struct RailCase {
    const char* name;
    Topology topology;
    bool negative;
    std::vector<std::string> capacitors;  // the capacitor cards' starts, in rail order
};

std::string StartOf(const std::vector<std::string>& deck, const std::string& card)
{
    for (const std::string& line : deck)
        if (line.starts_with(card + " "))
            return line.substr(line.find(" ic=") + 4);
    return "(no card " + card + ")";
}

TEST(NetlistStart, CapacitorsTakeTheirRailsSign)
{
    const RailCase cases[] = {
        {"Positive", Topology::Bridge, false, {"12.5"}},
        {"Negative", Topology::Bridge, true, {"-12.5"}},
        {"TwoRails", Topology::BridgeCentreTap, false, {"12.5", "-12.5"}},
    };
    for (const RailCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimModel model;
        model.topology = c.topology;
        model.negative = c.negative;
        model.emfRms = 15.0;
        model.capacitance = 4.7e-3;
        model.precharge = 12.5;
        model.maxStep = 1e-5;
        model.loads.assign(static_cast<std::size_t>(model.Rails()), SimLoad{LoadKind::Resistor, 12.0});
        const std::vector<std::string> deck = BuildNetlist(model, 0.02, DeckUse::SharedLibrary);
        for (std::size_t rail = 0; rail < c.capacitors.size(); ++rail)
            EXPECT_EQ(StartOf(deck, "c" + std::to_string(rail + 1)), c.capacitors[rail]) << rail;
    }
}

}  // namespace
