/*
 * Formats dates as text and parses them back without using the locale. Parsing splits the text at
 * its separators, reads each part as plain digits and checks the calendar before a date is built,
 * so a bad part gives an invalid date.
 */
#include "ui/text/date_text.h"

#include <wx/arrstr.h>

namespace tavelon::ui {

namespace {

// Between minDigits and maxDigits digits.
bool readDigits(const wxString& part, size_t minDigits, size_t maxDigits, int& value) {
    // The upper limit, at most 4 here, also keeps the sum below from overflowing an int.
    if (part.length() < minDigits || part.length() > maxDigits)
        return false;
    value = 0;
    for (wxUniChar c : part) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<int>(c.GetValue() - '0');
    }
    return true;
}

wxDateTime makeDate(int day, int month, int year) {
    // Year "0000" passes the digit check and is refused here. The month must be in range before it
    // is used to look up the number of days: 29.02.2023 fails because that month has 28.
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return {};
    const auto m = static_cast<wxDateTime::Month>(month - 1);
    if (day > wxDateTime::GetNumberOfDays(m, year))
        return {};
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), m, year);
}

} // namespace

wxString dateText(const wxDateTime& date) {
    if (!date.IsValid())
        return {};
    return wxString::Format("%02d.%02d.%04d", date.GetDay(), date.GetMonth() + 1, date.GetYear());
}

wxDateTime parseDateText(const wxString& text) {
    int day = 0;
    int month = 0;
    int year = 0;
    // The '\0' turns off wxSplit's escape character, so a backslash stays in its part and fails
    // the digit check.
    if (const wxArrayString parts = wxSplit(text, '.', '\0'); parts.size() == 3) {
        if (readDigits(parts[0], 1, 2, day) && readDigits(parts[1], 1, 2, month) &&
            readDigits(parts[2], 4, 4, year))
            return makeDate(day, month, year);
        return {};
    }
    if (const wxArrayString parts = wxSplit(text, '-', '\0'); parts.size() == 3) {
        if (readDigits(parts[0], 4, 4, year) && readDigits(parts[1], 1, 2, month) &&
            readDigits(parts[2], 1, 2, day))
            return makeDate(day, month, year);
    }
    return {};
}

} // namespace tavelon::ui
