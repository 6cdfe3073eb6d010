#pragma once

// A single-line text entry limited by string or number restrictions. A text the restrictions
// refuse is reported when the focus leaves the entry, and the focus comes back to it.

#include "ui/core/unit_def.h"

#include <wx/textctrl.h>

namespace tavelon::ui {

class RestrictedTextCtrl : public wxTextCtrl {
public:
    // Without restrictions it is a plain text entry.
    RestrictedTextCtrl(wxWindow* parent, wxWindowID id);

    // Each call replaces the entry's validator with one made from the restrictions.
    void setRestrictions(const StringRestrictions& restrictions);
    void setRestrictions(const NumberRestrictions& restrictions);

    // True when the entry has a validator and it refuses the current text.
    bool refused();

    void OnExit(wxFocusEvent& event);

private:
    // Set while this entry takes the focus back, so that the entry losing it then does not
    // take it back in turn.
    bool takingFocusBack_ = false;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tavelon::ui
