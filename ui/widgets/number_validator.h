#pragma once

// The validator of a number entry: filters typed keys and checks the whole text against a
// lowest value, a highest value and a number of decimals. It never shows a message: Validate
// only answers, and the entry or the dialog reports a refusal.

#include "ui/core/unit_def.h"

#include <wx/valtext.h>

namespace tavelon::ui {

class NumberValidator : public wxTextValidator {
public:
    // Restricts nothing: the whole float range and 15 decimals, until setFromRestrictions.
    NumberValidator();
    explicit NumberValidator(const NumberRestrictions& restrictions);
    NumberValidator(const NumberValidator& other);

    void setFromRestrictions(const NumberRestrictions& restrictions);
    int precision() const;
    // Why the control's text is refused (number_check's numberRefusal); "" when it passes.
    wxString refusal() const;

    // The scan of the text and the two checks on its result (ui/widgets/number_check.h). The
    // flags must start false and the strings empty; the checks read what the scan left.
    bool validateByChar(const wxString& text, bool& separator, bool& sign, wxString& integerDigits,
                        wxString& fractionDigits) const;
    bool validateSoftRestrictions(const wxString& text, bool& separator, bool& sign,
                                  wxString& integerDigits, wxString& fractionDigits) const;
    bool validateFullRestrictions(const wxString& text, bool& separator, bool& sign,
                                  wxString& integerDigits, wxString& fractionDigits) const;

    void OnChar(wxKeyEvent& event);
    // True when the control's text scans and lies within the limits; no message, no focus
    // change, enabled or not.
    bool Validate(wxWindow* parent) override;
    wxObject* Clone() const override;

private:
    NumberRestrictions restrictions_;

    wxDECLARE_DYNAMIC_CLASS(NumberValidator);
    wxDECLARE_EVENT_TABLE();
};

} // namespace tavelon::ui
