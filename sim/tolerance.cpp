#include "sim/tolerance.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <random>
#include <stdexcept>

#include "sim/diodefit.h"
#include "sim/netlist.h"

namespace {

std::size_t IndexOf(Variation v)
{
    return static_cast<std::size_t>(v);
}

// Each variation's default range and where it comes from; the mains and the
// capacitor take theirs from the corners.
struct VariationDefault {
    Variation variation;
    std::string_view name, unit;
    double low, high;
    std::string_view source;
};
constexpr VariationDefault Defaults[] = {
    {Variation::Mains, "mains", "%", -10, 10, "the corners' low and high mains: the mains tolerance, on the regulated page from the lowest mains"},
    {Variation::Frequency, "frequency", "%", -1, 1, "public supplies: the nominal frequency ±1 % in normal operation"},
    {Variation::Capacitance, "capacitance", "%", -20, 80, "the corners' capacitor tolerance (electrolytics' usual −20/+80 %)"},
    {Variation::Esr, "esr", "%", -50, 50, "the ESR's spread within a series and with age, a broad estimate"},
    {Variation::Secondary, "secondary", "%", -3, 3, "transformer makers' usual ±3 % on the secondary voltage at rated load"},
    {Variation::Regulation, "regulation", "%", -20, 20, "the winding resistance's spread, ±20 % of the regulation"},
    {Variation::Leakage, "leakage", "%", -30, 30, "the leakage's spread between cores of one type, an estimate"},
    {Variation::Diode, "diode", "V", -0.05, 0.05, "a rectifier series' forward-drop spread at one current, about ±50 mV"},
    {Variation::Dropout, "dropout", "%", -10, 10, "the regulators' dropout spread between parts, ±10 %"},
    {Variation::Ambient, "ambient", "K", -5, 5, "the given ambient ±5 K, an estimate to set to the enclosure's swing"},
};

const VariationDefault& DefaultOf(Variation v)
{
    return Defaults[IndexOf(v)];
}

double Share(const DrawnParameters& drawn, Variation v)
{
    return 1.0 + drawn[IndexOf(v)] / 100.0;
}

// The design with a sample's page-level parameters: its capacitor, ESR,
// frequency, dropout and ambient.
DesignInputs SampleInputs(const DesignSetup& setup, const PointRequest& nominal, const DrawnParameters& drawn)
{
    DesignInputs in = setup.Inputs();
    in.largerCapacitors.clear();
    in.capacitanceMicrofarad *= Share(drawn, Variation::Capacitance);
    // The ESR the nominal run used: the table's by the nominal capacitance,
    // not by the drawn one.
    if (setup.Filter() != FilterKind::None)
        in.esr = nominal.model.esr * Share(drawn, Variation::Esr);
    in.frequency *= Share(drawn, Variation::Frequency);
    in.regulatorDropout *= Share(drawn, Variation::Dropout);
    if (const double ambient = drawn[IndexOf(Variation::Ambient)]; ambient != 0.0)
        in.thermal.ambient = setup.Thermal().ambient + ambient;
    return in;
}

// The design as a sample has it.
DesignSetup SampleSetup(const DesignSetup& setup, const TransformerChoice& transformer, const DrawnParameters& drawn)
{
    return DesignSetup(SampleInputs(setup, setup.CornerRequest(transformer, Corner::Rated), drawn), setup.Defaults());
}

// The transformer of a sample: its secondary voltage, regulation and leakage.
TransformerChoice SampleTransformer(const DesignSetup& setup, const TransformerChoice& nominal,
                                    const DrawnParameters& drawn)
{
    TransformerChoice t = nominal;
    if (drawn[IndexOf(Variation::Secondary)] != 0.0 || drawn[IndexOf(Variation::Regulation)] != 0.0)
        t = setup.Transformer(nominal.type, nominal.va, nominal.secondaryVoltage * Share(drawn, Variation::Secondary),
                              nominal.regulationPercent * Share(drawn, Variation::Regulation), std::nullopt);
    t.leakageInductance = nominal.leakageInductance * Share(drawn, Variation::Leakage);
    return t;
}

// The diodes a circuit has, as its deck numbers them.
std::size_t DiodesOf(const DesignSetup& setup)
{
    SimModel model;
    model.topology = setup.CircuitTopology();
    return ProbesOf(model).diodes.size();
}

double MeanShift(const std::vector<double>& shifts)
{
    return shifts.empty() ? 0.0 : std::accumulate(shifts.begin(), shifts.end(), 0.0) / static_cast<double>(shifts.size());
}

// Each diode's IS for its drawn drop: the drop at any current moves by ΔV
// when IS moves by e^(−ΔV/(N·Vt)).
std::vector<double> DiodeIsFactors(const DiodeModel& diode, const std::vector<double>& shifts)
{
    const double vt = ThermalVoltageAt27C * (diode.TNOM + 273.15) / 300.15;
    std::vector<double> factors;
    for (const double shift : shifts)
        factors.push_back(std::exp(-shift / (diode.N * vt)));
    return factors;
}

bool JudgedAtRatedMains(const Requirements& r)
{
    return r.outputVoltage || r.ratedCurrent > 0 || r.ungappedHalfWave;
}

std::string FailureOf(const std::vector<PointResult>& runs)
{
    for (const PointResult& run : runs)
        if (!run.completed)
            return run.messages.empty() ? std::string("仿真失败") : run.messages.back();
    return {};
}

// Runs and judges one sample on a thread's workers.
void RunSample(const DesignSetup& setup, const TransformerChoice& transformer, const TolerancePlan& plan,
               ToleranceSample& sample, PointRunner& runner, std::string_view netlistRun = {})
{
    std::vector<PointRequest> requests = SampleRequests(setup, transformer, plan, sample.drawn);
    for (PointRequest& request : requests)
        request.netlist = !netlistRun.empty() && request.corner == netlistRun;
    sample.runs = runner.Run(requests);
    if (sample.runs.size() != requests.size())
        throw std::logic_error("the runner lost a sample's runs");
    sample.reason = FailureOf(sample.runs);
    sample.failed = !sample.reason.empty();
    if (sample.failed)
        return;
    // The part ratings a steady run gives, at the sample's own mains; the
    // surge needs a switch-on run and stays with the corners.
    const DesignSetup drawn = SampleSetup(setup, transformer, sample.drawn);
    const Ratings ratings = ComputeRatings(drawn, {*sample.OwnMains()}, {}, drawn.NoLoadPeak(requests.front().model));
    sample.verdict =
        JudgeSample(RequirementsOf(drawn, transformer), *sample.OwnMains(), *sample.RatedMains(), &ratings);
}

std::vector<double> Ranks(const std::vector<double>& x)
{
    std::vector<std::size_t> order(x.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
    std::vector<double> ranks(x.size());
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i;
        while (j + 1 < order.size() && x[order[j + 1]] == x[order[i]])
            ++j;
        const double mean = 0.5 * static_cast<double>(i + j) + 1.0;  // ranks from 1
        for (std::size_t k = i; k <= j; ++k)
            ranks[order[k]] = mean;
        i = j + 1;
    }
    return ranks;
}

Histogram HistogramOf(const std::vector<double>& sorted)
{
    Histogram h;
    h.low = sorted.front();
    h.high = sorted.back();
    const std::size_t bins =
        h.high > h.low ? std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(std::sqrt(sorted.size()))), 1, 40)
                       : 1;
    h.counts.assign(bins, 0);
    for (const double x : sorted) {
        const double at = h.high > h.low ? (x - h.low) / (h.high - h.low) * static_cast<double>(bins) : 0.0;
        ++h.counts[std::min(bins - 1, static_cast<std::size_t>(at))];
    }
    return h;
}

