#pragma once

// The three choices of the permission dialog and the value each stands for.

#include "ui/users/permission.h"

#include <wx/arrstr.h>
#include <wx/string.h>

namespace tavelon::ui {

// "Allow", "Deny", "Neutral", translated, in this order.
wxArrayString permissionChoices();
// The choice that shows the value; empty for a value outside the three.
wxString permissionChoiceText(int value);
// The value of a chosen text: the last of the three texts that matches decides, and a text
// that matches none is neutral.
PermissionValue permissionForChoice(const wxString& text);

} // namespace tavelon::ui
