#pragma once

// Dates as the property form shows and reads them: "dd.mm.yyyy", whatever the machine's
// locale; the stored form yyyy-mm-dd is read as well.

#include <wx/datetime.h>
#include <wx/string.h>

namespace tavelon::ui {

// "dd.mm.yyyy" of the local date; "" for an invalid value.
wxString dateText(const wxDateTime& date);

// Local midnight of the date written as "d.m.yyyy" (day and month of one or two digits) or as
// "yyyy-m-d"; an invalid value for any other text, a day the month does not have and the empty
// text included.
wxDateTime parseDateText(const wxString& text);

} // namespace tavelon::ui
