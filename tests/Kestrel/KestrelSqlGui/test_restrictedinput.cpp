// The rules of the restricted input controls without a window: numbers while typing and
// complete, texts by length and character class, the combo box's completion, the Polish number
// forms and where the caret stands after an edit.

#include "Kestrel/KestrelSqlGui/restrictedinput.h"
#include "tavelon/test/polish_locale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavelon::kestrel;

namespace {

const std::string nbsp = "\xC2\xA0";

// Restrictions as a value (the record itself cannot be copied).
struct Limits {
    float min;
    float max;
    int precision;
};

Limits limits(float min, float max, int precision) {
    return {min, max, precision};
}

bool fits(const Limits& limits, const std::string& text, bool complete) {
    TASNumberRestrictions r;
    r.Min = limits.min;
    r.Max = limits.max;
    r.Precision = limits.precision;
    return numberFitsRestrictions(r, text, complete);
}

struct NumberCase {
    const char* what;
    Limits restrictions;
    std::string text;
    bool whileTyping;
    bool complete;
};

TEST(NumberRestrictions, RefuseWhatTheRulesForbidWhileTypingAndWhenComplete) {
    const Limits usual = limits(0, 9999, 2);
    const std::vector<NumberCase> cases = {
        {"leading zero", usual, "05", false, false},
        {"two leading zeros", usual, "007", false, false},
        {"zero", usual, "0", true, true},
        {"zero and a half", usual, "0,5", true, true},
        {"ten", usual, "10", true, true},
        {"empty", usual, "", true, true},
        {"a decimal point is no separator", usual, "1.5", false, false},
        {"a letter", usual, "1a", false, false},
        {"a Polish letter", usual, "1ą", false, false},
        {"two commas", usual, "1,2,3", false, false},
        {"comma without a whole part", usual, ",5", false, false},
        {"ending in the comma", usual, "12,", true, false},
        {"no decimals allowed", limits(0, 9999, 0), "1,", false, false},
        {"whole number without decimals", limits(0, 9999, 0), "12", true, true},
        {"two decimals", usual, "1,25", true, true},
        {"a third decimal", usual, "1,255", false, false},
        // Kept while typing, so that -10 is never silently 10 nor 150 silently 15; refused when
        // complete, with the reason.
        {"minus with Min 0", usual, "-", true, false},
        {"minus ten with Min 0", usual, "-10", true, false},
        {"minus inside with Min 0", usual, "1-", false, false},
        {"minus with Min -10", limits(-10, 9999, 2), "-", true, false},
        {"minus one with Min -10", limits(-10, 9999, 2), "-1", true, true},
        {"minus inside", limits(-10, 9999, 2), "1-", false, false},
        {"below a negative Min", limits(-10, 9999, 2), "-11", true, false},
        {"minus and comma", limits(-10, 9999, 2), "-,5", false, false},
        {"Max itself", usual, "9999", true, true},
        {"a fifth digit over Max", usual, "99999", true, false},
        {"fraction over Max", usual, "9999,5", true, false},
        {"under Min 10", limits(10, 9999, 2), "5", true, false},
        {"Min 10 itself", limits(10, 9999, 2), "10", true, true},
        {"grouped by the no-break space", usual, "1" + nbsp + "234,50", true, true},
        {"grouped by a blank", usual, "1 234,5", true, true},
        {"a huge number", usual, std::string(400, '9'), true, false},
        // A limit kept as a float is the number written, not its nearest float.
        {"the minimum 0,1 itself", limits(0.1f, 9999, 2), "0,1", true, true},
        {"the maximum 0,3 itself", limits(0, 0.3f, 2), "0,3", true, true},
        {"just over the maximum 0,3", limits(0, 0.3f, 2), "0,31", true, false},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fits(c.restrictions, c.text, false), c.whileTyping) << c.text;
        EXPECT_EQ(fits(c.restrictions, c.text, true), c.complete) << c.text;
    }
}

