#pragma once

// The rules of a restricted text entry, without any window: the character classes, the
// lengths and the key filter. Lengths count characters, and letters are letters of any
// alphabet (by the C library's test in the current LC_CTYPE, a UTF-8 locale in this program),
// so Polish letters count as letters.

#include "ui/core/unit_def.h"

#include <wx/string.h>

namespace tavelon::ui {

// Whether one character belongs to the class: letters, letters and digits, or for the digits
// class the characters of a number ("0"-"9" and "." "," "e" "E" "+" "-"). Everything fits no
// restriction.
bool characterFits(CharRestrictions restrictions, wxUniChar c);

// Every character fits the class, and the length is within the minimum and maximum (a negative
// limit is no limit).
bool textValid(const StringRestrictions& restrictions, const wxString& text);

// Whether a typed key may reach an entry holding current: refused when the entry is already at
// its maximum length or the character does not fit the class. unicodeKey is the typed
// character, 0 for a key without one; such keys and control characters (below 32, 127) always
// pass.
bool textKeyAccepted(const StringRestrictions& restrictions, const wxString& current,
                     int unicodeKey);

} // namespace tavelon::ui