// The yields in the order of the first sample's verdict that judged each.
RequirementYield& YieldFor(std::vector<RequirementYield>& yields, const RequirementCheck& check)
{
    for (RequirementYield& y : yields)
        if (y.kind == check.kind && y.rail == check.rail)
            return y;
    RequirementYield& y = yields.emplace_back();
    y.kind = check.kind;
    y.figure = check.figure;
    y.rail = check.rail;
    y.warning = check.warning;
    return y;
}

void AddSensitivities(RequirementYield& yield, const ToleranceResult& result)
{
    std::vector<double> margins;
    std::vector<const ToleranceSample*> samples;
    for (const ToleranceSample& s : result.samples)
        for (const RequirementCheck& c : s.verdict.checks)
            if (!s.failed && c.judged && c.margin && c.kind == yield.kind && c.rail == yield.rail) {
                margins.push_back(*c.margin);
                samples.push_back(&s);
            }
    for (const Variation v : Variations) {
        if (!result.plan[v].on)
            continue;
        std::vector<double> drawn;
        for (const ToleranceSample* s : samples)
            drawn.push_back(s->drawn[IndexOf(v)]);
        yield.sensitivity[IndexOf(v)] = SpearmanCorrelation(drawn, margins);
    }
}

Json ParametersJson(const DrawnParameters& drawn, const TolerancePlan& plan)
{
    Json json = Json::object();
    for (const Variation v : Variations)
        if (plan[v].on)
            json[std::string(ParameterName(v))] = drawn[IndexOf(v)];
    if (plan[Variation::Diode].on)
        json["diodes"] = drawn.diodes;
    return json;
}

