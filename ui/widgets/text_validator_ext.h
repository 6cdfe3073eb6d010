#pragma once

// The validator of a restricted text entry: a character class (kept as the base validator's
// filter style) and a shortest and longest length. It never shows a message: Validate only
// answers, and the entry or the dialog reports a refusal.

#include "ui/core/unit_def.h"

#include <wx/valtext.h>

namespace tavelon::ui {

class TextValidatorExt : public wxTextValidator {
public:
    // No filter and no length limits until setFromRestrictions.
    TextValidatorExt();
    TextValidatorExt(const TextValidatorExt& other);

    // Letters give wxFILTER_ALPHA, digits wxFILTER_NUMERIC, letters and digits
    // wxFILTER_ALPHANUMERIC, no restriction no filter; both lengths are copied.
    void setFromRestrictions(const StringRestrictions& restrictions);
    // The restrictions the validator applies, read back from its style and lengths.
    StringRestrictions restrictions() const;

    void OnChar(wxKeyEvent& event);
    // True when every character fits the class and the length is within the limits; no
    // message, no focus change, enabled or not.
    bool Validate(wxWindow* parent) override;
    wxObject* Clone() const override;

private:
    int minLength_ = -1;
    int maxLength_ = -1;

    wxDECLARE_DYNAMIC_CLASS(TextValidatorExt);
    wxDECLARE_EVENT_TABLE();
};

} // namespace tavelon::ui
