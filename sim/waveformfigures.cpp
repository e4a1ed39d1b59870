#include "sim/waveformfigures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "sim/figuretable.h"
#include "sim/heatfigures.h"
#include "sim/switchon.h"

namespace {

// Harmonics of the mains weighed for the capacitor's heating; the rest of
// the ripple's rms goes with the last one's multiplier.
constexpr int HeatHarmonics = 60;

std::vector<double> Negated(std::vector<double> x)
{
    for (double& value : x)
        value = -value;
    return x;
}

std::vector<double> Product(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> p(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        p[i] = a[i] * b[i];
    return p;
}

double MaxOf(const std::vector<double>& x)
{
    return *std::max_element(x.begin(), x.end());
}

double MinOf(const std::vector<double>& x)
{
    return *std::min_element(x.begin(), x.end());
}

double MaxAbs(std::span<const double> x)
{
    double m = 0.0;
    for (const double value : x)
        m = std::max(m, std::fabs(value));
    return m;
}

}  // namespace

std::vector<double> Voltage(const WindowSamples& window, const VectorSource& vectors, const std::string& plus,
                            const std::string& minus)
{
    std::vector<double> v = plus.empty() ? std::vector<double>(window.Time().size(), 0.0)
                                         : window.Take(vectors, "v(" + plus + ")");
    if (!minus.empty()) {
        const std::vector<double> m = window.Take(vectors, "v(" + minus + ")");
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] -= m[i];
    }
    return v;
}

WindowSamples::WindowSamples(std::span<const double> time, double start, double end)
{
    if (time.size() < 2 || time.back() < end - 1e-12 || start >= end)
        throw std::runtime_error("the run does not cover the window");
    first_ = static_cast<std::size_t>(std::upper_bound(time.begin(), time.end(), start) - time.begin());
    if (first_ == 0)
        first_ = 1;
    const double t0 = time[first_ - 1], t1 = time[first_];
    weight_ = t1 > t0 ? (t1 - start) / (t1 - t0) : 0.0;
    time_.push_back(std::max(start, t0));
    for (std::size_t i = first_; i < time.size() && time[i] <= end + 1e-12; ++i)
        time_.push_back(time[i]);
}

std::vector<double> WindowSamples::Take(const VectorSource& vectors, const std::string& name) const
{
    const std::span<const double> all = vectors(name);
    if (all.size() < first_ + time_.size() - 1)
        throw std::runtime_error("vector " + name + " is missing");
    std::vector<double> x;
    x.reserve(time_.size());
    x.push_back(weight_ * all[first_ - 1] + (1.0 - weight_) * all[first_]);
    x.insert(x.end(), all.begin() + static_cast<std::ptrdiff_t>(first_),
             all.begin() + static_cast<std::ptrdiff_t>(first_ + time_.size() - 1));
    return x;
}

double WindowSamples::Mean(const std::vector<double>& x) const
{
    double sum = 0.0;
    for (std::size_t i = 1; i < time_.size(); ++i)
        sum += 0.5 * (x[i] + x[i - 1]) * (time_[i] - time_[i - 1]);
    return sum / (time_.back() - time_.front());
}

double WindowSamples::Rms(const std::vector<double>& x) const
{
    return std::sqrt(Mean(Product(x, x)));
}

std::vector<double> WindowSamples::HarmonicsRms(const std::vector<double>& x, double fundamental, int count) const
{
    // The Fourier integrals by the trapezoid rule on the run's own steps;
    // the window holds whole periods, so the harmonics are orthogonal on it.
    const double span = time_.back() - time_.front();
    std::vector<double> rms(static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n) {
        const double w = 2.0 * std::numbers::pi * fundamental * n;
        double a = 0.0, b = 0.0;
        for (std::size_t i = 1; i < time_.size(); ++i) {
            const double dt = time_[i] - time_[i - 1];
            a += 0.5 * (x[i] * std::cos(w * time_[i]) + x[i - 1] * std::cos(w * time_[i - 1])) * dt;
            b += 0.5 * (x[i] * std::sin(w * time_[i]) + x[i - 1] * std::sin(w * time_[i - 1])) * dt;
        }
        // Amplitude 2/T·|∫|, rms that over √2.
        rms[static_cast<std::size_t>(n - 1)] = std::sqrt(2.0) * std::hypot(a, b) / span;
    }
    return rms;
}

