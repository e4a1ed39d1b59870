#include "switchonoptions.h"

#include <cstdio>
#include <string>
#include <vector>

#include "optionnumber.h"
#include "sim/inputlimits.h"
#include "usageerror.h"
#include "utf8text.h"

namespace {

constexpr std::string_view SwitchOnOptions[] = {
    "--mains-resistance", "--mains-inductance", "--primary-resistance", "--no-load-current",
    "--saturation-ratio", "--remanence",        "--air-reactance",
    // The protection's.
    "--fuse-derating", "--fuse-pulse-factor", "--fuse-i2t", "--soft-start", "--ntc-r25", "--ntc-max-current",
    "--ntc-residual", "--ntc-exponent", "--ntc-running", "--diode-i2t",
    "--measured-inrush",  "--measured-mains",   "--measured-phase",
    "--measured-source-resistance", "--measured-source-inductance",
};
constexpr std::string_view SwitchOnFlags[] = {"--ideal-mains", "--no-switch-on"};

// "RATING:I2T,…": a data sheet's pre-arcing I²t by rated current.
std::vector<FuseI2t> FuseI2ts(const CommandLine& line)
{
    constexpr std::string_view option = "--fuse-i2t";
    std::vector<FuseI2t> table;
    for (const NumberPair& pair : NumberPairs(line, option, "RATING:I2T")) {
        const InputLimit limit = ProtectionLimits::FuseI2t;
        if (pair.first <= 0.0 || pair.second < limit.low || pair.second > limit.high) {
            char range[96];
            std::snprintf(range, sizeof range, "a rating above 0 A and an I2t of %g to %g A2s", limit.low, limit.high);
            throw UsageError(std::string(option) + ": '" + Echo(pair.row) + "' is out of range: " + range);
        }
        table.push_back({pair.first, pair.second});
    }
    return table;
}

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
    in.leftOut = line.Has("--no-switch-on");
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

void ReadProtectionInputs(const CommandLine& line, SimulationChoices& choices)
{
    using namespace ProtectionLimits;
    choices.fuse.derating = NumberIn(line, "--fuse-derating", FuseDerating);
    choices.fuse.pulseFactor = NumberIn(line, "--fuse-pulse-factor", PulseFactor);
    choices.fuse.preArcing = FuseI2ts(line);
    ThermistorInputs& ntc = choices.thermistor;
    if (const auto mode = line.Value("--soft-start")) {
        const std::optional<SoftStart> named = SoftStartNamed(*mode);
        if (!named)
            throw UsageError("--soft-start: '" + std::string(*mode) + "' is not none, fixed or choose");
        ntc.mode = *named;
        // A soft start is there for the switch-on alone.
        if (ntc.mode != SoftStart::None && choices.switchOn.leftOut)
            throw UsageError("--soft-start " + std::string(*mode) + " needs the switch-on runs: leave out --no-switch-on");
    }
    ntc.r25 = NumberIn(line, "--ntc-r25", ThermistorR25);
    ntc.maxCurrent = NumberIn(line, "--ntc-max-current", ThermistorCurrent);
    ntc.resistanceAtMax = NumberIn(line, "--ntc-residual", ThermistorResidual);
    ntc.exponent = NumberIn(line, "--ntc-exponent", ThermistorExponent);
    ntc.runningResistance = NumberIn(line, "--ntc-running", ProtectionLimits::RunningResistance);
    if (ntc.mode == SoftStart::Fixed && !ntc.r25)
        throw UsageError("--soft-start fixed needs --ntc-r25");
    if (ntc.mode != SoftStart::Fixed && ntc.r25)
        throw UsageError("--ntc-r25 is for --soft-start fixed");
    choices.diodeI2t = NumberIn(line, "--diode-i2t", DiodeI2t);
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
