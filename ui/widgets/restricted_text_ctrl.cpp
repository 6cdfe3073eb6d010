#include "ui/widgets/restricted_text_ctrl.h"

#include "ui/widgets/number_validator.h"
#include "ui/widgets/text_validator_ext.h"

#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/translation.h>

namespace tavelon::ui {

RestrictedTextCtrl::RestrictedTextCtrl(wxWindow* parent, wxWindowID id)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0) {}

void RestrictedTextCtrl::setRestrictions(const StringRestrictions& restrictions) {
    TextValidatorExt validator;
    validator.setFromRestrictions(restrictions);
    SetValidator(validator);
}

void RestrictedTextCtrl::setRestrictions(const NumberRestrictions& restrictions) {
    SetValidator(NumberValidator(restrictions));
}

bool RestrictedTextCtrl::refused() {
    wxValidator* validator = GetValidator();
    return validator && !validator->Validate(GetParent());
}

void RestrictedTextCtrl::OnExit(wxFocusEvent& event) {
    // The toolkit needs the focus change too (GTK hides the caret on it).
    event.Skip();
    if (IsBeingDeleted() || !IsShownOnScreen())
        return;
    if (const wxWindow* top = wxGetTopLevelParent(this); !top || top->IsBeingDeleted())
        return;
    if (!refused())
        return;
    wxLogError("%s", wxGetTranslation("Entered value is incorrect."));
    // Two refused entries must not pass the focus back and forth: the focus stays where it
    // went when that is a refused entry too, or one that is taking the focus back itself.
    if (auto* next = dynamic_cast<RestrictedTextCtrl*>(event.GetWindow()))
        if (next->takingFocusBack_ || next->refused())
            return;
    takingFocusBack_ = true;
    SetFocus();
    takingFocusBack_ = false;
}

// clang-format off
wxBEGIN_EVENT_TABLE(RestrictedTextCtrl, wxTextCtrl)
    EVT_KILL_FOCUS(RestrictedTextCtrl::OnExit)
wxEND_EVENT_TABLE()
// clang-format on

} // namespace tavelon::ui