Json YieldJson(const RequirementYield& y, const ToleranceResult& result)
{
    const double fraction = static_cast<double>(y.met) / static_cast<double>(std::max<std::size_t>(y.judged, 1));
    Json json{{"kind", RequirementKindName(y.kind)},
              {"figure", y.figure},
              {"severity", y.warning ? "warning" : "requirement"},
              {"judged", y.judged},
              {"met", y.met},
              {"fraction", y.judged > 0 ? Json(fraction) : Json(nullptr)},
              {"interval95", Json::array({y.interval.low, y.interval.high})}};
    if (y.rail >= 0)
        json["rail"] = y.rail;
    if (y.worst) {
        const ToleranceSample& s = result.samples[*y.worst];
        json["worst"] =
            Json{{"sample", s.index}, {"margin", *y.worstMargin}, {"parameters", ParametersJson(s.drawn, result.plan)}};
    }
    Json sensitivity = Json::object();
    for (const Variation v : Variations)
        if (result.plan[v].on)
            sensitivity[std::string(ParameterName(v))] =
                y.sensitivity[IndexOf(v)] ? Json(*y.sensitivity[IndexOf(v)]) : Json(nullptr);
    json["sensitivity"] = sensitivity;
    return json;
}

Json SpreadJson(const FigureSpread& f)
{
    Json quantiles = Json::array();
    for (const auto& [share, value] : f.quantiles)
        quantiles.push_back(Json{{"share", share}, {"value", value}});
    Json json{{"figure", f.figure},
              {"count", f.count},
              {"mean", f.mean},
              {"standardDeviation", f.standardDeviation},
              {"minimum", f.minimum},
              {"maximum", f.maximum},
              {"quantiles", quantiles},
              {"histogram", Json{{"low", f.histogram.low}, {"high", f.histogram.high}, {"counts", f.histogram.counts}}}};
    if (f.quantiles.empty())
        json["note"] = "fewer than " + std::to_string(DefaultToleranceSamples) +
                       " samples support no quantiles: the minimum and maximum stand for them";
    return json;
}

}  // namespace

std::string_view VariationName(Variation variation)
{
    return DefaultOf(variation).name;
}

std::string_view VariationUnit(Variation variation)
{
    return DefaultOf(variation).unit;
}

