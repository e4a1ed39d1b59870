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

// Values that are not stored in a page keep the digits as typed.
TEST(NumberText, TextToDouble)
{
    struct Row {
        const char* text;
        double value;
    };
    const Row rows[] = {
        {"0.1", 0.1},  {" 0.15 ", 0.15}, {"-0.39", -0.39}, {"2.1", 2.1},   {"1e-7", 1e-7},
        {"1 e 3", 1000.0}, {"12abc", 12.0}, {"", 0.0},     {"1e39", 1e39}, {"1e999", HUGE_VAL},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TextToDouble(r.text), r.value) << '"' << r.text << '"';
    // The page's number is the same text narrowed once.
    for (const char* text : {"0.1", "0.7", "2.1", "4700", "-0.3", "1e39", "3.4028235e38"})
        EXPECT_EQ(TextToNumber(text), static_cast<float>(TextToDouble(text))) << text;
}

TEST(NumberText, ShortestTexts)
{
    struct Row {
        double value;
        const char* text;
        int decimals;
    };
    const Row rows[] = {
        {0.1, "0.1", 1},           {0.1 + 0.2, "0.3", 1},  {0.15, "0.15", 2},        {-0.39, "-0.39", 2},
        {2.1, "2.1", 1},           {300.0, "300", 0},      {1e-7, "0.0000001", 7},   {0.0, "0", 0},
        {1.0 / 3.0, "0.333333333333333", 15},              {123456.789, "123456.789", 3},
        // A float widened to double shows the float's binary digits.
        {static_cast<double>(0.1f), "0.100000001490116", 15},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(DoubleToText(r.value), r.text) << r.text;
        EXPECT_EQ(DecimalPlaces(r.value), r.decimals) << r.text;
    }
}

TEST(NumberText, DecimalValueOfAFloat)
{
    struct Row {
        float value;
        double decimal;
    };
    const Row rows[] = {
        {0.7f, 0.7},    {0.1f, 0.1},       {2.1f, 2.1},     {0.3f, 0.3},       {-0.39f, -0.39},
        {4700.0f, 4700.0}, {1.0f / 3.0f, 0.33333334}, {1e-7f, 1e-7}, {3.4028235e38f, 3.4028235e38}, {0.0f, 0.0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(DecimalValue(r.value), r.decimal) << r.value;
        // The same float comes back: nothing of the value is lost on the way.
        EXPECT_EQ(static_cast<float>(DecimalValue(r.value)), r.value) << r.value;
    }
    EXPECT_TRUE(std::isinf(DecimalValue(std::numeric_limits<float>::infinity())));
}

TEST(NumberText, RoundedToDecimals)
{
    struct Row {
        double value;
        int decimals;
        double rounded;
    };
    const Row rows[] = {
        {0.1 + 2 * 0.1, 1, 0.3},  {0.15 + 8 * 0.03, 2, 0.39}, {0.125, 2, 0.13},  {-0.125, 2, -0.13},
        {2.5, 0, 3.0},            {1234.5678, 2, 1234.57},    {47.000000001, 0, 47.0},
        // No room for the decimals: the value stays as it is.
        {1e17 + 16, 3, 1e17 + 16}, {0.1, -1, 0.1},            {0.1, 23, 0.1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(RoundedToDecimals(r.value, r.decimals), r.rounded) << r.value << " to " << r.decimals;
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
