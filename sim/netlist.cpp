#include "sim/netlist.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// A start value to the last bit: the shooting's tolerance is far below ten digits.
std::string Exact(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string Node(const std::string& name)
{
    return name.empty() ? "0" : name;
}

std::string Voltage(const std::string& node)
{
    return "v(" + node + ")";
}

bool HasLeakage(const SimModel& model)
{
    return model.SeriesInductance() > 0.0;
}

}  // namespace

CircuitProbes ProbesOf(const SimModel& model)
{
    CircuitProbes probes;
    // One winding from eb to ea, or two halves about the grounded tap.
    if (model.HasCentreTap()) {
        probes.windings.push_back({"ea", "", "ta", "", "vea#branch"});
        probes.windings.push_back({"", "eb", "", "tb", "veb#branch"});
    } else {
        const bool floating = model.topology == Topology::Bridge;
        probes.windings.push_back({"ea", floating ? "eb" : "", "ta", floating ? "eb" : "", "vea#branch"});
    }
    if (model.core)
        probes.primaryCurrent = "vmains#branch";
    const std::string tb = model.HasCentreTap() ? "tb" : "eb";
    const std::string rect = model.filter == FilterKind::Lc ? "r" : "out";
    auto diode = [&](const std::string& anode, const std::string& cathode) {
        const std::string name = "vd" + std::to_string(probes.diodes.size() + 1);
        probes.diodes.push_back({anode, cathode, name + "#branch"});
    };
    switch (model.topology) {
    case Topology::Direct: break;
    case Topology::HalfWave: diode("ta", rect); break;
    case Topology::Bridge:
        if (model.negative) {
            diode("ta", ""), diode(tb, ""), diode(rect, "ta"), diode(rect, tb);
        } else {
            diode("ta", rect), diode(tb, rect), diode("", "ta"), diode("", tb);
        }
        break;
    case Topology::CentreTap:
        if (model.negative)
            diode(rect, "ta"), diode(rect, tb);
        else
            diode("ta", rect), diode(tb, rect);
        break;
    case Topology::BridgeCentreTap:
        diode("ta", "out"), diode(tb, "out"), diode("outn", "ta"), diode("outn", tb);
        break;
    }
    const std::string output = model.topology == Topology::Direct ? "ta" : "out";
    const double sign = model.negative ? -1.0 : 1.0;
    probes.rails.push_back({output, model.HasCapacitor() ? "vcs1#branch" : "", sign});
    if (model.Rails() == 2)
        probes.rails.push_back({"outn", model.HasCapacitor() ? "vcs2#branch" : "", -1.0});
    if (model.filter == FilterKind::Lc)
        probes.inductorCurrent = "lf#branch";
    if (model.HasCapacitor())
        for (std::size_t r = 0; r < probes.rails.size(); ++r) {
            const std::string n = std::to_string(r + 1);
            const std::string plate = model.esr > 0.0 ? "ci" + n : "cx" + n;
            probes.states.push_back({"c" + n, Voltage(plate), plate, true, static_cast<int>(r), probes.rails[r].sign});
        }
    if (model.filter == FilterKind::Lc)
        probes.states.push_back({"lf", probes.inductorCurrent, "", false, 0});
    if (HasLeakage(model))
        for (const char* half : {"a", "b"})
            if (*half == 'a' || model.HasCentreTap())
                probes.states.push_back({std::string("ll") + half, std::string("ll") + half + "#branch", "", false, 0});

    auto save = [&](const std::string& node) {
        if (node.empty())
            return;
        const std::string vector = Voltage(node);
        for (const std::string& s : probes.saved)
            if (s == vector)
                return;
        probes.saved.push_back(vector);
    };
    for (const WindingProbe& w : probes.windings) {
        save(w.emfPlus), save(w.emfMinus), save(w.terminalPlus), save(w.terminalMinus);
        probes.saved.push_back(w.current);
    }
    for (const DiodeProbe& d : probes.diodes) {
        save(d.anode), save(d.cathode);
        probes.saved.push_back(d.current);
    }
    for (const RailProbe& r : probes.rails) {
        save(r.output);
        if (!r.capacitorCurrent.empty())
            probes.saved.push_back(r.capacitorCurrent);
    }
    if (!probes.primaryCurrent.empty())
        probes.saved.push_back(probes.primaryCurrent);
    for (const StateElement& state : probes.states)
        if (std::find(probes.saved.begin(), probes.saved.end(), state.vector) == probes.saved.end())
            probes.saved.push_back(state.vector);
    return probes;
}