std::string_view ParameterName(Variation variation)
{
    return variation == Variation::Diode ? "diodeMean" : VariationName(variation);
}

std::optional<Variation> VariationNamed(std::string_view name)
{
    for (const VariationDefault& d : Defaults)
        if (d.name == name)
            return d.variation;
    return std::nullopt;
}

VariationRange TableRange(Variation variation)
{
    return VariationRange{true, DefaultOf(variation).low, DefaultOf(variation).high, Distribution::Uniform};
}

std::string_view VariationSource(Variation variation)
{
    return DefaultOf(variation).source;
}

TolerancePlan ForDesign(TolerancePlan plan, const DesignSetup& setup)
{
    // A set-up kept from another design may name parts this one lacks.
    const bool filter = setup.Filter() != FilterKind::None;
    plan[Variation::Capacitance].on = plan[Variation::Capacitance].on && filter;
    plan[Variation::Esr].on = plan[Variation::Esr].on && filter;
    plan[Variation::Diode].on = plan[Variation::Diode].on && setup.CircuitTopology() != Topology::Direct;
    plan[Variation::Dropout].on = plan[Variation::Dropout].on && setup.Regulated();
    plan.diodes = DiodesOf(setup);
    return plan;
}

TolerancePlan DefaultTolerancePlan(const DesignSetup& setup)
{
    TolerancePlan plan;
    for (const Variation v : Variations)
        plan[v] = TableRange(v);
    // The corners' span: on the regulated page from the lowest mains.
    plan[Variation::Mains].low = 100.0 * (setup.MainsScale(Corner::Low) - 1.0);
    plan[Variation::Mains].high = 100.0 * (setup.MainsScale(Corner::High) - 1.0);
    plan[Variation::Capacitance].low = setup.Defaults().capacitorLowPercent;
    plan[Variation::Capacitance].high = setup.Defaults().capacitorHighPercent;
    const bool filter = setup.Filter() != FilterKind::None;
    plan[Variation::Capacitance].on = filter;
    plan[Variation::Esr].on = filter;
    plan[Variation::Diode].on = setup.CircuitTopology() != Topology::Direct;
    plan[Variation::Dropout].on = setup.Regulated();
    plan[Variation::Ambient].on = setup.Inputs().thermal.ambient.has_value();
    plan.diodes = DiodesOf(setup);
    return plan;
}

std::vector<DrawnParameters> DrawSamples(const TolerancePlan& plan)
{
    std::vector<DrawnParameters> samples(plan.samples);
    for (const Variation v : Variations) {
        const VariationRange& range = plan[v];
        if (!range.on)
            continue;
        // Its own stream: the others' draws do not depend on this one.
        std::seed_seq seeds{static_cast<std::uint32_t>(plan.seed), static_cast<std::uint32_t>(plan.seed >> 32),
                            static_cast<std::uint32_t>(IndexOf(v))};
        std::mt19937_64 stream(seeds);
        std::uniform_real_distribution<double> uniform(range.low, range.high);
        std::normal_distribution<double> normal(0.5 * (range.low + range.high), (range.high - range.low) / 6.0);
        const auto draw = [&] { return range.distribution == Distribution::Normal ? normal(stream) : uniform(stream); };
        for (DrawnParameters& s : samples) {
            if (v != Variation::Diode) {
                s[IndexOf(v)] = draw();
                continue;
            }
            for (std::size_t d = 0; d < DiodeDraws; ++d) {
                const double shift = draw();
                if (d < plan.diodes)
                    s.diodes.push_back(shift);
            }
            s[IndexOf(v)] = MeanShift(s.diodes);
        }
    }
    return samples;
}

