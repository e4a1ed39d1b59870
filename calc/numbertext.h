#pragma once
#include <string>
#include <string_view>

// The only ways a text becomes a number or a number a text.

// Whole text (blanks around it allowed) is sign, digits with at most one point
// (at least one digit), optional exponent.
bool IsNumericText(std::string_view text);
// The number at the start of the text, blanks anywhere ignored; 0 when none.
float TextToNumber(std::string_view text);
// Shortest decimal form with at most 7 significant digits: 50, 0.6, 2200.
std::string NumberToText(float value);
// "0" put in front of a text that starts with ".".
std::string WithLeadingZero(std::string_view text);
// Blanks removed at both ends.
std::string TrimBlanks(std::string_view text);
// A result pattern: "#0", "#0.0", "#0.0#", "#0.00#" or "#0.0##"; rounds the
// exact single-precision value half away from zero.
std::string FormatNumber(float value, std::string_view pattern);
