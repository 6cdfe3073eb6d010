#include "ui/widgets/restricted_text_ctrl.h"

#include "platform/typed_edit.h"
#include "platform/wx/field_note.h"
#include "platform/wx/wx_utf8.h"
#include "ui/widgets/number_validator.h"
#include "ui/widgets/text_validator_ext.h"

#include <algorithm>

#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/translation.h>

namespace tavelon::ui {

RestrictedTextCtrl::RestrictedTextCtrl(wxWindow* parent, wxWindowID id)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0) {
    Bind(wxEVT_KEY_DOWN, &RestrictedTextCtrl::onKeyDown, this);
    Bind(wxEVT_TEXT, &RestrictedTextCtrl::onText, this);
}

void RestrictedTextCtrl::remember() {
    saved_ = GetValue();
    long from = 0;
    long to = 0;
    GetSelection(&from, &to);
    savedStart_ = from;
    savedLength_ = to - from;
}

void RestrictedTextCtrl::onKeyDown(wxKeyEvent& event) {
    event.Skip();
    remember();
}

int RestrictedTextCtrl::maxCharacters() {
    const auto* validator = dynamic_cast<const TextValidatorExt*>(GetValidator());
    return validator ? validator->restrictions().maxLength() : 0;
}

void RestrictedTextCtrl::onText(wxCommandEvent& event) {
    event.Skip();
    const wxString now = GetValue();
    if (now == saved_)
        return;
    const int most = maxCharacters();
    const platform::TypedEdit fitted = platform::fitTypedEdit(
        platform::toUtf8(saved_), static_cast<std::size_t>(std::max(0L, savedStart_)),
        static_cast<std::size_t>(std::max(0L, savedLength_)), platform::toUtf8(now), most);
    if (const wxString put = wxString::FromUTF8(fitted.text); put != now) {
        ChangeValue(put);
        SetInsertionPoint(static_cast<long>(fitted.caret));
    }
    remember();
    if (const std::string note = platform::typedEditNote(fitted, most); !note.empty())
        platform::noteOnField(*this, note);
}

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
    // Only a move to another field of the form is a leaving: OK tells the reason itself, and
    // a box or another window taking the focus is none of the user's.
    const wxWindow* to = event.GetWindow();
    if (!to || to->GetId() == wxID_OK ||
        wxGetTopLevelParent(const_cast<wxWindow*>(to)) != wxGetTopLevelParent(this))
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