namespace {

// The windings: the current along each EMF, the input power, the losses,
// the primary current. Returns what the leakage's damping resistors take.
double AddWindingFigures(const SimModel& model, const FigureContext& context, const CircuitProbes& probes,
                         const WindowSamples& window, const VectorSource& vectors, Figures& f, HeatSources& heat)
{
    double inputPower = 0.0, thermistorLoss = 0.0, windingLoss = 0.0, secondaryRms = 0.0, secondaryPeak = 0.0, terminalVA = 0.0;
    std::vector<double> ampereTurns(window.Time().size(), 0.0);
    double dampingLoss = 0.0;
    for (const WindingProbe& w : probes.windings) {
        const std::vector<double> i = Negated(window.Take(vectors, w.current));
        const std::vector<double> e = Voltage(window, vectors, w.emfPlus, w.emfMinus);
        const std::vector<double> u = Voltage(window, vectors, w.terminalPlus, w.terminalMinus);
        const double rms = window.Rms(i);
        // The mains' own resistance takes its share before the plug.
        inputPower += window.Mean(Product(e, i)) - model.mainsResistance * rms * rms;
        thermistorLoss += model.thermistorResistance * rms * rms;
        windingLoss += model.windingResistance * rms * rms;
        heat.windingRmsSquares += rms * rms;
        ++heat.windings;
        secondaryRms = std::max(secondaryRms, rms);
        secondaryPeak = std::max(secondaryPeak, MaxAbs(i));
        terminalVA += window.Rms(u) * rms;
        f.transformerVA = f.transformerVA.value_or(0.0) + context.ratedSecondaryVoltage * rms;
        for (std::size_t k = 0; k < i.size(); ++k)
            ampereTurns[k] += i[k];
        if (model.SeriesInductance() > 0.0) {
            // What the damping resistor takes: the EMF less the terminal voltage less the resistive drop.
            std::vector<double> across(i.size());
            for (std::size_t k = 0; k < i.size(); ++k)
                across[k] = e[k] - u[k] - model.SeriesResistance() * i[k];
            dampingLoss += window.Mean(Product(across, across)) / model.leakageDamping;
        }
    }
    f.inputPower = inputPower;
    f.windingLoss = windingLoss;
    if (model.thermistorResistance > 0.0)
        f.thermistorLoss = thermistorLoss;
    f.secondaryRms = secondaryRms;
    f.secondaryPeak = secondaryPeak;
    f.terminalVA = terminalVA;
    // The DC part of the ampere-turns magnetises the core and never reaches the primary.
    const double dcTurns = window.Mean(ampereTurns);
    for (double& value : ampereTurns)
        value = (value - dcTurns) * context.turnsRatio;
    f.primaryRms = window.Rms(ampereTurns);
    f.primaryPeak = MaxAbs(ampereTurns);
    return dampingLoss;
}

// The diodes: the worst of each figure, and their loss together.
void AddDiodeFigures(const CircuitProbes& probes, const WindowSamples& window, const VectorSource& vectors, Figures& f,
                     HeatSources& heat)
{
    double peak = 0.0, average = 0.0, rms = 0.0, reverse = 0.0, loss = 0.0;
    for (const DiodeProbe& d : probes.diodes) {
        const std::vector<double> i = window.Take(vectors, d.current);
        const std::vector<double> v = Voltage(window, vectors, d.anode, d.cathode);
        peak = std::max(peak, MaxOf(i));
        average = std::max(average, window.Mean(i));
        rms = std::max(rms, window.Rms(i));
        reverse = std::max(reverse, -MinOf(v));
        const double own = window.Mean(Product(v, i));
        heat.worstDiodeLoss = std::max(heat.worstDiodeLoss, own);
        loss += own;
    }
    heat.diodes = true;
    heat.allDiodesLoss = loss;
    f.diodePeak = peak, f.diodeAverage = average, f.diodeRms = rms, f.diodeReverse = reverse;
    f.diodeLoss = loss;
}

// What the rails add up to beside their own figures.
struct RailSums {
    double loadPower = 0.0, regulatorLoss = 0.0, esrLoss = 0.0, rippleRms = 0.0, dcCurrent = 0.0;
};

// Each rail: output, capacitor, load.
RailSums AddRailFigures(const SimModel& model, const FigureContext& context, const CircuitProbes& probes,
                        const WindowSamples& window, const VectorSource& vectors, Figures& f, HeatSources& heat)
{
    RailSums sums;
    for (std::size_t r = 0; r < probes.rails.size(); ++r) {
        const RailProbe& rail = probes.rails[r];
        const SimLoad& load = model.loads[r];
        std::vector<double> v = window.Take(vectors, "v(" + rail.output + ")");
        for (double& value : v)
            value *= rail.sign;
        RailFigures rf;
        rf.outputDc = window.Mean(v);
        rf.capacitorMin = MinOf(v);
        rf.capacitorPeak = MaxOf(v);
        rf.rippleP2P = rf.capacitorPeak - rf.capacitorMin;
        if (load.kind == LoadKind::Resistor) {
            sums.loadPower += window.Mean(Product(v, v)) / load.value;
            sums.dcCurrent += rf.outputDc / load.value;
        } else {
            const double drawn = rf.outputDc * load.value;
            const double delivered = context.regulatorOutput.value_or(0.0) * load.value;
            sums.loadPower += delivered;
            sums.regulatorLoss += drawn - delivered;
            sums.dcCurrent += load.value;
            heat.regulators.push_back({rf.outputDc, load.value});
        }
        if (context.regulatorOutput)
            rf.headroom = rf.capacitorMin - (*context.regulatorOutput + context.regulatorDropout.value_or(0.0));
        if (!rail.capacitorCurrent.empty()) {
            std::vector<double> ic = window.Take(vectors, rail.capacitorCurrent);
            const double icRms = window.Rms(ic);
            sums.esrLoss += model.esr * icRms * icRms;
            const double mean = window.Mean(ic);
            for (double& value : ic)
                value -= mean;
            const double rippleRms = window.Rms(ic);
            if (rippleRms >= sums.rippleRms) {
                heat.capacitorRippleRms = rippleRms;
                heat.capacitorHarmonics = window.HarmonicsRms(ic, model.frequency, HeatHarmonics);
            }
            sums.rippleRms = std::max(sums.rippleRms, rippleRms);
        }
        if (model.topology == Topology::Direct)
            f.outputRms = window.Rms(v);
        f.rails.push_back(rf);
    }
    f.loadPower = sums.loadPower;
    return sums;
}

// The supply's figures from its rails: the worst rail speaks for it.
void AddSupplyFigures(const SimModel& model, const RailSums& sums, Figures& f)
{
    const auto worst = std::min_element(f.rails.begin(), f.rails.end(), [](const auto& a, const auto& b) {
        return a.capacitorMin < b.capacitorMin;
    });
    f.outputDc = worst->outputDc;
    f.rippleP2P = std::max_element(f.rails.begin(), f.rails.end(), [](const auto& a, const auto& b) {
                      return a.rippleP2P < b.rippleP2P;
                  })->rippleP2P;
    if (model.HasCapacitor()) {
        f.capacitorMin = worst->capacitorMin;
        f.capacitorPeak = std::max_element(f.rails.begin(), f.rails.end(), [](const auto& a, const auto& b) {
                              return a.capacitorPeak < b.capacitorPeak;
                          })->capacitorPeak;
        f.capacitorRippleRms = sums.rippleRms;
        f.esrLoss = sums.esrLoss;
    }
    // Per rail: each half of a "±" winding feeds both rails in turn, as a
    // bridge winding feeds its one.
    if (sums.dcCurrent > 0.0)
        f.formFactor = *f.secondaryRms / (sums.dcCurrent / static_cast<double>(f.rails.size()));
}

}  // namespace

