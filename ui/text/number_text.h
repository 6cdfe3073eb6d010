#pragma once

// Numbers as texts in the C form, whatever the locale.

#include <wx/string.h>

namespace tavelon::ui {

// The number in the C form: fixed with that many decimals, or with a negative precision the
// shortest text that reads back as the same number.
wxString doubleToString(double value, int precision);
// Reads a number ("." or ","; text after the number is ignored): false when there is none.
bool stringToDouble(const wxString& text, double& value);

} // namespace tavelon::ui
