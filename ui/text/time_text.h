#pragma once

// The time of day as the time entry shows and reads it: "HH:MM:SS" on a 24-hour clock,
// whatever the machine's locale.

#include <wx/datetime.h>
#include <wx/string.h>

namespace tavelon::ui {

// "HH:MM:SS" of the local time; "" for an invalid value.
wxString timeText(const wxDateTime& time);

// Today at the time written as "H", "H:M" or "H:M:S" (one or two digits each, hours 0-23,
// minutes and seconds 0-59); an invalid value for any other text, the empty text included.
wxDateTime parseTimeText(const wxString& text);

} // namespace tavelon::ui
