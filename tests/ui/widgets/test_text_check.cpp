// The rules of a restricted text entry: the keys it lets through and the texts it accepts.
#include "ui/widgets/text_check.h"

#include "tests/ui/widgets/typing.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

#include <vector>

using namespace tavelon::ui;
using tavelon::ui::testing::typeInto;
using tavelon::ui::testing::utf8;

namespace {

// Tables of limits, texts and expected results drive the two rules without any window.
// textKeyAccepted decides on one key given the text so far, and typeText feeds it a whole run of
// keys to see what text comes out. textValid judges a finished text, which may be one that typing
// could not have produced, or one still too short. In both rules -1 turns a length limit off,
// while 0 is a real limit.
struct Restrictions {
    int minLength;
    int maxLength;
    CharRestrictions characters;
    StringRestrictions make() const {
        StringRestrictions r;
        r.setMinLength(minLength);
        r.setMaxLength(maxLength);
        r.setCharRestrictions(characters);
        return r;
    }
};

// Exactly as long as the limit of 30 used below: full for typing, but still valid as a finished
// text.
const wxString thirtyCharacters(30, 'x');

wxString typeText(const Restrictions& restrictions, const wxString& start, const wxString& keys) {
    const StringRestrictions r = restrictions.make();
    // The callback gets the text as it stands before the key, so a refused key leaves later ones
    // to be judged against the same text.
    return typeInto(start, keys, [&](const wxString& current, int key) {
        return textKeyAccepted(r, current, key);
    });
}

// keys is raw UTF-8 and is converted when the case runs, whereas start and text are already
// wxStrings and need utf8() in the table for non-ASCII letters.
struct TypingCase {
    const char* what;
    Restrictions restrictions;
    wxString start;
    const char* keys;
    wxString text;
};

TEST(TextEntryTyping, KeysPassWhenTheyFitTheClassAndTheEntryIsNotFull) {
    const std::vector<TypingCase> cases = {
        {"the 31st character is refused",
         {-1, 30, crNone},
         thirtyCharacters,
         "x",
         thirtyCharacters},
        {"anything without a class", {-1, -1, crNone}, "", "a1 ,.-ł", utf8("a1 ,.-ł")},
        {"letters, Polish ones too", {-1, -1, crLetters}, "", "Zaż1ółć ", utf8("Zażółć")},
        {"letters and digits", {-1, -1, crLettersAndDigits}, "", "Ab1-ł_", utf8("Ab1ł")},
        {"the digits class lets a number's characters through",
         {-1, -1, crDigits},
         "",
         "1e+5-,.E",
         "1e+5-,.E"},
        {"a Polish letter cannot slip past the digits class", {-1, -1, crDigits}, "", "łą2", "2"},
        {"lengths count characters", {-1, 6, crNone}, "", "Zażółćx", utf8("Zażółć")},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since all rows share one EXPECT line.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(typeText(c.restrictions, c.start, utf8(c.keys)), c.text);
    }
    // 29 characters leave room for one: y makes 30 and z is refused.
    EXPECT_EQ(typeText({-1, 30, crNone}, wxString(29, 'x'), "yz"), wxString(29, 'x') + "y");
    // A maximum of 0 allows no characters at all, unlike -1.
    EXPECT_EQ(typeText({-1, 0, crNone}, "", "a"), "");
}

TEST(TextEntryTyping, KeysWithoutACharacterAndControlCharactersAlwaysPass) {
    // The strictest setting for a key: the entry is full and its class takes number characters
    // alone. Keys such as Backspace must pass even so, or a full entry could not be edited.
    const StringRestrictions full = Restrictions{-1, 30, crDigits}.make();
    for (int key : {int(WXK_NONE), int(WXK_BACK), int(WXK_TAB), int(WXK_RETURN), int(WXK_DELETE)})
        EXPECT_TRUE(textKeyAccepted(full, thirtyCharacters, key)) << key;
    // The digit fits the class, so fullness alone refuses it.
    EXPECT_FALSE(textKeyAccepted(full, thirtyCharacters, '1'));
}

struct ValidateCase {
    Restrictions restrictions;
    wxString text;
    bool valid;
};

TEST(TextEntryValidate, EveryCharacterFitsTheClassAndTheLengthIsWithinTheLimits) {
    // The class looks at characters and not at the number they form, which is why "-,." is valid
    // under crDigits. "Zażółć" has six characters but ten bytes in UTF-8; passing a maximum of 6
    // and failing a minimum of 7 shows that characters are counted. A space is not a letter, so
    // two words fail crLetters.
    const std::vector<ValidateCase> cases = {
        {{-1, 30, crNone}, thirtyCharacters, true},
        {{-1, 30, crNone}, thirtyCharacters + "x", false},
        {{3, -1, crNone}, "", false},
        {{3, -1, crNone}, "ab", false},
        {{3, -1, crNone}, "abc", true},
        {{-1, -1, crNone}, "", true},
        {{0, 0, crNone}, "", true},
        {{-1, -1, crDigits}, "1e+5", true},
        {{-1, -1, crDigits}, "-,.", true},
        {{-1, -1, crDigits}, "12a", false},
        {{-1, -1, crDigits}, utf8("1ł"), false},
        {{-1, -1, crLetters}, utf8("Zażółć"), true},
        {{-1, -1, crLettersAndDigits}, utf8("Zażółć"), true},
        {{-1, -1, crDigits}, utf8("Zażółć"), false},
        {{-1, -1, crLetters}, utf8("Zażółć1"), false},
        {{-1, -1, crLettersAndDigits}, utf8("Zażółć1"), true},
        {{-1, -1, crLetters}, utf8("Zażółć gęślą"), false},
        {{-1, 6, crLetters}, utf8("Zażółć"), true},
        {{7, -1, crLetters}, utf8("Zażółć"), false},
    };
    for (const auto& c : cases) {
        // Prints the limits, class and text of the failing row, as these cases carry no
        // description.
        SCOPED_TRACE(::testing::Message()
                     << "[" << c.restrictions.minLength << ", " << c.restrictions.maxLength << ", "
                     << c.restrictions.characters << "] '" << c.text.utf8_str() << "'");
        EXPECT_EQ(textValid(c.restrictions.make(), c.text), c.valid);
    }
}

} // namespace
