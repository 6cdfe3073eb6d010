#pragma once

// Texts from outside (a file's value, a server's message) shown or logged with their control
// characters made visible: a carriage return, an escape sequence or a line break inside a value
// could otherwise overwrite what a terminal shows, forge a line of the debug log or break a
// message box's sentence.

#include <string>
#include <string_view>

namespace tavelon::platform {

enum class LineBreaks { Escaped, Kept };

// Every control character written as "\xHH" of its bytes (upper-case hex): the C0 bytes, DEL,
// and the C1 characters U+0080 to U+009F in their UTF-8 form ("\xC2\x9B"). With LineBreaks::Kept
// a "\n" stays, for texts that have lines of their own (a message box's details). Every other
// byte is kept as it is, a backslash included.
std::string visibleControls(std::string_view text, LineBreaks breaks = LineBreaks::Escaped);

// The same, appended to out: once per line of the debug log.
void appendVisibleControls(std::string& out, std::string_view text,
                           LineBreaks breaks = LineBreaks::Escaped);

// A text for a field of one line: each tab and each line break (CR LF, CR or LF) becomes one
// space, and every other control character (C0, DEL, C1) is left out, so that no stored value
// holds a character the grid, a spreadsheet or an exported line would break on.
std::string singleLine(std::string_view text);

// Whether the text holds a control character (C0, DEL or C1), a tab or a line break included.
bool holdsControls(std::string_view text);

} // namespace tavelon::platform
