// Keys of the hot-key entry: toolkit key codes to the virtual-key codes the setting stores, and
// the names shown for those codes.
#include "ui/widgets/key_names.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

#include <vector>

using namespace tavelon::ui;

namespace {

// The codes are virtual-key codes, written in decimal or hexadecimal.
struct NameCase {
    int code;
    const char* name;
};

// Several unknown codes lie right behind a known range: 0x88 after F24 (0x87), 0x6A after "Num 9"
// (0x69) and 0x3A after "9" (57, or 0x39). Others, -1 and 0x1000, lie outside the range of one
// byte and must give the same question marks.
TEST(KeyNames, EachStoredCodeHasItsNameAndUnknownCodesShowQuestionMarks) {
    const std::vector<NameCase> cases = {
        {120, "F9"},         {16, "Shift"},    {65, "A"},      {90, "Z"},       {48, "0"},
        {57, "9"},           {0x70, "F1"},     {0x87, "F24"},  {17, "Ctrl"},    {18, "Alt"},
        {13, "Enter"},       {27, "Esc"},      {9, "Tab"},     {32, "Space"},   {8, "Backspace"},
        {0x2D, "Insert"},    {0x2E, "Delete"}, {0x24, "Home"}, {0x23, "End"},   {0x21, "Page Up"},
        {0x22, "Page Down"}, {0x25, "Left"},   {0x26, "Up"},   {0x27, "Right"}, {0x28, "Down"},
        {0x60, "Num 0"},     {0x69, "Num 9"},  {0, "???"},     {0x97, "???"},   {0x88, "???"},
        {0x6A, "???"},       {0x3A, "???"},    {-1, "???"},    {0x1000, "???"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(virtualKeyName(c.code), c.name) << c.code;
}

struct KeyCase {
    int toolkitCode;
    int virtualKey;
};

// Several toolkit keys share one code, so the mapping cannot be reversed: "a" and "A" both give
// 65, and both Enter keys give 13. The keypad's arrows and its Delete give the codes of the
// ordinary keys, while its digits keep their own. Function keys count up from 0x70, so F24 is 0x70
// + 23 = 0x87. The comma shows that a character's own value is not always the answer: it gives
// 0xBC, not 44.
TEST(KeyNames, ToolkitKeysMapToTheCodesTheSettingStores) {
    const std::vector<KeyCase> cases = {
        {WXK_F9, 120},
        {WXK_F1, 0x70},
        {WXK_F24, 0x87},
        {WXK_SHIFT, 16},
        {WXK_CONTROL, 17},
        {WXK_ALT, 18},
        {'A', 65},
        {'a', 65},
        {'Z', 90},
        {'0', 48},
        {'9', 57},
        {WXK_RETURN, 13},
        {WXK_NUMPAD_ENTER, 13},
        {WXK_ESCAPE, 27},
        {WXK_TAB, 9},
        {WXK_SPACE, 32},
        {WXK_BACK, 8},
        {WXK_DELETE, 0x2E},
        {WXK_INSERT, 0x2D},
        {WXK_HOME, 0x24},
        {WXK_END, 0x23},
        {WXK_PAGEUP, 0x21},
        {WXK_PAGEDOWN, 0x22},
        {WXK_LEFT, 0x25},
        {WXK_UP, 0x26},
        {WXK_RIGHT, 0x27},
        {WXK_DOWN, 0x28},
        {WXK_NUMPAD0, 0x60},
        {WXK_NUMPAD9, 0x69},
        {WXK_NUMPAD_LEFT, 0x25},
        {WXK_NUMPAD_DELETE, 0x2E},
        {WXK_NUMPAD_F2, 0x71},
        {',', 0xBC},
        {WXK_NONE, 0},
        {WXK_SPECIAL1, 0},
        {WXK_NUMPAD_EQUAL, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(virtualKeyOfToolkitKey(c.toolkitCode), c.virtualKey) << c.toolkitCode;
}

} // namespace
