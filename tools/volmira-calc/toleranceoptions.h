#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commandline.h"
#include "sim/tolerance.h"

// The tolerance analysis's options of verify, in the order the help lists
// them, and those that may be given more than once (--vary).
std::span<const std::string_view> ToleranceOptionNames();
std::span<const std::string_view> ToleranceRepeatableNames();

// What the options ask of the analysis; the ranges go over the design's
// defaults once the design is known.
struct ToleranceChoices {
    std::size_t samples = DefaultToleranceSamples;
    std::uint64_t seed = DefaultToleranceSeed;
    std::vector<std::pair<Variation, std::optional<VariationRange>>> ranges;  // none: switched off
    std::optional<Distribution> mainsDistribution;
    std::optional<std::string> samplesFile;
    std::optional<std::string> worstSamplesFolder;  // a sample file per requirement's worst sample
};

// None without --monte-carlo. Throws UsageError naming the option and what
// it takes.
std::optional<ToleranceChoices> ReadToleranceChoices(const CommandLine& line, bool regulated);

// The sample of --sample FILE.json, none without it. Throws UsageError
// when the file cannot be read or lacks a parameter.
std::optional<SampleFile> ReadSampleFile(const CommandLine& line);

// The design's default ranges with the choices over them.
TolerancePlan ToleranceSpecOf(const ToleranceChoices& choices, const DesignSetup& setup);
