/*
 * Translates key codes in two independent steps: a toolkit code becomes a Windows virtual-key
 * code, and a virtual-key code becomes a display name. The first step tries contiguous ranges by
 * arithmetic, then searches the tables one after another, with 0 meaning no match. The second also
 * tries ranges before its table and ends in a fixed text. The mapping cannot be reversed, as
 * keypad and main keys can share one code, and a key may have a code yet no name.
 */
#include "ui/widgets/key_names.h"

#include <wx/defs.h>

#include <array>
#include <utility>

namespace tavelon::ui {

namespace {

// Windows virtual-key codes.
enum : int {
    vkBack = 0x08,
    vkTab = 0x09,
    vkClear = 0x0C,
    vkReturn = 0x0D,
    vkShift = 0x10,
    vkControl = 0x11,
    vkMenu = 0x12,
    vkPause = 0x13,
    vkCapital = 0x14,
    vkEscape = 0x1B,
    vkSpace = 0x20,
    vkPrior = 0x21,
    vkNext = 0x22,
    vkEnd = 0x23,
    vkHome = 0x24,
    vkLeft = 0x25,
    vkUp = 0x26,
    vkRight = 0x27,
    vkDown = 0x28,
    vkSelect = 0x29,
    vkPrint = 0x2A,
    vkExecute = 0x2B,
    vkSnapshot = 0x2C,
    vkInsert = 0x2D,
    vkDelete = 0x2E,
    vkHelp = 0x2F,
    // First of ten consecutive codes that equal the characters '0' to '9'; virtualKeyName relies
    // on this.
    vk0 = 0x30,
    // First of 26 consecutive codes that equal the capitals 'A' to 'Z'.
    vkA = 0x41,
    vkLeftWindows = 0x5B,
    vkRightWindows = 0x5C,
    vkApps = 0x5D,
    vkNumpad0 = 0x60,
    vkMultiply = 0x6A,
    vkAdd = 0x6B,
    vkSeparator = 0x6C,
    vkSubtract = 0x6D,
    vkDecimal = 0x6E,
    vkDivide = 0x6F,
    vkF1 = 0x70,
    vkNumLock = 0x90,
    vkScroll = 0x91,
};

// Keys whose toolkit code maps to one virtual-key code; ranges are handled apart.
constexpr std::array<std::pair<int, int>, 50> singleKeys{{
    {WXK_BACK, vkBack},
    {WXK_TAB, vkTab},
    {WXK_RETURN, vkReturn},
    {WXK_ESCAPE, vkEscape},
    {WXK_SPACE, vkSpace},
    {WXK_DELETE, vkDelete},
    {WXK_CLEAR, vkClear},
    {WXK_SHIFT, vkShift},
    {WXK_CONTROL, vkControl},
    {WXK_ALT, vkMenu},
    {WXK_PAUSE, vkPause},
    {WXK_CAPITAL, vkCapital},
    {WXK_PAGEUP, vkPrior},
    {WXK_PAGEDOWN, vkNext},
    {WXK_END, vkEnd},
    {WXK_HOME, vkHome},
    {WXK_LEFT, vkLeft},
    {WXK_UP, vkUp},
    {WXK_RIGHT, vkRight},
    {WXK_DOWN, vkDown},
    {WXK_SELECT, vkSelect},
    {WXK_PRINT, vkPrint},
    {WXK_EXECUTE, vkExecute},
    {WXK_SNAPSHOT, vkSnapshot},
    {WXK_INSERT, vkInsert},
    {WXK_HELP, vkHelp},
    {WXK_WINDOWS_LEFT, vkLeftWindows},
    {WXK_WINDOWS_RIGHT, vkRightWindows},
    {WXK_WINDOWS_MENU, vkApps},
    {WXK_MULTIPLY, vkMultiply},
    {WXK_NUMPAD_MULTIPLY, vkMultiply},
    {WXK_ADD, vkAdd},
    {WXK_NUMPAD_ADD, vkAdd},
    {WXK_SEPARATOR, vkSeparator},
    {WXK_NUMPAD_SEPARATOR, vkSeparator},
    {WXK_SUBTRACT, vkSubtract},
    {WXK_NUMPAD_SUBTRACT, vkSubtract},
    {WXK_DECIMAL, vkDecimal},
    {WXK_NUMPAD_DECIMAL, vkDecimal},
    {WXK_DIVIDE, vkDivide},
    {WXK_NUMPAD_DIVIDE, vkDivide},
    {WXK_NUMLOCK, vkNumLock},
    {WXK_SCROLL, vkScroll},
    // With Num Lock off the keypad's keys are the navigation keys.
    {WXK_NUMPAD_SPACE, vkSpace},
    {WXK_NUMPAD_TAB, vkTab},
    {WXK_NUMPAD_ENTER, vkReturn},
    {WXK_NUMPAD_HOME, vkHome},
    {WXK_NUMPAD_END, vkEnd},
    {WXK_NUMPAD_INSERT, vkInsert},
    {WXK_NUMPAD_DELETE, vkDelete},
}};

// The keypad's remaining moves; its middle key, WXK_NUMPAD_BEGIN with Num Lock off, becomes
// vkClear as on Windows. The row count is written out, so an added row compiles only once it is
// raised.
constexpr std::array<std::pair<int, int>, 7> keypadMoves{{
    {WXK_NUMPAD_LEFT, vkLeft},
    {WXK_NUMPAD_UP, vkUp},
    {WXK_NUMPAD_RIGHT, vkRight},
    {WXK_NUMPAD_DOWN, vkDown},
    {WXK_NUMPAD_PAGEUP, vkPrior},
    {WXK_NUMPAD_PAGEDOWN, vkNext},
    {WXK_NUMPAD_BEGIN, vkClear},
}};

// The punctuation keys of the US layout, which the toolkit reports by their unshifted
// character.
constexpr std::array<std::pair<int, int>, 11> punctuationKeys{{
    {';', 0xBA},
    {'=', 0xBB},
    {',', 0xBC},
    {'-', 0xBD},
    {'.', 0xBE},
    {'/', 0xBF},
    {'`', 0xC0},
    {'[', 0xDB},
    {'\\', 0xDC},
    {']', 0xDD},
    {'\'', 0xDE},
}};

// Only codes named by a word stand here; letters, digits, function keys and keypad digits get
// their names by arithmetic in virtualKeyName.
constexpr std::array<std::pair<int, const char*>, 18> namedKeys{{
    {vkShift, "Shift"},
    {vkControl, "Ctrl"},
    {vkMenu, "Alt"},
    {vkReturn, "Enter"},
    {vkEscape, "Esc"},
    {vkTab, "Tab"},
    {vkSpace, "Space"},
    {vkBack, "Backspace"},
    {vkInsert, "Insert"},
    {vkDelete, "Delete"},
    {vkHome, "Home"},
    {vkEnd, "End"},
    {vkPrior, "Page Up"},
    {vkNext, "Page Down"},
    {vkLeft, "Left"},
    {vkUp, "Up"},
    {vkRight, "Right"},
    {vkDown, "Down"},
}};

// Returns the first match in table order. No table may map a key to 0, since
// virtualKeyOfToolkitKey takes 0 as not found and goes on to the next table.
template <std::size_t N>
int lookUp(const std::array<std::pair<int, int>, N>& table, int code) {
    for (const auto& [from, to] : table)
        if (from == code)
            return to;
    return 0;
}

} // namespace

int virtualKeyOfToolkitKey(int code) {
    if (code >= 'A' && code <= 'Z')
        return code;
    // Lower case joins the same key: 'c' gives 99 - 97 + 0x41 = 0x43, the code of 'C'.
    if (code >= 'a' && code <= 'z')
        return code - 'a' + vkA;
    if (code >= '0' && code <= '9')
        return code;
    // F5 gives 0x70 + 4 = 0x74.
    if (code >= WXK_F1 && code <= WXK_F24)
        return vkF1 + (code - WXK_F1);
    // The keypad's own F1 to F4 share the codes of the main ones, so a stored code does not tell
    // them apart.
    if (code >= WXK_NUMPAD_F1 && code <= WXK_NUMPAD_F4)
        return vkF1 + (code - WXK_NUMPAD_F1);
    if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9)
        return vkNumpad0 + (code - WXK_NUMPAD0);
    if (const int key = lookUp(singleKeys, code))
        return key;
    if (const int key = lookUp(keypadMoves, code))
        return key;
    // The last table, so its 0 becomes the answer for an unknown key.
    return lookUp(punctuationKeys, code);
}

wxString virtualKeyName(int key) {
    // These codes are their own characters: 0x41 is 'A'.
    if ((key >= vkA && key < vkA + 26) || (key >= vk0 && key < vk0 + 10))
        return wxString(wxUniChar(key));
    // 0x74 - 0x70 + 1 gives "F5"; the range ends at 0x87, "F24".
    if (key >= vkF1 && key < vkF1 + 24)
        return wxString::Format("F%d", key - vkF1 + 1);
    if (key >= vkNumpad0 && key < vkNumpad0 + 10)
        return wxString::Format("Num %d", key - vkNumpad0);
    for (const auto& [code, name] : namedKeys)
        if (code == key)
            return name;
    // Also reached by codes that virtualKeyOfToolkitKey does return, such as vkPause, vkMultiply
    // and the punctuation codes.
    return "???";
}

} // namespace tavelon::ui
