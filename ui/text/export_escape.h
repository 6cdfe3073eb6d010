#pragma once

// The escape format of delimited export and import files.

#include <wx/string.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace tavelon::platform {
class CodePageTable;
}

namespace tavelon::ui {

// How escape_string writes a field of a delimited file.
struct EscapeOptions {
    // The file's field delimiter: a comma or a semicolon in the text is written \x2c or \x3b
    // when it is the delimiter (a tab is always escaped).
    char delimiter = '\t';
    // The 8-bit code page of the file, or none for UTF-8: the result is then in that code page,
    // and a character it lacks is written \uXXXX (\UXXXXXXXX beyond U+FFFF) instead of "?".
    const platform::CodePageTable* codePage = nullptr;
    // Binary data: every byte outside printable ASCII is written \xhh.
    bool binary = false;
    // Only what the code page needs: every byte stays as it is, except a character the code
    // page lacks (for texts such as a header line, which no one reads back).
    bool charactersOnly = false;
    // A text that a spreadsheet program would take for a formula (one that starts with "=",
    // "+", "-", "@", a tab or a carriage return) or for a quoted field (one that starts with a
    // double quote) has its first character written \xhh: opened in a spreadsheet or read by
    // a CSV reader it stays the same text, and read back too. Numbers keep their sign: leave
    // this off for them.
    bool guardFormula = false;
};

// The escape format of delimited files: tab, line feed, carriage return and backslash as
// \t \n \r \\, printable characters as they are, any other byte as \xhh. An escaped text never
// holds a tab or a line break, and unescaping gives back every byte exactly.
std::string escape_string(const std::string& bytes);
std::string escape_string(std::string_view bytes, const EscapeOptions& options);
// The same appended to out, which then needs no text of its own.
void append_escaped(std::string& out, std::string_view bytes, const EscapeOptions& options);
// The most bytes the escape makes of a text of this many: \xhh for each byte.
constexpr std::size_t escapedSizeBound(std::size_t bytes) {
    return 4 * bytes;
}
// The same written at out, which has room for escapedSizeBound(bytes.size()) bytes; returns
// the end of what was written. For writers that fill a block of their own.
char* write_escaped(char* out, std::string_view bytes, const EscapeOptions& options);
// A backslash that starts no known escape is kept with what follows it: nothing is lost.
// \uXXXX and \UXXXXXXXX give the character's UTF-8.
std::string unescape_string(const std::string& text);
// The same appended to out.
void append_unescaped(std::string& out, std::string_view text);
wxString escape_string(const wxString& text);
wxString unescape_string(const wxString& text);

} // namespace tavelon::ui
