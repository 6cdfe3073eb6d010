#include "ui/widgets/number_check.h"

#include "platform/polish_number.h"
#include "platform/sql_text.h"
#include "ui/core/wx_utf8.h"

#include <algorithm>
#include <cfloat>
#include <charconv>

#include <wx/intl.h>

namespace tavelon::ui {

namespace {

bool isDigit(wxUniChar c) {
    return c >= '0' && c <= '9';
}

// Digits (and a point) in the C form, whatever LC_NUMERIC says.
double readDigits(const wxString& text) {
    double value = 0;
    text.ToCDouble(&value);
    return value;
}

// A bound as the decimal it was written as: the shortest text that reads back as the same
// float. 0.1f lies above 0.1, and 0.7f below 0.7; compared as they are, the text "0.1" would
// fall below a lowest value of 0.1 and "0.7" above a highest value of 0.7.
double asWritten(float bound) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, bound);
    double value = bound;
    std::from_chars(text, written.ptr, value);
    return value;
}

bool isControlKey(int unicodeKey) {
    return unicodeKey == 0 || unicodeKey < 32 || unicodeKey == 127;
}

} // namespace

bool scanNumber(const wxString& text, const NumberRestrictions& limits, NumberScan& scan) {
    for (auto it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        if (c == '-') {
            if (it != text.begin() || !(limits.min() < 0))
                return false;
            scan.sign = true;
        } else if (c == '.' || c == ',') {
            if (scan.separator || limits.precision() <= 0)
                return false;
            scan.separator = true;
        } else if (isDigit(c)) {
            const auto next = it + 1;
            if (c == '0' && next != text.end() && scan.integerDigits.empty() && isDigit(*next))
                return false;
            (scan.separator ? scan.fractionDigits : scan.integerDigits) += c;
        } else {
            return false;
        }
    }
    return !(limits.precision() >= 0 &&
             scan.fractionDigits.length() > static_cast<size_t>(limits.precision()));
}

bool numberAcceptedWhileTyping(const NumberScan& scan, const NumberRestrictions& limits) {
    if (scan.integerDigits.empty())
        return !scan.separator;
    const double value = readDigits(scan.integerDigits);
    return scan.sign ? !(-value < asWritten(limits.min())) : !(value > asWritten(limits.max()));
}

bool numberAcceptedWhole(const NumberScan& scan, const NumberRestrictions& limits) {
    if (scan.integerDigits.empty())
        return !scan.sign && !scan.separator;
    if (scan.separator && scan.fractionDigits.empty())
        return false;
    wxString digits = scan.integerDigits;
    if (!scan.fractionDigits.empty())
        digits << '.' << scan.fractionDigits;
    double value = readDigits(digits);
    if (scan.sign)
        value = -value;
    return asWritten(limits.min()) <= value && value <= asWritten(limits.max());
}

bool numberKeyAccepted(const NumberRestrictions& limits, const wxString& current, int unicodeKey) {
    if (isControlKey(unicodeKey))
        return true;
    wxString candidate = current;
    candidate << wxUniChar(static_cast<wxUint32>(unicodeKey));
    // A leading minus stays even where no negative value is allowed, and the limits are not
    // checked while typing: a key refused for them would turn -10 into 10, or 150 into 15,
    // without a word. The full check refuses the number, with the reason.
    if (candidate.StartsWith("-") && !(limits.min() < 0))
        candidate.Remove(0, 1);
    NumberScan scan;
    return scanNumber(candidate, limits, scan) && !(scan.integerDigits.empty() && scan.separator);
}

wxString numberRefusal(const NumberRestrictions& limits, const wxString& text) {
    if (text.empty() || numberTextValid(limits, text))
        return {};
    const NumberReading reading = readNumberText(text);
    if (reading.kind != NumberReading::Number ||
        !numberTextValid(NumberRestrictions(-FLT_MAX, FLT_MAX, 1000), text))
        return wxGetTranslation("is not a number");
    const double min = asWritten(limits.min());
    const double max = asWritten(limits.max());
    if (reading.value < 0 && !(min < 0))
        return wxGetTranslation("cannot be negative");
    if (reading.value < min)
        return wxString::Format(wxGetTranslation("cannot be less than %s"),
                                wxString::FromUTF8(platform::FloatToStr(min)));
    if (reading.value > max)
        return wxString::Format(wxGetTranslation("cannot be greater than %s"),
                                wxString::FromUTF8(platform::FloatToStr(max)));
    return wxString::Format(wxGetTranslation("may have at most %d decimal places"),
                            std::max(limits.precision(), 0));
}

bool numberTextValid(const NumberRestrictions& limits, const wxString& text) {
    NumberScan scan;
    return scanNumber(text, limits, scan) && numberAcceptedWhole(scan, limits);
}

NumberReading readNumberText(const wxString& text) {
    if (text.empty())
        return {};
    const auto number = platform::readNumber(toUtf8(text), true);
    if (!number)
        return {NumberReading::Unreadable, 0};
    return {NumberReading::Number, *number};
}

} // namespace tavelon::ui
