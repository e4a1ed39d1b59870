#include "toleranceoptions.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "optionnumber.h"
#include "usageerror.h"
#include "utf8text.h"

namespace {

constexpr std::string_view SampleOption = "--sample";
constexpr std::string_view ToleranceOptions[] = {"--monte-carlo", "--seed",          "--vary",      "--mains-distribution",
                                                 "--samples",     "--worst-samples", SampleOption};
constexpr std::string_view Repeatable[] = {"--vary"};

// How far a range may reach in its unit: a share may not take the whole
// value away.
struct UnitBounds {
    std::string_view unit;
    double lowest, highest;
};
constexpr UnitBounds Bounds[] = {{"%", -99.0, 1000.0}, {"V", -1.0, 1.0}, {"K", -50.0, 50.0}};

const UnitBounds& BoundsOf(Variation v)
{
    for (const UnitBounds& b : Bounds)
        if (b.unit == VariationUnit(v))
            return b;
    return Bounds[0];
}

std::string Names()
{
    std::string names;
    for (const Variation v : Variations)
        names += (names.empty() ? "" : ", ") + std::string(VariationName(v));
    return names;
}

// "X" or "X<unit>" for ±X, "LOW:HIGH", each in the variation's unit.
VariationRange RangeOf(Variation v, std::string_view text, std::string_view whole)
{
    const std::string option = "--vary " + Echo(whole);
    const std::string_view unit = VariationUnit(v);
    auto number = [&](std::string_view part) {
        if (part.ends_with(unit))
            part.remove_suffix(unit.size());
        return OptionNumber(option, part);
    };
    VariationRange range;
    if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        range.low = number(text.substr(0, colon));
        range.high = number(text.substr(colon + 1));
    } else {
        range.high = number(text);
        range.low = -range.high;
    }
    const UnitBounds& b = BoundsOf(v);
    if (!(range.low <= range.high) || range.low < b.lowest || range.high > b.highest) {
        char bounds[96];
        std::snprintf(bounds, sizeof bounds, " (LOW:HIGH with LOW at most HIGH, within %g to %g %s)", b.lowest,
                      b.highest, std::string(unit).c_str());
        throw UsageError(option + " is out of range" + bounds);
    }
    return range;
}

std::pair<Variation, std::optional<VariationRange>> VariedOf(std::string_view text, bool regulated)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        throw UsageError("--vary: give NAME=RANGE or NAME=off, not '" + Echo(text) + "'");
    const std::optional<Variation> v = VariationNamed(text.substr(0, equals));
    if (!v)
        throw UsageError("--vary: '" + Echo(text.substr(0, equals)) + "' is none of " + Names());
    if (*v == Variation::Dropout && !regulated)
        throw UsageError("--vary dropout is for the regulated page");
    const std::string_view range = text.substr(equals + 1);
    if (range == "off")
        return {*v, std::nullopt};
    return {*v, RangeOf(*v, range, text)};
}

void WholeNumber(const CommandLine& line, std::string_view option, std::uint64_t lowest, std::uint64_t highest,
                 std::uint64_t& value)
{
    const auto text = line.Value(option);
    if (!text)
        return;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size() || value < lowest || value > highest)
        throw UsageError(std::string(option) + ": '" + Echo(*text) + "' is not a whole number from " +
                         std::to_string(lowest) + " to " + std::to_string(highest));
}

}  // namespace

std::span<const std::string_view> ToleranceOptionNames()
{
    return ToleranceOptions;
}

std::span<const std::string_view> ToleranceRepeatableNames()
{
    return Repeatable;
}

std::optional<ToleranceChoices> ReadToleranceChoices(const CommandLine& line, bool regulated)
{
    if (!line.Value("--monte-carlo")) {
        for (const std::string_view option : ToleranceOptions)
            if (option != SampleOption && line.Value(option))
                throw UsageError(std::string(option) + " goes with --monte-carlo");
        return std::nullopt;
    }
    if (line.Value(SampleOption))
        throw UsageError("--sample and --monte-carlo exclude each other");
    ToleranceChoices choices;
    std::uint64_t samples = 0;
    WholeNumber(line, "--monte-carlo", 1, MaxToleranceSamples, samples);
    choices.samples = static_cast<std::size_t>(samples);
    WholeNumber(line, "--seed", 0, UINT64_MAX, choices.seed);
    for (const std::string_view text : line.Values("--vary"))
        choices.ranges.push_back(VariedOf(text, regulated));
    if (const auto text = line.Value("--mains-distribution")) {
        if (*text != "uniform" && *text != "normal")
            throw UsageError("--mains-distribution: '" + Echo(*text) + "' is not uniform or normal");
        choices.mainsDistribution = *text == "normal" ? Distribution::Normal : Distribution::Uniform;
    }
    if (const auto text = line.Value("--samples"))
        choices.samplesFile = std::string(*text);
    if (const auto text = line.Value("--worst-samples"))
        choices.worstSamplesFolder = std::string(*text);
    return choices;
}

std::optional<SampleFile> ReadSampleFile(const CommandLine& line)
{
    const auto path = line.Value(SampleOption);
    if (!path)
        return std::nullopt;
    std::ifstream file{std::string(*path)};
    if (!file)
        throw UsageError("--sample: cannot read " + Echo(*path));
    try {
        return SampleFileOf(Json::parse(file));
    } catch (const Json::exception& error) {
        throw UsageError("--sample: " + Echo(*path) + " is not JSON: " + error.what());
    } catch (const std::invalid_argument& error) {
        throw UsageError("--sample: " + Echo(*path) + ": " + error.what());
    }
}

TolerancePlan ToleranceSpecOf(const ToleranceChoices& choices, const DesignSetup& setup)
{
    TolerancePlan plan = DefaultTolerancePlan(setup);
    plan.samples = choices.samples;
    plan.seed = choices.seed;
    for (const auto& [variation, range] : choices.ranges) {
        // A part the circuit has not is not varied, whatever its range.
        const bool absent = (variation == Variation::Capacitance || variation == Variation::Esr)
                                ? setup.Filter() == FilterKind::None
                                : variation == Variation::Diode && setup.CircuitTopology() == Topology::Direct;
        if (range && absent)
            throw UsageError("--vary " + std::string(VariationName(variation)) + ": the circuit has no such part");
        plan[variation] = range.value_or(VariationRange{false, 0.0, 0.0, Distribution::Uniform});
    }
    if (choices.mainsDistribution)
        plan[Variation::Mains].distribution = *choices.mainsDistribution;
    return plan;
}