std::vector<std::string> NodesOf(const std::vector<std::string>& deck)
{
    std::vector<std::string> nodes;
    for (const std::string& card : deck) {
        if (card.empty() || card[0] == '*' || card[0] == '.')
            continue;
        // Every element here has two terminals, named after its own name.
        std::size_t at = card.find(' ');
        for (int terminal = 0; terminal < 2 && at != std::string::npos; ++terminal) {
            const std::size_t end = card.find(' ', at + 1);
            const std::string node = card.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
            if (node != "0" && std::find(nodes.begin(), nodes.end(), node) == nodes.end())
                nodes.push_back(node);
            at = end;
        }
    }
    return nodes;
}

double StartValue(const SimModel& model, const StateElement& element)
{
    if (const auto found = model.startState.find(element.name); found != model.startState.end())
        return found->second;
    if (element.capacitor)
        return element.sign * model.precharge;
    return element.name == "lf" ? model.inductorPrecharge : 0.0;
}

namespace {

using Deck = std::vector<std::string>;

// An element's value at t = 0, by its name.
double StartOf(const SimModel& model, const CircuitProbes& probes, const std::string& name)
{
    for (const StateElement& state : probes.states)
        if (state.name == name)
            return StartValue(model, state);
    return 0.0;
}

// A switch-on run's mains and primary: the source, the mains' impedance and
// the primary winding in one path to the node "p", where the magnetising
// branch draws a current set by the flux, the integral of v(p).
void AddPrimary(const SimModel& model, const std::string& source, Deck& deck)
{
    const CoreModel& core = *model.core;
    deck.push_back("vmains m0 0 " + source);
    const bool inductive = model.mainsInductance > 0.0;
    deck.push_back("rprimary m0 " + std::string(inductive ? "m1" : "p") + " " +
                   Number(std::max(model.mainsResistance + model.thermistorResistance + core.primaryResistance, 1e-6)));
    if (inductive) {
        deck.push_back("lmains m1 p " + Number(model.mainsInductance) + " ic=0");
        deck.push_back("rdmains m1 p " + Number(model.leakageDamping));
    }
    deck.push_back("gflux 0 flux p 0 1");
    deck.push_back("cflux flux 0 1 ic=" + Exact(core.startFlux));
    deck.push_back("bcore p 0 i=" + MagnetisingExpression(core, "v(flux)"));
}

// Each half: EMF, winding resistance, then the series inductance with the
// resistor that damps its ringing with the diode capacitance. With a core
// the EMF is the primary's node through an ideal transformer, whose
// secondary currents the primary carries.
void AddWindings(const SimModel& model, const CircuitProbes& probes, Deck& deck)
{
    const std::string source = "SIN(0 " + Number(model.emfRms * std::sqrt(2.0)) + " " + Number(model.frequency) +
                               " 0 0 " + Number(model.switchOnPhase) + ")";
    if (model.core)
        AddPrimary(model, source, deck);
    const double series = model.SeriesResistance();
    const double inductance = model.SeriesInductance();
    auto winding = [&](const std::string& half, const std::string& plus, const std::string& minus,
                       const std::string& emfNode, const std::string& terminal) {
        if (model.core) {
            // The sense source sits on the EMF's far side, so that its current is the source's of a steady run.
            const bool tapSide = plus == "0";
            const std::string sense = "s" + half;
            deck.push_back("ee" + half + " " + (tapSide ? sense + " " + minus : plus + " " + sense) + " p 0 1");
            deck.push_back("ve" + half + " " + (tapSide ? plus + " " + sense : sense + " " + minus) + " 0");
            deck.push_back("fe" + half + " p 0 ve" + half + " -1");
        } else {
            deck.push_back("ve" + half + " " + plus + " " + minus + " " + source);
        }
        const std::string inner = HasLeakage(model) ? "w" + half : terminal;
        deck.push_back("rw" + half + " " + emfNode + " " + inner + " " + Number(std::max(series, 1e-6)));
        if (HasLeakage(model)) {
            deck.push_back("ll" + half + " " + inner + " " + terminal + " " + Number(inductance) +
                           " ic=" + Exact(StartOf(model, probes, "ll" + half)));
            deck.push_back("rd" + half + " " + inner + " " + terminal + " " + Number(model.leakageDamping));
        }
    };
    if (model.HasCentreTap()) {
        winding("a", "ea", "0", "ea", "ta");
        winding("b", "0", "eb", "eb", "tb");
    } else {
        const bool floating = model.topology == Topology::Bridge;
        winding("a", "ea", floating ? "eb" : "0", "ea", "ta");
        // The bridge's winding floats; this only fixes its DC level.
        if (floating)
            deck.push_back("rfloat eb 0 1e9");
    }
}

// The model a diode's card names: one for all alike, else each its own.
std::string DiodeModelName(const SimModel& model, std::size_t i)
{
    return model.DiodesAlike() ? "dx" : "dx" + std::to_string(i + 1);
}

// A zero-volt source before each diode senses its current (the shared
// library gives device currents only as their last value).
void AddDiodes(const SimModel& model, const CircuitProbes& probes, Deck& deck)
{
    if (!model.diodeIsFactors.empty() && model.diodeIsFactors.size() != probes.diodes.size())
        throw std::invalid_argument("model: " + std::to_string(model.diodeIsFactors.size()) + " diodeIsFactors for " +
                                    std::to_string(probes.diodes.size()) + " diodes");
    for (std::size_t i = 0; i < probes.diodes.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        deck.push_back("vd" + n + " " + Node(probes.diodes[i].anode) + " da" + n + " 0");
        deck.push_back("d" + n + " da" + n + " " + Node(probes.diodes[i].cathode) + " " + DiodeModelName(model, i));
    }
}

void AddDiodeModels(const SimModel& model, const CircuitProbes& probes, Deck& deck)
{
    for (std::size_t i = 0; i < (model.DiodesAlike() ? 1 : probes.diodes.size()); ++i) {
        const DiodeModel d = model.DiodeAt(i);
        deck.push_back(".model " + DiodeModelName(model, i) + " d(is=" + Number(d.IS) + " n=" + Number(d.N) +
                       " rs=" + Number(d.RS) + " cjo=" + Number(d.CJO) + " bv=" + Number(d.BV) +
                       " tnom=" + Number(d.TNOM) + ")");
    }
}

// The filter and each rail's capacitor and load.
void AddFilterAndLoads(const SimModel& model, const CircuitProbes& probes, Deck& deck)
{
    if (model.filter == FilterKind::Lc) {
        deck.push_back("lf r li " + Number(model.inductance) + " ic=" + Exact(StartOf(model, probes, "lf")));
        deck.push_back("rlf li out " + Number(std::max(model.inductorResistance, 1e-6)));
    }
    for (std::size_t i = 0; i < probes.rails.size(); ++i) {
        const RailProbe& rail = probes.rails[i];
        const std::string n = std::to_string(i + 1);
        if (model.HasCapacitor()) {
            // A zero-volt source senses the capacitor's current.
            deck.push_back("vcs" + n + " " + rail.output + " cx" + n + " 0");
            if (model.esr > 0.0)
                deck.push_back("resr" + n + " cx" + n + " ci" + n + " " + Number(model.esr));
            const std::string plate = model.esr > 0.0 ? "ci" + n : "cx" + n;
            deck.push_back("c" + n + " " + plate + " 0 " + Number(model.capacitance) +
                           " ic=" + Exact(StartOf(model, probes, "c" + n)));
        }
        const SimLoad& load = model.loads[i];
        if (load.kind == LoadKind::Resistor)
            deck.push_back("rl" + n + " " + rail.output + " 0 " + Number(load.value));
        else if (rail.sign > 0)
            deck.push_back("il" + n + " " + rail.output + " 0 dc " + Number(load.value));
        else
            deck.push_back("il" + n + " 0 " + rail.output + " dc " + Number(load.value));
    }
}

// The diode model, the options, what is saved, the start and the run.
void AddAnalysis(const SimModel& model, const CircuitProbes& probes, double stopTime, Deck& deck)
{
    if (model.HasDiodes())
        AddDiodeModels(model, probes, deck);
    deck.push_back(".options temp=" + Number(model.diode.TNOM) + " reltol=" + Number(model.reltol) +
                   " method=" + std::string(MethodName(model.method)));
    std::string save = ".save";
    for (const std::string& vector : probes.saved)
        save += " " + vector;
    // Every node, for the start of the next period.
    for (const std::string& node : NodesOf(deck))
        if (std::find(probes.saved.begin(), probes.saved.end(), Voltage(node)) == probes.saved.end())
            save += " " + Voltage(node);
    deck.push_back(save);
    if (!model.startNodes.empty()) {
        std::string ic = ".ic";
        for (const auto& [node, value] : model.startNodes)
            ic += " v(" + node + ")=" + Exact(value);
        deck.push_back(ic);
    }
    deck.push_back(".tran " + Number(model.maxStep) + " " + Number(stopTime) + " 0 " + Number(model.maxStep) +
                   " uic");
}

// The key figures over the reported window, for comparison with the
// reported ones.
void AddMeasures(const SimModel& model, const CircuitProbes& probes, Deck& deck)
{
    const std::string from = " from=" + Number(model.windowStart) + " to=" + Number(model.windowEnd);
    const RailProbe& rail = probes.rails.front();
    const WindingProbe& w = probes.windings.front();
    deck.push_back(".control");
    deck.push_back("run");
    if (model.topology == Topology::Direct)
        deck.push_back("meas tran outputRms rms " + Voltage(rail.output) + from);
    else
        deck.push_back("meas tran outputDc avg " + Voltage(rail.output) + from);
    deck.push_back("meas tran outputMax max " + Voltage(rail.output) + from);
    deck.push_back("meas tran outputMin min " + Voltage(rail.output) + from);
    deck.push_back("meas tran secondaryRms rms " + w.current + from);
    // What the capacitor's life and the diodes' heat are figured from.
    if (!rail.capacitorCurrent.empty())
        deck.push_back("meas tran capacitorRms rms " + rail.capacitorCurrent + from);
    if (!probes.diodes.empty()) {
        const std::string& diode = probes.diodes.front().current;
        deck.push_back("meas tran diodeAverage avg " + diode + from);
        deck.push_back("meas tran diodeRms rms " + diode + from);
    }
    deck.push_back(".endc");
}

}  // namespace

std::vector<std::string> BuildNetlist(const SimModel& model, double stopTime, DeckUse use)
{
    const CircuitProbes probes = ProbesOf(model);
    Deck deck;
    deck.push_back("* volmira " + std::string(TopologyName(model.topology)) + " rectifier, " +
                   std::string(FilterName(model.filter)) + " filter");
    AddWindings(model, probes, deck);
    AddDiodes(model, probes, deck);
    AddFilterAndLoads(model, probes, deck);
    AddAnalysis(model, probes, stopTime, deck);
    if (use == DeckUse::PlainProgram)
        AddMeasures(model, probes, deck);
    deck.push_back(".end");
    return deck;
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}
