#pragma once

// Texts written into HTML reports.

#include <wx/string.h>

namespace tavelon::ui {

// "<", ">" and "&" as entities; nothing else changes.
wxString escape_string_html(const wxString& text);

} // namespace tavelon::ui
