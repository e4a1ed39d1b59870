#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/inputlimits.h"
#include "sim/simmodel.h"

// Switch-on: what a run's inrush means for the primary fuse, a soft-start
// thermistor (NTC) and the rectifier's surge rating. Rules only; the figures
// come from the switch-on runs. Currents in A, I²t in A²s, energy in J,
// resistance in Ω.

// What one switch-on run gives the rules.
struct SwitchOnFigures {
    double primaryPeak = 0;
    double primaryI2tHalfPeriod = 0;  // over the first half period of the mains
    double primaryI2t = 0;            // over the whole run
    double secondaryPeak = 0;
    double diodePeak = 0;
    double diodeI2tHalfPeriod = 0;
    double thermistorEnergy = 0;  // what the NTC absorbs over the run
};
// Each figure's largest over the runs: the ratings are judged at the worst.
SwitchOnFigures WorstOf(const std::vector<SwitchOnFigures>& runs);

// A disc NTC inrush limiter's data-sheet points.
struct ThermistorPart {
    double r25;              // cold, at 25 °C
    double maxCurrent;       // the largest steady current at 25 °C
    double resistanceAtMax;  // its residual resistance at that current
};

// The tables and defaults of the rules, each with its source in the JSON.
struct SwitchOnDefaults {
    std::vector<double> fuseSeries;  // A, rated currents of T 5 × 20 mm fuses
    double fuseDerating = 0.75;      // share of In a fuse carries continuously
    double fusePulseFactor = 0.29;   // share of the pre-arcing I²t a repeated switch-on may reach
    // A T fuse may not open within `fuseGateTime` at `fuseGateMultiple` × In.
    double fuseGateMultiple = 10.0;
    double fuseGateTime = 0.01;  // s
    std::vector<ThermistorPart> thermistors;  // one typical part per standard R25, R25 ascending
    double thermistorExponent = 1.33;         // n of R(I) = k · I^−n
};

const SwitchOnDefaults& DefaultSwitchOnDefaults();
Json ToJson(const SwitchOnDefaults& defaults);

// --- the primary fuse --------------------------------------------------------

// A data sheet's pre-arcing I²t at 10 ms for one rated current.
struct FuseI2t {
    double rating;
    double i2t;
    bool operator==(const FuseI2t&) const = default;
};

// The user's choices; an empty optional takes the default.
struct FuseInputs {
    std::optional<double> derating;
    std::optional<double> pulseFactor;
    std::vector<FuseI2t> preArcing;  // ratings not listed take the standard's bound
    bool operator==(const FuseInputs&) const = default;
};

// The choices resolved against the defaults.
struct FuseRules {
    std::vector<double> series;
    double derating = 0.75;
    double pulseFactor = 0.29;
    double gateI2tPerAmpereSquared = 1.0;  // (multiple · In)² · time / In²
    std::vector<FuseI2t> preArcing;
};
FuseRules ResolveFuse(const FuseInputs& inputs, const SwitchOnDefaults& defaults);

// A rating's pre-arcing I²t: the entered one, else the standard's gate bound
// (a lower bound: makers' fuses lie above it). `fromDataSheet` says which.
double PreArcingI2t(const FuseRules& rules, double rating, bool* fromDataSheet = nullptr);
// Whether a fuse of the rating carries a switch-on of this first-half-period
// I²t again and again.
bool PulseWithstood(const FuseRules& rules, double rating, double i2t);

enum class FuseShortfall {
    None,
    SteadyBeyondSeries,  // the steady current alone needs more than the series' largest
    InrushBeyondSeries,  // the steady current allows one, no fuse of the series bears the switch-on
};

struct FuseChoice {
    double steadyRms = 0;  // at the highest mains
    double pulseI2t = 0;   // the worst switch-on's over its first half period
    double derating = 0, pulseFactor = 0;
    std::optional<double> rating;        // the smallest of the series meeting both rules
    std::optional<double> steadyRating;  // the smallest the steady current alone allows
    bool inrushLimited = false;          // the switch-on, not the steady current, set the rating
    // Of the chosen fuse; when the switch-on is too much for the series, of its largest.
    std::optional<double> preArcingI2t;
    bool preArcingFromDataSheet = false;
    FuseShortfall shortfall = FuseShortfall::None;
    // With a shortfall: the rating (off the series, by the standard's bound)
    // that would meet both rules.
    double neededRating = 0;
};
FuseChoice ChooseFuse(double steadyRms, double pulseI2t, const FuseRules& rules);
// Why this fuse, or why none and what would do, in the window's words.
std::string FuseWords(const FuseChoice& choice);
// "630 mA", "1.25 A".
std::string FuseRatingText(double rating);

// --- the soft-start thermistor -------------------------------------------------

enum class SoftStart { None, Fixed, Choose };
std::string_view SoftStartName(SoftStart mode);  // "none", "fixed", "choose"
std::optional<SoftStart> SoftStartNamed(std::string_view name);

