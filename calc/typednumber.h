#pragma once
#include <string>
#include <string_view>

// Texts of a box while a number is being typed into it, key by key.

// Only the start of a number: a lone sign, a lone point, or a sign and a
// point, with blanks around. Such a text is left as typed until the box is
// read or left.
bool IsUnfinishedNumber(std::string_view text);

// The UTF-8 text with the full-width digits, point, signs and the
// ideographic blank that a Chinese input method types turned into their
// ASCII forms; every other character stays as it is.
std::string WithAsciiNumberForms(std::string_view text);
