#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/circuitcatalogue.h"
#include "sim/closedform.h"
#include "sim/designpoint.h"
#include "sim/simdefaults.h"
#include "sim/simmodel.h"
#include "sim/switchon.h"
#include "sim/thermal.h"

// A page's inputs as the quick calculation used them, plus the choices the
// quick method does not know.
struct DesignInputs {
    Page page = Page::Power;
    int circuit = 0;               // number in the page's circuit list
    double ratedMains = 0.0;       // V
    double lowestMains = 0.0;      // V, regulated page
    double frequency = 0.0;        // Hz
    double diodeDrop = 0.0;        // V, the drop the quick method used
    std::string diodeSeries;       // "1N4000系列" or "1N5400系列"; empty for an entered drop
    double regulatorDropout = 0.0;  // V, regulated page
    double outputVoltage = 0.0;
    double outputCurrent = 0.0;
    double capacitanceMicrofarad = 0.0;  // the page's C; for an LC filter the C at 3·Lc
    double inductanceMillihenry = 0.0;   // LC filter: 3·Lc
    double quickSecondaryVoltage = 0.0;  // U2 of the quick method, per half
    double quickTransformerPower = 0.0;  // P of the quick method, VA
    TransformerType type = TransformerType::Toroidal;
    double mainsTolerancePercent = 10.0;
    double copperRise = 50.0;
    std::optional<double> esr;
    std::optional<double> inductorResistance;
    // H referred to the secondary (per half); none: the core type's share of
    // U²/S; 0 leaves it out.
    std::optional<double> leakageInductance;
    // The same design with the next capacitances of the E6 series above the
    // page's, each as the quick method gives it: what a larger C would buy.
    std::vector<DesignInputs> largerCapacitors;
    bool currentAtHighMains = false;  // the sizing holds the current to its rating at high mains, not rated
    RegulatorType regulator = RegulatorType::Fixed;  // regulated page
    std::optional<double> regulatorInputLimit;       // V; none: by type and Uo
    ThermalInputs thermal;                           // heat and life
    SwitchOnInputs switchOn;                         // the mains' impedance and the core
    FuseInputs fuse;                                 // the primary fuse's rules
    ThermistorInputs thermistor;                     // the soft start, if any
    std::optional<double> diodeI2t;                  // A²s: the diodes' data-sheet I²t; none: from IFSM
};

// A transformer as bought: its nameplate and what follows from it.
// The rms current one winding of a nameplate may carry: each half of a
// centre-tapped secondary is rated for half the VA. 0 for an unknown rating.
inline double RatedWindingCurrent(double va, double secondaryVoltage, int halves)
{
    return va > 0 && secondaryVoltage > 0 ? va / halves / secondaryVoltage : 0.0;
}

struct TransformerChoice {
    TransformerType type = TransformerType::Toroidal;
    double va = 0.0;                // whole secondary
    double secondaryVoltage = 0.0;  // rated full-load, per half for a centre tap
    double regulationPercent = 0.0;
    double windingResistance = 0.0;  // Ω per half, cold, referred to the secondary
    double emfRms = 0.0;             // V per half at rated mains
    double leakageInductance = 0.0;  // H per half, referred to the secondary; 0 leaves it out
};

// A transformer's nameplate and model values, as the documents write them.
Json ToJson(const TransformerChoice& transformer);

enum class Corner { Low, Rated, High };
std::string_view CornerName(Corner corner);

// What a corner holds the design to: the mains it is fed with and how far its
// capacitor is from the page's C (none for a circuit without a capacitor).
struct CornerConditions {
    double mainsVoltage = 0.0;  // V rms
    std::optional<double> capacitancePercent;
};

// What a steady run holds the design to: the mains as a share of the rated,
// the windings hot (as at low mains) or cold, and how far the capacitor is
// from the page's C.
// The run that switches on again with a soft start still warm.
inline constexpr std::string_view RestartRunName = "switchOnRestart";

struct RunConditions {
    double mainsScale = 1.0;
    bool hotWindings = false;
    double capacitancePercent = 0.0;
};

// The circuit and the parts the simulation uses for a page's design.
class DesignSetup {
public:
    DesignSetup(const DesignInputs& inputs, const SimDefaults& defaults);

    const DesignInputs& Inputs() const { return in_; }
    const SimDefaults& Defaults() const { return defaults_; }
    Topology CircuitTopology() const { return topology_; }
    FilterKind Filter() const { return filter_; }
    bool CentreTap() const { return circuit_.CentreTap(); }
    bool Regulated() const { return in_.page == Page::Regulated; }
    const CircuitRecord& Circuit() const { return circuit_; }
    const DiodeModel& Diode() const { return diode_; }
    int Halves() const { return CentreTap() ? 2 : 1; }

    // The transformer of a nameplate: regulation from the table unless given,
    // or the winding resistance itself in place of the regulation; the
    // leakage as given, or the type's share of U²/S.
    TransformerChoice Transformer(TransformerType type, double va, double secondaryVoltage,
                                  std::optional<double> regulationPercent,
                                  std::optional<double> windingResistance) const;

