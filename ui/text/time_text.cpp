/*
 * Writes a time of day as text and reads one back, splitting it at the colons and checking each
 * part against its own limit.
 */
#include "ui/text/time_text.h"

#include <wx/arrstr.h>

namespace tavelon::ui {

namespace {

// One or two digits, at most limit.
bool readPart(const wxString& part, int limit, int& value) {
    // Two characters at most keep value at 99 or below, so it cannot overflow.
    if (part.empty() || part.length() > 2)
        return false;
    value = 0;
    for (wxUniChar c : part) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<int>(c.GetValue() - '0');
    }
    return value <= limit;
}

} // namespace

wxString timeText(const wxDateTime& time) {
    if (!time.IsValid())
        return {};
    return wxString::Format("%02d:%02d:%02d", time.GetHour(), time.GetMinute(), time.GetSecond());
}

wxDateTime parseTimeText(const wxString& text) {
    // '\0' turns off wxSplit's escape character: a backslash stays in its part, where readPart
    // rejects it.
    const wxArrayString parts = wxSplit(text, ':', '\0');
    if (parts.empty() || parts.size() > 3)
        return {};
    const int limits[] = {23, 59, 59};
    // Parts not written stay 0: "7:5" gives 07:05:00.
    int values[] = {0, 0, 0};
    for (size_t i = 0; i < parts.size(); ++i)
        if (!readPart(parts[i], limits[i], values[i]))
            return {};
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(values[0]),
                      static_cast<wxDateTime::wxDateTime_t>(values[1]),
                      static_cast<wxDateTime::wxDateTime_t>(values[2]));
}

} // namespace tavelon::ui
