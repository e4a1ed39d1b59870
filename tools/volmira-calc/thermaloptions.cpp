#include "thermaloptions.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "optionnumber.h"
#include "sim/inputlimits.h"
#include "usageerror.h"
#include "utf8text.h"

namespace {

constexpr std::string_view ThermalOptions[] = {
    "--ambient",
    // The regulator's, from here on for RegulatorOptionCount names.
    "--regulator-package", "--theta-jc", "--theta-ja", "--theta-cs", "--tj-max", "--quiescent-current",
    "--junction-margin", "--heat-sink",
    "--capacitor-temperature", "--capacitor-life", "--ripple-rating", "--capacitor-rise", "--ripple-multipliers",
    "--target-life", "--diode-mounting", "--diode-theta-ja", "--diode-tj-max",
};
constexpr std::size_t RegulatorOptionCount = 8;
constexpr std::string_view ThermalFlags[] = {"--require-life", "--require-junction"};

// An option whose value is one of a few words: what `named` makes of it,
// else a usage error listing `words`.
template <class Value, class Named>
std::optional<Value> Word(const CommandLine& line, std::string_view option, Named named, std::string_view words)
{
    const auto text = line.Value(option);
    if (!text)
        return std::nullopt;
    if (const std::optional<Value> value = named(*text))
        return value;
    throw UsageError(std::string(option) + ": '" + Echo(*text) + "' is not " + std::string(words));
}

// The two rated temperatures electrolytic series come in.
std::optional<double> CapacitorTemperatureNamed(std::string_view text)
{
    if (text == "85")
        return 85.0;
    if (text == "105")
        return 105.0;
    return std::nullopt;
}

// "HZ:K,HZ:K…": the table's rows by rising frequency; empty when not given.
std::vector<RippleMultiplier> RippleMultipliers(const CommandLine& line)
{
    constexpr std::string_view option = "--ripple-multipliers";
    std::vector<RippleMultiplier> table;
    for (const NumberPair& pair : NumberPairs(line, option, "HZ:K")) {
        const RippleMultiplier m{pair.first, pair.second};
        if (m.hertz <= 0.0 || m.factor <= 0.0)
            throw UsageError(std::string(option) + ": '" + Echo(pair.row) +
                             "' is out of range: the frequency and the factor are above 0");
        if (!table.empty() && m.hertz <= table.back().hertz) {
            char after[48];
            std::snprintf(after, sizeof after, "%g Hz", table.back().hertz);
            throw UsageError(std::string(option) + ": the frequencies rise, but '" + Echo(pair.row) + "' follows " +
                             after);
        }
        table.push_back(m);
    }
    return table;
}

}  // namespace

std::span<const std::string_view> ThermalOptionNames()
{
    return ThermalOptions;
}

std::span<const std::string_view> ThermalFlagNames()
{
    return ThermalFlags;
}

ThermalInputs ReadThermalInputs(const CommandLine& line, bool regulated)
{
    if (!regulated)
        for (const std::string_view option : std::span(ThermalOptions).subspan(1, RegulatorOptionCount))
            if (line.Value(option))
                throw UsageError(std::string(option) + " is for the regulated page");
    using namespace ThermalLimits;
    ThermalInputs in;
    in.ambient = NumberIn(line, "--ambient", Ambient);
    in.package = Word<RegulatorPackage>(line, "--regulator-package", RegulatorPackageNamed,
                                        "to220, to3, to247, d2pak or entered")
                     .value_or(in.package);
    in.thetaJC = NumberIn(line, "--theta-jc", ThermalResistance);
    in.thetaJA = NumberIn(line, "--theta-ja", ThermalResistance);
    in.thetaCS = NumberIn(line, "--theta-cs", ThermalResistance);
    in.tjMax = NumberIn(line, "--tj-max", JunctionMaximum);
    in.quiescentCurrent = NumberIn(line, "--quiescent-current", QuiescentCurrent);
    in.junctionMargin = NumberIn(line, "--junction-margin", JunctionMargin);
    in.heatSink = NumberIn(line, "--heat-sink", ThermalResistance);
    in.capacitorRatedTemperature =
        Word<double>(line, "--capacitor-temperature", CapacitorTemperatureNamed, "85 or 105");
    in.capacitorRatedLife = NumberIn(line, "--capacitor-life", Life);
    in.capacitorRippleRating = NumberIn(line, "--ripple-rating", RippleRating, true);
    in.capacitorRise = NumberIn(line, "--capacitor-rise", CapacitorRise);
    in.rippleMultipliers = RippleMultipliers(line);
    in.targetLife = NumberIn(line, "--target-life", Life);
    in.diodeMounting = Word<DiodeMounting>(line, "--diode-mounting", DiodeMountingNamed, "discrete or block")
                           .value_or(in.diodeMounting);
    in.diodeThetaJA = NumberIn(line, "--diode-theta-ja", ThermalResistance);
    in.diodeTjMax = NumberIn(line, "--diode-tj-max", JunctionMaximum);
    in.lifeRequired = line.Has("--require-life");
    in.junctionRequired = line.Has("--require-junction");
    return in;
}
