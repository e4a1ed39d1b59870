#include "sim/sizing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "sim/verdict.h"
#include "sim/workerpool.h"

namespace {

struct Evaluation {
    TransformerChoice transformer;
    bool meets = false;
    bool currentFits = false;
    double current = 0.0;       // A rms per half at the current's corner
    double ratedCurrent = 0.0;  // A per half
    // How far the requirement's figure lies inside its bound; none when a
    // run failed or the candidate was not run.
    std::optional<double> margin;
    std::string why;  // a candidate without a margin: why not
    // One not run: the bound that ruled it out, and by how many volts.
    enum class RuledOut { No, AboveInputLimit, BelowIdealSource } ruledOut = RuledOut::No;
    double missedBy = 0.0;
    std::vector<PointResult> points;
};

class Sizer {
public:
    Sizer(const DesignSetup& setup, TransformerType type, PointRunner& runner)
        : setup_(setup), type_(type), runner_(runner), vas_(setup.Defaults().standardVA),
          volts_(setup.Defaults().standardSecondaryVoltage)
    {
    }

    SizingResult Run();

private:
    // Evaluates the (VA, voltage) index pairs not yet known, in one batch;
    // false once the runner is cancelled.
    bool Evaluate(const std::vector<std::pair<std::size_t, std::size_t>>& pairs);
    Evaluation Judged(const TransformerChoice& transformer, std::vector<PointResult> points) const;
    const Evaluation* Closest() const;
    std::string ClosestReason(const Evaluation& e) const;
    std::optional<std::size_t> LowestVoltage(std::size_t va);
    std::size_t EstimatedVoltageIndex(std::size_t va) const;
    double EstimatedVA() const;

    const DesignSetup& setup_;
    TransformerType type_;
    PointRunner& runner_;
    const std::vector<double>& vas_;
    const std::vector<double>& volts_;
    std::map<std::pair<std::size_t, std::size_t>, Evaluation> known_;
    SizingResult result_;
};

// The closed form's rated voltage for a VA, or none where it runs away: a
// winding's resistance grows as the square of its voltage, so for a size
// too small each step of the estimate asks for more. A transformer whose
// rated voltage is twice the ideal source's is such a runaway.
std::optional<double> EstimatedVoltage(const DesignSetup& setup, TransformerType type, double va)
{
    const double start = std::max(setup.Inputs().quickSecondaryVoltage, 1.0);
    double u = start;
    for (int i = 0; i < 6; ++i) {
        const TransformerChoice t = setup.Transformer(type, va, u, std::nullopt, std::nullopt);
        u = setup.EstimatedEmf(t.windingResistance) / (1.0 + t.regulationPercent / 100.0);
        if (!std::isfinite(u) || u > 2.0 * start)
            return std::nullopt;
    }
    return u;
}

std::size_t FirstNotBelow(const std::vector<double>& list, double value)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] >= value)
            return i;
    return list.size() - 1;
}

}  // namespace

// Where the voltage search of a size starts: the closed form's estimate, or
// the lowest voltage the ideal source allows where the estimate runs away.
std::size_t Sizer::EstimatedVoltageIndex(std::size_t va) const
{
    if (const std::optional<double> u = EstimatedVoltage(setup_, type_, vas_[va]))
        return FirstNotBelow(volts_, *u);
    for (std::size_t j = 0; j < volts_.size(); ++j)
        if (setup_.Transformer(type_, vas_[va], volts_[j], std::nullopt, std::nullopt).emfRms >=
            setup_.Inputs().quickSecondaryVoltage)
            return j;
    return volts_.size() - 1;
}

