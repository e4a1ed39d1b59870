#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

enum class TransformerType { Toroidal, Ei };

// Switch-on through the core and the mains: the supply's own impedance and a
// saturating magnetising branch. A nameplate gives no turns, core area or
// path length, so the core is characterised by what a designer can name or
// measure: its no-load current, how far saturation lies above the working
// flux, the remanence and the saturated (air-core) inductance.

// A core type's typical figures.
struct CoreConstants {
    double noLoadShare;      // no-load current at rated mains over the rated primary current S/U1
    double saturationRatio;  // saturation flux over the working peak flux at rated mains
    double remanence;        // remanent flux over the saturation flux
    double airReactance;     // the saturated inductance's reactance over U1²/S
    double kneeWidth;        // the knee's width as a share of the saturation flux: how soft it is
};

struct CoreDefaults {
    // The reference impedance of a single-phase supply (IEC 60725):
    // 0.4 Ω + j0.25 Ω at 50 Hz, the same inductance at 60 Hz.
    double mainsResistance = 0.4;     // Ω
    double mainsInductance = 0.8e-3;  // H
    // The primary's share of the winding resistance, the usual design split
    // of the regulation loss between the windings.
    double primaryShare = 0.5;
    CoreConstants toroidal, ei;
};
const CoreDefaults& DefaultCoreDefaults();
const CoreConstants& CoreConstantsOf(const CoreDefaults& defaults, TransformerType type);
// The tables with their sources, as the defaults JSON echoes them.
Json ToJson(const CoreDefaults& defaults);

// The user's choices; an empty optional takes the default.
struct SwitchOnInputs {
    bool idealMains = false;                 // no mains impedance at all
    std::optional<double> mainsResistance;   // Ω
    std::optional<double> mainsInductance;   // H
    std::optional<double> primaryResistance;  // Ω, the primary winding itself
    std::optional<double> noLoadShare, saturationRatio, remanence, airReactance;
    bool airReactanceFitted = false;  // the air reactance above was fitted to a measured inrush
    // No switch-on runs: no fuse, no surge check, no soft start chosen.
    bool leftOut = false;
};

// The mains and the core for one transformer, as the user's choices and the
// defaults resolve them, at the primary.
struct ResolvedCore {
    double mainsResistance = 0.0, mainsInductance = 0.0;  // Ω, H
    double primaryResistance = 0.0;                        // Ω, cold
    bool primaryGiven = false;
    std::string airReactanceSource = "table";  // "given", "fitted" or "table"
    CoreConstants constants{};
};
ResolvedCore ResolveCore(const SwitchOnInputs& inputs, const CoreDefaults& defaults, TransformerType type,
                         double windingResistance, double turnsRatio);
Json ToJson(const ResolvedCore& core);

// The magnetising branch of a switch-on deck, referred to the secondary (a
// half of a centre tap) as the rest of the model is. The flux is the
// winding's flux linkage, in V·s.
struct CoreModel {
    double primaryResistance = 0.0;  // Ω: the primary winding in the mains' path
    double kneeInductance = 0.0;     // H below the knee
    double airInductance = 0.0;      // H deep in saturation
    double saturationFlux = 0.0;     // V·s where the knee lies
    double kneeWidth = 0.0;          // V·s over which the slope turns
    double startFlux = 0.0;          // V·s at t = 0: the remanence, signed
    bool operator==(const CoreModel&) const = default;
};

// The branch for a transformer of `va` whose winding (a half) has `emfRms`
// at rated mains `ratedMains`, at `frequency`.
CoreModel MagnetisingBranch(const ResolvedCore& core, double va, double emfRms, double ratedMains, double frequency);

// The magnetising current at a flux: the knee's slope, turning smoothly
// into the air-core slope beyond the saturation flux; odd in the flux.
double MagnetisingCurrent(const CoreModel& core, double flux);
// The same law as a behavioural source's expression of the flux `flux`.
std::string MagnetisingExpression(const CoreModel& core, const std::string& flux);

Json ToJson(const CoreModel& core);
CoreModel CoreModelFromJson(const Json& json);
