// The one rule of a caption's "&" for both editions: what is shown, what is underlined, and
// which Alt key presses it.
#include "platform/mnemonic.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace tavelon::platform;

namespace {

struct SplitCase {
    const char* caption;
    const char* before;
    const char* marked;
    const char* after;
    const char* shown;
    char32_t key;
};

TEST(Mnemonic, SplitsAtTheFirstLoneAmpersand) {
    const SplitCase cases[] = {
        {"&OK", "", "O", "K", "OK", U'O'},
        {"OK", "OK", "", "", "OK", 0},
        {"", "", "", "", "", 0},
        // "&" last: nothing underlined, no key.
        {"OK&", "OK", "", "", "OK", 0},
        {"&", "", "", "", "", 0},
        // Only the first mark counts; a later lone "&" is an ordinary character.
        {"A&B&C", "A", "B", "&C", "AB&C", U'B'},
        {"&Jeden &Dwa", "", "J", "eden &Dwa", "Jeden &Dwa", U'J'},
        {"E&xport / Import", "E", "x", "port / Import", "Export / Import", U'X'},
        {"Zapi&sz", "Zapi", "s", "z", "Zapisz", U'S'},
        // A Polish letter is two bytes in UTF-8 and marks its upper case.
        {"&Łącz", "", "Ł", "ącz", "Łącz", U'\u0141'},
        {"Wy&łącz", "Wy", "ł", "ącz", "Wyłącz", U'\u0141'},
        {"Zapisz &źródło", "Zapisz ", "ź", "ródło", "Zapisz źródło", U'\u0179'},
        {"&księgowość", "", "k", "sięgowość", "księgowość", U'K'},
        // "&&" shows one "&" and marks nothing, before the mark or after it.
        {"Druk && &zapis", "Druk & ", "z", "apis", "Druk & zapis", U'Z'},
        {"Dr&uk && zapis", "Dr", "u", "k & zapis", "Druk & zapis", U'U'},
        {"Druk && zapis", "Druk & zapis", "", "", "Druk & zapis", 0},
        {"&&&A", "&", "A", "", "&A", U'A'},
        // A space is underlined but is no key; a cut UTF-8 sequence neither.
        {"Spacja& ", "Spacja", " ", "", "Spacja ", 0},
        {"&\xC5", "", "\xC5", "", "\xC5", 0},
        {"&1 Pierwszy", "", "1", " Pierwszy", "1 Pierwszy", U'1'},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.caption);
        const CaptionParts parts = splitCaption(c.caption);
        EXPECT_EQ(parts.before, c.before);
        EXPECT_EQ(parts.marked, c.marked);
        EXPECT_EQ(parts.after, c.after);
        EXPECT_EQ(parts.shown(), c.shown);
        EXPECT_EQ(captionMnemonic(c.caption), c.key);
    }
}

TEST(Mnemonic, UpperCaseOfTheLatinLetters) {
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

TEST(Mnemonic, APressedKeyMatchesInEitherCase) {
    EXPECT_TRUE(pressesMnemonic("&OK", U'o'));
    EXPECT_TRUE(pressesMnemonic("&OK", U'O'));
    EXPECT_TRUE(pressesMnemonic("&Łącz", U'\u0142'));
    EXPECT_FALSE(pressesMnemonic("&OK", U'K'));
    EXPECT_FALSE(pressesMnemonic("&Łącz", U'L'));
    // "&&" marks nothing, so Alt with "&" presses nothing.
    EXPECT_FALSE(pressesMnemonic("Druk && zapis", U'&'));
    // A caption without a mnemonic answers to no key, not even to none.
    EXPECT_FALSE(pressesMnemonic("OK", 0));
}

// A window's key letters: each leads to one place whatever its case, Polish letters included;
// a button Alt must reach marks one; a label or an Enter/Escape button may mark none.
TEST(Mnemonic, EachKeyLetterOfAWindowLeadsToOnePlace) {
    using Captions = std::vector<std::string>;
    struct Case {
        const char* name;
        Captions keyed;
        Captions others;
        Captions faults;
    };
    const Case cases[] = {
        {"own letters", {"&Eksport", "&Księgowość", "Wydruk E&tykiet"}, {"&Nazwa:", "OK"}, {}},
        {"two buttons, one letter in either case",
         {"&Eksport", "Wydruk &etykiet"},
         {},
         {"Alt+E marks \"Eksport\", \"Wydruk etykiet\""}},
        {"a label shares a button's letter",
         {"&Zapisz"},
         {"&Za:"},
         {"Alt+Z marks \"Zapisz\", \"Za:\""}},
        {"Polish letters pair", {"&Łącz", "Ko&ło"}, {}, {"Alt+Ł marks \"Łącz\", \"Koło\""}},
        {"a button without a letter",
         {"Generuj Raport", "&Anuluj"},
         {},
         {"\"Generuj Raport\" has no key letter"}},
        {"\"&&\" marks nothing", {"Druk && zapis"}, {}, {"\"Druk & zapis\" has no key letter"}},
        {"a picture-only button or a field's \"...\"", {"", "..."}, {"OK", "Anuluj"}, {}},
        {"each column's panel with its own buttons", {"Dodaj", "Usuń", "Dodaj", "Usuń"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mnemonicFaults(c.keyed, c.others), c.faults);
    }
}

} // namespace
