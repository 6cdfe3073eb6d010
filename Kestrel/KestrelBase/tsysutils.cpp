/*
 * Walks UTF-8 text one character at a time to compare, order and capitalise it, and turns dates
 * and times into text and back. The text functions share one decoding step that moves an index
 * forward; letter case comes from the C library's wide-character functions, and so from the locale
 * the process has set. Display and stored forms go through one formatter driven by a pattern. The
 * reader for stored forms works with small helpers that move a shared position on, and leaves
 * range checks to TDateTime.
 */
#include "tsysutils.h"

#include "platform/utf8_text.h"

#include <cstdio>
#include <cwctype>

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
    // Both cases of a letter get one key, provided the locale's lower case knows the letter.
    c = lower(c);
    switch (c) {
    case U'ą':
        // Shifting by two leaves three free keys after each character: a is 388, ą 389 and b 392.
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
    // With length 0 the single byte becomes the character, so i moves on in either case and the
    // loops over a text end. The caller must make sure that i is inside the text.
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
    while (i < a.size() && j < b.size()) {
        // Field names are looked up by the million: two ASCII characters need the locale's
        // lower case only when they are the same letter in two cases. Any other two differ in
        // every locale, and the same two are the same.
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[j]);
        if (x < 0x80 && y < 0x80) {
            if (x == y) {
                ++i;
                ++j;
                continue;
            }
            // Setting bit 0x20 maps "A" (0x41) to "a" (0x61). It also joins pairs that are no
            // letters, such as "@" and "`", so a match here is not yet an answer and the
            // lower-case comparison below decides.
            if ((x | 0x20) != (y | 0x20))
                return false;
        }
        if (lower(nextCharacter(a, i)) != lower(nextCharacter(b, j)))
            return false;
    }
    // A text that ends first is a mere beginning of the other, so "ab" and "abc" differ.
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
        // The first differing key decides: "lody" comes before "lód", as o is 444 and ó 445.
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
    // Callers ask for at most four digits, so out cannot overflow. On failure pos stays past the
    // digits already taken.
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
            // The digits are a decimal fraction of a second: ".5" is scaled twice to 500 and ".05"
            // once to 50.
            for (std::size_t k = pos - start; k < 3; ++k)
                millisecond *= 10;
        }
    }
    // Leftover text, such as a fourth digit of the fraction, makes the result not valid; fromTime
    // refuses 24:00.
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
    // Without this test a value that is not valid would give a lone blank.
    return value.isValid() ? storedDate(value) + " " + storedTime(value) : std::string();
}

TDateTime readStoredDateTime(std::string_view text) {
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0;
    // A text that does not start as a date is read again from 0, since pos may have moved: "10:30"
    // has already lost its "10".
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
    // Day number and day fraction add up: 1 January 1900 is 2 and 12:00 is 0.5, which gives 2.5.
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
    // Set by an hour and read by "m", so "hh:mm" gives minutes where "yyyy-mm" gives the month.
    bool afterHour = false;
    for (std::size_t i = 0; i < format.size();) {
        const char c = format[i];
        const char letter = static_cast<char>(std::towlower(static_cast<unsigned char>(c)));
        if (c == '\'' || c == '"') {
            // An opening quote without its partner copies the rest of the format.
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
            // One or two letters give the last two digits, so 1905 becomes "05"; three or more
            // give four digits.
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
            // The loop pass ends here because the code after the switch would clear afterHour
            // again.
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
        // A blank between the hour and "m" keeps the meaning of minutes, as in "h m"; other
        // unquoted characters that reach this point, such as "-", end it.
        if (letter != ' ')
            afterHour = false;
        i += run;
    }
    return out;
}

} // namespace tavelon::kestrel