std::vector<PointRequest> SampleRequests(const DesignSetup& setup, const TransformerChoice& transformer,
                                         const TolerancePlan& plan, const DrawnParameters& drawn)
{
    const DesignSetup sample = SampleSetup(setup, transformer, drawn);
    const TransformerChoice t = SampleTransformer(sample, transformer, drawn);
    // Hot windings where the low corner's requirements are judged, cold at
    // rated mains as the rated corner has them.
    PointRequest own = sample.SteadyRequest(t, RunConditions{Share(drawn, Variation::Mains), true, 0.0});
    own.corner = "sample";
    PointRequest rated = sample.CornerRequest(t, Corner::Rated);
    rated.corner = "sampleRated";
    if (plan[Variation::Diode].on) {
        own.model.diodeIsFactors = DiodeIsFactors(own.model.diode, drawn.diodes);
        rated.model.diodeIsFactors = own.model.diodeIsFactors;
    }
    if (!JudgedAtRatedMains(RequirementsOf(sample, transformer)))
        return {own};
    return {own, rated};
}

Interval WilsonInterval(std::size_t met, std::size_t count)
{
    if (count == 0)
        return {0.0, 1.0};
    constexpr double z = 1.959963984540054;  // the normal's 97.5 % point
    const double n = static_cast<double>(count);
    const double p = static_cast<double>(met) / n;
    const double denominator = 1.0 + z * z / n;
    const double centre = (p + z * z / (2.0 * n)) / denominator;
    const double half = z / denominator * std::sqrt(p * (1.0 - p) / n + z * z / (4.0 * n * n));
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

double Quantile(const std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        throw std::invalid_argument("a quantile of no values");
    const double h = p * static_cast<double>(sorted.size() - 1);
    const std::size_t below = static_cast<std::size_t>(std::floor(h));
    if (below + 1 >= sorted.size())
        return sorted.back();
    return sorted[below] + (h - static_cast<double>(below)) * (sorted[below + 1] - sorted[below]);
}

std::optional<double> SpearmanCorrelation(const std::vector<double>& x, const std::vector<double>& y)
{
    if (x.size() != y.size() || x.size() < 3)
        return std::nullopt;
    const std::vector<double> rx = Ranks(x), ry = Ranks(y);
    const double mean = 0.5 * static_cast<double>(x.size() + 1);
    double sxy = 0.0, sxx = 0.0, syy = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxy += (rx[i] - mean) * (ry[i] - mean);
        sxx += (rx[i] - mean) * (rx[i] - mean);
        syy += (ry[i] - mean) * (ry[i] - mean);
    }
    if (sxx <= 0.0 || syy <= 0.0)
        return std::nullopt;
    return sxy / std::sqrt(sxx * syy);
}

std::vector<double> SupportedQuantiles(std::size_t count)
{
    if (count >= 1000)
        return {0.001, 0.01, 0.5, 0.99, 0.999};
    if (count >= 200)
        return {0.01, 0.5, 0.99};
    return {};
}

FigureSpread SpreadOf(std::string_view figure, std::vector<double> values)
{
    FigureSpread f;
    f.figure = figure;
    f.count = values.size();
    if (values.empty())
        return f;
    std::sort(values.begin(), values.end());
    const double n = static_cast<double>(values.size());
    f.mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
    double squares = 0.0;
    for (const double x : values)
        squares += (x - f.mean) * (x - f.mean);
    f.standardDeviation = values.size() > 1 ? std::sqrt(squares / (n - 1.0)) : 0.0;
    f.minimum = values.front();
    f.maximum = values.back();
    for (const double p : SupportedQuantiles(values.size()))
        f.quantiles.emplace_back(p, Quantile(values, p));
    f.histogram = HistogramOf(values);
    return f;
}

std::optional<double> SampleFigure(const ToleranceSample& sample, std::string_view figure)
{
    const bool rated = figure == "outputDc" || figure == "secondaryRms";
    const PointResult* run = rated ? sample.RatedMains() : sample.OwnMains();
    if (sample.failed || !run || !run->completed)
        return std::nullopt;
    return FigureNamed(run->figures, figure);
}

