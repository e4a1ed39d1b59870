#pragma once
#include <string>
#include <vector>

#include "sim/simmodel.h"

// The vectors that the figures are made from. A node name "" is ground.
struct WindingProbe {
    std::string emfPlus, emfMinus;        // node voltages across the EMF source
    std::string terminalPlus, terminalMinus;  // the winding's terminals
    std::string current;  // branch vector of the source; the current along the EMF is its negative
};
struct DiodeProbe {
    std::string anode, cathode;
    std::string current;  // branch of the zero-volt source in series
};
struct RailProbe {
    std::string output;           // node at the load
    std::string capacitorCurrent;  // branch of the sensing source in series with the capacitor; "" without
    double sign = 1.0;             // -1 on a negative rail: figures are magnitudes
};
// An element whose energy lasts over mains periods: the periodic steady
// state is found on these. Junction capacitances and the leakage's damping
// settle within a period and are left out.
struct StateElement {
    std::string name;    // its card: c1, lf, lla
    std::string vector;  // its value: the voltage on the capacitor's plate, or the inductor's branch current
    std::string plate;   // a capacitor's plate node; "" for an inductor
    bool capacitor = true;
    int rail = 0;  // the rail a capacitor holds up
    double sign = 1.0;  // that rail's: a capacitor's precharge is turned round on a negative one
};
struct CircuitProbes {
    std::vector<WindingProbe> windings;  // one, or two halves
    std::vector<DiodeProbe> diodes;
    std::vector<RailProbe> rails;
    std::string inductorCurrent;  // "" without an inductor
    std::string primaryCurrent;   // the mains source's branch, referred; "" without a core
    std::vector<StateElement> states;
    std::vector<std::string> saved;  // every vector named above
};

CircuitProbes ProbesOf(const SimModel& model);

// How the deck ends: the shared library runs it on to its stop time; plain
// ngspice runs it from the model's start state to model.windowEnd (the last
// run of the corner) and prints the measurements that rebuild the figures.
enum class DeckUse { SharedLibrary, PlainProgram };

// The nodes the element cards of a deck name, ground left out.
std::vector<std::string> NodesOf(const std::vector<std::string>& deck);

// The value an element starts from: the model's start state, else the precharge.
double StartValue(const SimModel& model, const StateElement& element);

// The netlist, one card per element, ending with ".end". stopTime is the end
// of the transient analysis.
std::vector<std::string> BuildNetlist(const SimModel& model, double stopTime, DeckUse use);
std::string JoinLines(const std::vector<std::string>& lines);
