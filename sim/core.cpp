#include "sim/core.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

CoreDefaults MakeDefaults()
{
    CoreDefaults d;
    // Grain-oriented strip wound without a gap: worked near 1.6 T against a
    // saturation near 2 T, it keeps most of its flux when switched off and
    // turns sharply into saturation.
    d.toroidal = {0.03, 1.25, 0.8, 0.003, 0.03};
    // Non-oriented laminations, stacked with butt joints: worked near 1.3 T
    // against 1.7 T; the joints' gaps shear the loop, so little flux remains
    // and the knee is softer; the winding on the centre limb encloses more
    // air than a toroid's.
    d.ei = {0.15, 1.3, 0.3, 0.01, 0.08};
    return d;
}

Json ToJson(const CoreConstants& c)
{
    return Json{{"noLoadShare", c.noLoadShare},
                {"saturationRatio", c.saturationRatio},
                {"remanence", c.remanence},
                {"airReactance", c.airReactance},
                {"kneeWidth", c.kneeWidth}};
}

// max(x, 0) smoothed over `width`, written so that no exponent overflows.
double SmoothRamp(double x, double width)
{
    return std::max(x, 0.0) + width * std::log1p(std::exp(-std::fabs(x) / width));
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

}  // namespace

const CoreDefaults& DefaultCoreDefaults()
{
    static const CoreDefaults defaults = MakeDefaults();
    return defaults;
}

const CoreConstants& CoreConstantsOf(const CoreDefaults& defaults, TransformerType type)
{
    return type == TransformerType::Ei ? defaults.ei : defaults.toroidal;
}

Json ToJson(const CoreDefaults& d)
{
    return Json{
        {"mainsResistance", d.mainsResistance},
        {"mainsInductance", d.mainsInductance},
        {"mainsSource", "IEC 60725: the reference impedance of a single-phase supply, 0.4 Ω + j0.25 Ω at 50 Hz "
                        "(0.80 mH; the same inductance at 60 Hz)"},
        {"primaryShare", d.primaryShare},
        {"primaryShareSource", "the usual design split of a small transformer's copper loss: half in each winding"},
        {"toroidal", ToJson(d.toroidal)},
        {"ei", ToJson(d.ei)},
        {"coreSource",
         "typical figures of small mains transformers: no-load current a few per cent of the rated primary current "
         "for toroids, 10–30 % for small EI stacks (makers' tables); working flux density about 1.6 T against a "
         "saturation near 2.0 T for grain-oriented strip, about 1.3 T against 1.7 T for non-oriented laminations; "
         "remanence 0.7–0.9 of saturation for a gapless wound core, 0.2–0.4 for butt-jointed stacks; the "
         "saturated inductance estimated as the air-core inductance μ0·N²·A/l of typical windings (about 3 mH "
         "for a 100 VA toroid and 16 mH for a 100 VA EI stack at 230 V)"},
    };
}

ResolvedCore ResolveCore(const SwitchOnInputs& in, const CoreDefaults& d, TransformerType type,
                         double windingResistance, double turnsRatio)
{
    ResolvedCore core;
    if (!in.idealMains) {
        core.mainsResistance = in.mainsResistance.value_or(d.mainsResistance);
        core.mainsInductance = in.mainsInductance.value_or(d.mainsInductance);
    }
    core.primaryGiven = in.primaryResistance.has_value();
    // The winding resistance is referred to the secondary: back to the primary by the turns ratio squared.
    // No transformer (none was found) has no primary to speak of.
    core.primaryResistance = in.primaryResistance.value_or(
        turnsRatio > 0.0 ? d.primaryShare * windingResistance / (turnsRatio * turnsRatio) : 0.0);
    core.constants = CoreConstantsOf(d, type);
    CoreConstants& c = core.constants;
    c.noLoadShare = in.noLoadShare.value_or(c.noLoadShare);
    c.saturationRatio = in.saturationRatio.value_or(c.saturationRatio);
    c.remanence = in.remanence.value_or(c.remanence);
    c.airReactance = in.airReactance.value_or(c.airReactance);
    if (in.airReactance)
        core.airReactanceSource = in.airReactanceFitted ? "fitted" : "given";
    return core;
}

