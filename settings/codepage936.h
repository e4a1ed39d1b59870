#pragma once
#include <optional>
#include <string>
#include <string_view>

// Code page 936 exists only in the bytes of the program's files.
std::optional<std::string> Utf8ToCp936(std::string_view utf8);
std::optional<std::string> Cp936ToUtf8(std::string_view cp936);
// For texts that must never make a read fail: every byte that starts no valid
// code page 936 character becomes "?", the rest is converted as usual. The
// result always has a code page 936 form again, so the record stays saveable.
std::string Cp936ToUtf8Lenient(std::string_view cp936);
