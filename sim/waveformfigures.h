#pragma once
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/netlist.h"
#include "sim/simmodel.h"
#include "sim/thermal.h"

// What the figures need beyond the model.
struct FigureContext {
    double ratedSecondaryVoltage = 0.0;  // V per half: the nameplate's, for transformerVA
    double turnsRatio = 0.0;             // secondary (per half) EMF at rated mains / rated primary voltage
    std::optional<double> regulatorOutput;   // Uo of each regulator (regulated page)
    std::optional<double> regulatorDropout;  // V
    double ratedWindingCurrent = 0.0;        // A per winding on the nameplate; 0: unknown
    std::optional<ThermalContext> thermal;   // for the heat-and-life figures
    // A switch-on run goes on until its primary current has fallen to twice
    // this peak (A, the steady one at its mains); 0: for its shortest time.
    double steadyPrimaryPeak = 0.0;
};

struct RailFigures {
    double outputDc = 0.0;
    double rippleP2P = 0.0;
    double capacitorMin = 0.0;
    double capacitorPeak = 0.0;
    std::optional<double> headroom;
};

// SI units; a figure the circuit lacks stays empty. Negative rails are given
// as magnitudes.
struct Figures {
    std::optional<double> outputDc, outputRms, rippleP2P, capacitorMin, capacitorPeak;
    std::optional<double> secondaryRms, secondaryPeak, primaryRms, primaryPeak, transformerVA, terminalVA, formFactor;
    std::optional<double> diodePeak, diodeAverage, diodeRms, diodeReverse;
    std::optional<double> capacitorRippleRms, windingLoss, diodeLoss, esrLoss, regulatorLoss, headroom;
    std::optional<double> inductorLoss, inputPower, loadPower, thermistorLoss;
    // Heat and life, from the run's dissipations and the thermal context.
    std::optional<double> regulatorDissipation, heatSinkRequired, regulatorJunction;
    std::optional<double> capacitorRippleEffective, capacitorCoreTemperature, capacitorLife, capacitorRatingNeeded;
    std::optional<double> diodeDissipation, diodeJunction, copperLossRatio;
    // A switch-on run's: the primary's peak and I²t (A²s) over the first half
    // period and the whole run, the diodes' peak and first-half-period I²t,
    // and the primary peak that full saturation with no inductance would give.
    std::optional<double> inrushPrimaryPeak, inrushPrimaryI2tHalf, inrushPrimaryI2t, inrushPrimaryBound;
    std::optional<double> inrushDiodePeak, inrushDiodeI2tHalf;
    std::vector<RailFigures> rails;
};

// A vector by name; an empty span when it is missing.
using VectorSource = std::function<std::span<const double>(const std::string& name)>;

// Samples of a stretch of the run, the first one interpolated at its start.
class WindowSamples {
public:
    WindowSamples(std::span<const double> time, double start, double end);
    // The named vector over the window; throws std::runtime_error when it is
    // missing or shorter than the time vector.
    std::vector<double> Take(const VectorSource& vectors, const std::string& name) const;
    const std::vector<double>& Time() const { return time_; }

    double Mean(const std::vector<double>& x) const;
    double Rms(const std::vector<double>& x) const;
    // The rms of the harmonics n = 1 … count of `fundamental` over the window.
    std::vector<double> HarmonicsRms(const std::vector<double>& x, double fundamental, int count) const;

private:
    std::size_t first_ = 0;  // first sample after the start
    double weight_ = 0.0;    // of the sample before it, for the start point
    std::vector<double> time_;
};

// The figures over [model.windowStart, model.windowEnd].
// The voltage between two nodes over the window; "" is ground.
std::vector<double> Voltage(const WindowSamples& window, const VectorSource& vectors, const std::string& plus,
                            const std::string& minus);

Figures ComputeFigures(const SimModel& model, const FigureContext& context, const VectorSource& vectors);
// A switch-on run's figures over the whole run; the primary's only with a core.
Figures ComputeSwitchOnFigures(const SimModel& model, const FigureContext& context, const VectorSource& vectors);
// Peak magnitude of the winding current over the whole run (the inrush).
double PeakWindingCurrent(const SimModel& model, const VectorSource& vectors);
double PeakCapacitorVoltage(const SimModel& model, const VectorSource& vectors);

// The figures without the rails; the rails as an array of their own.
Json ToJson(const Figures& figures);
// A figure by its JSON name; none when it was not computed or has no such name.
std::optional<double> FigureNamed(const Figures& figures, std::string_view name);
Json RailsToJson(const Figures& figures);
Figures FiguresFromJson(const Json& figures, const Json& rails);
