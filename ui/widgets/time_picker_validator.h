#pragma once

// The key filter of the time-of-day entry, apart from the entry itself.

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

} // namespace tavelon::ui