Figures ComputeFigures(const SimModel& model, const FigureContext& context, const VectorSource& vectors)
{
    const CircuitProbes probes = ProbesOf(model);
    const WindowSamples window(vectors("time"), model.windowStart, model.windowEnd);
    Figures f;
    HeatSources heat;
    const double dampingLoss = AddWindingFigures(model, context, probes, window, vectors, f, heat);
    if (model.HasDiodes())
        AddDiodeFigures(probes, window, vectors, f, heat);
    const RailSums sums = AddRailFigures(model, context, probes, window, vectors, f, heat);
    if (model.topology != Topology::Direct)
        AddSupplyFigures(model, sums, f);
    if (context.regulatorOutput) {
        f.regulatorLoss = sums.regulatorLoss;
        double headroom = f.rails.front().headroom.value_or(0.0);
        for (const RailFigures& rf : f.rails)
            headroom = std::min(headroom, rf.headroom.value_or(0.0));
        f.headroom = headroom;
    }
    if (!probes.inductorCurrent.empty()) {
        const double iRms = window.Rms(window.Take(vectors, probes.inductorCurrent));
        f.inductorLoss = model.inductorResistance * iRms * iRms;
    }
    if (model.leakageInductance > 0.0)
        f.windingLoss = *f.windingLoss + dampingLoss;
    if (context.thermal) {
        heat.regulatorOutput = context.regulatorOutput;
        heat.frequency = model.frequency;
        heat.ratedWindingCurrent = context.ratedWindingCurrent;
        AddHeatFigures(*context.thermal, heat, f);
    }
    return f;
}