double Sizer::EstimatedVA() const
{
    // The closed form's winding current at the estimated voltage; the quick
    // method's VA where the closed form does not apply.
    if (setup_.Filter() != FilterKind::Capacitor)
        return setup_.Inputs().quickTransformerPower;
    const double va = std::max(setup_.Inputs().quickTransformerPower, 1.0);
    const double u = EstimatedVoltage(setup_, type_, va).value_or(setup_.Inputs().quickSecondaryVoltage);
    const TransformerChoice t = setup_.Transformer(type_, va, u, std::nullopt, std::nullopt);
    const PointRequest rated = setup_.CornerRequest(t, Corner::Rated);
    const double dc = rated.model.precharge;
    const ClosedFormResult cf =
        ClosedFormFigures(setup_.ClosedForm(t.windingResistance, setup_.EquivalentLoad(dc)), t.emfRms);
    return u * cf.windingRms * setup_.Halves();
}

// A candidate from its completed runs: the verdict on the requirement and
// on the current.
Evaluation Sizer::Judged(const TransformerChoice& transformer, std::vector<PointResult> points) const
{
    Evaluation e;
    e.transformer = transformer;
    const Verdict verdict = Judge(RequirementsOf(setup_, e.transformer), points);
    const RequirementCheck* need = verdict.Of(setup_.Regulated() ? RequirementKind::Headroom : RequirementKind::Output);
    const bool high = setup_.CurrentCorner() == Corner::High;
    const RequirementCheck* current =
        verdict.Of(high ? RequirementKind::SecondaryCurrentHigh : RequirementKind::SecondaryCurrent);
    e.meets = need && need->met;
    e.margin = need ? need->margin : std::nullopt;
    if (!need)
        e.why = "its run gave no figure to judge";
    for (const PointResult& point : points)
        if (point.corner == CornerName(setup_.CurrentCorner()))
            e.current = point.figures.secondaryRms.value_or(0.0);
    e.ratedCurrent = RatedWindingCurrent(e.transformer.va, e.transformer.secondaryVoltage, setup_.Halves());
    e.currentFits = !current || current->met;
    e.points = std::move(points);
    return e;
}

bool Sizer::Evaluate(const std::vector<std::pair<std::size_t, std::size_t>>& pairs)
{
    std::vector<std::pair<std::size_t, std::size_t>> todo;
    std::vector<PointRequest> requests;
    // The requirement's corner, then the current's where it differs.
    std::vector<Corner> corners = {setup_.RequirementCorner()};
    if (setup_.CurrentCorner() != corners.front())
        corners.push_back(setup_.CurrentCorner());
    const std::size_t perPair = corners.size();
    const std::optional<double> inputLimit = setup_.RegulatorInputLimit();
    for (const auto& pair : pairs) {
        if (known_.count(pair) || std::find(todo.begin(), todo.end(), pair) != todo.end())
            continue;
        const TransformerChoice t = setup_.Transformer(type_, vas_[pair.first], volts_[pair.second], std::nullopt,
                                                       std::nullopt);
        // The quick method's voltage is an ideal source's: an EMF below it
        // cannot meet the requirement through a winding's resistance.
        if (t.emfRms < setup_.Inputs().quickSecondaryVoltage) {
            Evaluation e;
            e.transformer = t;
            e.why = "its EMF is below the quick method's ideal-source voltage";
            e.ruledOut = Evaluation::RuledOut::BelowIdealSource;
            e.missedBy = setup_.Inputs().quickSecondaryVoltage - t.emfRms;
            known_[pair] = std::move(e);
            continue;
        }
        // Nor can one whose capacitor, unloaded at high mains, exceeds the
        // regulator's input limit; a higher voltage only raises it.
        if (const double peak = setup_.NoLoadPeak(t); inputLimit && peak > *inputLimit) {
            Evaluation e;
            e.transformer = t;
            char text[160];
            std::snprintf(text, sizeof text, "its no-load peak at high mains, %.3g V, exceeds the regulator's input limit %.3g V",
                          peak, *inputLimit);
            e.why = text;
            e.ruledOut = Evaluation::RuledOut::AboveInputLimit;
            e.missedBy = peak - *inputLimit;
            known_[pair] = std::move(e);
            continue;
        }
        todo.push_back(pair);
        for (const Corner corner : corners)
            requests.push_back(setup_.CornerRequest(t, corner));
    }
    if (requests.empty())
        return true;
    const std::vector<PointResult> results = runner_.Run(requests);
    result_.simulations += static_cast<int>(results.size());
    for (std::size_t k = 0; k < todo.size(); ++k) {
        const TransformerChoice t = setup_.Transformer(type_, vas_[todo[k].first], volts_[todo[k].second],
                                                       std::nullopt, std::nullopt);
        std::vector<PointResult> points(results.begin() + static_cast<std::ptrdiff_t>(k * perPair),
                                        results.begin() + static_cast<std::ptrdiff_t>((k + 1) * perPair));
        const auto failed = std::find_if(points.begin(), points.end(), [](const PointResult& r) { return !r.completed; });
        if (failed == points.end()) {
            known_[todo[k]] = Judged(t, std::move(points));
            continue;
        }
        // Only a cancel ends the sizing; a candidate whose run fails (one
        // that never settles, say) does not meet, and the search goes on.
        if (std::find(failed->messages.begin(), failed->messages.end(), CancelledMessage) != failed->messages.end()) {
            result_.failed = true;
            result_.failure = *failed;
            return false;
        }
        Evaluation e;
        e.transformer = t;
        e.why = "its " + failed->corner + " run failed" +
                (failed->messages.empty() ? std::string() : ": " + failed->messages.back());
        e.points = std::move(points);
        known_[todo[k]] = std::move(e);
    }
    return true;
}

