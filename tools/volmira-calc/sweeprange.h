#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

inline constexpr std::size_t MaxSweepRows = 100000;

// START:STOP:STEP of a swept input, kept in double as typed: row k has the
// value START + k × STEP rounded to the decimals START and STEP are written
// with, for as long as it does not pass STOP. The page's box then holds that
// value in single precision.
struct SweepRange {
    double start = 0.0;
    double step = 0.0;
    int decimals = 0;
    std::size_t rows = 0;

    double ValueAt(std::size_t row) const;
};

bool IsSweepText(std::string_view text);
// Throws UsageError (naming the option) when a part is not a numeric text,
// STEP is 0 or points away from STOP, or the range has too many rows.
SweepRange ParseSweepRange(std::string_view option, std::string_view text);
