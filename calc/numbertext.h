#pragma once
#include <string>
#include <string_view>

// The only ways a text becomes a number or a number a text.

// Whole text (blanks around it allowed) is sign, digits with at most one point
// (at least one digit), optional exponent.
bool IsNumericText(std::string_view text);
// The number at the start of the text, blanks anywhere ignored; 0 when none.
float TextToNumber(std::string_view text);
// The same number kept in double, for values that are not stored in a page:
// "0.1" gives the double nearest 0.1, not the float 0.100000001.
double TextToDouble(std::string_view text);
// Shortest decimal form with at most 7 significant digits: 50, 0.6, 2200.
std::string NumberToText(float value);
// Shortest decimal form of a double with at most 15 significant digits, so
// that 0.1 + 0.2 reads 0.3.
std::string DoubleToText(double value);
// The double of a float's shortest decimal text: 0.7f gives 0.7, not
// 0.699999988. A float handed on to double arithmetic goes as this.
double DecimalValue(float value);
// Digits after the point in DoubleToText's text: 0.15 has 2, 1e-7 has 7, 300 has 0.
int DecimalPlaces(double value);
// The value rounded half away from zero to `decimals` places, as the double
// nearest that decimal; unchanged where double has no room for them.
double RoundedToDecimals(double value, int decimals);
// "0" put in front of a text that starts with ".".
std::string WithLeadingZero(std::string_view text);
// Blanks removed at both ends.
std::string TrimBlanks(std::string_view text);
// A result pattern: "#0", "#0.0", "#0.0#", "#0.00#" or "#0.0##"; rounds the
// exact single-precision value half away from zero.
std::string FormatNumber(float value, std::string_view pattern);
// A value with three significant digits in the style of the page's patterns
// (12.3, 1.23, 0.123, 123); "" for a value that is not finite.
std::string ThreeSignificantText(double value);
