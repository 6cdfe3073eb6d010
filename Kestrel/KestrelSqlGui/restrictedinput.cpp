#include "restrictedinput.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/tsysutils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwctype>
#include <limits>

namespace tavelon::kestrel {

namespace {

constexpr std::string_view kGroupSeparator = "\xC2\xA0";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Grouping blanks do not count: the no-break space the edits write, or a plain one typed.
std::string withoutGrouping(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, kGroupSeparator.size()) == kGroupSeparator) {
            i += kGroupSeparator.size();
            continue;
        }
        if (text[i] != ' ')
            out += text[i];
        ++i;
    }
    return out;
}

// Digits with an optional fraction, written with ".", as a double; too large a number gives
// infinity, so that it lies above every limit.
double digitsValue(const std::string& integer, const std::string& fraction) {
    std::string text = integer.empty() ? "0" : integer;
    if (!fraction.empty())
        text += "." + fraction;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<double>::infinity();
    return value;
}

// A limit as it was written: a float such as 0.1f read through its shortest decimal form, so
// that a value equal to the limit passes.
double limitValue(float limit) {
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, limit);
    double value = limit;
    std::from_chars(buffer, written.ptr, value);
    return value;
}

std::u32string characters(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();)
        out += nextCharacter(text, i);
    return out;
}

bool isLetter(char32_t c) {
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return std::iswalpha(static_cast<wint_t>(c)) != 0;
}

} // namespace

bool numberFitsRestrictions(const TASNumberRestrictions& restrictions, std::string_view text,
                            bool complete) {
    const std::string plain = withoutGrouping(text);
    const int precision = std::max(restrictions.Precision, 0);
    std::string integer;
    std::string fraction;
    bool decimal = false;
    bool negative = false;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const char c = plain[i];
        if (c == '-') {
            // While typing a minus is kept even where no negative value is allowed: taking it
            // away would turn -10 into 10 without a word. Leaving the field refuses it.
            if (i != 0 || (complete && !(restrictions.Min < 0)))
                return false;
            negative = true;
        } else if (c == ',') {
            if (decimal || precision == 0)
                return false;
            decimal = true;
        } else if (isDigit(c)) {
            // No leading zeros: "05" and "007" are no numbers, "0" and "0,5" are.
            if (c == '0' && integer.empty() && i + 1 < plain.size() && isDigit(plain[i + 1]))
                return false;
            (decimal ? fraction : integer) += c;
        } else {
            return false;
        }
    }
    if (fraction.size() > static_cast<std::size_t>(precision))
        return false;

    if (complete) {
        if ((decimal || negative) && integer.empty())
            return false;
        if (decimal && fraction.empty())
            return false;
        if (!integer.empty()) {
            double value = digitsValue(integer, fraction);
            if (negative)
                value = -value;
            const double min = limitValue(restrictions.Min);
            const double max = limitValue(restrictions.Max);
            KESTREL_LOG("Comparing entered value " + FloatToStr(value) +
                        " with min=" + FloatToStr(min));
            if (!(value >= min))
                return false;
            KESTREL_LOG("Comparing entered value " + FloatToStr(value) +
                        " with max=" + FloatToStr(max));
            if (value > max)
                return false;
        }
    } else if (decimal && integer.empty()) {
        return false;
    }
    // While typing the limits are not checked: a key refused for them would change the number
    // typed without a word (150 kept as 15). Leaving the field refuses it, with the reason.
    KESTREL_LOG("Entered value is correct");
    return true;
}

std::string numberRefusal(const TASNumberRestrictions& restrictions, std::string_view text) {
    if (numberFitsRestrictions(restrictions, text, true))
        return {};
    // The form of a number first, whatever the limits and decimals.
    TASNumberRestrictions anyNumber;
    anyNumber.Min = -std::numeric_limits<float>::max();
    anyNumber.Max = std::numeric_limits<float>::max();
    anyNumber.Precision = std::numeric_limits<int>::max();
    if (!numberFitsRestrictions(anyNumber, text, true))
        return "nie jest liczbą";
    const double value = convertPolishNumber(text);
    const int precision = std::max(restrictions.Precision, 0);
    const double min = limitValue(restrictions.Min);
    const double max = limitValue(restrictions.Max);
    if (value < 0 && !(min < 0))
        return "nie może być ujemna";
    if (value < min)
        return "nie może być mniejsza niż " + formatRestrictedNumber(min, precision);
    if (value > max)
        return "nie może być większa niż " + formatRestrictedNumber(max, precision);
    if (precision == 0)
        return "musi być liczbą całkowitą";
    return "może mieć najwyżej " + std::to_string(precision) + " miejsca po przecinku";
}

