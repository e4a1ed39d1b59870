#include "sim/inrushfit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

#include "sim/inputlimits.h"

namespace {

// Each step divides the bracket at least in two; far fewer steps suffice
// where the peak moves smoothly with the reactance.
constexpr int MaxSteps = 24;

DesignInputs MeasuredInputs(const DesignSetup& setup, const MeasuredInrush& measured, double airReactance)
{
    DesignInputs in = setup.Inputs();
    in.switchOn.airReactance = airReactance;
    if (measured.remanence)
        in.switchOn.remanence = measured.remanence;
    if (measured.sourceResistance || measured.sourceInductance) {
        // What is not given stays the design's mains', which for ideal mains is none.
        if (in.switchOn.idealMains) {
            in.switchOn.idealMains = false;
            in.switchOn.mainsResistance = 0.0;
            in.switchOn.mainsInductance = 0.0;
        }
        if (measured.sourceResistance)
            in.switchOn.mainsResistance = measured.sourceResistance;
        if (measured.sourceInductance)
            in.switchOn.mainsInductance = measured.sourceInductance;
    }
    return in;
}

// A figure of a message, to four digits.
std::string Short(double value, const char* unit = "")
{
    char text[40];
    std::snprintf(text, sizeof text, "%.4g%s", value, unit);
    return text;
}

std::string Amperes(double value)
{
    return Short(value, " A");
}

// The point on the line through two runs, in logarithms, where the peak is the measured one.
double Interpolated(const InrushProbe& above, const InrushProbe& below, double peak)
{
    const double t = std::log(above.peak / peak) / std::log(above.peak / below.peak);
    return above.airReactance * std::pow(below.airReactance / above.airReactance, std::clamp(t, 0.0, 1.0));
}

class Fitter {
public:
    Fitter(const DesignSetup& setup, const TransformerChoice& transformer, const MeasuredInrush& measured,
           PointRunner& runner)
        : setup_(setup), transformer_(transformer), runner_(runner)
    {
        fit_.measured = measured;
        const ResolvedCore core = DesignSetup(MeasuredInputs(setup, measured, 1.0), setup.Defaults()).Core(transformer);
        fit_.sourceResistance = core.mainsResistance;
        fit_.sourceInductance = core.mainsInductance;
        fit_.remanence = core.constants.remanence;
    }

    InrushFit Fit()
    {
        const InputLimit range = SwitchOnLimits::AirReactance;
        const double own = setup_.Core(transformer_).constants.airReactance;
        std::vector<double> first{range.low, range.high};
        if (own > range.low && own < range.high)
            first.push_back(own);
        if (!Run(first))
            return fit_;
        fit_.largestPeak = fit_.runs[0].peak;
        fit_.smallestPeak = fit_.runs[1].peak;
        const double peak = fit_.measured.peak;
        const std::string model = "the model gives " + Amperes(fit_.smallestPeak) + " to " +
                                  Amperes(fit_.largestPeak) + " for air reactances " + Short(range.low) + " to " +
                                  Short(range.high) + " of U1²/S";
        if (!Matched() && peak > fit_.largestPeak)
            return Refuse(InrushFitOutcome::AboveRange,
                          "the measured inrush " + Amperes(peak) +
                              " lies above what the resistances allow even at the smallest air reactance: " + model);
        if (!Matched() && peak < fit_.smallestPeak)
            return Refuse(InrushFitOutcome::BelowRange, "the measured inrush " + Amperes(peak) +
                                                            " lies below the peak at the largest air reactance: " +
                                                            model);
        for (int step = 0; step < MaxSteps && !Matched(); ++step) {
            const auto [above, below] = Bracket();
            const double estimate = Interpolated(above, below, peak);
            if (!Run({estimate, std::sqrt(above.airReactance * estimate), std::sqrt(estimate * below.airReactance)}))
                return fit_;
        }
        if (!Matched())
            return Refuse(InrushFitOutcome::Failed, "the simulated peaks did not come within " +
                                                        Short(100 * InrushFitTolerance) + " % of the measured " +
                                                        Amperes(peak));
        const InrushProbe& best = Closest();
        fit_.outcome = InrushFitOutcome::Fitted;
        fit_.airReactance = best.airReactance;
        const DesignInputs& in = setup_.Inputs();
        fit_.airInductance = best.airReactance * in.ratedMains * in.ratedMains / transformer_.va /
                             (2.0 * std::numbers::pi * in.frequency);
        fit_.simulatedPeak = best.peak;
        const auto [above, below] = Bracket();
        fit_.lowReactance = above.airReactance;
        fit_.highReactance = below.airReactance;
        return fit_;
    }

private:
    // The runs at these reactances, in parallel; false when one failed.
    bool Run(const std::vector<double>& reactances)
    {
        std::vector<PointRequest> requests;
        for (const double x : reactances)
            requests.push_back(MeasuredSwitchOnRequest(setup_, transformer_, fit_.measured, x));
        const std::vector<PointResult> results = runner_.Run(requests);
        if (results.size() != requests.size())
            throw std::logic_error("the runner lost design points");
        for (std::size_t i = 0; i < results.size(); ++i) {
            const PointResult& r = results[i];
            if (!r.completed || !r.figures.inrushPrimaryPeak) {
                Refuse(InrushFitOutcome::Failed,
                       "the switch-on run at air reactance " + Short(reactances[i]) + " failed" +
                           (r.messages.empty() ? std::string() : ": " + r.messages.back()));
                return false;
            }
            fit_.runs.push_back({reactances[i], *r.figures.inrushPrimaryPeak});
        }
        return true;
    }

