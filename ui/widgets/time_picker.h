#pragma once

// The time-of-day entry: shows "HH:MM:SS" and admits only digits and ":" as typed keys.

#include <wx/datetime.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace tavelon::ui {

// A text validator admitting the characters "0"-"9" and ":". Like the library's other
// validators, its check shows no message.
class TimePickerValidator : public wxTextValidator {
public:
    TimePickerValidator();
    TimePickerValidator(const TimePickerValidator& other) = default;

    // True when every character is a digit or ":".
    bool Validate(wxWindow* parent) override;
    wxObject* Clone() const override;
};

class TimePicker : public wxTextCtrl {
public:
    // Shows the current local time.
    TimePicker(wxWindow* parent, wxWindowID id);

    // Shows the time as "HH:MM:SS" without a text-changed event.
    void setValue(const wxDateTime& time);
    // Today at the time shown; invalid when the text is no time (ui/widgets/time_text.h).
    wxDateTime value() const;
};

} // namespace tavelon::ui