void Summarise(ToleranceResult& result)
{
    result.failed = 0;
    result.yields.clear();
    result.figures.clear();
    // The worst by its place among the samples, which a single sample run
    // again keeps apart from its index.
    for (std::size_t place = 0; place < result.samples.size(); ++place) {
        const ToleranceSample& s = result.samples[place];
        if (s.failed) {
            ++result.failed;
            continue;
        }
        for (const RequirementCheck& c : s.verdict.checks) {
            if (!c.judged)
                continue;
            RequirementYield& y = YieldFor(result.yields, c);
            ++y.judged;
            y.met += c.met ? 1 : 0;
            if (c.margin && (!y.worstMargin || *c.margin < *y.worstMargin)) {
                y.worstMargin = c.margin;
                y.worst = place;
            }
        }
    }
    for (RequirementYield& y : result.yields) {
        y.interval = WilsonInterval(y.met, y.judged);
        AddSensitivities(y, result);
    }
    for (const std::string_view figure : ToleranceFigures) {
        std::vector<double> values;
        for (const ToleranceSample& s : result.samples)
            if (const std::optional<double> v = SampleFigure(s, figure))
                values.push_back(*v);
        if (!values.empty())
            result.figures.push_back(SpreadOf(figure, std::move(values)));
    }
}

ToleranceResult RunTolerance(const DesignSetup& setup, const TransformerChoice& transformer, const TolerancePlan& plan,
                             SweepRunner& runner, const std::function<void(std::size_t, std::size_t)>& progress)
{
    ToleranceResult result;
    result.plan = ForDesign(plan, setup);
    result.transformer = transformer;
    const std::vector<DrawnParameters> drawn = DrawSamples(result.plan);
    result.samples.resize(drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        result.samples[i].index = i;
        result.samples[i].drawn = drawn[i];
    }
    std::atomic<std::size_t> done{0};
    const auto ended = [&] {
        const std::size_t count = ++done;
        if (progress)
            progress(count, drawn.size());
    };
    const auto fail = [](ToleranceSample& sample, std::string reason) {
        sample.failed = true;
        sample.reason = std::move(reason);
    };
    runner.Run(
        drawn.size(),
        [&](std::size_t i, PointRunner& pool) {
            try {
                RunSample(setup, transformer, result.plan, result.samples[i], pool);
            } catch (const std::exception& error) {
                fail(result.samples[i], error.what());
            }
            ended();
        },
        [&](std::size_t i) {
            fail(result.samples[i], std::string(CancelledMessage));
            ended();
        });
    Summarise(result);
    return result;
}

Json SampleFileJson(const ToleranceResult& result, std::size_t index)
{
    const ToleranceSample& sample = result.samples.at(index);
    Json parameters = Json::object();
    for (const Variation v : Variations)
        parameters[std::string(VariationName(v))] =
            Json{{"on", result.plan[v].on}, {"value", sample.drawn[IndexOf(v)]}};
    // The diode's value is the mean of these, each diode's own.
    if (result.plan[Variation::Diode].on)
        parameters["diode"]["diodes"] = sample.drawn.diodes;
    return Json{{"sample", sample.index}, {"seed", result.plan.seed}, {"parameters", parameters}};
}