// A refused number says why, to follow "Wartość" in a message; a fitting one gives no reason.
TEST(NumberRestrictions, ARefusalSaysWhy) {
    struct Case {
        Limits restrictions;
        std::string text;
        std::string reason;
    };
    const Limits usual = limits(0, 9999, 2);
    const Case cases[] = {
        {usual, "-10", "nie może być ujemna"},
        {usual, "-0,5", "nie może być ujemna"},
        {usual, "-", "nie jest liczbą"},
        {usual, "12,", "nie jest liczbą"},
        {usual, "10000", "nie może być większa niż 9" + nbsp + "999,00"},
        {limits(10, 9999, 2), "5", "nie może być mniejsza niż 10,00"},
        {limits(-10, 9999, 0), "-11", "nie może być mniejsza niż -10"},
        {limits(0.01f, 100, 2), "0", "nie może być mniejsza niż 0,01"},
        {usual, "10", ""},
        {usual, "", ""},
        {limits(-10, 9999, 2), "-5", ""},
    };
    for (const Case& c : cases) {
        TASNumberRestrictions r;
        r.Min = c.restrictions.min;
        r.Max = c.restrictions.max;
        r.Precision = c.restrictions.precision;
        EXPECT_EQ(numberRefusal(r, c.text), c.reason) << c.text;
    }
}

TEST(NumberRestrictions, ANegativePrecisionAllowsNoDecimals) {
    EXPECT_FALSE(fits(limits(0, 9999, -1), "1,", false));
    EXPECT_TRUE(fits(limits(0, 9999, -1), "1", true));
}

TEST(PolishNumbers, ReadTheCommaAndGroupingAndRefuseAnythingElse) {
    EXPECT_DOUBLE_EQ(convertPolishNumber("1" + nbsp + "234,5"), 1234.5);
    EXPECT_DOUBLE_EQ(convertPolishNumber("1 234,5"), 1234.5);
    EXPECT_DOUBLE_EQ(convertPolishNumber("-0,25"), -0.25);
    EXPECT_DOUBLE_EQ(convertPolishNumber("12"), 12.0);
    for (const char* bad : {"", "-", "1.5", "1,2,3", "a", "1e5", "--1", ","})
        EXPECT_THROW(convertPolishNumber(bad), EConvertError) << bad;
}

