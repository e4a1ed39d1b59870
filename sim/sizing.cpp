#include "sim/sizing.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "sim/verdict.h"

namespace {

struct Evaluation {
    TransformerChoice transformer;
    bool meets = false;
    bool currentFits = false;
    double current = 0.0;       // A rms per half at the rated corner
    double ratedCurrent = 0.0;  // A per half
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
    // Evaluates the (VA, voltage) index pairs not yet known, in one batch.
    bool Evaluate(const std::vector<std::pair<std::size_t, std::size_t>>& pairs);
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

double EstimatedVoltage(const DesignSetup& setup, TransformerType type, double va)
{
    double u = std::max(setup.Inputs().quickSecondaryVoltage, 1.0);
    for (int i = 0; i < 6; ++i) {
        const TransformerChoice t = setup.Transformer(type, va, u, std::nullopt, std::nullopt);
        u = setup.EstimatedEmf(t.windingResistance) / (1.0 + t.regulationPercent / 100.0);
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

std::size_t Sizer::EstimatedVoltageIndex(std::size_t va) const
{
    return FirstNotBelow(volts_, EstimatedVoltage(setup_, type_, vas_[va]));
}

double Sizer::EstimatedVA() const
{
    // The closed form's winding current at the estimated voltage; the quick
    // method's VA where the closed form does not apply.
    if (setup_.Filter() != FilterKind::Capacitor)
        return setup_.Inputs().quickTransformerPower;
    const double va = std::max(setup_.Inputs().quickTransformerPower, 1.0);
    const double u = EstimatedVoltage(setup_, type_, va);
    const TransformerChoice t = setup_.Transformer(type_, va, u, std::nullopt, std::nullopt);
    const PointRequest rated = setup_.CornerRequest(t, Corner::Rated);
    const double dc = rated.model.precharge;
    const ClosedFormResult cf =
        ClosedFormFigures(setup_.ClosedForm(t.windingResistance, setup_.EquivalentLoad(dc)), t.emfRms);
    return u * cf.windingRms * setup_.Halves();
}

bool Sizer::Evaluate(const std::vector<std::pair<std::size_t, std::size_t>>& pairs)
{
    std::vector<std::pair<std::size_t, std::size_t>> todo;
    std::vector<PointRequest> requests;
    const Corner requirement = setup_.RequirementCorner();
    for (const auto& pair : pairs) {
        if (known_.count(pair) || std::find(todo.begin(), todo.end(), pair) != todo.end())
            continue;
        todo.push_back(pair);
        const TransformerChoice t = setup_.Transformer(type_, vas_[pair.first], volts_[pair.second], std::nullopt,
                                                       std::nullopt);
        requests.push_back(setup_.CornerRequest(t, requirement));
        if (requirement != Corner::Rated)
            requests.push_back(setup_.CornerRequest(t, Corner::Rated));
    }
    if (requests.empty())
        return true;
    const std::vector<PointResult> results = runner_.Run(requests);
    result_.simulations += static_cast<int>(results.size());
    const std::size_t perPair = requirement != Corner::Rated ? 2 : 1;
    for (std::size_t k = 0; k < todo.size(); ++k) {
        Evaluation e;
        e.transformer = setup_.Transformer(type_, vas_[todo[k].first], volts_[todo[k].second], std::nullopt,
                                           std::nullopt);
        for (std::size_t j = 0; j < perPair; ++j) {
            const PointResult& r = results[k * perPair + j];
            if (!r.completed) {
                result_.failed = true;
                result_.failure = r;
                return false;
            }
            e.points.push_back(r);
        }
        const Verdict verdict = Judge(RequirementsOf(setup_, e.transformer), e.points);
        const RequirementCheck* need =
            verdict.Of(setup_.Regulated() ? RequirementKind::Headroom : RequirementKind::Output);
        const RequirementCheck* current = verdict.Of(RequirementKind::SecondaryCurrent);
        e.meets = need && need->met;
        e.current = e.points.back().figures.secondaryRms.value_or(0.0);
        e.ratedCurrent = RatedWindingCurrent(e.transformer.va, e.transformer.secondaryVoltage, setup_.Halves());
        e.currentFits = !current || current->met;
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
    // Upwards until one meets.
    while (!known_.at({va, j}).meets) {
        if (j == last)
            return std::nullopt;
        std::vector<std::pair<std::size_t, std::size_t>> next = {{va, j + 1}};
        if (j + 2 <= last)
            next.push_back({va, j + 2});
        if (!Evaluate(next))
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
        const Evaluation& e = known_.rbegin()->second;
        result_.transformer = e.transformer;
        result_.points = e.points;
        result_.meets = false;
        std::snprintf(text, sizeof text,
                      "no transformer of the standard lists up to %g VA and %g V meets the requirement within its "
                      "current rating",
                      vas_.back(), volts_.back());
        result_.reason = text;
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
                      "(%.3f V) and rated-corner rms current %.3f A within the rating %.3f A per winding",
                      f.headroom.value_or(0.0), e.current, e.ratedCurrent);
    else
        std::snprintf(text, sizeof text,
                      "smallest standard VA and lowest standard voltage with output %.3f V >= %.3f V at rated "
                      "mains and rms current %.3f A within the rating %.3f A per winding",
                      (setup_.CircuitTopology() == Topology::Direct ? f.outputRms : f.outputDc).value_or(0.0),
                      setup_.Inputs().outputVoltage, e.current, e.ratedCurrent);
    result_.reason = text;
    return result_;
}

SizingResult SizeTransformer(const DesignSetup& setup, TransformerType type, PointRunner& runner)
{
    return Sizer(setup, type, runner).Run();
}

Json ToJson(const SizingResult& sizing)
{
    const TransformerChoice& t = sizing.transformer;
    return Json{{"type", TransformerTypeName(t.type)},
                {"va", t.va},
                {"secondaryVoltage", t.secondaryVoltage},
                {"regulationPercent", t.regulationPercent},
                {"windingResistance", t.windingResistance},
                {"emfRms", t.emfRms},
                {"meets", sizing.meets},
                {"reason", sizing.reason},
                {"simulations", sizing.simulations}};
}
