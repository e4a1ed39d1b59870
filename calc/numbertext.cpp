#include "calc/numbertext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "calc/calculationoutcome.h"
#include "calc/singleprecision.h"

namespace {

constexpr char Blank = ' ';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits of a non-negative whole double, exactly.
void AppendWholeDigits(std::string& out, double whole)
{
    char buffer[64];
    std::to_chars_result written{};
    if (whole < 1e18)
        written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint64_t>(whole));
    else
        written = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
    out.append(buffer, written.ptr);
}

std::string NonFiniteText(float value)
{
    if (std::isnan(value))
        return "nan";
    return value < 0.0f ? "-inf" : "inf";
}

// A decimal number as significant digits and the power of ten of the first one.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// Positional text of a decimal (no exponent form, no trailing zeros after the point).
std::string Positional(bool negative, const Decimal& d)
{
    std::string text;
    if (negative)
        text += '-';
    const int count = static_cast<int>(d.digits.size());
    if (d.exponent < 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        text += d.digits;
    } else if (d.exponent + 1 >= count) {
        text += d.digits;
        text.append(static_cast<std::size_t>(d.exponent + 1 - count), '0');
    } else {
        text.append(d.digits, 0, static_cast<std::size_t>(d.exponent + 1));
        text += '.';
        text.append(d.digits, static_cast<std::size_t>(d.exponent + 1));
    }
    return text;
}

// Reads "d.ddde±xx" as written by to_chars in scientific form.
Decimal FromScientific(std::string_view text)
{
    Decimal d;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != 'e'; ++i)
        if (IsDigit(text[i]))
            d.digits += text[i];
    if (i < text.size()) {
        std::string_view exponent = text.substr(i + 1);
        if (!exponent.empty() && exponent.front() == '+')
            exponent.remove_prefix(1);
        std::from_chars(exponent.data(), exponent.data() + exponent.size(), d.exponent);
    }
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// The exact value of a positive float rounded half away from zero to `count`
// significant digits.
Decimal RoundedSignificant(float magnitude, int count)
{
    // Every float is exact with 149 decimals.
    char buffer[200];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(magnitude),
                                       std::chars_format::fixed, 149);
    const std::string_view exact(buffer, static_cast<std::size_t>(written.ptr - buffer));
    const std::size_t point = exact.find('.');
    std::string all;  // every digit, without the point
    all.reserve(exact.size());
    for (char c : exact)
        if (c != '.')
            all += c;
    const std::size_t first = all.find_first_not_of('0');
    Decimal d;
    d.exponent = static_cast<int>(point) - static_cast<int>(first) - 1;
    std::string kept = all.substr(first, static_cast<std::size_t>(count));
    const std::size_t next = first + static_cast<std::size_t>(count);
    if (next < all.size() && all[next] >= '5') {
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0 && kept[static_cast<std::size_t>(i)] == '9'; --i)
            kept[static_cast<std::size_t>(i)] = '0';
        if (i >= 0) {
            ++kept[static_cast<std::size_t>(i)];
        } else {
            kept.insert(kept.begin(), '1');
            kept.pop_back();
            ++d.exponent;
        }
    }
    while (kept.size() > 1 && kept.back() == '0')
        kept.pop_back();
    d.digits = kept;
    return d;
}

// The powers of ten that double holds exactly; a float times one of the
// first 13 is exact in double as well.
constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int MostExactDecimals = 22;
constexpr int FloatPatternDecimals = 12;

// The value's significant digits as to_chars writes them: with no precision
// the shortest text that reads back as the value, else that many digits
// after the first.
template <typename Number, typename... Precision>
Decimal ScientificDecimal(Number magnitude, Precision... precision)
{
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, precision...);
    return FromScientific(std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer)));
}

// A double's shortest digits, cut to 15 significant ones: beyond those lies
// only the noise of binary arithmetic.
Decimal DoubleDecimal(double magnitude)
{
    const Decimal shortest = ScientificDecimal(magnitude);
    return shortest.digits.size() > 15 ? ScientificDecimal(magnitude, 14) : shortest;
}

}  // namespace

std::string TrimBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(Blank);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(Blank);
    return std::string(text.substr(first, last - first + 1));
}

std::string WithLeadingZero(std::string_view text)
{
    if (!text.empty() && text.front() == '.')
        return "0" + std::string(text);
    return std::string(text);
}

bool IsNumericText(std::string_view text)
{
    const std::string trimmed = TrimBlanks(text);
    std::string_view s = trimmed;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i)
        ++digits;
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && IsDigit(s[i]); ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        for (; i < s.size() && IsDigit(s[i]); ++i)
            ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    return i == s.size();
}

float TextToNumber(std::string_view text)
{
    return RoundToSingle(TextToDouble(text));
}

