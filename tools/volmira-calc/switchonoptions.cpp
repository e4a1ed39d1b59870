#include "switchonoptions.h"

#include <string>

#include "optionnumber.h"
#include "sim/inputlimits.h"
#include "usageerror.h"

namespace {

constexpr std::string_view SwitchOnOptions[] = {
    "--mains-resistance", "--mains-inductance", "--primary-resistance", "--no-load-current",
    "--saturation-ratio", "--remanence",        "--air-reactance",
};
constexpr std::string_view SwitchOnFlags[] = {"--ideal-mains"};

}  // namespace

std::span<const std::string_view> SwitchOnOptionNames()
{
    return SwitchOnOptions;
}

std::span<const std::string_view> SwitchOnFlagNames()
{
    return SwitchOnFlags;
}

SwitchOnInputs ReadSwitchOnInputs(const CommandLine& line)
{
    using namespace SwitchOnLimits;
    SwitchOnInputs in;
    in.idealMains = line.Has("--ideal-mains");
    in.mainsResistance = NumberIn(line, "--mains-resistance", MainsResistance);
    in.mainsInductance = NumberIn(line, "--mains-inductance", MainsInductance);
    if (in.idealMains && (in.mainsResistance || in.mainsInductance))
        throw UsageError("--ideal-mains has no impedance: leave out --mains-resistance and --mains-inductance");
    in.primaryResistance = NumberIn(line, "--primary-resistance", PrimaryResistance);
    in.noLoadShare = NumberIn(line, "--no-load-current", NoLoadShare);
    in.saturationRatio = NumberIn(line, "--saturation-ratio", SaturationRatio);
    in.remanence = NumberIn(line, "--remanence", Remanence);
    in.airReactance = NumberIn(line, "--air-reactance", AirReactance);
    return in;
}
