#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/simmodel.h"

// Heat and life: what the worst corner's dissipations mean for the
// regulator's heat sink, the filter capacitor's life and the diodes'
// junctions. Temperatures in °C, thermal resistances in K/W.

enum class RegulatorPackage { To220, To3, To247, D2pak, Entered };
std::string_view RegulatorPackageName(RegulatorPackage package);  // "TO-220", …, "entered"
std::optional<RegulatorPackage> RegulatorPackageNamed(std::string_view name);

// A package's typical thermal figures.
struct PackageThermal {
    RegulatorPackage package;
    std::string_view name;
    double thetaJC;  // junction to case
    double thetaJA;  // junction to free air, no heat sink
};

// Where the diodes' heat goes: each diode on its own leads, or the bridge's
// four in one block.
enum class DiodeMounting { Discrete, Block };
std::string_view DiodeMountingName(DiodeMounting mounting);  // "discrete", "block"
std::optional<DiodeMounting> DiodeMountingNamed(std::string_view name);

// A frequency multiplier of a capacitor's rated ripple current: at `hertz`
// it carries `factor` times its 100/120 Hz rating for the same heating.
struct RippleMultiplier {
    double hertz;
    double factor;
    bool operator==(const RippleMultiplier&) const = default;
};
// The ripple a capacitor carries at an ambient, as a multiple of its rating
// at its rated temperature.
struct TemperatureMultiplier {
    double belowRated;  // K the ambient lies below the rated temperature
    double factor;
};

// The tables and defaults behind the figures, each with its source; echoed
// in the JSON as the other defaults are.
struct ThermalDefaults {
    double ambient = 40.0;
    std::vector<PackageThermal> packages;
    double regulatorTjMax = 125.0;
    double thetaCS = 0.5;            // case to sink, with a pad or paste
    double quiescentCurrent = 0.005;  // A, or an adjustable one's adjust-pin current
    double junctionMargin = 10.0;    // K kept below the maximum junction temperature
    double capacitorRatedTemperature = 105.0;
    double capacitorRatedLife = 2000.0;  // h at the rated temperature with rated ripple
    double capacitorRise = 5.0;          // K of core rise at rated ripple
    std::vector<RippleMultiplier> rippleMultipliers;
    std::vector<TemperatureMultiplier> temperatureMultipliers;
    double targetLife = 50000.0;  // h
    // Per diode family ("1N4000系列", …; "" for an entered drop) on a board, and a bridge block.
    struct DiodePackage {
        std::string_view series;
        double thetaJA;
        double tjMax;
    };
    std::vector<DiodePackage> diodePackages;
    double blockThetaJA = 20.0;
    double blockTjMax = 150.0;
};

const ThermalDefaults& DefaultThermalDefaults();
Json ToJson(const ThermalDefaults& defaults);

// The user's choices; an empty optional takes the default or the package's value.
struct ThermalInputs {
    std::optional<double> ambient;
    RegulatorPackage package = RegulatorPackage::To220;
    std::optional<double> thetaJC, thetaJA, thetaCS, tjMax;
    std::optional<double> quiescentCurrent;
    std::optional<double> junctionMargin;
    std::optional<double> heatSink;  // θSA of a chosen heat sink
    std::optional<double> capacitorRatedTemperature;
    std::optional<double> capacitorRatedLife;
    std::optional<double> capacitorRippleRating;  // I0 at 100/120 Hz and the rated temperature; no default
    std::optional<double> capacitorRise;
    std::vector<RippleMultiplier> rippleMultipliers;  // empty: the defaults'
    std::optional<double> targetLife;
    DiodeMounting diodeMounting = DiodeMounting::Discrete;
    std::optional<double> diodeThetaJA, diodeTjMax;
    // Made requirements: the life against the target, the junctions against
    // their limits (off: only warnings).
    bool lifeRequired = false;
    bool junctionRequired = false;
    // The window tells a changed choice from an unchanged one.
    bool operator==(const ThermalInputs&) const = default;
};

// The choices resolved against the defaults for one design: what a run's
// thermal figures are computed with (it travels to the worker).
struct ThermalContext {
    double ambient = 40.0;
    bool regulator = false;  // the design has regulators (the regulated page)
    RegulatorPackage package = RegulatorPackage::To220;
    double quiescentCurrent = 0, thetaJC = 0, thetaCS = 0, thetaJA = 0, tjMax = 0, margin = 0;
    std::optional<double> heatSink;
    double capacitorRatedTemperature = 105, capacitorRatedLife = 2000, capacitorRise = 5, targetLife = 50000;
    std::optional<double> capacitorRippleRating;
    std::vector<RippleMultiplier> rippleMultipliers;
    std::vector<TemperatureMultiplier> temperatureMultipliers;
    DiodeMounting diodeMounting = DiodeMounting::Discrete;
    double diodeThetaJA = 0, diodeTjMax = 0;
    bool lifeRequired = false, junctionRequired = false;
};

