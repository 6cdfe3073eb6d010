#pragma once

// printf-style conversions for the scripts' format(), independent of the process locale. The
// "'" flag gives the Polish display form: the integer part grouped by threes with U+00A0 and a
// decimal comma, and "—" for a value that is no finite number (NaN, an infinity).

#include <cstdint>
#include <string>
#include <string_view>

namespace zerva {

struct Conversion {
    bool left = false;  // '-'
    bool plus = false;  // '+'
    bool space = false; // ' '
    bool alt = false;   // '#'
    bool zero = false;  // '0'
    bool group = false; // '\''
    int width = 0;
    int precision = -1; // none given
    char letter = 0;
};

// Reads the conversion that starts after a '%' at `pos`; returns the position after it.
// Throws std::invalid_argument naming the conversion when it is not one format() knows.
std::size_t parseConversion(std::string_view format, std::size_t pos, Conversion& conv);

// Whether the conversion takes a whole number (d i x X o c), a real (e E f F g G a A) or text.
bool takesInteger(char conversion);
bool takesReal(char conversion);

std::string formatInteger(const Conversion& conv, std::int64_t value);
std::string formatReal(const Conversion& conv, double value);
// f and F of an exact decimal ("-1234.505", "," read as "."), rounded half away from zero
// without passing through a double. False when the text is not a plain decimal number.
bool formatDecimal(const Conversion& conv, std::string_view text, std::string& out);
// s: width and precision count characters, not bytes.
std::string formatText(const Conversion& conv, std::string_view text);

// The number in Polish display form: the digits before the decimal point grouped by threes
// with U+00A0, the first '.' made a decimal comma.
std::string polishNumber(std::string_view text);

// A number written as text ("12", "-0.5", "1e3", "12,5" with a decimal comma), blanks around
// it allowed. whole is set when it is an integer without a point or exponent.
struct ParsedNumber {
    double real = 0;
    std::int64_t integer = 0;
    bool whole = false;
};
bool parseNumber(std::string_view text, ParsedNumber& number);
// The spellings of a value that is no finite number, as servers write them ("NaN", "Infinity",
// "-Infinity", "inf", in any case, blanks around them allowed).
bool parseNonFinite(std::string_view text, double& value);

} // namespace zerva
