#pragma once
#include <cstddef>
#include <vector>

// A fixed-size list of single-precision values: element 0 is the current
// input, elements 1.. the presets.
class ValueList {
public:
    explicit ValueList(std::size_t size) : values_(size, 0.0f) {}

    std::size_t Size() const { return values_.size(); }
    float& operator[](std::size_t i) { return values_[i]; }
    float operator[](std::size_t i) const { return values_[i]; }

    // Presets as the pages and the options dialog read them: elements 1..,
    // ended by the first element below zero (or not a number).
    std::vector<float> PagePresets() const;

    bool operator==(const ValueList&) const = default;

private:
    std::vector<float> values_;
};
