// The toolbar buttons' mnemonics without a window: the letter a caption marks, and what Alt
// with a letter does among a window's buttons.

#include "Kestrel/KestrelSqlGui/toolbar_mnemonics.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tavelon::kestrel;

namespace {

struct CaptionCase {
    const char* caption;
    char32_t marked;
};

TEST(ToolbarMnemonics, TheLetterACaptionMarks) {
    const CaptionCase cases[] = {
        {"&Edycja", U'E'},
        {"Wydruk &Etykiet", U'E'},
        {"E&ksport / Import", U'K'},
        {"D&okumenty", U'O'},
        {"Us&tawienia", U'T'},
        {"&księgowość", U'K'},         // lower case marks its upper case
        {"Zapisz &źródło", U'\u0179'}, // a Polish letter, two bytes in UTF-8
        {"Wy&łącz", U'\u0141'},
        {"&ąb", U'\u0104'},
        {"Dr&uk && zapis", U'U'}, // "&&" after the mark is the shown "&"
        {"Druk && &zapis", U'Z'}, // "&&" before it is skipped
        {"Druk && zapis", 0},     // only a shown "&"
        {"Bez skrótu", 0},
        {"", 0},
        {"Koniec&", 0},  // a mark with nothing after it
        {"Spacja& ", 0}, // a space is no key
        {"&1 Pierwszy", U'1'},
        {"&\xC5", 0},          // a cut UTF-8 sequence
        {"&Jeden &Dwa", U'J'}, // only the first mark counts
    };
    for (const CaptionCase& c : cases)
        EXPECT_EQ(captionMnemonic(c.caption), c.marked) << c.caption;
}

TEST(ToolbarMnemonics, UpperCaseOfTheLatinLetters) {
    const std::pair<char32_t, char32_t> cases[] = {
        {U'a', U'A'},           {U'Z', U'Z'},           {U'\u00F3', U'\u00D3'}, // ó
        {U'\u00F7', U'\u00F7'},                                                 // ÷ is no letter
        {U'\u0105', U'\u0104'}, {U'\u0107', U'\u0106'}, {U'\u0119', U'\u0118'}, // ą ć ę
        {U'\u0142', U'\u0141'}, {U'\u0144', U'\u0143'}, {U'\u015B', U'\u015A'}, // ł ń ś
        {U'\u017A', U'\u0179'}, {U'\u017C', U'\u017B'}, {U'\u017B', U'\u017B'}, // ź ż Ż
        {U'\u0138', U'\u0138'}, {U'1', U'1'},
    };
    for (const auto& [lower, upper] : cases)
        EXPECT_EQ(mnemonicUpperCase(lower), upper) << static_cast<unsigned>(lower);
}

using Kind = MnemonicAction::Kind;

struct ActionCase {
    const char* what;
    char32_t pressed;
    std::optional<std::size_t> focused;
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
    const std::optional<std::size_t> none;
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
    EXPECT_EQ(mnemonicAction({}, U'E', std::nullopt), MnemonicAction{}) << "no buttons";
}

} // namespace
