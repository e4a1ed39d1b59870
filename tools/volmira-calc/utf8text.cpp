/*
 * Tells well-formed UTF-8 sequences from broken ones, and repairs or shortens text on that basis.
 * LeadOf turns a first byte into a length and a range for the second byte, RightSoFar counts the
 * bytes that fit, and the scanning functions advance by that count. Bytes are read unchecked, so a
 * position passed in must lie inside the text.
 */
#include "utf8text.h"

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

unsigned char Byte(std::string_view text, std::size_t at)
{
    // Where char is signed, bytes from 0x80 up would be negative and fail the range checks.
    return static_cast<unsigned char>(text[at]);
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The allowed range of the second byte after a lead byte (Unicode table 3-7);
// the later ones are always 80 to BF. Length 0 for a byte that leads nothing.
struct Lead {
    std::size_t length;
    unsigned char low;
    unsigned char high;
};

Lead LeadOf(unsigned char byte)
{
    if (byte < 0x80)
        return {1, 0, 0};
    // C0 and C1 are left out: they could only begin overlong forms of ASCII.
    if (byte >= 0xC2 && byte <= 0xDF)
        return {2, 0x80, 0xBF};
    if (byte == 0xE0)
        return {3, 0xA0, 0xBF};
    // ED A0 would begin the surrogates at U+D800, so the second byte stops at 9F.
    if (byte == 0xED)
        return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF)
        return {3, 0x80, 0xBF};
    if (byte == 0xF0)
        return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3)
        return {4, 0x80, 0xBF};
    if (byte == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// Bytes of the sequence at text[at] that are right so far.
std::size_t RightSoFar(std::string_view text, std::size_t at, const Lead& lead)
{
    if (lead.length == 0)
        return 0;
    std::size_t good = 1;
    while (good < lead.length && at + good < text.size()) {
        const unsigned char byte = Byte(text, at + good);
        const bool fits = good == 1 ? byte >= lead.low && byte <= lead.high : IsContinuation(byte);
        if (!fits)
            break;
        ++good;
    }
    return good;
}

}  // namespace

std::size_t Utf8SequenceAt(std::string_view text, std::size_t at)
{
    const Lead lead = LeadOf(Byte(text, at));
    return RightSoFar(text, at, lead) == lead.length ? lead.length : 0;
}

std::size_t Utf8BadPartAt(std::string_view text, std::size_t at)
{
    const std::size_t good = RightSoFar(text, at, LeadOf(Byte(text, at)));
    // E2 82 41 gives 2, so 41 is read afresh; a stray 80 gives 1, which keeps ValidUtf8 moving.
    return good > 0 ? good : 1;
}

bool IsUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceAt(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string ValidUtf8(std::string_view text)
{
    std::string valid;
    valid.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceAt(text, i);
        if (length > 0) {
            valid.append(text.substr(i, length));
            i += length;
        } else {
            valid.append(Replacement);
            i += Utf8BadPartAt(text, i);
        }
    }
    return valid;
}

std::string Echo(std::string_view text)
{
    // Repaired first, since a length of 0 would stall the loop below.
    const std::string valid = ValidUtf8(text);
    // Where the characters that stay before the "…" end, should it be needed.
    std::size_t keep = valid.size();
    std::size_t characters = 0;
    for (std::size_t i = 0; i < valid.size(); i += Utf8SequenceAt(valid, i)) {
        // Notes where the 200th character starts; the cut happens only if a 201st follows, so
        // exactly 200 come back whole.
        if (characters == MaxEchoCharacters - 1)
            keep = i;
        if (characters == MaxEchoCharacters)
            return valid.substr(0, keep) + "…";
        ++characters;
    }
    return valid;
}
