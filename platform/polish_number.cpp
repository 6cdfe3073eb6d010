/*
 * Writes numbers with a decimal comma and grouped thousands by working on strings of decimal
 * digits. A double goes through digitsOf and decimal text through parseDecimal; both give
 * DecimalDigits, which formatDigits rounds and writes by a NumberPattern read from the format.
 * polishDisplayNumber checks its text and builds a format for the same path, while FloatToStr and
 * appendPolishWholeNumber stand apart and write directly. No state is kept between calls.
 */
#include "platform/polish_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tavelon::platform {

std::string FloatToStr(double value) {
    char buffer[64];
    // %g turns to an exponent from 1e15 up and below 0.0001, so 1e15 gives "1e+15". snprintf may
    // follow a locale that already writes a comma, which the loop leaves alone.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text = buffer;
    for (char& c : text)
        if (c == '.')
            c = ',';
    return text == "-0" ? "0" : text;
}

namespace {

// A number as its significant digits: the value is 0.digits x 10^point, negative when told.
struct DecimalDigits {
    bool negative = false;
    std::string digits; // no leading zeros; empty for zero
    // 1234.5 is "12345" with point 4, 0.05 is "5" with point -1; it may exceed the number of
    // digits, as in 1200, "12" with point 4.
    int point = 0;

    bool isZero() const { return digits.empty(); }

    // Keeps `decimals` digits after the decimal point, half away from zero.
    void roundTo(int decimals) {
        // The number of leading digits that survive: 2.675 is "2675" with point 1, so two decimals
        // keep 3, and the dropped "5" lifts "267" to "268".
        const long kept = static_cast<long>(point) + decimals;
        if (kept >= static_cast<long>(digits.size()))
            return;
        // The first digit lies more than one place past the last kept decimal, so the value is
        // below half a unit there: 0.0004 at two decimals. With kept at 0 the first digit still
        // decides, and 0.006 becomes 0.01.
        if (kept < 0) {
            digits.clear();
            return;
        }
        const bool up = digits[static_cast<std::size_t>(kept)] >= '5';
        digits.resize(static_cast<std::size_t>(kept));
        if (up) {
            std::size_t i = digits.size();
            while (i > 0 && digits[i - 1] == '9')
                digits[--i] = '0';
            // Every kept digit was a 9, or none was kept, so a new leading 1 moves the point:
            // 9.995 at two decimals goes from "999" to "1000" with point 2, which is 10.
            if (i == 0) {
                digits.insert(digits.begin(), '1');
                ++point;
            } else {
                ++digits[i - 1];
            }
        }
        trim();
    }

    void trim() {
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        std::size_t lead = 0;
        while (lead < digits.size() && digits[lead] == '0')
            ++lead;
        digits.erase(0, lead);
        // Dropping a leading zero shifts the point to keep the value: "005" with point 1 becomes
        // "5" with point -1. Trailing zeros need no shift.
        point -= static_cast<int>(lead);
        if (digits.empty())
            point = 0;
    }

    // The digit at the given power of ten (0 for units, -1 for tenths).
    char at(int power) const {
        const long index = static_cast<long>(point) - 1 - power;
        return index >= 0 && index < static_cast<long>(digits.size())
                   ? digits[static_cast<std::size_t>(index)]
                   : '0';
    }
};

DecimalDigits digitsOf(double value) {
    DecimalDigits d;
    d.negative = std::signbit(value);
    char buffer[64];
    // 15 significant digits: the shortest form that every double of that many digits keeps.
    // "d.ddddddddddddde+xx", whatever the locale.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                       std::chars_format::scientific, 14);
    const std::string text(buffer, written.ptr);
    const std::size_t e = text.find('e');
    d.digits = text.substr(0, 1) + text.substr(2, e - 2);
    // The exponent counts from after the first digit, point from before it, hence the 1:
    // 1.2345e+03 gives point 4.
    d.point = std::atoi(text.c_str() + e + 1) + 1;
    d.trim();
    return d;
}

bool parseDecimal(std::string_view text, DecimalDigits& d) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        d.negative = text[i++] == '-';
    std::string integer, fraction;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        integer += text[i++];
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            fraction += text[i++];
    }
    // Anything left over, such as an exponent or a blank, refuses the text; "5." and ".5" pass. A
    // refused text may have set d.negative already, so d must then be dropped.
    if (i != text.size() || (integer.empty() && fraction.empty()))
        return false;
    d.digits = integer + fraction;
    d.point = static_cast<int>(integer.size());
    d.trim();
    return true;
}

// One section of a format, read.
struct NumberPattern {
    std::string prefix;
    std::string suffix;
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
    bool empty = true; // no text at all
};

