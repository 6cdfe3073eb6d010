// What Alt with a letter does among a window's toolbar buttons, without a window.

#include "Kestrel/KestrelSqlGui/toolbar_mnemonics.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tavelon::kestrel;

namespace {

using Kind = MnemonicAction::Kind;

struct ActionCase {
    const char* what;
    char32_t pressed;
    // Index into the bar of the button that has the keyboard; an empty value means the focus is on
    // none of them, as when the user is in the table.
    std::optional<std::size_t> focused;
    // An expected value of {} is the default action, which the rows use for a key press that does
    // nothing.
    MnemonicAction expected;
};

TEST(ToolbarMnemonics, WhatAltAndALetterDoesAmongTheButtons) {
    // A bar like the register's: E, K and O each marked twice, the second K disabled, and a
    // hidden button of F.
    const std::vector<MnemonicButton> bar{
        {"&Filtry", false},     // 0: hidden
        {"E&ksport / Import"},  // 1
        {"&Edycja"},            // 2
        {"D&okumenty"},         // 3
        {"&Księgowość", false}, // 4: disabled
        {"Wydruk &Etykiet"},    // 5
        {"&Pomoc"},             // 6
        {"&O Programie"},       // 7
        {"&Załączniki"},        // 8
    };
    // Not the same as 0, which would say that the button at index 0 has the focus.
    const std::optional<std::size_t> none;
    // Only usable buttons count towards a shared letter. K marks 1 and 4, but 4 is disabled, so 1
    // is pressed outright. E marks 2 and 5, so the focus only moves: from 3 it goes on to 5, and
    // from 5 it wraps round to 2.
    const ActionCase cases[] = {
        {"a unique letter presses its button", U'P', none, {Kind::Press, 6}},
        {"whatever its case", U'p', 2, {Kind::Press, 6}},
        {"a Polish caption's Latin letter", U'z', none, {Kind::Press, 8}},
        {"a letter no button marks", U'X', none, {}},
        {"a hidden button's letter", U'F', none, {}},
        {"a letter of a usable and a disabled button presses the usable one",
         U'K',
         none,
         {Kind::Press, 1}},
        {"a shared letter from the table goes to its first button", U'E', none, {Kind::Focus, 2}},
        {"then to the next", U'E', 2, {Kind::Focus, 5}},
        {"and from the last round to the first", U'e', 5, {Kind::Focus, 2}},
        {"from another button to the next one after it", U'E', 3, {Kind::Focus, 5}},
        {"from a button after the last to the first", U'O', 8, {Kind::Focus, 3}},
        {"the other shared letter", U'o', 3, {Kind::Focus, 7}},
        {"nothing pressed", 0, none, {}},
    };
    for (const ActionCase& c : cases)
        EXPECT_EQ(mnemonicAction(bar, c.pressed, c.focused), c.expected) << c.what;
    // An empty bar gives the same default action as a letter that no button marks.
    EXPECT_EQ(mnemonicAction({}, U'E', std::nullopt), MnemonicAction{}) << "no buttons";
}

} // namespace
