#include "ui/widgets/text_check.h"

#include <cwctype>

namespace tavelon::ui {

namespace {

bool isNumberCharacter(wxUniChar c) {
    return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == 'e' || c == 'E' || c == '+' ||
           c == '-';
}

} // namespace

bool characterFits(CharRestrictions restrictions, wxUniChar c) {
    const auto wide = static_cast<std::wint_t>(c.GetValue());
    switch (restrictions) {
    case crLetters:
        return std::iswalpha(wide) != 0;
    case crDigits:
        return isNumberCharacter(c);
    case crLettersAndDigits:
        return std::iswalnum(wide) != 0;
    case crNone:
        break;
    }
    return true;
}

bool textValid(const StringRestrictions& restrictions, const wxString& text) {
    for (wxUniChar c : text)
        if (!characterFits(restrictions.charRestrictions(), c))
            return false;
    const auto length = static_cast<long long>(text.length());
    if (restrictions.minLength() >= 0 && length < restrictions.minLength())
        return false;
    if (restrictions.maxLength() >= 0 && length > restrictions.maxLength())
        return false;
    return true;
}

bool textKeyAccepted(const StringRestrictions& restrictions, const wxString& current,
                     int unicodeKey) {
    if (unicodeKey == 0 || unicodeKey < 32 || unicodeKey == 127)
        return true;
    if (restrictions.maxLength() >= 0 &&
        static_cast<long long>(current.length()) >= restrictions.maxLength())
        return false;
    return characterFits(restrictions.charRestrictions(),
                         wxUniChar(static_cast<wxUint32>(unicodeKey)));
}

} // namespace tavelon::ui
