#pragma once

// The escape format of delimited export and import files.

#include <wx/string.h>

#include <string>

namespace tavelon::ui {

// The escape format of delimited files: tab, line feed, carriage return and backslash as
// \t \n \r \\, printable characters as they are, any other byte as \xhh. An escaped text never
// holds a tab or a line break, and unescaping gives back every byte exactly.
std::string escape_string(const std::string& bytes);
// A backslash that starts no known escape is kept with what follows it: nothing is lost.
std::string unescape_string(const std::string& text);
wxString escape_string(const wxString& text);
wxString unescape_string(const wxString& text);

} // namespace tavelon::ui
