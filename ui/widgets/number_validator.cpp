/*
 * Applies the number rules to a text control as a wx validator: a set of limits is held here, and
 * the control's text, or a key about to enter it, goes with those limits to the functions of
 * number_check.h. OnChar filters single keys, while Validate judges the whole text and refusal
 * words the reason.
 */
#include "ui/widgets/number_validator.h"

#include "ui/widgets/number_check.h"

#include <wx/textentry.h>
#include <wx/utils.h>

#include <cfloat>

namespace tavelon::ui {

wxIMPLEMENT_DYNAMIC_CLASS(NumberValidator, wxTextValidator);

namespace {

// Both flags are bool, so swapping them would still compile; their order must stay that of
// NumberScan's fields.
NumberScan scanOf(bool separator, bool sign, const wxString& integerDigits,
                  const wxString& fractionDigits) {
    return NumberScan{separator, sign, integerDigits, fractionDigits};
}

} // namespace

NumberValidator::NumberValidator()
    : NumberValidator(NumberRestrictions(-FLT_MAX, FLT_MAX, 15)) {}

NumberValidator::NumberValidator(const NumberRestrictions& restrictions)
    : wxTextValidator(wxFILTER_NUMERIC)
    , restrictions_(restrictions) {
    // The setting is static in wx: making a validator turns the bell on for the others too.
    wxValidator::SuppressBellOnError(false);
}

NumberValidator::NumberValidator(const NumberValidator& other)
    : wxTextValidator(other)
    , restrictions_(other.restrictions_) {}

void NumberValidator::setFromRestrictions(const NumberRestrictions& restrictions) {
    restrictions_ = restrictions;
}

int NumberValidator::precision() const {
    return restrictions_.precision();
}

bool NumberValidator::validateByChar(const wxString& text, bool& separator, bool& sign,
                                     wxString& integerDigits, wxString& fractionDigits) const {
    NumberScan scan;
    const bool accepted = scanNumber(text, restrictions_, scan);
    separator = scan.separator;
    sign = scan.sign;
    integerDigits = scan.integerDigits;
    fractionDigits = scan.fractionDigits;
    return accepted;
}

// The text is ignored; the parts left by validateByChar decide. With a highest value of 10.5,
// "10,7" passes here on its integer part 10 and fails in validateFullRestrictions.
bool NumberValidator::validateSoftRestrictions(const wxString&, bool& separator, bool& sign,
                                               wxString& integerDigits,
                                               wxString& fractionDigits) const {
    return numberAcceptedWhileTyping(scanOf(separator, sign, integerDigits, fractionDigits),
                                     restrictions_);
}

bool NumberValidator::validateFullRestrictions(const wxString&, bool& separator, bool& sign,
                                               wxString& integerDigits,
                                               wxString& fractionDigits) const {
    return numberAcceptedWhole(scanOf(separator, sign, integerDigits, fractionDigits),
                               restrictions_);
}

void NumberValidator::OnChar(wxKeyEvent& event) {
    wxTextEntry* entry = GetTextEntry();
    if (!entry || numberKeyAccepted(restrictions_, entry->GetValue(), event.GetUnicodeKey())) {
        // Skip passes the key on to the base class and the control; without it the key ends here.
        event.Skip();
        return;
    }
    if (!wxValidator::IsSilent())
        wxBell();
}

wxString NumberValidator::refusal() const {
    const wxTextEntry* entry = const_cast<NumberValidator*>(this)->GetTextEntry();
    return entry ? numberRefusal(restrictions_, entry->GetValue()) : wxString();
}

// Without a text entry the answer is false, while refusal then gives no reason.
bool NumberValidator::Validate(wxWindow*) {
    wxTextEntry* entry = GetTextEntry();
    return entry && numberTextValid(restrictions_, entry->GetValue());
}

wxObject* NumberValidator::Clone() const {
    // SetValidator keeps a clone, so later limits must be set on the validator the control
    // returns.
    return new NumberValidator(*this);
}

// clang-format off
wxBEGIN_EVENT_TABLE(NumberValidator, wxTextValidator)
    EVT_CHAR(NumberValidator::OnChar)
wxEND_EVENT_TABLE()
// clang-format on

} // namespace tavelon::ui