struct ThermistorInputs {
    SoftStart mode = SoftStart::None;
    std::optional<double> r25;  // Fixed: from the series or entered
    // The data sheet's points; missing ones take the defaults' part of that R25.
    std::optional<double> maxCurrent, resistanceAtMax, exponent;
    std::optional<double> runningResistance;  // entered: overrides the law
    bool operator==(const ThermistorInputs&) const = default;
};

// One part resolved: its points and the law's exponent.
struct Thermistor {
    ThermistorPart part{};
    double exponent = 1.33;
    std::optional<double> runningResistance;
};
// The part of R25 `r25`: the entered points, else the defaults' part of that
// R25; an R25 off the series takes the nearest part's (on log R25) maximum
// current and its residual resistance in proportion to R25.
Thermistor ResolveThermistor(const ThermistorInputs& inputs, const SwitchOnDefaults& defaults, double r25);
// The resistance carrying a steady rms current: the entered one, else the
// law R(I) = k · I^−n that makers of inrush limiters fit to their parts'
// self-heating, with k fixed by the data sheet's point at the maximum
// current (R(I) = R(Imax) · (Imax / I)^n) and never above R25: a small current
// barely warms the part. Fitted near Imax, the law errs high far below it.
double RunningResistance(const Thermistor& thermistor, double current);
// Whether a part may carry a steady current: at most its maximum current.
bool Carries(const ThermistorPart& part, double current);

// --- surge -----------------------------------------------------------------

// I²t of a half-sine of this peak and duration.
double HalfSineI2t(double peak, double duration);

// What the diodes may carry once: IFSM and the I²t over the judged window.
struct SurgeLimit {
    double peak = 0;
    double i2t = 0;
    bool i2tFromPeak = false;  // no data-sheet I²t: that of a half-sine of IFSM filling the window
};
// `window` is the first half period the runs' I²t is taken over (10 ms at 50 Hz).
SurgeLimit SurgeLimitOf(double ifsm, std::optional<double> i2t, double window);

struct SurgeCheck {
    double peak = 0, i2t = 0;  // the worst run's
    // The half-sine filling the window with the same I²t: a pulse narrower
    // than a half-sine reads lower here than its peak, a wider one higher.
    double equivalentPeak = 0;
    SurgeLimit limit;
    bool peakMet = true, energyMet = true;
    bool Met() const { return peakMet && energyMet; }
};
SurgeCheck JudgeSurge(const SwitchOnFigures& worst, const SurgeLimit& limit, double window);
// Why the surge fails, naming the series; "" when it holds.
std::string SurgeWords(const SurgeCheck& check, std::string_view series);

// --- the bound and "choose" ------------------------------------------------------

// The primary peak with the core fully saturated and no inductance at all:
// no run may exceed it. Infinite without resistance.
double PrimaryPeakBound(double highestMains, double primaryResistance, double mainsResistance,
                        double thermistorResistance);

enum class SoftStartShortfall {
    None,
    NoFuse,         // the steady current alone needs a fuse beyond the series: no soft start helps
    SteadyCurrent,  // no standard part carries the steady current
    SwitchOn,       // even the largest part leaves the switch-on too much for the fuse or the diodes
};

struct SoftStartChoice {
    double steadyRms = 0;
    std::optional<double> r25;         // the chosen part's; none: no standard part does
    SoftStartShortfall shortfall = SoftStartShortfall::None;
    std::optional<double> fuseRating;  // the fuse the steady current allows
    // The run with the chosen part, else with the largest that carries the
    // steady current; its energy is what the part absorbs.
    ThermistorPart part{};
    SwitchOnFigures figures;
    bool fuseMet = false;
    std::optional<SurgeCheck> surge;  // none without diodes or a known IFSM
};
// The smallest standard part that carries the steady current and whose
// switch-on the fuse chosen for the steady current and the diodes' surge
// limit both bear; `run` runs a switch-on with the thermistor cold at an R25.
SoftStartChoice ChooseThermistor(const std::function<SwitchOnFigures(double r25)>& run, double steadyRms,
                                 const FuseRules& fuse, const std::optional<SurgeLimit>& surge, double window,
                                 const SwitchOnDefaults& defaults);
// The chosen part and the energy to check its rating against, or why none.
std::string SoftStartWords(const SoftStartChoice& choice);

// The ranges of the user's choices for the fuse, the soft start and the
// diodes' surge, for the window and the command line.
namespace ProtectionLimits {
inline constexpr InputLimit FuseDerating{0.1, 1};      // of In
inline constexpr InputLimit PulseFactor{0.01, 1};      // of the pre-arcing I²t
inline constexpr InputLimit FuseI2t{0.0001, 10000};    // A²s at 10 ms
inline constexpr InputLimit ThermistorR25{0.1, 1000};  // Ω
inline constexpr InputLimit ThermistorCurrent{0.01, 50};      // A, the maximum steady current
inline constexpr InputLimit ThermistorResidual{0.001, 100};   // Ω at that current
// Makers' fits lie near 1.3; 2 would be a part dissipating the same at any current.
inline constexpr InputLimit ThermistorExponent{0.5, 2.5};
inline constexpr InputLimit RunningResistance{0, 1000};       // Ω
inline constexpr InputLimit DiodeI2t{0.01, 100000};           // A²s
}  // namespace ProtectionLimits
