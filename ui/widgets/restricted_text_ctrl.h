#pragma once

// A single-line text entry limited by string or number restrictions. A text the restrictions
// refuse is reported when the focus leaves the entry for another field, and the focus comes
// back to it (leaving for OK, whose check tells the reason, reports nothing: one refusal, one
// message). A pasted tab or line break becomes a space and what would pass the maximum length
// is left out, the form's status line telling so (platform/wx/field_note.h).

#include "ui/core/unit_def.h"

#include <wx/textctrl.h>

#include <string>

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
    void onKeyDown(wxKeyEvent& event);
    void onText(wxCommandEvent& event);
    void remember();
    int maxCharacters();

    // The text and selection before the edit under way.
    wxString saved_;
    long savedStart_ = 0;
    long savedLength_ = 0;
    // Set while this entry takes the focus back, so that the entry losing it then does not
    // take it back in turn.
    bool takingFocusBack_ = false;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tavelon::ui