double convertPolishNumber(std::string_view text) {
    const std::string plain = withoutGrouping(text);
    std::size_t i = 0;
    const bool negative = !plain.empty() && plain[0] == '-';
    if (negative)
        ++i;
    std::string integer;
    std::string fraction;
    while (i < plain.size() && isDigit(plain[i]))
        integer += plain[i++];
    if (i < plain.size() && plain[i] == ',') {
        ++i;
        while (i < plain.size() && isDigit(plain[i]))
            fraction += plain[i++];
    }
    if (i != plain.size() || (integer.empty() && fraction.empty()))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    const double value = digitsValue(integer, fraction);
    if (std::isinf(value))
        throw EConvertError("'" + std::string(text) + "' is out of range");
    return negative ? -value : value;
}

std::string formatRestrictedNumber(double value, int precision) {
    std::string format = "#,##0";
    if (precision > 0)
        format += "." + std::string(static_cast<std::size_t>(precision), '0');
    return FormatFloat(format, value);
}

bool stringFitsRestrictions(const TASStringRestrictions& restrictions, std::string_view text,
                            bool complete) {
    if (text.empty())
        return true;
    const std::u32string chars = characters(text);
    const long length = static_cast<long>(chars.size());
    if (complete && restrictions.minLength() > 0 && length < restrictions.minLength())
        return false;
    if (restrictions.maxLength() > 0 && length > restrictions.maxLength())
        return false;
    const TASCharRestrictions allowed = restrictions.charRestrictions();
    for (char32_t c : chars) {
        const bool digit = c >= U'0' && c <= U'9';
        switch (allowed) {
        case crLetters:
            if (!isLetter(c))
                return false;
            break;
        case crDigits:
            if (!digit)
                return false;
            break;
        case crLettersAndDigits:
            if (!isLetter(c) && !digit)
                return false;
            break;
        case crNone:
            break;
        }
    }
    return true;
}

namespace {

// Whether the entry's first characters are the prefix's, whatever their letter case.
bool beginsWithAnyCase(const std::string& entry, std::string_view prefix) {
    std::size_t bytes = 0;
    for (std::size_t n = characterCount(prefix); n > 0 && bytes < entry.size(); --n)
        bytes += std::max<std::size_t>(platform::utf8CharacterLength(entry, bytes), 1);
    return bytes <= entry.size() && SameText(std::string_view(entry).substr(0, bytes), prefix);
}

} // namespace

std::string comboCompletion(const std::vector<std::string>& entries, std::string_view prefix) {
    if (prefix.empty())
        return entries.empty() ? std::string() : entries.front();
    // The letters as typed first; then whatever their case, so that "L" finds "liniowa" rather
    // than vanish: the entry's own text is what the field then holds.
    for (const bool exact : {true, false}) {
        const std::string* best = nullptr;
        std::size_t bestLength = 0;
        for (const std::string& entry : entries) {
            if (exact ? entry.compare(0, prefix.size(), prefix) != 0
                      : !beginsWithAnyCase(entry, prefix))
                continue;
            const std::size_t length = characterCount(entry);
            if (!best || length < bestLength) {
                best = &entry;
                bestLength = length;
            }
        }
        if (best)
            return *best;
    }
    return std::string();
}

int comboEntryIndex(const std::vector<std::string>& entries, std::string_view text) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (SameText(entries[i], text))
            return static_cast<int>(i);
    return -1;
}

std::string characterPrefix(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < count && i < text.size(); ++n)
        nextCharacter(text, i);
    return std::string(text.substr(0, i));
}

std::size_t caretAfterEdit(std::string_view before, std::size_t selectionStart,
                           std::string_view after) {
    const std::u32string old = characters(before);
    const std::u32string now = characters(after);
    // The edit began at the selection or before it (a Backspace), never after.
    std::size_t head = 0;
    const std::size_t headLimit = std::min({old.size(), now.size(), selectionStart});
    while (head < headLimit && old[head] == now[head])
        ++head;
    // What follows the edit stayed as it was.
    std::size_t tail = 0;
    while (tail < old.size() - head && tail < now.size() - head &&
           old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    return now.size() - tail;
}

} // namespace tavelon::kestrel