// An entered package without θJC or θJA given takes TO-220's; a bridge
// block applies only to a bridge (`bridge`), discrete diodes otherwise.
ThermalContext ResolveThermal(const ThermalInputs& inputs, const ThermalDefaults& defaults, bool regulated,
                              std::string_view diodeSeries, bool bridge);
Json ToJson(const ThermalContext& context);
// Throws std::runtime_error naming the key that is missing or wrong.
ThermalContext ThermalContextFromJson(const Json& json);

// --- the formulas ----------------------------------------------------------

// θSA a heat sink may have at most; negative when even an ideal one is too warm.
double RequiredHeatSink(double tjMax, double margin, double ambient, double dissipation, double thetaJC,
                        double thetaCS);
double JunctionTemperature(double ambient, double dissipation, double thetaTotal);
// Core temperature at an effective ripple current against the rating.
double CapacitorCoreTemperature(double ambient, double rise, double rippleEffective, double rippleRating);
// Hours by the 10 K rule: L0 at the rated temperature with rated ripple.
double CapacitorLife(double ratedLife, double ratedTemperature, double rise, double coreTemperature);
// The smallest rating I0 that gives the target life; none when the ambient
// alone shortens the life below the target.
std::optional<double> SmallestRippleRating(double rippleEffective, double ambient, double rise,
                                           double ratedTemperature, double ratedLife, double targetLife);
// A table's factor at a frequency (log-interpolated, held beyond its ends).
double RippleMultiplierAt(const std::vector<RippleMultiplier>& table, double hertz);
// The table's factor at an ambient that lies `belowRated` K below the rated temperature.
double TemperatureMultiplierAt(const std::vector<TemperatureMultiplier>& table, double belowRated);
// √Σ(I_n/K_n)² of the harmonics (rms, n = 1 … at n·fundamental); the part of
// the rms above the listed harmonics is weighted by the last one's factor.
double EffectiveRipple(const std::vector<double>& harmonicsRms, double fundamental, double rms,
                       const std::vector<RippleMultiplier>& table);

// The ripple a capacitor of the context's rating may carry at its ambient
// (I0 × the temperature multiplier); none without a rating.
std::optional<double> AllowedRipple(const ThermalContext& context);
// Whether free air keeps a regulator's junction within its limit less the margin.
bool FreeAirSuffices(const ThermalContext& context, double dissipation);

// --- the figures -------------------------------------------------------------

// A life in years of continuous use.
inline constexpr double HoursPerYear = 8760.0;

struct RegulatorHeat {
    std::string corner;      // where it dissipates most
    double dissipation = 0;  // W per regulator, with the quiescent current's share
    double thetaJC = 0, thetaCS = 0, thetaJA = 0, tjMax = 0, margin = 0;
    double requiredHeatSink = 0;   // θSA at most
    bool noHeatSinkNeeded = false;  // free air keeps the junction within the limit
    bool tooLarge = false;          // even θSA = 0 would not do
    double junctionFreeAir = 0;
    std::optional<double> heatSink;             // the chosen one's θSA
    std::optional<double> junctionWithHeatSink;  // with the chosen heat sink, else the required one
    bool heatSinkTooSmall = false;  // the chosen heat sink leaves the junction above the limit less the margin
};

struct CapacitorHeat {
    std::string corner;           // where it ages fastest
    double rippleRms = 0;         // A, the ripple current's rms
    double rippleEffective = 0;   // A, weighted by the frequency multipliers
    double ratedTemperature = 0, ratedLife = 0, rise = 0, targetLife = 0;
    std::optional<double> rippleRating;  // I0 as given
    std::optional<double> coreTemperature;
    std::optional<double> lifeHours;
    std::optional<double> allowedRipple;  // I0 × the temperature multiplier of the ambient
    bool overRipple = false;
    bool belowTarget = false;  // the life falls short of the target
    std::optional<double> smallestRating;  // the I0 that gives the target life
};

struct DiodeHeat {
    std::string corner;
    double average = 0, rms = 0;  // A, the worst diode
    double dissipation = 0;       // W in one package: a diode, or the whole block
    double thetaJA = 0, tjMax = 0;
    double junction = 0;
    bool overMax = false;
};

struct TransformerHeat {
    std::string corner;
    double copperLoss = 0;   // W at the worst corner
    double ratedLoss = 0;    // W at the nameplate's current, the same winding resistance
    double lossRatio = 0;
};

struct HeatAndLife {
    double ambient = 0;
    std::optional<RegulatorHeat> regulator;
    std::optional<CapacitorHeat> capacitor;
    std::optional<DiodeHeat> diodes;
    std::optional<TransformerHeat> transformer;
};

Json ToJson(const HeatAndLife& heat);
