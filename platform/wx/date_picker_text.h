#pragma once

// The text a drop-down date picker shows: the toolkit's picker on this platform is a combo of a
// text field and a calendar, and reads every partial text it can ("31.03.2" as the year 2) as a
// date while the user is still typing.

class wxTextCtrl;
class wxWindow;

namespace tavelon::platform {

// The picker's text field; nullptr for a picker with no text field of its own.
wxTextCtrl* datePickerText(const wxWindow& picker);

// Whether the picker's text is a whole date, dd.mm.yyyy, rather than one typed halfway (true for
// a picker with no text field: its date is always whole).
bool datePickerTextWhole(const wxWindow& picker);

} // namespace tavelon::platform
