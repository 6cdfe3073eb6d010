#include "tsysutils.h"

#include "platform/utf8_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <vector>

namespace tavelon::kestrel {

namespace {

char32_t lower(char32_t c) {
    return static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
}

char32_t upper(char32_t c) {
    return static_cast<char32_t>(std::towupper(static_cast<wint_t>(c)));
}

// Place of a character in the Polish alphabet: each Polish letter right after its base letter.
unsigned long sortKey(char32_t c) {
    c = lower(c);
    switch (c) {
    case U'ą':
        return ('a' << 2) + 1;
    case U'ć':
        return ('c' << 2) + 1;
    case U'ę':
        return ('e' << 2) + 1;
    case U'ł':
        return ('l' << 2) + 1;
    case U'ń':
        return ('n' << 2) + 1;
    case U'ó':
        return ('o' << 2) + 1;
    case U'ś':
        return ('s' << 2) + 1;
    case U'ź':
        return ('z' << 2) + 1;
    case U'ż':
        return ('z' << 2) + 2;
    default:
        return static_cast<unsigned long>(c) << 2;
    }
}

std::string twoDigits(int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

} // namespace

char32_t nextCharacter(std::string_view text, std::size_t& i) {
    char32_t c = 0;
    if (const std::size_t length = platform::utf8CharacterLength(text, i, &c)) {
        i += length;
        return c;
    }
    return static_cast<unsigned char>(text[i++]);
}

void appendCharacter(std::string& text, char32_t c) {
    platform::appendUtf8(text, c);
}

bool isValidUtf8(std::string_view text) {
    return platform::isValidUtf8(text);
}

bool SameText(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (lower(nextCharacter(a, i)) != lower(nextCharacter(b, j)))
            return false;
    return i == a.size() && j == b.size();
}

std::string AnsiUpperCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        appendCharacter(out, upper(nextCharacter(text, i)));
    return out;
}

int AnsiCompareText(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const unsigned long ka = sortKey(nextCharacter(a, i));
        const unsigned long kb = sortKey(nextCharacter(b, j));
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

std::string FloatToStr(double value) {
    char buffer[64];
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
    int point = 0;

    bool isZero() const { return digits.empty(); }

    // Keeps `decimals` digits after the decimal point, half away from zero.
    void roundTo(int decimals) {
        const long kept = static_cast<long>(point) + decimals;
        if (kept >= static_cast<long>(digits.size()))
            return;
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
            const std::size_t end = close == std::string_view::npos ? section.size() : close;
            literal(section.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '0' || c == '#') {
            seenDigit = true;
            if (inDecimals) {
                ++p.maxDecimals;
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
    sections.push_back(format.substr(start));
    return sections;
}

// The magnitude of the rounded number as the pattern writes it.
std::string writeDigits(const DecimalDigits& d, const NumberPattern& p) {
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
    if (whole.empty() || !digitsOnly(whole) || !digitsOnly(decimals) ||
        (point != std::string_view::npos && decimals.empty()))
        return std::string(storedNumber);
    // The decimals are kept as given: a format with that many.
    std::string format = ",0";
    if (!decimals.empty())
        format += "." + std::string(decimals.size(), '0');
    return FormatDecimal(format, storedNumber);
}

std::string DateToStr(const TDateTime& value) {
    return FormatDateTime("yyyy-mm-dd", value, '-');
}

std::string TimeToStr(const TDateTime& value) {
    return FormatDateTime("hh:nn:ss", value);
}

std::string DateTimeToStr(const TDateTime& value) {
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", value, '-');
}

namespace {

// Reads between min and max digits at pos.
bool readDigits(std::string_view text, std::size_t& pos, std::size_t min, std::size_t max,
                int& out) {
    std::size_t count = 0;
    out = 0;
    while (pos < text.size() && count < max && text[pos] >= '0' && text[pos] <= '9') {
        out = out * 10 + (text[pos] - '0');
        ++pos;
        ++count;
    }
    return count >= min;
}

bool readChar(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// hh:nn[:ss[.z]] from pos to the end of the text.
TDateTime readTime(std::string_view text, std::size_t pos) {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    if (!readDigits(text, pos, 1, 2, hour) || !readChar(text, pos, ':') ||
        !readDigits(text, pos, 2, 2, minute))
        return {};
    if (readChar(text, pos, ':')) {
        if (!readDigits(text, pos, 2, 2, second))
            return {};
        if (readChar(text, pos, '.')) {
            const std::size_t start = pos;
            if (!readDigits(text, pos, 1, 3, millisecond))
                return {};
            for (std::size_t k = pos - start; k < 3; ++k)
                millisecond *= 10;
        }
    }
    return pos == text.size() ? TDateTime::fromTime(hour, minute, second, millisecond)
                              : TDateTime();
}

} // namespace

std::string storedDate(const TDateTime& value) {
    return FormatDateTime("yyyy-mm-dd", value, '-');
}

std::string storedTime(const TDateTime& value) {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    value.decodeTime(hour, minute, second, millisecond);
    return FormatDateTime(millisecond ? "hh:nn:ss.zzz" : "hh:nn:ss", value);
}

std::string storedDateTime(const TDateTime& value) {
    return value.isValid() ? storedDate(value) + " " + storedTime(value) : std::string();
}

TDateTime readStoredDateTime(std::string_view text) {
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0;
    if (!readDigits(text, pos, 4, 4, year) || !readChar(text, pos, '-'))
        return readTime(text, 0);
    if (!readDigits(text, pos, 1, 2, month) || !readChar(text, pos, '-') ||
        !readDigits(text, pos, 1, 2, day))
        return {};
    const TDateTime date = TDateTime::fromDate(year, month, day);
    if (pos == text.size() || !date.isValid())
        return date;
    if (!readChar(text, pos, ' '))
        return {};
    const TDateTime time = readTime(text, pos);
    return time.isValid() ? TDateTime(date.serial() + time.serial()) : TDateTime();
}

std::string FormatDateTime(std::string_view format, const TDateTime& value, char dateSeparator,
                           char timeSeparator) {
    if (!value.isValid())
        return {};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    value.decodeDate(year, month, day);
    value.decodeTime(hour, minute, second, millisecond);

    std::string out;
    bool afterHour = false;
    for (std::size_t i = 0; i < format.size();) {
        const char c = format[i];
        const char letter = static_cast<char>(std::towlower(static_cast<unsigned char>(c)));
        if (c == '\'' || c == '"') {
            const std::size_t close = format.find(c, i + 1);
            const std::size_t end = close == std::string_view::npos ? format.size() : close;
            out.append(format.substr(i + 1, end - i - 1));
            i = end == format.size() ? end : end + 1;
            continue;
        }
        std::size_t run = 1;
        while (i + run < format.size() && std::towlower(static_cast<unsigned char>(
                                              format[i + run])) == static_cast<wint_t>(letter))
            ++run;
        switch (letter) {
        case 'y': {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%04d", year);
            out += run <= 2 ? twoDigits(year % 100) : buffer;
            break;
        }
        case 'm':
            if (afterHour)
                out += run == 1 ? std::to_string(minute) : twoDigits(minute);
            else
                out += run == 1 ? std::to_string(month) : twoDigits(month);
            afterHour = false;
            break;
        case 'd':
            out += run == 1 ? std::to_string(day) : twoDigits(day);
            break;
        case 'h':
            out += run == 1 ? std::to_string(hour) : twoDigits(hour);
            afterHour = true;
            i += run;
            continue;
        case 'n':
            out += run == 1 ? std::to_string(minute) : twoDigits(minute);
            break;
        case 's':
            out += run == 1 ? std::to_string(second) : twoDigits(second);
            break;
        case 'z': {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, run >= 3 ? "%03d" : "%d", millisecond);
            out += buffer;
            break;
        }
        case '/':
            out.append(run, dateSeparator);
            break;
        case ':':
            out.append(run, timeSeparator);
            // "h:m" still means minutes.
            i += run;
            continue;
        default:
            out.append(format.substr(i, run));
            break;
        }
        if (letter != ' ')
            afterHour = false;
        i += run;
    }
    return out;
}

} // namespace tavelon::kestrel
