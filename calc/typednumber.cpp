/*
 * Helps with text that is still being typed as a number. One function recognises a text that has
 * no digit yet, the other rewrites full-width number characters as ASCII and copies the remaining
 * bytes unchanged.
 */
#include "calc/typednumber.h"

#include "calc/numbertext.h"

namespace {

// U+FF01 .. U+FF5E are the full-width forms of '!' .. '~'.
constexpr char32_t FullWidthFirst = 0xFF01;
constexpr char32_t FullWidthLast = 0xFF5E;
constexpr char32_t IdeographicBlank = 0x3000;

bool IsNumberCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
}

// The code point of a three-byte UTF-8 sequence at text[i], or 0.
char32_t ThreeByteCodePoint(std::string_view text, std::size_t i)
{
    if (i + 2 >= text.size())
        return 0;
    const auto b0 = static_cast<unsigned char>(text[i]);
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    const auto b2 = static_cast<unsigned char>(text[i + 2]);
    // The lead byte must be 1110xxxx and the next two 10xxxxxx. For example EF BC 91 yields F000 +
    // F00 + 11 = U+FF11, the full-width 1.
    if ((b0 & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80)
        return 0;
    return (char32_t(b0 & 0x0F) << 12) | (char32_t(b1 & 0x3F) << 6) | char32_t(b2 & 0x3F);
}

}  // namespace

bool IsUnfinishedNumber(std::string_view text)
{
    const std::string trimmed = TrimBlanks(text);
    std::string_view s = trimmed;
    // One sign and then one point are removed, in that order: "-." leaves nothing and counts as
    // unfinished, while ".-" or "-5" leaves a character and does not.
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
        s.remove_prefix(1);
    if (!s.empty() && s.front() == '.')
        s.remove_prefix(1);
    // Something was there, and nothing but a sign and a point.
    return s.empty() && !trimmed.empty();
}

std::string WithAsciiNumberForms(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t code = ThreeByteCodePoint(text, i);
        char ascii = 0;
        if (code == IdeographicBlank)
            ascii = ' ';
        else if (code >= FullWidthFirst && code <= FullWidthLast &&
                 IsNumberCharacter(static_cast<char>(code - FullWidthFirst + '!')))
            ascii = static_cast<char>(code - FullWidthFirst + '!');
        if (ascii != 0) {
            out += ascii;
            i += 3;
        } else {
            // Copying a single byte is enough, because the continuation bytes that follow fail the
            // lead byte test and are copied in turn.
            out += text[i++];
        }
    }
    return out;
}