// The lowest voltage of the list that meets the requirement at this VA.
std::optional<std::size_t> Sizer::LowestVoltage(std::size_t va)
{
    const std::size_t last = volts_.size() - 1;
    std::size_t j = EstimatedVoltageIndex(va);
    std::vector<std::pair<std::size_t, std::size_t>> first = {{va, j}};
    if (j > 0)
        first.push_back({va, j - 1});
    if (j < last)
        first.push_back({va, j + 1});
    if (!Evaluate(first))
        return std::nullopt;
    // Upwards until one meets. Each step up adds winding resistance as the
    // square of the voltage: once a step gains no margin (or its run
    // fails), no higher voltage of this size meets.
    while (!known_.at({va, j}).meets) {
        if (j == last)
            return std::nullopt;
        std::vector<std::pair<std::size_t, std::size_t>> next = {{va, j + 1}};
        if (j + 2 <= last)
            next.push_back({va, j + 2});
        if (!Evaluate(next))
            return std::nullopt;
        const std::optional<double>& here = known_.at({va, j}).margin;
        const std::optional<double>& above = known_.at({va, j + 1}).margin;
        if (!above || (here && *above <= *here))
            return std::nullopt;
        ++j;
    }
    // Downwards while the one below meets too.
    while (j > 0) {
        if (!Evaluate({{va, j - 1}}))
            return std::nullopt;
        if (!known_.at({va, j - 1}).meets)
            break;
        --j;
    }
    return j;
}

