#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/designsetup.h"
#include "sim/sweep.h"
#include "sim/verdict.h"

// What a tolerance analysis varies, in the order each sample draws them.
enum class Variation { Mains, Frequency, Capacitance, Esr, Secondary, Regulation, Leakage, Diode, Dropout, Ambient };
inline constexpr Variation Variations[] = {
    Variation::Mains,      Variation::Frequency, Variation::Capacitance, Variation::Esr,     Variation::Secondary,
    Variation::Regulation, Variation::Leakage,   Variation::Diode,       Variation::Dropout, Variation::Ambient};
inline constexpr std::size_t VariationCount = std::size(Variations);

// The command line's and the documents' name ("mains"); its unit ("%", "V", "K").
std::string_view VariationName(Variation variation);
std::string_view VariationUnit(Variation variation);
std::optional<Variation> VariationNamed(std::string_view name);

enum class Distribution {
    Uniform,  // evenly from low to high
    Normal,   // centred between them, 3σ at either end
};

// One variation's range in its own unit: a share in % of the value, the
// diode's drop in V, the ambient in K.
struct VariationRange {
    bool on = true;
    double low = 0.0, high = 0.0;
    Distribution distribution = Distribution::Uniform;
};

// How the samples are spread over the ranges. Plain random keeps each
// sample independent, which the binomial intervals of the yields assume; a
// Latin hypercube would be a second entry here.
enum class Sampling { Random };

inline constexpr std::size_t DefaultToleranceSamples = 200;
inline constexpr std::size_t MaxToleranceSamples = 5000;
inline constexpr std::uint64_t DefaultToleranceSeed = 20261225;

// Each sample draws this many diode drops, as many as the circuits with the
// most diodes have, so that the diode stream is the same whatever the
// circuit; a circuit of k diodes takes the first k.
inline constexpr std::size_t DiodeDraws = 4;

struct TolerancePlan {
    std::array<VariationRange, VariationCount> ranges{};
    // The circuit's diodes, each drawn a drop of its own within the diode's
    // range; the default plan and ForDesign set it.
    std::size_t diodes = DiodeDraws;
    std::size_t samples = DefaultToleranceSamples;
    std::uint64_t seed = DefaultToleranceSeed;
    Sampling sampling = Sampling::Random;

    VariationRange& operator[](Variation v) { return ranges[static_cast<std::size_t>(v)]; }
    const VariationRange& operator[](Variation v) const { return ranges[static_cast<std::size_t>(v)]; }
};

// A variation's range in the defaults table (the mains' is the default
// tolerance's) and the table's source for it.
VariationRange TableRange(Variation variation);
std::string_view VariationSource(Variation variation);
// The default ranges for a design: the mains and the capacitor over the
// corners' span (low to high mains, −20/+80 %), the rest by the table below; the
// dropout only on the regulated page, the ambient only with heat and life.
TolerancePlan DefaultTolerancePlan(const DesignSetup& setup);
// The plan with the variations of parts the design lacks switched off (no
// filter: no C or ESR; no diodes; off the regulated page no dropout). The
// analysis runs with it.
TolerancePlan ForDesign(TolerancePlan plan, const DesignSetup& setup);

// One sample's parameters as drawn, each in its variation's unit (0 when
// off). The diodes' one number is the mean of their own shifts, which the
// sensitivity and the readers that show one number per variation take.
struct DrawnParameters {
    std::array<double, VariationCount> values{};
    std::vector<double> diodes;  // V, each diode's drop shift by the netlist's numbers; none when the diode is off

    double& operator[](std::size_t i) { return values[i]; }
    double operator[](std::size_t i) const { return values[i]; }
    bool operator==(const DrawnParameters&) const = default;
};

// The name of a variation's one number in the documents: its own, and
// "diodeMean" for the diodes' mean shift.
std::string_view ParameterName(Variation variation);

// Every sample's parameters: one stream per variation, seeded from the
// seed and the variation, so that a run repeats exactly and switching one
// variation off leaves the others' draws as they were.
std::vector<DrawnParameters> DrawSamples(const TolerancePlan& plan);

// The runs of one sample: at its own mains with hot windings, as the low
// corner has them, and at rated mains, cold as the rated corner, when a
// requirement is judged there. Each diode has its own drop.
std::vector<PointRequest> SampleRequests(const DesignSetup& setup, const TransformerChoice& transformer,
                                         const TolerancePlan& plan, const DrawnParameters& drawn);

struct ToleranceSample {
    std::size_t index = 0;
    DrawnParameters drawn{};
    std::vector<PointResult> runs;  // own mains, then rated mains when it has a run of its own
    bool failed = false;
    std::string reason;  // why a failed sample has no verdict
    Verdict verdict;

