#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/designsetup.h"
#include "sim/pointrunner.h"
#include "sim/quickdesign.h"
#include "sim/ratings.h"
#include "sim/sizing.h"
#include "sim/verdict.h"

// A transformer the user already has: its nameplate, with its regulation or
// its winding resistance (the table's regulation when neither is given).
struct GivenTransformer {
    TransformerType type = TransformerType::Toroidal;
    double va = 0.0;                // whole secondary
    double secondaryVoltage = 0.0;  // rated full-load, per half for a centre tap
    std::optional<double> regulationPercent;
    std::optional<double> windingResistance;  // Ω per half, referred to the secondary
};

// The given transformer as the design's runs take it.
TransformerChoice TransformerOf(const DesignSetup& setup, const GivenTransformer& given);

// A sizing for a larger filter capacitor, beside the chosen transformer.
struct LargerCapacitorSizing {
    double capacitanceMicrofarad = 0.0;
    SizingResult sizing;
    std::optional<double> ripple;                // V peak to peak at rated mains
    std::optional<double> regulatorDissipation;  // W per regulator at high mains
};

// Whether the sizing for a larger capacitor found a transformer to name.
bool LargerCapacitorFound(const LargerCapacitorSizing& sizing);

struct VerificationResult {
    // The transformer simulated: the given one, or the one sized.
    TransformerChoice transformer;
    std::optional<SizingResult> sizing;  // when one was sized
    // When one was sized: the sizings for the design's larger capacitors.
    std::vector<LargerCapacitorSizing> largerCapacitors;
    // low, rated, high (verification); for a sizing alone the runs of the
    // chosen transformer; the failed run when a sizing failed.
    std::vector<PointResult> corners;
    // Switched on at the voltage peak, and at the voltage zero with remanence.
    std::optional<PointResult> switchOn, switchOnZero;
    // With a soft start: the worse of them again with the part still warm.
    std::optional<PointResult> switchOnRestart;
    // A soft start chosen from the standard parts, when the design asks for one.
    std::optional<SoftStartChoice> softStart;
    std::optional<Ratings> ratings;  // only when every run completed
    // The worst corner's heat and life, from the completed corners.
    std::optional<HeatAndLife> heat;
    // A run failed after all its tries (or was cancelled): the results above
    // hold what completed and the failed runs with their messages.
    bool failed = false;
    bool sizeOnly = false;  // the sizing alone: its document has no ratings
};

// Sizes a transformer when none is given, then runs the low, rated and high
// corners and the switch-on run, and rates the parts. With wantWaveforms
// each run returns the waveforms the window draws; netlistCorner ("low",
// "rated", "high", "switchOn") asks that run for its plain-ngspice deck.
VerificationResult RunVerification(const DesignSetup& setup, const std::optional<GivenTransformer>& given,
                                   PointRunner& runner, bool wantWaveforms, std::string_view netlistCorner = {});

// The smallest standard soft start the fuse for the steady current and the
// diodes' surge bear, each candidate by both switch-on runs. `high` is the
// design's high corner without a part.
SoftStartChoice ChooseSoftStart(const DesignSetup& setup, const TransformerChoice& transformer,
                                const PointResult& high, PointRunner& runner);

// Each corner's steady request of a design; a curve moves each one's mains.
using CornerRequester = std::function<PointRequest(const DesignSetup&, Corner)>;

// A design's corners as a verification runs them, with the part it chose.
struct DesignCorners {
    std::vector<PointResult> runs;             // in the order asked for
    std::optional<SoftStartChoice> softStart;  // when a soft start was chosen
    std::optional<DesignSetup> withPart;       // the design with the part chosen, when one helps
    std::vector<PointResult> beside;           // runs asked for with the corners of that design
    // The design the runs are of.
    const DesignSetup& Ran(const DesignSetup& design) const { return withPart ? *withPart : design; }
};

// Runs the corners (the last of them the high one) as the verification
// does: with chooseSoftStart, a design that chooses its soft start chooses
// it on them and runs them again with the part; a fixed part's running
// resistance then follows the primary current they found.
DesignCorners RunDesignCorners(const DesignSetup& setup, const TransformerChoice& transformer,
                               const std::vector<Corner>& corners, const CornerRequester& request,
                               bool chooseSoftStart, PointRunner& runner);

// The transformer alone: the sizing and the runs it chose by.
VerificationResult RunSizing(const DesignSetup& setup, TransformerType type, PointRunner& runner);

// What the result bears out of the design's requirements: every reader's verdict.
Verdict VerdictOf(const DesignSetup& setup, const VerificationResult& result);

// The document's simulation keys for a result: `defaults`, `transformer`,
// `corners`, `switchOn`, `ratings`, `verdict`, `assumptions`, `sizing`; the caller puts
// `page`, `circuit`, `inputs` and `quick` in front. Messages carry
// ngspice's own text, which need not be UTF-8: dump with
// Json::error_handler_t::replace.
Json VerificationJson(const DesignSetup& setup, const VerificationResult& result);

// One corner or the switch-on run as the document shows it.
Json CornerJson(const PointResult& result);
Json SwitchOnJson(const PointResult& result);
