#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

inline constexpr std::size_t MaxSweepRows = 100000;

// START:STOP:STEP of a swept input: row i has the value START + i × STEP,
// rounded to single precision, for as long as it does not pass STOP.
struct SweepRange {
    double start = 0.0;
    double step = 0.0;
    std::size_t rows = 0;

    float ValueAt(std::size_t row) const;
};

bool IsSweepText(std::string_view text);
// Throws UsageError (naming the option) when a part is not a numeric text,
// STEP is 0 or points away from STOP, or the range has too many rows.
SweepRange ParseSweepRange(std::string_view option, std::string_view text);