TEST(PolishNumbers, AreWrittenWithGroupingAndExactlyThePrecisionWhateverTheLocale) {
    struct Case {
        double value;
        int precision;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {1234.5, 2, "1" + nbsp + "234,50"},
        {12.6, 0, "13"},
        {-1234.5, 2, "-1" + nbsp + "234,50"},
        {0, 2, "0,00"},
        {2.675, 2, "2,68"},
        {1234567.891, 3, "1" + nbsp + "234" + nbsp + "567,891"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatRestrictedNumber(c.value, c.precision), c.shown) << c.value;
    tavelon::test::PolishLocale polish;
    for (const Case& c : cases)
        EXPECT_EQ(formatRestrictedNumber(c.value, c.precision), c.shown) << c.value;
}

TASStringRestrictions textLimits(int min, int max, TASCharRestrictions chars) {
    TASStringRestrictions r;
    r.setMinLength(min);
    r.setMaxLength(max);
    r.setCharRestrictions(chars);
    return r;
}

struct TextCase {
    const char* what;
    TASStringRestrictions restrictions;
    std::string text;
    bool whileTyping;
    bool complete;
};

TEST(StringRestrictions, CountCharactersAndKnowPolishLetters) {
    const std::vector<TextCase> cases = {
        {"no limits", textLimits(-1, -1, crNone), "cokolwiek 1 ą!", true, true},
        {"three of three", textLimits(-1, 3, crNone), "abc", true, true},
        {"a fourth character", textLimits(-1, 3, crNone), "abcd", false, false},
        {"three Polish letters are three", textLimits(-1, 3, crNone), "ąęź", true, true},
        {"one under the minimum", textLimits(2, -1, crNone), "a", true, false},
        {"the minimum", textLimits(2, -1, crNone), "ał", true, true},
        {"empty under a minimum", textLimits(2, -1, crNone), "", true, true},
        {"digits refuse a", textLimits(-1, -1, crDigits), "a", false, false},
        {"digits refuse ą", textLimits(-1, -1, crDigits), "ą", false, false},
        {"digits take digits", textLimits(-1, -1, crDigits), "0123", true, true},
        {"letters take ą", textLimits(-1, -1, crLetters), "ą", true, true},
        {"letters take Żółw", textLimits(-1, -1, crLetters), "Żółw", true, true},
        {"letters refuse 1", textLimits(-1, -1, crLetters), "1", false, false},
        {"letters refuse a blank", textLimits(-1, -1, crLetters), "a b", false, false},
        {"letters or digits", textLimits(-1, -1, crLettersAndDigits), "Łódź2", true, true},
        {"letters or digits refuse -", textLimits(-1, -1, crLettersAndDigits), "a-1", false, false},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(stringFitsRestrictions(c.restrictions, c.text, false), c.whileTyping);
        EXPECT_EQ(stringFitsRestrictions(c.restrictions, c.text, true), c.complete);
    }
}

// The shortest entry beginning with what was typed: the letters as typed first, then whatever
// their case (Polish letters included), so that a letter typed in the other case finds its
// entry rather than vanish.
TEST(ComboCompletion, ShortestEntryBeginningWithThePrefixAnyCaseAsTypedFirst) {
    const std::vector<std::string> entries = {"Kraków",  "Kra",  "Warszawa",
                                              "liniowa", "Łódź", "LINIA"};
    struct Case {
        const char* prefix;
        const char* completion;
    };
    const std::vector<Case> cases = {
        {"K", "Kra"},      {"Kra", "Kra"},      {"Krak", "Kraków"}, {"Krakó", "Kraków"},
        {"x", ""},         {"", "Kraków"},      {"k", "Kra"},       {"KRAKÓ", "Kraków"},
        {"W", "Warszawa"}, {"Warszawa!", ""},   {"l", "liniowa"},   {"L", "LINIA"},
        {"Li", "LINIA"},   {"lini", "liniowa"}, {"ł", "Łódź"},      {"ŁÓ", "Łódź"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(comboCompletion(entries, c.prefix), c.completion) << c.prefix;
    EXPECT_EQ(comboCompletion({}, ""), "");
    // Of two entries of the same length the first.
    EXPECT_EQ(comboCompletion({"Abc", "Abd"}, "Ab"), "Abc");
    // Length in characters: "Łaź" is shorter than "Łazik".
    EXPECT_EQ(comboCompletion({"Łazik", "Łaź"}, "Ła"), "Łaź");
}

TEST(ComboCompletion, EntryIndexIgnoresLetterCasePolishLettersIncluded) {
    const std::vector<std::string> entries = {"Kraków", "Kra", "Łódź"};
    EXPECT_EQ(comboEntryIndex(entries, "KRAKÓW"), 0);
    EXPECT_EQ(comboEntryIndex(entries, "kra"), 1);
    EXPECT_EQ(comboEntryIndex(entries, "łÓDŹ"), 2);
    EXPECT_EQ(comboEntryIndex(entries, "Krak"), -1);
    EXPECT_EQ(comboEntryIndex(entries, ""), -1);
}

TEST(CaretAfterEdit, StandsBehindWhatWasTypedOrWhereTheDeletedTextWas) {
    struct Case {
        const char* what;
        const char* before;
        std::size_t selectionStart;
        const char* after;
        std::size_t caret;
    };
    const std::vector<Case> cases = {
        {"first character", "", 0, "K", 1},
        {"typed in the middle", "Kk", 1, "Krk", 2},
        {"the same letter again", "Ka", 1, "Kaa", 2},
        {"a Polish letter", "Kr", 2, "Krą", 3},
        {"backspace at the end", "Kra", 3, "Kr", 2},
        {"backspace after a twin", "aab", 2, "ab", 1},
        {"all selected and deleted", "Kraków", 0, "", 0},
        {"selection replaced", "Kraków", 1, "Kx", 2},
        {"pasted", "12", 1, "1345672", 6},
        {"delete forward", "Kraków", 2, "Krków", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(caretAfterEdit(c.before, c.selectionStart, c.after), c.caret) << c.what;
}

TEST(CharacterText, PrefixAndCountGoByCharacters) {
    EXPECT_EQ(characterPrefix("Łódź", 2), "Łó");
    EXPECT_EQ(characterPrefix("ab", 5), "ab");
    EXPECT_EQ(characterCount("Łódź"), 4u);
    EXPECT_EQ(characterCount(""), 0u);
}

} // namespace
