#pragma once

// Binary data carried in the toolkit's strings, as the database's values and the files hold it.

#include <wx/string.h>

#include <string>
#include <string_view>

namespace tavelon::ui {

// Binary data kept in a wxString: one character (U+0000 to U+00FF) per byte.
wxString binaryString(std::string_view bytes);
// The bytes of such a string; false when a character is above U+00FF.
bool binaryBytes(const wxString& text, std::string& bytes);

} // namespace tavelon::ui
