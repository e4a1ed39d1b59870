#include "settings/valuelist.h"

#include <cmath>
#include <limits>
#include <vector>

#include <ostream>

#include <gtest/gtest.h>

namespace {

struct PresetCase {
    const char* name;
    std::size_t size;
    std::vector<float> elements;  // from element 0; the rest of the list stays 0
    std::vector<float> expected;
    friend void PrintTo(const PresetCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<float> Counting(std::size_t count)
{
    std::vector<float> values;
    for (std::size_t i = 1; i <= count; ++i)
        values.push_back(static_cast<float>(i));
    return values;
}

std::vector<float> WithCurrent(float current, std::vector<float> presets)
{
    presets.insert(presets.begin(), current);
    return presets;
}

const float NaN = std::numeric_limits<float>::quiet_NaN();

class PagePresetsTest : public testing::TestWithParam<PresetCase> {};

TEST_P(PagePresetsTest, EndsAtTheFirstNegativeOrNotANumberElement)
{
    const PresetCase& c = GetParam();
    ValueList list(c.size);
    for (std::size_t i = 0; i < c.elements.size(); ++i)
        list[i] = c.elements[i];
    EXPECT_EQ(list.PagePresets(), c.expected);
    EXPECT_EQ(list[0], c.elements[0]) << "element 0 is the current value, never a preset";
}

INSTANTIATE_TEST_SUITE_P(
    ValueList, PagePresetsTest,
    testing::Values(
        PresetCase{"EndMarkAfterThree", 51, {50, 50, 60, 400, -1, 70}, {50, 60, 400}},
        PresetCase{"ElementOneIsEndMark", 51, {50, -1, 60}, {}},
        PresetCase{"FiftyWithoutMark", 51, WithCurrent(7, Counting(50)), Counting(50)},
        PresetCase{"HundredWithoutMark", 101, WithCurrent(7, Counting(100)), Counting(100)},
        PresetCase{"AnyNegativeEnds", 101, {1, 2, 3, -0.5f, 4}, {2, 3}},
        PresetCase{"NotANumberEnds", 51, {1, 2, NaN, 3, -1}, {2}},
        PresetCase{"ZeroIsAPreset", 51, {1, 2, 0, 5, -1}, {2, 0, 5}}),
    [](const testing::TestParamInfo<PresetCase>& info) { return std::string(info.param.name); });

}  // namespace
