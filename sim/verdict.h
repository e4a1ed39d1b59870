#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/designpoint.h"
#include "sim/designsetup.h"
#include "sim/ratings.h"

// What a page's design asks of its simulated figures.
struct Requirements {
    bool regulated = false;
    // Power page: the output at rated mains is at least the page's Uo.
    std::optional<double> outputVoltage;
    std::string_view outputFigure = "outputDc";  // "outputRms" for an AC output
    double ratedCurrent = 0.0;  // A per winding at rated and at high mains; 0: no rating known
    std::optional<double> regulatorInputLimit;  // V, the capacitor's no-load peak at most
    bool ungappedHalfWave = false;  // a half-wave winding on a toroidal core: its DC magnetises it
    // The diode series' IF(AV) and IFSM; none for an entered drop.
    std::string_view diodeSeries;
    std::optional<double> diodeAverageLimit, diodeSurgeLimit;
    // Heat and life: the regulator's heat sink (θSA of the chosen one, else
    // 0: an ideal one must do), the capacitor's ripple at the ambient, its
    // life and the diodes' junction; `…Required` makes a limit a requirement
    // rather than a warning.
    std::optional<double> heatSink;
    std::optional<double> allowedRipple;
    double targetLife = 0.0;
    bool lifeRequired = false;
    double diodeTjMax = 0.0;
    double regulatorJunctionLimit = 0.0;
    bool junctionRequired = false;

    // The level a requirement puts on a figure, whatever the corner; none
    // where the figure has no requirement.
    std::optional<double> LevelOf(std::string_view figure) const;
};
Requirements RequirementsOf(const DesignSetup& setup, const TransformerChoice& transformer);
// The heat-and-life limits of a resolved context; `diodes` where the circuit has them.
void SetHeatLimits(Requirements& requirements, const ThermalContext& thermal, bool diodes);

enum class RequirementKind {
    Output,
    Headroom,
    RailHeadroom,
    SecondaryCurrent,
    SecondaryCurrentHigh,
    RegulatorInput,
    CoreMagnetisation,
    DiodeAverage,
    DiodeSurge,
    DiodeSurgeEnergy,
    PrimaryFuse,
    RestartFuse,
    RegulatorHeat,
    CapacitorRipple,
    CapacitorLife,
    DiodeJunction
};
// Every kind in the order the readers list them.
inline constexpr RequirementKind RequirementKinds[] = {
    RequirementKind::Output,           RequirementKind::Headroom,          RequirementKind::RailHeadroom,
    RequirementKind::SecondaryCurrent, RequirementKind::SecondaryCurrentHigh, RequirementKind::RegulatorInput,
    RequirementKind::CoreMagnetisation, RequirementKind::DiodeAverage,     RequirementKind::DiodeSurge,
    RequirementKind::DiodeSurgeEnergy, RequirementKind::PrimaryFuse,      RequirementKind::RestartFuse,
    RequirementKind::RegulatorHeat,    RequirementKind::CapacitorRipple,   RequirementKind::CapacitorLife,
    RequirementKind::DiodeJunction};
// The JSON and CSV name of a kind ("secondaryCurrent").
std::string_view RequirementKindName(RequirementKind kind);

// One requirement as the runs bear it out.
struct RequirementCheck {
    RequirementKind kind = RequirementKind::Output;
    std::string_view figure;
    int rail = -1;  // a "±" supply's rail (0 the positive), for its headroom
    double level = 0.0;
    bool atLeast = true;  // the figure is to be at least the level; otherwise at most
    bool judged = false;  // a completed run it is judged at was there
    bool met = true;
    std::optional<Corner> failedAt;  // the first corner that fails it
    // How far the worst judged value lies inside the bound (below zero: outside).
    std::optional<double> margin;
    std::string reason;              // why not, in the window's words
    bool warning = false;            // a failure to heed, not one of the requirement
};

struct Verdict {
    std::vector<RequirementCheck> checks;

    // Every requirement some run judged is met; warnings aside.
    bool Met() const;
    // The requirement of a kind; null when the runs judged none.
    const RequirementCheck* Of(RequirementKind kind) const;
    // The failed requirement on a figure (and rail); null when it has none or
    // passes. Warnings are no failures.
    const RequirementCheck* FailureOf(std::string_view figure, int rail = -1) const;
};

// Judges the completed runs among `runs` (the corners by their names): the
// output at rated mains, the current at rated and at high mains, the
// headroom of the regulators and of each rail at every corner, a half-wave
// winding's DC (a warning); with ratings, the regulator's largest input
// and the diode series' currents; the heat-and-life limits.
Verdict Judge(const Requirements& requirements, const std::vector<PointResult>& runs,
              const Ratings* ratings = nullptr);

// Judges a tolerance sample by the same rules: the requirements the corners
// judge at rated mains (the output, the current at rated mains, a half-wave
// winding's DC) at `rated`, every other one at `own`, the sample's own mains,
// and the part ratings the sample's runs give (`ratings`, at its own mains).
// `rated` may be `own` when no requirement is judged at rated mains.
Verdict JudgeSample(const Requirements& requirements, const PointResult& own, const PointResult& rated,
                    const Ratings* ratings);

// The judged checks, each with its kind, figure, rail, level, bound, result,
// failing corner, margin and reason.
Json ToJson(const Verdict& verdict);
