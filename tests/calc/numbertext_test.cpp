#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "calc/numbertext.h"

namespace {

TEST(NumberText, IsNumericText)
{
    struct Row {
        const char* text;
        bool numeric;
    };
    const Row rows[] = {
        {"12", true},      {"  .5 ", true},  {"-0.5", true},   {"+3", true},     {"5.", true},
        {"1e39", true},    {"2.5E-3", true},  {"1e+3", true},   {"", false},      {"   ", false},
        {"+", false},      {"-", false},     {".", false},     {"1 2", false},   {"3e", false},
        {"3e+", false},    {"e5", false},    {"1.2.3", false}, {"12abc", false}, {"1,5", false},
        {"0x10", false},   {"--1", false},   {"\t1", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IsNumericText(r.text), r.numeric) << '"' << r.text << '"';
}

TEST(NumberText, TextToNumber)
{
    const float infinity = std::numeric_limits<float>::infinity();
    struct Row {
        std::string text;
        float value;
    };
    // A mantissa whose own power of ten outweighs a large exponent.
    const std::string longOne = "1" + std::string(100000, '0');
    const std::string longFraction = "0." + std::string(100000, '0') + "1";
    const Row rows[] = {
        {"12", 12.0f},          {"  .5 ", 0.5f},       {"1 2", 12.0f},      {"- 3", -3.0f},
        {"3e", 3.0f},           {"3e+", 3.0f},         {"1e3x", 1000.0f},   {"1 e 3", 1000.0f},
        {"+", 0.0f},            {".", 0.0f},           {"", 0.0f},          {"abc", 0.0f},
        {"12abc", 12.0f},       {"1.2.3", 1.2f},       {"1,5", 1.0f},       {"-.5e1", -5.0f},
        {"0.1", 0.1f},          {"1e39", infinity},    {"-1e39", -infinity}, {"1e999", infinity},
        {"1e-50", 0.0f},        {"0.00001e-999", 0.0f}, {"4700", 4700.0f},  {"3.4e38", 3.4e38f},
        {longOne + "e-1000000", 0.0f}, {longFraction + "e1000000", infinity},
        {longOne + "e-100000", 1.0f},  {longFraction + "e100001", 1.0f},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TextToNumber(r.text), r.value) << '"' << r.text.substr(0, 40) << "\" (" << r.text.size() << " characters)";
}

TEST(NumberText, NumberToText)
{
    struct Row {
        float value;
        const char* text;
    };
    const Row rows[] = {
        {50.0f, "50"},           {0.6f, "0.6"},          {2200.0f, "2200"},      {-0.6f, "-0.6"},
        {0.0f, "0"},             {-0.0f, "0"},           {0.87186f, "0.87186"},  {1.0f / 3.0f, "0.3333333"},
        {1e-7f, "0.0000001"},    {1234567.0f, "1234567"}, {12345678.0f, "12345680"},
        {16777215.0f, "16777220"},  // 8 digits ending in 5: half away from zero
        {123456789.0f, "123456800"}, {1e30f, "1000000000000000000000000000000"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(NumberToText(r.value), r.text) << r.value;
}

TEST(NumberText, WithLeadingZeroAndTrimBlanks)
{
    EXPECT_EQ(WithLeadingZero(".5"), "0.5");
    EXPECT_EQ(WithLeadingZero("-.5"), "-.5");
    EXPECT_EQ(WithLeadingZero(" .5"), " .5");
    EXPECT_EQ(WithLeadingZero(""), "");
    EXPECT_EQ(WithLeadingZero("0.5"), "0.5");
    EXPECT_EQ(TrimBlanks("  .5 "), ".5");
    EXPECT_EQ(TrimBlanks("1 2"), "1 2");
    EXPECT_EQ(TrimBlanks("   "), "");
    EXPECT_EQ(TrimBlanks(""), "");
}

TEST(NumberText, Patterns)
{
    struct Row {
        float value;
        const char* pattern;
        const char* text;
    };
    const Row rows[] = {
        {234.6f, "#0", "235"},      {0.4f, "#0", "0"},          {2.5f, "#0", "3"},        {-2.5f, "#0", "-3"},
        {0.5f, "#0", "1"},          {12.0f, "#0.0", "12.0"},    {3.46f, "#0.0", "3.5"},   {0.25f, "#0.0", "0.3"},
        {-0.25f, "#0.0", "-0.3"},   {-0.04f, "#0.0", "-0.0"},    {12.0f, "#0.0#", "12.0"}, {12.3456f, "#0.0#", "12.35"},
        {0.5f, "#0.0#", "0.5"},     {0.125f, "#0.0#", "0.13"},  {-0.125f, "#0.0#", "-0.13"},
        // 2.675 and 5.025 are not floats: the float below them rounds down.
        {2.675f, "#0.0#", "2.67"},  {5.0249996f, "#0.0#", "5.02"}, {5.025f, "#0.0#", "5.03"},
        {8.0f, "#0.00#", "8.00"},   {8.1234f, "#0.00#", "8.123"}, {0.0625f, "#0.00#", "0.063"},
        {12.7323954f, "#0.00#", "12.732"}, {0.6f, "#0.0##", "0.6"}, {0.59795f, "#0.0##", "0.598"},
        {0.82f, "#0.0##", "0.82"},  {0.8f, "#0.0##", "0.8"},    {0.0f, "#0.0##", "0.0"},  {1.0005f, "#0.0##", "1.0"},
        {0.87186f, "#0.0##", "0.872"}, {-0.0005f, "#0.0##", "-0.001"},
        {1e30f, "#0", "1000000015047466219876688855040"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FormatNumber(r.value, r.pattern), r.text) << r.value << " " << r.pattern;
}

}  // namespace