SizingResult Sizer::Run()
{
    std::size_t va = FirstNotBelow(vas_, EstimatedVA());
    std::optional<std::pair<std::size_t, std::size_t>> chosen;
    // Upwards until a size fits, then downwards while a smaller one fits too.
    for (;;) {
        const std::optional<std::size_t> volts = LowestVoltage(va);
        if (result_.failed)
            return result_;
        if (volts && known_.at({va, *volts}).currentFits) {
            chosen = {va, *volts};
            break;
        }
        if (va + 1 >= vas_.size())
            break;
        ++va;
    }
    while (chosen && chosen->first > 0) {
        const std::optional<std::size_t> volts = LowestVoltage(chosen->first - 1);
        if (result_.failed)
            return result_;
        if (!volts || !known_.at({chosen->first - 1, *volts}).currentFits)
            break;
        chosen = {chosen->first - 1, *volts};
    }
    char text[400];
    if (!chosen) {
        const Evaluation* closest = Closest();
        result_.meets = false;
        result_.reason = "no standard transformer meets the requirement within its current rating";
        if (const std::optional<double> limit = setup_.RegulatorInputLimit()) {
            std::snprintf(text, sizeof text, " and the regulator's input limit %.3g V", *limit);
            result_.reason += text;
        }
        if (closest) {
            result_.transformer = closest->transformer;
            result_.points = closest->points;
            result_.reason += "; the closest, " + ClosestReason(*closest);
        }
        return result_;
    }
    const Evaluation& e = known_.at(*chosen);
    result_.transformer = e.transformer;
    result_.points = e.points;
    result_.meets = true;
    const Figures& f = e.points.front().figures;
    if (setup_.Regulated())
        std::snprintf(text, sizeof text,
                      "smallest standard VA and lowest standard voltage with headroom >= 0 at the low corner "
                      "(%.3f V) and %s-corner rms current %.3f A within the rating %.3f A per winding",
                      f.headroom.value_or(0.0), CornerName(setup_.CurrentCorner()).data(), e.current, e.ratedCurrent);
    else
        std::snprintf(text, sizeof text,
                      "smallest standard VA and lowest standard voltage with output %.3f V >= %.3f V at rated "
                      "mains and %s-corner rms current %.3f A within the rating %.3f A per winding",
                      (setup_.CircuitTopology() == Topology::Direct ? f.outputRms : f.outputDc).value_or(0.0),
                      setup_.Inputs().outputVoltage, CornerName(setup_.CurrentCorner()).data(), e.current,
                      e.ratedCurrent);
    result_.reason = text;
    if (const std::optional<double> limit = setup_.RegulatorInputLimit()) {
        std::snprintf(text, sizeof text, ", its no-load peak at high mains %.3f V within the regulator's input limit %.3g V",
                      setup_.NoLoadPeak(e.transformer), *limit);
        result_.reason += text;
    }
    return result_;
}

// The candidate nearest to serving: one that meets with the least excess
// current, else the one with the largest margin, else the last one run,
// else the one not run that misses its bound by the fewest volts.
const Evaluation* Sizer::Closest() const
{
    const Evaluation* best = nullptr;
    auto rank = [](const Evaluation& e) {
        if (e.meets)
            return std::pair{0, e.ratedCurrent > 0 ? e.current / e.ratedCurrent : 0.0};
        if (e.margin)
            return std::pair{1, -*e.margin};
        if (!e.points.empty())
            return std::pair{2, 0.0};  // ruled out by its run
        // Above the ideal-source bound it could meet but for the regulator.
        return std::pair{2 + static_cast<int>(e.ruledOut), e.missedBy};
    };
    for (const auto& [pair, e] : known_)
        if (!best || rank(e) <= rank(*best))
            best = &e;
    return best;
}

std::string Sizer::ClosestReason(const Evaluation& e) const
{
    char text[300];
    std::snprintf(text, sizeof text, "%g VA %g V, ", e.transformer.va, e.transformer.secondaryVoltage);
    std::string reason = text;
    if (e.meets) {
        std::snprintf(text, sizeof text, "draws %.3f A rms against its rating of %.3f A", e.current, e.ratedCurrent);
        return reason + text;
    }
    if (e.margin) {
        std::snprintf(text, sizeof text, "%s %.3f V short of the requirement",
                      setup_.Regulated() ? "its headroom falls" : "its output falls", -*e.margin);
        return reason + text;
    }
    return reason + e.why;
}

SizingResult SizeTransformer(const DesignSetup& setup, TransformerType type, PointRunner& runner)
{
    return Sizer(setup, type, runner).Run();
}

Json ToJson(const SizingResult& sizing)
{
    Json json = ToJson(sizing.transformer);
    json["meets"] = sizing.meets;
    json["reason"] = sizing.reason;
    json["simulations"] = sizing.simulations;
    return json;
}
