/*
 * Reads numbers from text and writes them by printf-style conversions, optionally in Polish form
 * with grouped thousands and a decimal comma. parseConversion fills a Conversion from a format
 * string, and the format functions then apply it to an integer, a double, a decimal kept as text,
 * or plain text. Where C's own result will do, snprintf makes all of it; where grouping or a sign
 * rule changes the text, snprintf or digit arithmetic gives bare digits, and the sign, grouping
 * and padding are added here in that form. Padding comes last because grouping lengthens the text.
 */
#include "engine/text_format.h"
#include "platform/sql_text.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>
#include <stdexcept>
#include <vector>

namespace zerva {

namespace {

// Two bytes in UTF-8 but a single character, so a grouped number has more bytes than characters;
// pad() counts the latter.
constexpr std::string_view noBreakSpace = "\xC2\xA0";

// snprintf with "." decimals whatever the process locale says; for this thread only.
class CNumbers {
public:
    CNumbers()
        : c_(::newlocale(LC_ALL_MASK, "C", locale_t{}))
        , previous_(c_ ? ::uselocale(c_) : locale_t{}) {}
    ~CNumbers() {
        // The previous locale goes back in place before the new one is freed, as a locale must not
        // be freed while the thread still uses it.
        if (c_) {
            ::uselocale(previous_);
            ::freelocale(c_);
        }
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    locale_t c_;
    locale_t previous_;
};

template <typename... Args>
std::string cFormat(const std::string& format, Args... args) {
    // Stays alive across both snprintf calls, so the length measured by the first holds for the
    // second. The arguments must match the format in type and number; nothing here checks that.
    CNumbers numbers;
    int length = std::snprintf(nullptr, 0, format.c_str(), args...);
    if (length < 0)
        throw std::invalid_argument("format: cannot convert '" + format + "'");
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::snprintf(buffer.data(), buffer.size(), format.c_str(), args...);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

// The same conversion for snprintf; without the width and the padding flags when `bare`.
std::string cConversion(const Conversion& conv, bool bare, const char* lengthModifier = "") {
    // The grouping flag is left out, since polishNumber does that work. Left-aligned with width 8,
    // precision 2 and 'f', this gives "%-8.2f", or "%.2f" when bare.
    std::string s = "%";
    if (!bare && conv.left)
        s += '-';
    if (conv.plus)
        s += '+';
    if (conv.space)
        s += ' ';
    if (conv.alt)
        s += '#';
    if (!bare && conv.zero)
        s += '0';
    if (!bare && conv.width > 0)
        s += std::to_string(conv.width);
    if (conv.precision >= 0)
        s += "." + std::to_string(conv.precision);
    s += lengthModifier;
    s += conv.letter;
    return s;
}

bool isSign(char c) {
    return c == '-' || c == '+' || c == ' ';
}

// Pads to the width in characters: spaces on the left (right with '-'), or zeros after the
// sign with '0'.
std::string pad(const Conversion& conv, std::string body, bool zerosAllowed) {
    // "1 234,50" is 8 characters but 9 bytes, so a byte count would pad it one short. Text already
    // at or over the width is never cut.
    std::size_t count = tavelon::platform::characterCount(body);
    if (conv.width <= 0 || count >= static_cast<std::size_t>(conv.width))
        return body;
    std::size_t fill = static_cast<std::size_t>(conv.width) - count;
    if (conv.left)
        return body + std::string(fill, ' ');
    // '-' has been dealt with above and so overrides '0', as in C. With width 5, "-5" becomes
    // "-0005".
    if (conv.zero && zerosAllowed) {
        std::size_t at = !body.empty() && isSign(body[0]) ? 1 : 0;
        return body.insert(at, fill, '0');
    }
    return std::string(fill, ' ') + body;
}

// Sign, the fixed digits ("1234.50"), the '#' point, grouping and padding.
std::string assembleFixed(const Conversion& conv, bool negative, std::string digits) {
    // digits comes without a sign. Looking at it after rounding catches values such as -0.004 with
    // two decimals, whose digits are all zero by now.
    if (digits.find_first_not_of("0.") == std::string::npos)
        negative = false; // no "-0.00"
    // Added before grouping, so that polishNumber turns this point into a comma as well.
    if (conv.alt && conv.precision == 0)
        digits += '.';
    if (conv.group)
        digits = polishNumber(digits);
    std::string sign = negative ? "-" : conv.plus ? "+" : conv.space ? " " : "";
    return pad(conv, sign + digits, true);
}

// Adds one to a string of decimal digits.
void increment(std::string& digits) {
    // Carries from the right: "199" becomes "200", and "999" grows to "1000", so a caller must
    // allow for one digit more.
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool parseNonFinite(std::string_view text, double& value) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    std::size_t last = text.find_last_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return false;
    std::string_view word = text.substr(first, last - first + 1);
    // from_chars takes a leading '-' but no '+'.
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    double parsed = 0;
    auto result = std::from_chars(word.data(), word.data() + word.size(), parsed);
    // Only infinity and NaN get through. A finite number is refused, and so is one too large for a
    // double, which from_chars reports as an error. value is left alone unless the result is true.
    if (result.ec != std::errc() || result.ptr != word.data() + word.size() ||
        std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool parseNumber(std::string_view text, ParsedNumber& number) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    std::size_t last = text.find_last_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return false;
    std::string s(text.substr(first, last - first + 1));
    // A decimal comma is read as a point, so "1,234" is 1.234 and not a grouped thousand.
    for (char& c : s)
        if (c == ',')
            c = '.';
    const char* begin = s.c_str();
    const char* end = begin + s.size();
    if (*begin == '+')
        ++begin;
    number = ParsedNumber{};
    // The integer is tried first to keep large whole numbers exact. For "12.5" it stops at the
    // point with 12 already stored, so number.integer means something only when whole is set.
    // Digits too many for the integer are read as a double instead.
    auto whole = std::from_chars(begin, end, number.integer);
    if (whole.ec == std::errc() && whole.ptr == end) {
        number.whole = true;
        number.real = static_cast<double>(number.integer);
        return true;
    }
    auto real = std::from_chars(begin, end, number.real);
    return real.ec == std::errc() && real.ptr == end && std::isfinite(number.real);
}

std::size_t parseConversion(std::string_view format, std::size_t pos, Conversion& conv) {
    // pos is the place just after '%'. Flags are only ever set and the precision is written only
    // when there is a '.', so conv has to arrive fresh, with a negative precision standing for
    // none.
    std::size_t start = pos;
    auto invalid = [&] {
        // pos is read when the error is made, so the message ends at the offending character: a
        // width of three digits in "%123d" is reported as '%123'.
        std::size_t end = pos < format.size() ? pos + 1 : pos;
        return std::invalid_argument("invalid conversion '%" +
                                     std::string(format.substr(start, end - start)) +
                                     "' to 'format'");
    };
    for (; pos < format.size(); ++pos) {
        char c = format[pos];
        if (c == '-')
            conv.left = true;
        else if (c == '+')
            conv.plus = true;
        else if (c == ' ')
            conv.space = true;
        else if (c == '#')
            conv.alt = true;
        else if (c == '0')
            conv.zero = true;
        else if (c == '\'')
            conv.group = true;
        else
            break;
    }
    auto number = [&](int& target) {
        int digits = 0;
        // Setting the target to 0 first makes a '.' without digits mean precision 0, as in C. A
        // leading 0 never reaches the width, having been taken as a flag: "05d" is the zero flag
        // and width 5.
        target = 0;
        while (pos < format.size() && isDigit(format[pos])) {
            if (++digits > 2)
                throw invalid();
            target = target * 10 + (format[pos++] - '0');
        }
    };
    number(conv.width);
    if (pos < format.size() && format[pos] == '.') {
        ++pos;
        number(conv.precision);
    }
    if (pos >= format.size())
        throw invalid();
    char c = format[pos];
    if (!takesInteger(c) && !takesReal(c) && c != 's')
        throw invalid();
    conv.letter = c;
    return pos + 1;
}

bool takesInteger(char c) {
    // 'c' belongs here because formatInteger writes the value as one byte.
    return c == 'd' || c == 'i' || c == 'x' || c == 'X' || c == 'o' || c == 'c';
}

bool takesReal(char c) {
    return c == 'e' || c == 'E' || c == 'f' || c == 'F' || c == 'g' || c == 'G' || c == 'a' ||
           c == 'A';
}

std::string formatInteger(const Conversion& conv, std::int64_t value) {
    if (conv.letter == 'c')
        return pad(conv, std::string(1, static_cast<char>(value)), false);
    long long v = value;
    bool decimal = conv.letter == 'd' || conv.letter == 'i';
    // C can do the whole job here, width included. Hexadecimal and octal digits are not grouped.
    if (!conv.group || !decimal)
        return cFormat(cConversion(conv, false, "ll"), v);
    // C pads zeros only without a precision.
    return pad(conv, polishNumber(cFormat(cConversion(conv, true, "ll"), v)), conv.precision < 0);
}

std::string formatReal(const Conversion& conv, double value) {
    // A reader of the display form sees that there is no number, not "nan" or "inf".
    if (conv.group && !std::isfinite(value))
        return pad(conv, "\u2014", false);
    // The absolute value is converted and the sign left to assembleFixed, which drops it when the
    // digits round to zero. A missing precision means 6, as in C.
    bool fixed = conv.letter == 'f' || conv.letter == 'F';
    if (fixed && std::isfinite(value)) {
        int precision = conv.precision < 0 ? 6 : conv.precision;
        std::string digits = cFormat(std::string("%.*f"), precision, std::fabs(value));
        return assembleFixed(conv, std::signbit(value), digits);
    }
    bool groupable = conv.letter != 'a' && conv.letter != 'A';
    if (!conv.group || !groupable || !std::isfinite(value))
        return cFormat(cConversion(conv, false), value);
    // The bare conversion keeps the '+' and space flags, so the sign is already in the text and
    // pad() puts any zeros after it.
    return pad(conv, polishNumber(cFormat(cConversion(conv, true), value)), true);
}

// Works on the digits themselves, so no precision is lost to a double. False means another
// conversion letter or text that is not a plain decimal, such as one with an exponent; out is then
// untouched.
bool formatDecimal(const Conversion& conv, std::string_view text, std::string& out) {
    if (conv.letter != 'f' && conv.letter != 'F')
        return false;
    std::size_t first = text.find_first_not_of(" \t");
    std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string_view::npos)
        return false;
    text = text.substr(first, last - first + 1);
    bool negative = false;
    std::size_t i = 0;
    if (text[i] == '-' || text[i] == '+')
        negative = text[i++] == '-';
    std::string whole, fraction;
    while (i < text.size() && isDigit(text[i]))
        whole += text[i++];
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            fraction += text[i++];
    }
    if (i != text.size() || (whole.empty() && fraction.empty()))
        return false;
    // Drops leading zeros but leaves at least one digit, so "007" becomes "7" and ".5" gets the
    // whole part "0".
    std::size_t nonZero = whole.find_first_not_of('0');
    whole = nonZero == std::string::npos ? "0" : whole.substr(nonZero);

    std::size_t precision = conv.precision < 0 ? 6 : static_cast<std::size_t>(conv.precision);
    if (fraction.size() > precision) {
        // The first dropped digit decides, so halves round away from zero: "2.675" with two
        // decimals gives 2.68.
        bool up = fraction[precision] >= '5';
        fraction.resize(precision);
        if (up) {
            // Rounding may carry into the whole part, so both are incremented as one number and
            // split again from the right. "9.995" with two decimals goes from "999" to "1000",
            // then to "10" and "00".
            std::string all = whole + fraction;
            increment(all);
            whole = all.substr(0, all.size() - precision);
            fraction = all.substr(all.size() - precision);
        }
    } else {
        fraction.append(precision - fraction.size(), '0');
    }
    out = assembleFixed(conv, negative, precision > 0 ? whole + "." + fraction : whole);
    return true;
}

std::string formatText(const Conversion& conv, std::string_view text) {
    if (conv.precision >= 0) {
        std::size_t count = 0;
        std::size_t i = 0;
        for (; i < text.size(); ++i) {
            // Counts the bytes that start a character, skipping UTF-8 continuation bytes, and
            // stops at the first character too many, so none is cut in half. Precision 2 keeps the
            // first 4 bytes of "żółw".
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 &&
                count++ == static_cast<std::size_t>(conv.precision))
                break;
        }
        text = text.substr(0, i);
    }
    return pad(conv, std::string(text), false);
}

std::string polishNumber(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && !isDigit(text[start]))
        ++start;
    std::size_t end = start;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    std::string out(text.substr(0, start));
    for (std::size_t i = start; i < end; ++i) {
        // Groups are counted from the end of the whole part, and no separator precedes the first
        // digit: "-1234567.5" becomes "-1 234 567,5". Digits after the point stay ungrouped.
        if (i > start && (end - i) % 3 == 0)
            out += noBreakSpace;
        out += text[i];
    }
    std::string rest(text.substr(end));
    if (!rest.empty() && rest[0] == '.')
        rest[0] = ',';
    return out + rest;
}

} // namespace zerva