double TextToDouble(std::string_view text)
{
    constexpr long long ExponentCap = 1'000'000'000'000'000LL;
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != Blank)
            s += c;

    // The longest start of s that is a number: sign, digits, point, digits,
    // exponent.
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    const std::size_t wholeStart = i;
    while (i < s.size() && IsDigit(s[i]))
        ++i;
    const std::string_view whole(s.data() + wholeStart, i - wholeStart);
    std::string_view fraction;
    if (i < s.size() && s[i] == '.') {
        const std::size_t fractionStart = ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
        fraction = std::string_view(s.data() + fractionStart, i - fractionStart);
    }
    if (whole.empty() && fraction.empty())
        return 0.0;
    std::string_view exponent;  // digits with their sign
    long long exponentValue = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        const std::size_t digitsStart = j;
        for (; j < s.size() && IsDigit(s[j]); ++j)
            // Saturates far beyond any mantissa a text can hold, so the sum
            // with the mantissa's own power below still has the right sign.
            if (exponentValue < ExponentCap)
                exponentValue = exponentValue * 10 + (s[j] - '0');
        if (j > digitsStart) {
            exponent = std::string_view(s.data() + i + 1, j - i - 1);
            if (exponent.front() == '-')
                exponentValue = -exponentValue;
        } else {
            exponentValue = 0;
        }
    }

    std::string number(whole);
    number += '.';
    number += fraction;
    if (!exponent.empty()) {
        number += 'e';
        number += exponent.front() == '+' ? exponent.substr(1) : exponent;
    }
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond double: an overflow when the first significant digit stands
        // at a power of ten of at least 0, else an underflow.
        const std::size_t firstWhole = whole.find_first_not_of('0');
        const std::size_t firstFraction = fraction.find_first_not_of('0');
        long long power = 0;
        if (firstWhole != std::string_view::npos)
            power = static_cast<long long>(whole.size() - firstWhole) - 1;
        else if (firstFraction != std::string_view::npos)
            power = -static_cast<long long>(firstFraction) - 1;
        value = power + exponentValue >= 0 ? HUGE_VAL : 0.0;
    }
    return negative ? -value : value;
}

std::string NumberToText(float value)
{
    if (!std::isfinite(value))
        return NonFiniteText(value);
    if (value == 0.0f)
        return "0";
    const bool negative = value < 0.0f;
    const float magnitude = std::fabs(value);
    // More than 7 significant digits are cut to 7.
    Decimal shortest = ScientificDecimal(magnitude);
    if (shortest.digits.size() > 7)
        shortest = RoundedSignificant(magnitude, 7);
    return Positional(negative, shortest);
}

std::string DoubleToText(double value)
{
    if (!std::isfinite(value))
        return NonFiniteText(static_cast<float>(value));
    if (value == 0.0)
        return "0";
    return Positional(value < 0.0, DoubleDecimal(std::fabs(value)));
}

double DecimalValue(float value)
{
    if (!std::isfinite(value))
        return value;
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double decimal = 0.0;
    std::from_chars(buffer, written.ptr, decimal);
    return decimal;
}

int DecimalPlaces(double value)
{
    if (!std::isfinite(value) || value == 0.0)
        return 0;
    const Decimal d = DoubleDecimal(std::fabs(value));
    return std::max(0, static_cast<int>(d.digits.size()) - 1 - d.exponent);
}

double RoundedToDecimals(double value, int decimals)
{
    if (decimals < 0 || decimals > MostExactDecimals)
        return value;
    const double power = PowersOfTen[decimals];
    const double scaled = value * power;
    // Past 2^53 a double has no digits after the point left to round.
    if (!(std::fabs(scaled) < 9007199254740992.0))
        return value;
    // Both parts exact, so the division gives the double nearest the decimal.
    return std::round(scaled) / power;
}

std::string FormatNumber(float value, std::string_view pattern)
{
    if (!std::isfinite(value))
        return NonFiniteText(value);
    // "#…0…[.0…#…]": '0' digits always shown, '#' decimals only when not a
    // trailing zero.
    int wholeDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool afterPoint = false;
    for (char c : pattern) {
        if (c == '.') {
            afterPoint = true;
        } else if (!afterPoint) {
            if (c == '0')
                ++wholeDigits;
        } else if (c == '0' || c == '#') {
            ++maxDecimals;
            if (c == '0')
                minDecimals = maxDecimals;
        }
    }
    if (maxDecimals > FloatPatternDecimals)
        maxDecimals = FloatPatternDecimals;
    if (minDecimals > maxDecimals)
        minDecimals = maxDecimals;

    // Scaling a float by 10^n (n ≤ 12) is exact in double, so round() sees the
    // exact value and breaks ties away from zero.
    const double scaled = std::round(std::fabs(static_cast<double>(value)) * PowersOfTen[maxDecimals]);
    std::string digits;
    AppendWholeDigits(digits, scaled);
    const std::size_t needed = static_cast<std::size_t>(maxDecimals + (wholeDigits > 0 ? wholeDigits : 0));
    if (digits.size() < needed)
        digits.insert(0, needed - digits.size(), '0');

    // A negative value keeps its sign even where it rounds to zero.
    std::string text;
    if (value < 0.0f)
        text += '-';
    const std::size_t wholeCount = digits.size() - static_cast<std::size_t>(maxDecimals);
    text.append(digits, 0, wholeCount);
    if (maxDecimals > 0) {
        std::string decimals = digits.substr(wholeCount);
        while (static_cast<int>(decimals.size()) > minDecimals && decimals.back() == '0')
            decimals.pop_back();
        if (!decimals.empty()) {
            text += '.';
            text += decimals;
        }
    }
    return text;
}

ResultValue ShownResult(float value, std::string_view pattern, std::string_view prefix)
{
    std::string text(prefix);
    text += FormatNumber(value, pattern);
    return ResultValue{value, std::move(text)};
}

std::string ThreeSignificantText(double value)
{
    if (!std::isfinite(value))
        return {};
    const double size = std::abs(value);
    const char* pattern = "#0";
    if (size == 0)
        pattern = "#0";
    else if (size < 0.0001) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3g", value);
        return text;
    } else if (size < 0.001)
        pattern = "#0.000000";
    else if (size < 0.01)
        pattern = "#0.00000";
    else if (size < 0.1)
        pattern = "#0.0000";
    else if (size < 1)
        pattern = "#0.000";
    else if (size < 10)
        pattern = "#0.00";
    else if (size < 100)
        pattern = "#0.0";
    return FormatNumber(static_cast<float>(value), pattern);
}
