#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/core.h"

using Json = nlohmann::ordered_json;

// How the secondary feeds the load.
enum class Topology {
    Direct,           // no rectifier
    HalfWave,         // one diode
    Bridge,           // four diodes on one winding
    CentreTap,        // two diodes on a centre-tapped winding
    BridgeCentreTap,  // four diodes on a centre-tapped winding: two rails about the tap
};
enum class FilterKind { None, Capacitor, Lc };
enum class LoadKind { Resistor, Current };
enum class IntegrationMethod { Trap, Gear };
// How a run's figures came to be steady: found by shooting, run out in
// chunks until a period changed no more, or the switch-on run from empty.
enum class Settling { Shooting, Chunked, SwitchOn };

struct SimLoad {
    LoadKind kind = LoadKind::Resistor;
    double value = 0.0;  // Ω, or A drawn
};

// A SPICE junction diode.
struct DiodeModel {
    double IS = 0.0;  // A
    double N = 1.0;
    double RS = 0.0;    // Ω
    double CJO = 0.0;   // F
    double BV = 0.0;    // V
    double TNOM = 27.0;  // °C, also the simulation temperature
};

// Everything one transient run is made of; enough to rebuild it in any
// simulator. Voltages per half winding for centre-tapped secondaries.
struct SimModel {
    Topology topology = Topology::Bridge;
    FilterKind filter = FilterKind::Capacitor;
    bool negative = false;  // a single negative rail: the diodes turned round
    double frequency = 50.0;
    double mainsScale = 1.0;  // applied / rated mains
    double emfRms = 0.0;      // V, at the applied mains
    double switchOnPhase = 0.0;  // degrees of the EMF at t = 0; 90 is the peak
    double windingResistance = 0.0;  // Ω, whole winding referred to the secondary
    double leakageInductance = 0.0;  // H; 0 leaves it out
    double leakageDamping = 100.0;   // Ω across the leakage inductance (and the mains')
    // The mains' own impedance, referred as the winding is: a steady run
    // puts it in series with each winding, a switch-on run in the primary's path.
    double mainsResistance = 0.0;  // Ω
    double mainsInductance = 0.0;  // H
    // A soft-start thermistor in the primary, referred the same way: cold in
    // a switch-on run, at its running resistance in a steady one or a restart.
    double thermistorResistance = 0.0;  // Ω
    // The saturating core of a switch-on run; none in the steady runs, whose
    // magnetising current is small beside the load's.
    std::optional<CoreModel> core;
    DiodeModel diode;
    // Each diode's IS as a multiple of diode.IS, one per diode in the order
    // ProbesOf numbers them; empty: every diode is `diode`.
    std::vector<double> diodeIsFactors;
    // Diode i's own model, and whether the diodes are all alike (one model serves).
    DiodeModel DiodeAt(std::size_t i) const;
    bool DiodesAlike() const;
    double capacitance = 0.0;  // F, each capacitor
    double esr = 0.0;          // Ω
    double precharge = 0.0;    // V on each capacitor at t = 0 (magnitude)
    double inductance = 0.0;   // H (LC filter)
    double inductorResistance = 0.0;  // Ω
    double inductorPrecharge = 0.0;   // A in the inductor at t = 0
    // The state at t = 0 by element (c1, lf, lla …): V across a capacitor, A
    // through an inductor; an element not named starts from the precharge.
    std::map<std::string, double> startState;
    // Node voltages at t = 0 (.ic), as an earlier period ended: the diodes'
    // junctions then start charged as the steady state has them. Empty: uic's zeros.
    std::map<std::string, double> startNodes;
    std::vector<SimLoad> loads;       // one per rail, positive rail first
    double maxStep = 0.0;             // s
    IntegrationMethod method = IntegrationMethod::Trap;
    double reltol = 1e-4;
    int cycles = 0;                  // mains periods simulated, every run of the corner counted
    Settling settling = Settling::Shooting;
    int iterations = 0;              // Newton steps of the shooting
    double imbalance = 0.0;          // the last period's worst change of the state, in units of its tolerance
    double windowStart = 0.0;        // s, the period the figures come from
    double windowEnd = 0.0;
    int retries = 0;

    int Rails() const { return topology == Topology::BridgeCentreTap ? 2 : 1; }
    // What stands in series with each winding of a steady run, the mains'
    // and the soft start's lumped with its own; a switch-on run puts them in
    // the primary's path instead, with the primary's share of the resistance.
    double SeriesResistance() const
    {
        return core ? windingResistance - core->primaryResistance
                    : windingResistance + mainsResistance + thermistorResistance;
    }
    double SeriesInductance() const { return leakageInductance + (core ? 0.0 : mainsInductance); }
    bool HasCentreTap() const
    {
        return topology == Topology::CentreTap || topology == Topology::BridgeCentreTap;
    }
    bool HasDiodes() const { return topology != Topology::Direct; }
    bool HasCapacitor() const { return filter != FilterKind::None; }
    double Period() const { return 1.0 / frequency; }
};

std::string_view TopologyName(Topology topology);
std::string_view FilterName(FilterKind filter);
std::string_view MethodName(IntegrationMethod method);
std::string_view SettlingName(Settling settling);

Json ToJson(const DiodeModel& diode);
Json ToJson(const SimModel& model);
// Throws std::runtime_error naming the key that is missing or wrong.
SimModel SimModelFromJson(const Json& json);
