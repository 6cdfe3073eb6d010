#pragma once

// Keys as the hot-key setting stores them: Windows virtual-key codes, which the stored settings
// already hold. The toolkit's key codes are mapped to them, and each code has an English name.

#include <wx/string.h>

namespace tavelon::ui {

// The virtual-key code of a toolkit key code (wxKeyEvent::GetKeyCode of a key-down event);
// 0 for a key that has none.
int virtualKeyOfToolkitKey(int toolkitKeyCode);

// "A"-"Z", "0"-"9", "F1"-"F24", "Shift", "Ctrl", "Alt", "Enter", "Esc", "Tab", "Space",
// "Backspace", "Insert", "Delete", "Home", "End", "Page Up", "Page Down", "Left", "Up",
// "Right", "Down" and "Num 0"-"Num 9"; "???" for any other code.
wxString virtualKeyName(int virtualKey);

} // namespace tavelon::ui
