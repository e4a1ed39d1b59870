/*
 * Checks the conversions between UTF-8 and code page 936 against fixed byte strings. The two
 * strict functions give no value when the input has no exact counterpart, while the lenient
 * decoder puts a question mark for a byte it cannot read and goes on. Valid text must come out the
 * same from both decoders.
 */
#include "settings/codepage936.h"

#include <ostream>

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* name;
    std::string utf8;
    std::string cp936;
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class Cp936Test : public testing::TestWithParam<TextCase> {};

TEST_P(Cp936Test, ConvertsBothWays)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(Utf8ToCp936(c.utf8), c.cp936);
    EXPECT_EQ(Cp936ToUtf8(c.cp936), c.utf8);
    EXPECT_EQ(Cp936ToUtf8Lenient(c.cp936), c.utf8);
}

// The GreekMu literal is split before F because F is a hex digit and would otherwise be taken into
// the \xCC escape. EmbeddedNul passes a length of 3, since a plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    CodePage936, Cp936Test,
    testing::Values(
        TextCase{"Empty", "", ""},
        TextCase{"Series", "1N4000系列", "1N4000\xCF\xB5\xC1\xD0"},
        TextCase{"Custom", "定制", "\xB6\xA8\xD6\xC6"},
        TextCase{"RegulatorCircuit", "桥式整流电容滤波稳压(±)",
                 "\xC7\xC5\xCA\xBD\xD5\xFB\xC1\xF7\xB5\xE7\xC8\xDD\xC2\xCB\xB2\xA8"
                 "\xCE\xC8\xD1\xB9(\xA1\xC0)"},
        TextCase{"GreekMu", "μF", "\xA6\xCC" "F"},
        TextCase{"EmbeddedNul", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(CodePage936, RefusesWhatHasNoForm)
{
    // This is U+00B5; the look-alike Greek letter U+03BC in the GreekMu case does convert.
    EXPECT_EQ(Utf8ToCp936("10µF"), std::nullopt) << "the micro sign is not in code page 936";
    EXPECT_EQ(Utf8ToCp936("\xE5\xAE"), std::nullopt) << "cut UTF-8 sequence";
    EXPECT_EQ(Cp936ToUtf8("\xFF\xFF"), std::nullopt);
    EXPECT_EQ(Cp936ToUtf8("\xB6"), std::nullopt) << "lead byte without its trail byte";
}

struct LenientCase {
    const char* name;
    std::string cp936;
    std::string utf8;
    friend void PrintTo(const LenientCase& c, std::ostream* os) { *os << c.name; }
};

class Cp936LenientTest : public testing::TestWithParam<LenientCase> {};

TEST_P(Cp936LenientTest, ReplacesEachBadByteAndKeepsTheRest)
{
    const LenientCase& c = GetParam();
    const std::string text = Cp936ToUtf8Lenient(c.cp936);
    EXPECT_EQ(text, c.utf8);
    EXPECT_TRUE(Utf8ToCp936(text).has_value()) << "the result must be storable again";
}

// In LeadByteBeforeAscii the space cannot be a trail byte, so 0x81 alone is replaced and the space
// survives.
INSTANTIATE_TEST_SUITE_P(
    CodePage936, Cp936LenientTest,
    testing::Values(
        LenientCase{"BadByteBetweenCharacters", "\xB6\xA8\xFF\xD6\xC6", "定?制"},
        LenientCase{"LoneLeadByteAtEnd", "AB\xB6", "AB?"},
        LenientCase{"LeadByteBeforeAscii", "\x81 x", "? x"},
        LenientCase{"OnlyBadBytes", "\xFF\xFF", "??"}),
    [](const testing::TestParamInfo<LenientCase>& info) { return std::string(info.param.name); });

}  // namespace