    const InrushProbe& Closest() const
    {
        const double peak = fit_.measured.peak;
        return *std::min_element(fit_.runs.begin(), fit_.runs.end(), [peak](const auto& a, const auto& b) {
            return std::fabs(a.peak - peak) < std::fabs(b.peak - peak);
        });
    }

    bool Matched() const { return std::fabs(Closest().peak - fit_.measured.peak) <= InrushFitTolerance * fit_.measured.peak; }

    // The runs nearest the measured peak from above (the larger peak, the
    // smaller reactance) and from below.
    std::pair<InrushProbe, InrushProbe> Bracket() const
    {
        const double peak = fit_.measured.peak;
        InrushProbe above = fit_.runs[0], below = fit_.runs[1];
        for (const InrushProbe& p : fit_.runs) {
            if (p.peak >= peak && p.airReactance > above.airReactance)
                above = p;
            if (p.peak <= peak && p.airReactance < below.airReactance)
                below = p;
        }
        return {above, below};
    }

    InrushFit Refuse(InrushFitOutcome outcome, std::string message)
    {
        fit_.outcome = outcome;
        fit_.message = std::move(message);
        return fit_;
    }

    const DesignSetup& setup_;
    const TransformerChoice& transformer_;
    PointRunner& runner_;
    InrushFit fit_;
};

std::string_view OutcomeName(InrushFitOutcome outcome)
{
    switch (outcome) {
    case InrushFitOutcome::Fitted: return "fitted";
    case InrushFitOutcome::AboveRange: return "aboveRange";
    case InrushFitOutcome::BelowRange: return "belowRange";
    case InrushFitOutcome::Failed: return "failed";
    }
    return "failed";
}

}  // namespace

PointRequest MeasuredSwitchOnRequest(const DesignSetup& setup, const TransformerChoice& transformer,
                                     const MeasuredInrush& measured, double airReactance)
{
    const DesignSetup at(MeasuredInputs(setup, measured, airReactance), setup.Defaults());
    // The zero run is the second: its core starts at the remanence.
    PointRequest request = at.SwitchOnRequests(transformer, 0.0).back();
    request.corner = "inrushFit";
    request.model.mainsScale = measured.mains / setup.Inputs().ratedMains;
    request.model.emfRms = transformer.emfRms * request.model.mainsScale;
    request.model.switchOnPhase = measured.phase;
    // The remanence of the sign the first half period drives, as at the zero:
    // the worst case, which a measurement of the inrush seeks.
    if (std::cos(measured.phase * std::numbers::pi / 180.0) < 0.0)
        request.model.core->startFlux = -request.model.core->startFlux;
    return request;
}

InrushFit FitAirReactance(const DesignSetup& setup, const TransformerChoice& transformer,
                          const MeasuredInrush& measured, PointRunner& runner)
{
    return Fitter(setup, transformer, measured, runner).Fit();
}

Json ToJson(const InrushFit& fit)
{
    const MeasuredInrush& m = fit.measured;
    Json measured{{"peak", m.peak},
                  {"mainsVoltage", m.mains},
                  {"phaseDegrees", m.phase},
                  {"sourceResistance", fit.sourceResistance},
                  {"sourceInductance", fit.sourceInductance},
                  {"sourceResistanceSource", m.sourceResistance ? "given" : "design"},
                  {"sourceInductanceSource", m.sourceInductance ? "given" : "design"},
                  {"remanence", fit.remanence},
                  {"remanenceSource", m.remanence ? "given" : "core"}};
    Json runs = Json::array();
    for (const InrushProbe& p : fit.runs)
        runs.push_back(Json{{"airReactance", p.airReactance}, {"peak", p.peak}});
    Json json{{"measured", measured}, {"outcome", OutcomeName(fit.outcome)}, {"tolerance", InrushFitTolerance}};
    if (fit.outcome == InrushFitOutcome::Fitted) {
        json["airReactance"] = fit.airReactance;
        json["airInductance"] = fit.airInductance;
        json["simulatedPeak"] = fit.simulatedPeak;
        json["bracket"] = Json::array({fit.lowReactance, fit.highReactance});
    } else {
        json["message"] = fit.message;
    }
    if (fit.largestPeak > 0.0)
        json["peakRange"] = Json::array({fit.smallestPeak, fit.largestPeak});
    json["runs"] = runs;
    return json;
}
