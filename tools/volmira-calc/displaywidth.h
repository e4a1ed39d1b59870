#pragma once
#include <cstddef>
#include <string_view>

class OutputBuffer;

// Columns a UTF-8 text takes in a terminal: two for the wide (CJK) characters,
// one for the others.
std::size_t DisplayWidth(std::string_view text);

// The text followed by blanks up to `width` columns (at least one blank).
void AppendPadded(OutputBuffer& out, std::string_view text, std::size_t width);
