#pragma once

// The one question asked before a file the user chose is written over.

#include <wx/string.h>

namespace tavelon::ui {

// Asks through the prompter in use whether the file at path may be replaced, under the caption
// of the window that saves it; No is the default, so Enter or a closed box keeps the file.
bool askReplaceFile(const wxString& caption, const wxString& path);

} // namespace tavelon::ui