Json ToJson(const ResolvedCore& core)
{
    Json json{{"mainsResistance", core.mainsResistance},
              {"mainsInductance", core.mainsInductance},
              {"primaryResistance", core.primaryResistance},
              {"primaryResistanceSource", core.primaryGiven ? "given" : "share"}};
    json.update(ToJson(core.constants));
    json["airReactanceSource"] = core.airReactanceSource;
    return json;
}

CoreModel MagnetisingBranch(const ResolvedCore& core, double va, double emfRms, double ratedMains, double frequency)
{
    const double omega = 2.0 * std::numbers::pi * frequency;
    const double n = emfRms / ratedMains;
    // Referred to the winding: an impedance by n², the base U²/S with the winding's EMF.
    const double base = emfRms * emfRms / va;
    const CoreConstants& c = core.constants;
    CoreModel m;
    m.primaryResistance = core.primaryResistance * n * n;
    m.airInductance = c.airReactance * base / omega;
    const double working = std::sqrt(2.0) * emfRms / omega;
    m.saturationFlux = c.saturationRatio * working;
    m.startFlux = c.remanence * m.saturationFlux;
    // At the working peak the no-load current's peak flows, √2 · share · S/U:
    // the knee's slope is set so that the knee's own rise counts in it. A knee
    // so soft that it alone would carry most of that current is narrowed.
    const double target = std::sqrt(2.0) * c.noLoadShare * va / emfRms;
    m.kneeWidth = c.kneeWidth * m.saturationFlux;
    double ramp = 0.0, rest = 0.0;
    // A saturation at or below the working flux never leaves enough; the halvings stop.
    for (int halving = 0; halving < 60; ++halving, m.kneeWidth *= 0.5) {
        ramp = SmoothRamp(working - m.saturationFlux, m.kneeWidth) - SmoothRamp(-working - m.saturationFlux, m.kneeWidth);
        rest = target - ramp / m.airInductance;
        if (rest > 0.5 * target)
            break;
    }
    m.kneeInductance = std::max(working - ramp, 1e-3 * working) / std::max(rest, 0.5 * target);
    return m;
}

double MagnetisingCurrent(const CoreModel& core, double flux)
{
    const double extra = 1.0 / core.airInductance - 1.0 / core.kneeInductance;
    return flux / core.kneeInductance + extra * (SmoothRamp(flux - core.saturationFlux, core.kneeWidth) -
                                                 SmoothRamp(-flux - core.saturationFlux, core.kneeWidth));
}

std::string MagnetisingExpression(const CoreModel& core, const std::string& flux)
{
    const std::string w = Number(core.kneeWidth), s = Number(core.saturationFlux);
    auto ramp = [&](const std::string& x) {
        return "(max(" + x + ",0)+" + w + "*ln(1+exp(-abs(" + x + ")/" + w + ")))";
    };
    const double extra = 1.0 / core.airInductance - 1.0 / core.kneeInductance;
    return flux + "/" + Number(core.kneeInductance) + "+" + Number(extra) + "*(" + ramp(flux + "-" + s) + "-" +
           ramp("-" + flux + "-" + s) + ")";
}

Json ToJson(const CoreModel& core)
{
    return Json{{"primaryResistance", core.primaryResistance}, {"kneeInductance", core.kneeInductance},
                {"airInductance", core.airInductance},         {"saturationFlux", core.saturationFlux},
                {"kneeWidth", core.kneeWidth},                 {"startFlux", core.startFlux}};
}

CoreModel CoreModelFromJson(const Json& json)
{
    CoreModel core;
    core.primaryResistance = json.at("primaryResistance").get<double>();
    core.kneeInductance = json.at("kneeInductance").get<double>();
    core.airInductance = json.at("airInductance").get<double>();
    core.saturationFlux = json.at("saturationFlux").get<double>();
    core.kneeWidth = json.at("kneeWidth").get<double>();
    core.startFlux = json.at("startFlux").get<double>();
    if (core.kneeInductance <= 0.0 || core.airInductance <= 0.0 || core.saturationFlux <= 0.0 || core.kneeWidth <= 0.0)
        throw std::runtime_error("core: inductances, saturation flux and knee width must be positive");
    return core;
}