    double MainsScale(Corner corner) const;
    CornerConditions Conditions(Corner corner) const;
    PointRequest CornerRequest(const TransformerChoice& transformer, Corner corner) const;
    // A steady run at any conditions, as a corner's at its own; unnamed.
    PointRequest SteadyRequest(const TransformerChoice& transformer, const RunConditions& conditions) const;
    // The mains and the core a transformer is switched on with.
    ResolvedCore Core(const TransformerChoice& transformer) const;
    // The soft-start part of an R25 (the design's own: its data-sheet points),
    // and the design's fixed part; none without a fixed soft start.
    Thermistor ThermistorOf(double r25) const;
    std::optional<Thermistor> FixedThermistor() const;
    // Puts a thermistor of `ohms` at the primary into a run, referred to its winding.
    void SetThermistor(PointRequest& request, const TransformerChoice& transformer, double ohms) const;
    // The switch-on runs at high mains, cold, the capacitors empty: at the
    // voltage peak with no remanence (the capacitor's worst case, "switchOn"),
    // and at the voltage zero with the core's remanence of the sign the
    // first half period drives (the core's, "switchOnZero"). Each runs until its primary current has fallen
    // to twice `steadyPrimaryPeak` (A, at high mains; 0: its shortest time).
    std::vector<PointRequest> SwitchOnRequests(const TransformerChoice& transformer, double steadyPrimaryPeak) const;
    // The capacitor's peak at high mains without load, from the model alone.
    double NoLoadPeak(const TransformerChoice& transformer) const;
    // The same at a run's EMF with its diodes' own drops: the conducting
    // path with the smallest drop sets it.
    double NoLoadPeak(const SimModel& model) const;

    // The closed-form circuit at a corner's winding resistance.
    ClosedFormCircuit ClosedForm(double windingResistance, double load) const;
    // The load the filter sees (Ω), for the closed form.
    double EquivalentLoad(double outputDc) const;
    // The closed-form estimate of the EMF (V rms per half, rated mains) that
    // meets the requirement with a winding resistance; for circuits without a
    // capacitor filter, the quick method's voltage plus the winding drop.
    double EstimatedEmf(double windingResistance) const;

    // What the page's design asks of the simulated figures.
    double RequiredLevel() const;  // V: headroom 0 at low mains, or the output at rated mains
    Corner RequirementCorner() const { return Regulated() ? Corner::Low : Corner::Rated; }
    // Where the sizing holds the winding current to its rating.
    Corner CurrentCorner() const { return in_.currentAtHighMains ? Corner::High : Corner::Rated; }
    // The largest input the regulator takes: given, or by its type and Uo;
    // none off the regulated page and without a capacitor.
    std::optional<double> RegulatorInputLimit() const;
    // The heat-and-life choices resolved for this design.
    ThermalContext Thermal() const;

    // The leakage reactance at the mains frequency as a share of U²/S (of a
    // half); for no transformer (none found) the core type's share, and none
    // for a given leakage.
    std::optional<double> LeakageShare(const TransformerChoice& transformer) const;

    // The defaults this design used with the transformer, for the JSON.
    Json UsedDefaults(const TransformerChoice& transformer) const;
    std::vector<std::string> Assumptions(const TransformerChoice& transformer) const;

private:
    SimModel BaseModel(const TransformerChoice& transformer) const;
    // How far a corner's capacitance is from the page's: −20 % at low mains,
    // +80 % at high mains by default.
    double CapacitancePercent(Corner corner) const;
    double PrechargeEstimate(const SimModel& model) const;
    // The leakage (H) a transformer has; for no transformer the given one,
    // none by default.
    std::optional<double> UsedLeakage(const TransformerChoice& transformer) const;
    // The resistor across a leakage (Ω): the table's, but at least ten times
    // the leakage's reactance at the mains frequency, so that it damps the
    // ringing with the diodes' capacitance without bypassing the leakage.
    double LeakageDamping(double henry) const;
    // The mains' impedance referred to a half, `times` over, and the damping
    // of the inductance it adds to the leakage.
    void ReferMains(SimModel& model, const TransformerChoice& transformer, double times) const;
    // The assumption's sentence on the mains' impedance.
    std::string MainsText(const TransformerChoice& transformer) const;
    // The assumption's sentence on a transformer's leakage and its damping.
    std::string LeakageText(const TransformerChoice& transformer) const;

    DesignInputs in_;
    const SimDefaults& defaults_;
    const CircuitRecord& circuit_;
    Topology topology_ = Topology::Bridge;
    FilterKind filter_ = FilterKind::Capacitor;
    bool negative_ = false;
    DiodeModel diode_;
    std::string diodeSource_;
    double capacitance_ = 0.0, esr_ = 0.0, inductance_ = 0.0, inductorResistance_ = 0.0;
};
