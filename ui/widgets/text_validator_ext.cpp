#include "ui/widgets/text_validator_ext.h"

#include "platform/typed_edit.h"
#include "platform/wx/field_note.h"
#include "ui/widgets/text_check.h"

#include <wx/textentry.h>
#include <wx/utils.h>

namespace tavelon::ui {

wxIMPLEMENT_DYNAMIC_CLASS(TextValidatorExt, wxTextValidator);

namespace {

constexpr long classStyles = wxFILTER_ALPHA | wxFILTER_NUMERIC | wxFILTER_ALPHANUMERIC;

long styleOf(CharRestrictions restrictions) {
    switch (restrictions) {
    case crLetters:
        return wxFILTER_ALPHA;
    case crDigits:
        return wxFILTER_NUMERIC;
    case crLettersAndDigits:
        return wxFILTER_ALPHANUMERIC;
    case crNone:
        break;
    }
    return wxFILTER_NONE;
}

CharRestrictions classOf(long style) {
    if (style & wxFILTER_ALPHANUMERIC)
        return crLettersAndDigits;
    if (style & wxFILTER_ALPHA)
        return crLetters;
    if (style & wxFILTER_NUMERIC)
        return crDigits;
    return crNone;
}

} // namespace

TextValidatorExt::TextValidatorExt()
    : wxTextValidator(wxFILTER_NONE) {
    wxValidator::SuppressBellOnError(false);
}

TextValidatorExt::TextValidatorExt(const TextValidatorExt& other)
    : wxTextValidator(other)
    , minLength_(other.minLength_)
    , maxLength_(other.maxLength_) {}

void TextValidatorExt::setFromRestrictions(const StringRestrictions& restrictions) {
    SetStyle(styleOf(restrictions.charRestrictions()));
    minLength_ = restrictions.minLength();
    maxLength_ = restrictions.maxLength();
}

StringRestrictions TextValidatorExt::restrictions() const {
    StringRestrictions restrictions;
    restrictions.setMinLength(minLength_);
    restrictions.setMaxLength(maxLength_);
    restrictions.setCharRestrictions(classOf(GetStyle()));
    return restrictions;
}

void TextValidatorExt::OnChar(wxKeyEvent& event) {
    wxTextEntry* entry = GetTextEntry();
    if (!entry || textKeyAccepted(restrictions(), entry->GetValue(), event.GetUnicodeKey())) {
        // The base filter sees the key next, for any style beyond the character classes.
        event.Skip();
        return;
    }
    // A key past the length is told, not only rung: the user may not be looking.
    const StringRestrictions limits = restrictions();
    if (GetWindow() && limits.maxLength() > 0 &&
        static_cast<long long>(entry->GetValue().length()) >= limits.maxLength()) {
        platform::TypedEdit cut;
        cut.cut = true;
        platform::noteOnField(*GetWindow(), platform::typedEditNote(cut, limits.maxLength()));
        return;
    }
    if (!wxValidator::IsSilent())
        wxBell();
}

bool TextValidatorExt::Validate(wxWindow*) {
    wxTextEntry* entry = GetTextEntry();
    if (!entry)
        return false;
    const wxString text = entry->GetValue();
    if (!textValid(restrictions(), text))
        return false;
    // Styles the restrictions never set are checked as the base validator checks them.
    return (GetStyle() & ~classStyles) == 0 || IsValid(text).empty();
}

wxObject* TextValidatorExt::Clone() const {
    return new TextValidatorExt(*this);
}

// clang-format off
wxBEGIN_EVENT_TABLE(TextValidatorExt, wxTextValidator)
    EVT_CHAR(TextValidatorExt::OnChar)
wxEND_EVENT_TABLE()
// clang-format on

} // namespace tavelon::ui
