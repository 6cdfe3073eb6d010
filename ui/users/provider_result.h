#pragma once

#include <wx/string.h>

namespace tavelon::ui {

// The answer of every change of the user model: whether it was made, and a text for the user,
// already translated.
struct ProviderResult {
    wxString message;
    bool ok = false;
};

} // namespace tavelon::ui
