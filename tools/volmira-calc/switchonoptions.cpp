#include "switchonoptions.h"

#include <string>

#include "optionnumber.h"
#include "sim/inputlimits.h"
#include "usageerror.h"

namespace {

constexpr std::string_view SwitchOnOptions[] = {
    "--mains-resistance", "--mains-inductance", "--primary-resistance", "--no-load-current",
    "--saturation-ratio", "--remanence",        "--air-reactance",
    "--measured-inrush",  "--measured-mains",   "--measured-phase",
    "--measured-source-resistance", "--measured-source-inductance",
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

std::optional<MeasuredInrush> ReadMeasuredInrush(const CommandLine& line)
{
    const auto peak = NumberIn(line, "--measured-inrush", MeasuredInrushLimits::Peak);
    const auto mains = NumberIn(line, "--measured-mains", MeasuredInrushLimits::Mains);
    const auto phase = NumberIn(line, "--measured-phase", MeasuredInrushLimits::Phase);
    const auto resistance = NumberIn(line, "--measured-source-resistance", SwitchOnLimits::MainsResistance);
    const auto inductance = NumberIn(line, "--measured-source-inductance", SwitchOnLimits::MainsInductance);
    if (!peak && !mains && !phase && !resistance && !inductance)
        return std::nullopt;
    if (!peak || !mains || !phase)
        throw UsageError("--measured-inrush, --measured-mains and --measured-phase go together");
    if (line.Value("--air-reactance"))
        throw UsageError("--measured-inrush fits the air reactance: leave out --air-reactance");
    MeasuredInrush measured;
    measured.peak = *peak;
    measured.mains = *mains;
    measured.phase = *phase;
    measured.sourceResistance = resistance;
    measured.sourceInductance = inductance;
    return measured;
}