SampleFile SampleFileOf(const Json& json)
{
    const auto need = [](const Json& object, const char* key, const std::string& what) -> const Json& {
        if (!object.is_object() || !object.contains(key))
            throw std::invalid_argument("the sample file gives no " + what);
        return object.at(key);
    };
    SampleFile file;
    const Json& index = need(json, "sample", "sample number");
    if (!index.is_number_unsigned())
        throw std::invalid_argument("the sample file's sample number is not a whole number");
    file.index = index.get<std::size_t>();
    file.plan.samples = 1;
    const Json& parameters = need(json, "parameters", "parameters");
    for (const Variation v : Variations) {
        const std::string name(VariationName(v));
        const Json& on = need(need(parameters, name.c_str(), name), "on", name + " on or off");
        const Json& value = need(parameters.at(name), "value", name + " value");
        if (!on.is_boolean() || !value.is_number() || !std::isfinite(value.get<double>()))
            throw std::invalid_argument("the sample file's " + name + " is not on or off with a number");
        file.plan[v].on = on.get<bool>();
        file.drawn[IndexOf(v)] = file.plan[v].on ? value.get<double>() : 0.0;
    }
    if (file.plan[Variation::Diode].on) {
        const Json& diodes = need(parameters.at("diode"), "diodes", "diode shift of each diode");
        if (!diodes.is_array() || diodes.empty() || diodes.size() > DiodeDraws ||
            !std::all_of(diodes.begin(), diodes.end(),
                         [](const Json& d) { return d.is_number() && std::isfinite(d.get<double>()); }))
            throw std::invalid_argument("the sample file's diodes are not 1 to " + std::to_string(DiodeDraws) +
                                        " numbers");
        file.drawn.diodes = diodes.get<std::vector<double>>();
        file.plan.diodes = file.drawn.diodes.size();
        file.drawn[IndexOf(Variation::Diode)] = MeanShift(file.drawn.diodes);
    }
    return file;
}

ToleranceResult RunSingleSample(const DesignSetup& setup, const TransformerChoice& transformer,
                                const SampleFile& sample, PointRunner& runner, std::string_view netlistRun)
{
    if (sample.plan[Variation::Diode].on && sample.drawn.diodes.size() != DiodesOf(setup))
        throw std::invalid_argument("the sample file gives " + std::to_string(sample.drawn.diodes.size()) +
                                    " diode shifts; the circuit has " + std::to_string(DiodesOf(setup)) + " diodes");
    ToleranceResult result;
    result.plan = sample.plan;
    result.transformer = transformer;
    ToleranceSample& s = result.samples.emplace_back();
    s.index = sample.index;
    s.drawn = sample.drawn;
    RunSample(setup, transformer, sample.plan, s, runner, netlistRun);
    Summarise(result);
    return result;
}

Json ToJson(const ToleranceResult& result)
{
    const TolerancePlan& plan = result.plan;
    Json variations = Json::array();
    for (const VariationDefault& d : Defaults) {
        const VariationRange& range = plan[d.variation];
        variations.push_back(Json{{"name", d.name},
                                  {"unit", d.unit},
                                  {"tableRange", Json::array({d.low, d.high})},
                                  {"on", range.on},
                                  {"low", range.low},
                                  {"high", range.high},
                                  {"distribution", range.distribution == Distribution::Normal ? "normal" : "uniform"},
                                  {"source", d.source}});
    }
    Json failures = Json::array();
    for (const ToleranceSample& s : result.samples)
        if (s.failed)
            failures.push_back(Json{{"sample", s.index}, {"reason", s.reason}});
    Json yields = Json::array();
    for (const RequirementYield& y : result.yields)
        yields.push_back(YieldJson(y, result));
    Json figures = Json::array();
    for (const FigureSpread& f : result.figures)
        figures.push_back(SpreadJson(f));
    const Json assumptions = Json::array(
        {"windings hot at the sample's own mains, where the requirements of the low corner are judged (headroom, "
         "the capacitor minimum); cold at rated mains, as the rated corner has them",
         "each diode's drop shifted by a draw of its own; the sensitivity's diodeMean is the mean shift of the "
         "circuit's diodes",
         "part ratings judged at the sample's own mains: the regulator's input limit (the no-load peak from the "
         "sample's EMF and its diodes' drops) and the diodes' IF(AV); IFSM needs a switch-on run and is judged by "
         "the corners only"});
    return Json{{"sampling", "random"},
                {"assumptions", assumptions},
                {"samples", result.samples.size()},
                {"seed", plan.seed},
                {"variations", variations},
                {"transformer", ToJson(result.transformer)},
                {"failed", result.failed},
                {"failures", failures},
                {"yields", yields},
                {"figures", figures}};
}