NumberPattern readPattern(std::string_view section) {
    NumberPattern p;
    p.empty = section.empty();
    bool seenDigit = false;
    bool inDecimals = false;
    auto literal = [&](std::string_view text) { (seenDigit ? p.suffix : p.prefix) += text; };
    for (std::size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        if (c == '\'' || c == '"') {
            const std::size_t close = section.find(c, i + 1);
            // An unclosed quote runs to the end of the section.
            const std::size_t end = close == std::string_view::npos ? section.size() : close;
            literal(section.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '0' || c == '#') {
            seenDigit = true;
            if (inDecimals) {
                ++p.maxDecimals;
                // A 0 makes every decimal up to its place required: "0.#0" always writes two.
                if (c == '0')
                    p.minDecimals = p.maxDecimals;
            } else if (c == '0') {
                ++p.minInteger;
            }
        } else if (c == '.' && !inDecimals) {
            inDecimals = true;
        } else if (c == ',') {
            p.grouping = true;
        } else {
            literal(section.substr(i, 1));
        }
    }
    return p;
}

// The sections between ";" that stand outside quotes.
std::vector<std::string_view> sectionsOf(std::string_view format) {
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last section has no ";" after it, so even an empty format gives one section and
    // sections[0] exists.
    sections.push_back(format.substr(start));
    return sections;
}

// The magnitude of the rounded number as the pattern writes it.
std::string writeDigits(const DecimalDigits& d, const NumberPattern& p) {
    // With point and minInteger both at 0 no whole digit is written: 0.5 in "#.#" gives ",5".
    std::string out;
    // The number's own digits, and zeros in front of them where the pattern asks for more.
    for (int power = std::max(d.point, p.minInteger) - 1; power >= 0; --power) {
        out += d.at(power);
        if (p.grouping && power > 0 && power % 3 == 0)
            out += "\xC2\xA0";
    }
    int decimals = p.maxDecimals;
    while (decimals > p.minDecimals && d.at(-decimals) == '0')
        --decimals;
    if (decimals > 0) {
        out += ',';
        for (int k = 1; k <= decimals; ++k)
            out += d.at(-k);
    }
    return out;
}

std::string formatDigits(std::string_view format, DecimalDigits d) {
    const std::vector<std::string_view> sections = sectionsOf(format);
    const NumberPattern positive = readPattern(sections[0]);
    NumberPattern pattern = positive;
    bool ownSign = false;
    if (d.negative && !d.isZero() && sections.size() > 1) {
        NumberPattern negative = readPattern(sections[1]);
        if (!negative.empty) {
            pattern = std::move(negative);
            ownSign = true;
        }
    }
    // The section is picked by the sign before rounding and rounds with its own decimals; only
    // then is zero known, so -0.001 in "0.00" loses its minus and gives "0,00".
    d.roundTo(pattern.maxDecimals);
    if (d.isZero()) {
        // Nothing is left to be negative.
        NumberPattern zero = sections.size() > 2 ? readPattern(sections[2]) : NumberPattern();
        pattern = zero.empty ? positive : std::move(zero);
        ownSign = false;
        d.negative = false;
    }
    const std::string sign = d.negative && !ownSign ? "-" : "";
    return sign + pattern.prefix + writeDigits(d, pattern) + pattern.suffix;
}

} // namespace

std::string FormatFloat(std::string_view format, double value) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (format.empty())
        return FloatToStr(value);
    return formatDigits(format, digitsOf(value));
}

std::string FormatDecimal(std::string_view format, std::string_view decimal) {
    DecimalDigits d;
    if (!parseDecimal(decimal, d))
        return std::string(decimal);
    if (format.empty()) {
        std::string text(decimal);
        std::replace(text.begin(), text.end(), '.', ',');
        return text;
    }
    return formatDigits(format, d);
}

std::string polishDisplayNumber(std::string_view storedNumber) {
    // Only the stored form itself: digits, and "." only between digits.
    std::string_view text = storedNumber;
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto digitsOnly = [](std::string_view part) {
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // Stricter than parseDecimal: "+5", ".5" and "5." come back as they are.
    if (whole.empty() || !digitsOnly(whole) || !digitsOnly(decimals) ||
        (point != std::string_view::npos && decimals.empty()))
        return std::string(storedNumber);
    // The decimals are kept as given: a format with that many.
    // Appended, not added to a literal: GCC 12 at -O3 sees an overlap in "." + a temporary.
    std::string format = ",0";
    if (!decimals.empty()) {
        // "12.50" builds ",0.00"; with as many decimals as given, formatDigits has nothing to
        // round.
        format += '.';
        format.append(decimals.size(), '0');
    }
    return FormatDecimal(format, storedNumber);
}

void appendPolishWholeNumber(std::string& out, std::int64_t number) {
    // 19 digits, 6 no-break spaces of two bytes and the sign, written backwards.
    char buffer[40];
    char* at = buffer + sizeof buffer;
    // Negating in unsigned arithmetic also holds for the smallest int64, whose magnitude 2^63 does
    // not fit int64.
    std::uint64_t magnitude = number < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(number)
                                         : static_cast<std::uint64_t>(number);
    int written = 0;
    do {
        // The separator goes in only when another digit follows, so 123 gets none and 1234 gets
        // one. Its two bytes go in reverse because the buffer fills from the end.
        if (written > 0 && written % 3 == 0) {
            *--at = '\xA0';
            *--at = '\xC2';
        }
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++written;
    } while (magnitude > 0);
    if (number < 0)
        *--at = '-';
    out.append(at, static_cast<std::size_t>(buffer + sizeof buffer - at));
}

} // namespace tavelon::platform