namespace {

// ∫x² dt over the samples up to `until`, by the trapezoid rule.
double SquareIntegral(std::span<const double> time, std::span<const double> x, double until)
{
    double sum = 0.0;
    for (std::size_t k = 1; k < time.size() && time[k - 1] < until; ++k) {
        const double t1 = std::min(time[k], until);
        const double w = (t1 - time[k - 1]) / (time[k] - time[k - 1]);
        const double x1 = x[k - 1] + w * (x[k] - x[k - 1]);
        sum += 0.5 * (x[k - 1] * x[k - 1] + x1 * x1) * (t1 - time[k - 1]);
    }
    return sum;
}

std::span<const double> Required(const VectorSource& vectors, const std::string& name, std::size_t size)
{
    const std::span<const double> x = vectors(name);
    if (x.size() != size)
        throw std::runtime_error("vector " + name + " is missing");
    return x;
}

}  // namespace

Figures ComputeSwitchOnFigures(const SimModel& model, const FigureContext& context, const VectorSource& vectors)
{
    const CircuitProbes probes = ProbesOf(model);
    const std::span<const double> time = vectors("time");
    const double half = 0.5 * model.Period(), end = time.empty() ? 0.0 : time.back();
    Figures f;
    if (!probes.primaryCurrent.empty()) {
        // Referred to the winding; the primary's own current is the turns ratio times it.
        std::vector<double> primary;
        for (const double value : Required(vectors, probes.primaryCurrent, time.size()))
            primary.push_back(value * context.turnsRatio);
        f.inrushPrimaryPeak = MaxAbs(primary);
        f.inrushPrimaryI2tHalf = SquareIntegral(time, primary, half);
        f.inrushPrimaryI2t = SquareIntegral(time, primary, end);
        const double n2 = context.turnsRatio * context.turnsRatio;
        f.inrushPrimaryBound = PrimaryPeakBound(model.emfRms / context.turnsRatio, model.core->primaryResistance / n2,
                                                model.mainsResistance / n2, model.thermistorResistance / n2);
    }
    for (const DiodeProbe& d : probes.diodes) {
        const std::span<const double> i = Required(vectors, d.current, time.size());
        f.inrushDiodePeak = std::max(f.inrushDiodePeak.value_or(0.0), MaxAbs(i));
        f.inrushDiodeI2tHalf = std::max(f.inrushDiodeI2tHalf.value_or(0.0), SquareIntegral(time, i, half));
    }
    return f;
}

double PeakWindingCurrent(const SimModel& model, const VectorSource& vectors)
{
    double peak = 0.0;
    for (const WindingProbe& w : ProbesOf(model).windings)
        for (const double value : vectors(w.current))
            peak = std::max(peak, std::fabs(value));
    return peak;
}

double PeakCapacitorVoltage(const SimModel& model, const VectorSource& vectors)
{
    double peak = 0.0;
    for (const RailProbe& rail : ProbesOf(model).rails)
        for (const double value : vectors("v(" + rail.output + ")"))
            peak = std::max(peak, rail.sign * value);
    return peak;
}

std::optional<double> FigureNamed(const Figures& figures, std::string_view name)
{
    const FigureRow* row = FigureRowOf(name);
    return row && row->field ? figures.*row->field : std::nullopt;
}

Json ToJson(const Figures& figures)
{
    Json json = Json::object();
    for (const FigureRow& row : FigureTable())
        if (row.field)
            if (const auto& value = figures.*row.field)
                json[std::string(row.key)] = *value;
    return json;
}

Json RailsToJson(const Figures& figures)
{
    Json rails = Json::array();
    for (const RailFigures& rf : figures.rails) {
        Json rail = Json::object();
        for (const RailFigureRow& row : RailFigureTable())
            if (const std::optional<double> value = row.Value(rf))
                rail[std::string(row.key)] = *value;
        rails.push_back(rail);
    }
    return rails;
}

Figures FiguresFromJson(const Json& json, const Json& rails)
{
    Figures figures;
    for (const FigureRow& row : FigureTable())
        if (row.field && json.contains(row.key))
            figures.*row.field = json.at(row.key).get<double>();
    if (rails.is_array()) {
        for (const Json& rail : rails) {
            RailFigures rf;
            for (const RailFigureRow& row : RailFigureTable()) {
                if (row.field)
                    rf.*row.field = rail.at(row.key).get<double>();
                else if (rail.contains(row.key))
                    rf.headroom = rail.at(row.key).get<double>();
            }
            figures.rails.push_back(rf);
        }
    }
    return figures;
}
