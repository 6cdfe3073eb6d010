#pragma once

// The time-of-day entry: shows "HH:MM:SS" and admits only digits and ":" as typed keys.

#include "ui/widgets/time_picker_validator.h"

#include <wx/datetime.h>
#include <wx/textctrl.h>

namespace tavelon::ui {

class TimePicker : public wxTextCtrl {
public:
    // Shows the current local time.
    TimePicker(wxWindow* parent, wxWindowID id);

    // Shows the time as "HH:MM:SS" without a text-changed event.
    void setValue(const wxDateTime& time);
    // Today at the time shown; invalid when the text is no time (ui/text/time_text.h).
    wxDateTime value() const;
};

} // namespace tavelon::ui
