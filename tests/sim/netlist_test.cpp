// The deck's capacitors start charged as the rail they hold up: positive on
// a positive rail, turned round on a negative one. Diodes share one model
// unless their own drops differ.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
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

SimModel BridgeModel()
{
    SimModel model;
    model.emfRms = 15.0;
    model.capacitance = 4.7e-3;
    model.precharge = 12.5;
    model.maxStep = 1e-5;
    model.loads.assign(1, SimLoad{LoadKind::Resistor, 12.0});
    model.diode = DiodeModel{2.5e-9, 1.8, 0.042, 5e-11, 100, 27};
    return model;
}

bool DiodeCard(const std::string& line)
{
    return line.starts_with(".model") || (line.starts_with("d") && !line.starts_with("da"));
}

// Diodes alike (the list empty or all one factor): every card as it has
// always been, one model for the four. Diodes of their own: one model each,
// IS scaled by its factor, and no other card changed.
TEST(NetlistDiodes, ShareOneModelUnlessTheirOwnDiffer)
{
    const SimModel alike = BridgeModel();
    const std::vector<std::string> deck = BuildNetlist(alike, 0.02, DeckUse::SharedLibrary);
    std::vector<std::string> diodes;
    std::copy_if(deck.begin(), deck.end(), std::back_inserter(diodes), DiodeCard);
    EXPECT_EQ(diodes, (std::vector<std::string>{"d1 da1 out dx", "d2 da2 out dx", "d3 da3 ta dx", "d4 da4 eb dx",
                                                ".model dx d(is=2.5e-09 n=1.8 rs=0.042 cjo=5e-11 bv=100 tnom=27)"}));
    SimModel same = alike;
    same.diodeIsFactors.assign(4, 1.0);
    EXPECT_EQ(BuildNetlist(same, 0.02, DeckUse::SharedLibrary), deck);

    SimModel own = alike;
    own.diodeIsFactors = {1.0, 0.5, 1.0, 1.0};
    const std::vector<std::string> ownDeck = BuildNetlist(own, 0.02, DeckUse::SharedLibrary);
    std::vector<std::string> ownDiodes, rest, ownRest;
    std::partition_copy(ownDeck.begin(), ownDeck.end(), std::back_inserter(ownDiodes), std::back_inserter(ownRest),
                        DiodeCard);
    std::remove_copy_if(deck.begin(), deck.end(), std::back_inserter(rest), DiodeCard);
    EXPECT_EQ(ownRest, rest);
    EXPECT_EQ(ownDiodes, (std::vector<std::string>{
                             "d1 da1 out dx1", "d2 da2 out dx2", "d3 da3 ta dx3", "d4 da4 eb dx4",
                             ".model dx1 d(is=2.5e-09 n=1.8 rs=0.042 cjo=5e-11 bv=100 tnom=27)",
                             ".model dx2 d(is=1.25e-09 n=1.8 rs=0.042 cjo=5e-11 bv=100 tnom=27)",
                             ".model dx3 d(is=2.5e-09 n=1.8 rs=0.042 cjo=5e-11 bv=100 tnom=27)",
                             ".model dx4 d(is=2.5e-09 n=1.8 rs=0.042 cjo=5e-11 bv=100 tnom=27)"}));

    // The worker's JSON carries them, and leaves them out when there are none.
    EXPECT_EQ(SimModelFromJson(ToJson(own)).diodeIsFactors, own.diodeIsFactors);
    EXPECT_FALSE(ToJson(alike).contains("diodeIsFactors"));
    SimModel wrong = alike;
    wrong.diodeIsFactors = {1.0, 0.5};
    EXPECT_THROW(BuildNetlist(wrong, 0.02, DeckUse::SharedLibrary), std::invalid_argument);
}

}  // namespace
