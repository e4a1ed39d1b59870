#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Bytes of the well-formed UTF-8 sequence that starts at text[at], or 0 when
// none starts there (a stray continuation byte, an overlong form, a surrogate,
// a code point past U+10FFFF or a sequence cut short).
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at);

// How many bytes at text[at] (at least one) form the largest start of a
// sequence that could still have been well formed: the part that one U+FFFD
// stands for.
std::size_t Utf8BadPartAt(std::string_view text, std::size_t at);

bool IsUtf8(std::string_view text);

// The text with each bad part replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

// A user's text quoted back in a message: valid UTF-8 and at most
// MaxEchoCharacters characters; a longer one is cut between two characters
// and ends in "…", which counts as one of them.
inline constexpr std::size_t MaxEchoCharacters = 200;
std::string Echo(std::string_view text);