    const PointResult* OwnMains() const { return runs.empty() ? nullptr : &runs.front(); }
    const PointResult* RatedMains() const { return runs.empty() ? nullptr : &runs.back(); }
};

// --- statistics --------------------------------------------------------------

struct Interval {
    double low = 0.0, high = 0.0;
};
// The 95 % Wilson score interval of `met` successes in `count` trials.
Interval WilsonInterval(std::size_t met, std::size_t count);
// The p-quantile (0…1) of sorted values, linearly between order statistics.
double Quantile(const std::vector<double>& sorted, double p);
// Spearman's rank correlation, ties given their mean rank; none when either
// side is constant or fewer than three pairs.
std::optional<double> SpearmanCorrelation(const std::vector<double>& x, const std::vector<double>& y);
// The quantiles (as shares) a count of samples supports: 1/50/99 % from
// 200, and 0.1/99.9 % beside them from 1000; none below 200.
std::vector<double> SupportedQuantiles(std::size_t count);

struct Histogram {
    double low = 0.0, high = 0.0;  // the bins' span: the values' minimum to maximum
    std::vector<std::size_t> counts;
};

// One figure across the completed samples.
struct FigureSpread {
    std::string_view figure;  // the figure table's key
    std::size_t count = 0;
    double mean = 0.0, standardDeviation = 0.0, minimum = 0.0, maximum = 0.0;
    std::vector<std::pair<double, double>> quantiles;  // share, value
    Histogram histogram;
};
FigureSpread SpreadOf(std::string_view figure, std::vector<double> values);

// One requirement across the samples.
struct RequirementYield {
    RequirementKind kind = RequirementKind::Output;
    std::string_view figure;
    int rail = -1;
    bool warning = false;
    std::size_t judged = 0, met = 0;
    Interval interval;  // of met / judged
    std::optional<std::size_t> worst;  // the sample with the smallest margin, by its place in `samples`
    std::optional<double> worstMargin;
    // Spearman's correlation of the margin with each variation (the diodes'
    // mean shift for the diode); none where the variation is off or the
    // margins are constant.
    std::array<std::optional<double>, VariationCount> sensitivity{};
};

struct ToleranceResult {
    TolerancePlan plan;
    TransformerChoice transformer;
    std::vector<ToleranceSample> samples;
    std::size_t failed = 0;  // samples without a verdict, kept among the samples
    std::vector<RequirementYield> yields;
    std::vector<FigureSpread> figures;
};

// The figures the summary spreads, each from the run its requirement is
// judged at: output and secondary current at rated mains, the rest at the
// sample's own mains.
inline constexpr std::string_view ToleranceFigures[] = {"capacitorMin", "headroom", "outputDc", "rippleP2P",
                                                        "secondaryRms", "regulatorDissipation"};
std::optional<double> SampleFigure(const ToleranceSample& sample, std::string_view figure);

// The yields, spreads and sensitivities of judged samples.
void Summarise(ToleranceResult& result);

// Draws the samples and runs them on the runner, each on a worker thread's
// share of its workers; `progress(done, total)` is called from those
// threads as each sample ends. A cancelled runner fails the samples not run.
ToleranceResult RunTolerance(const DesignSetup& setup, const TransformerChoice& transformer, const TolerancePlan& plan,
                             SweepRunner& runner, const std::function<void(std::size_t, std::size_t)>& progress = {});

// --- one sample again ---------------------------------------------------------

// One sample as a file holds it, to be run again alone: its index, the
// run's seed and every variation, on or off, with its value as drawn (and
// each diode's shift).
Json SampleFileJson(const ToleranceResult& result, std::size_t index);
struct SampleFile {
    TolerancePlan plan;  // which variations were on; one sample
    DrawnParameters drawn{};
    std::size_t index = 0;
};
// Throws std::invalid_argument naming what the file lacks.
SampleFile SampleFileOf(const Json& json);

// One sample's runs and verdict exactly as RunTolerance makes them, summarised
// as a result of that one sample; the run named `netlistRun` ("sample" at the
// sample's own mains, "sampleRated") returns its plain-ngspice deck. Throws
// std::invalid_argument when the file's diodes are not the circuit's.
ToleranceResult RunSingleSample(const DesignSetup& setup, const TransformerChoice& transformer,
                                const SampleFile& sample, PointRunner& runner, std::string_view netlistRun = {});

// The summary: the ranges with their defaults and sources, how a sample is
// run and judged, the counts, the yields with their intervals, the worst
// samples with their parameters, the spreads and the sensitivities.
Json ToJson(const ToleranceResult& result);
