// The rules of a number entry: the keys it lets through while typing and the texts it accepts
// as a whole.
#include "ui/widgets/number_check.h"

#include "tests/ui/widgets/typing.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

#include <cfloat>
#include <clocale>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::ui::testing::typeInto;
using tavelon::ui::testing::utf8;

namespace {

// Checks the rules of a number entry on plain texts, with no control involved. A Limits row is
// turned into NumberRestrictions, which typeNumber applies key by key through numberKeyAccepted,
// while numberTextValid and numberRefusal judge a finished text. The two stages differ on purpose:
// typing guards just the form, so a text such as "13" against a maximum of 12 can be typed and is
// refused afterwards. The last test repeats some checks with the C library's numeric locale
// switched for the whole process, and restores it when it ends.
struct Limits {
    float min;
    float max;
    int precision;
    NumberRestrictions restrictions() const { return NumberRestrictions(min, max, precision); }
};

// Precision 0 means whole numbers, so both separators are refused while typing and "1.5" fails as
// a whole text.
const Limits monthCount{0, 12, 0};
const Limits percentBothWays{-100, 100, 2};
// The lower bound is -FLT_MAX because FLT_MIN is the smallest positive normal float, not the most
// negative one.
const Limits unlimited{-FLT_MAX, FLT_MAX, 15};

// Returns the text left after the keys have been offered in turn to numberKeyAccepted, together
// with the text so far. A refused key leaves the text as it was and typing goes on: ".5" loses its
// separator and ends as "5". The lambda holds the local restrictions by reference, so it must not
// outlive this call.
wxString typeNumber(const Limits& limits, const wxString& start, const wxString& keys) {
    const NumberRestrictions restrictions = limits.restrictions();
    return typeInto(start, keys, [&](const wxString& current, int key) {
        return numberKeyAccepted(restrictions, current, key);
    });
}

// The what text goes to SCOPED_TRACE, since a failure inside the loop would otherwise point at the
// same line for whichever case broke. The start, keys and text members hold UTF-8 and are decoded
// with utf8() before use.
struct TypingCase {
    const char* what;
    Limits limits;
    const char* start;
    const char* keys;
    const char* text; // what the entry holds afterwards
};

// Keys pass while the text keeps the form of a number; its limits wait for the full check,
// which says why (a key refused for them would change the number without a word).
TEST(NumberEntryTyping, KeysPassWhileTheTextKeepsTheFormOfANumber) {
    const std::vector<TypingCase> cases = {
        {"13 above 12 stays, for the full check", monthCount, "", "13", "13"},
        {"a minus stays where no sign is allowed; no separator", monthCount, "", "-.", "-"},
        {"-10 stays where no sign is allowed", monthCount, "", "-10", "-10"},
        {"12 is reached", monthCount, "", "12", "12"},
        {"a comma is no separator at precision 0", monthCount, "1", ",", "1"},
        {"a lone sign while typing", percentBothWays, "", "-", "-"},
        {"-101 below -100 stays, for the full check", percentBothWays, "", "-101", "-101"},
        {"a third decimal is refused", percentBothWays, "", "1.234", "1.23"},
        {"a separator after digits", percentBothWays, "", "12.", "12."},
        {"a comma as the separator", percentBothWays, "", "12,5", "12,5"},
        {"a second separator", percentBothWays, "", "1.2.", "1.2"},
        {"no separator before a digit", percentBothWays, "", ".5", "5"},
        {"zero and a fraction", percentBothWays, "", "0.5", "0.5"},
        {"no leading zero", percentBothWays, "", "05", "0"},
        {"no leading zero after the sign", percentBothWays, "", "-05", "-0"},
        {"a sign only at the start", percentBothWays, "", "5-", "5"},
        {"the candidate is the text with the key at its end", percentBothWays, "1.25", "9", "1.25"},
        {"only the integer part is tested while typing", percentBothWays, "", "100.5", "100.5"},
        {"letters never", percentBothWays, "", "1a", "1"},
        {"Polish letters are characters, not keys without one", monthCount, "", "ł1", "1"},
        {"the digit zero of another script is no digit", unlimited, "", "\xd9\xa0", ""},
        {"a default validator restricts nothing", unlimited, "", "-123456789,123456789",
         "-123456789,123456789"},
    };
    // With precision 2, the keys "1.234" build "1", "1.", "1.2" and "1.23"; the "4" would be a
    // third decimal and is dropped, leaving "1.23".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(typeNumber(c.limits, utf8(c.start), utf8(c.keys)), utf8(c.text));
    }
}

// Why the full check refuses a text (the catalogue's source texts: no catalogue is loaded).
TEST(NumberEntryValidate, ARefusalSaysWhy) {
    // An empty reason stands for an accepted text. The wording depends on the bound: below a
    // minimum of 0 the text "cannot be negative", while below -100 the message names the bound.
    const struct {
        Limits limits;
        const char* text;
        const char* reason;
    } cases[] = {
        {monthCount, "-10", "cannot be negative"},
        {monthCount, "13", "cannot be greater than 12"},
        {percentBothWays, "-101", "cannot be less than -100"},
        {percentBothWays, "1.", "is not a number"},
        {percentBothWays, "-", "is not a number"},
        {monthCount, "12", ""},
        {monthCount, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberRefusal(c.limits.restrictions(), utf8(c.text)), utf8(c.reason)) << c.text;
}

TEST(NumberEntryTyping, KeysWithoutACharacterAndControlCharactersAlwaysPass) {
    const NumberRestrictions restrictions = monthCount.restrictions();
    // The text already breaks the limits; editing keys still reach it.
    for (int key : {int(WXK_NONE), int(WXK_BACK), int(WXK_TAB), int(WXK_RETURN), int(WXK_DELETE)})
        EXPECT_TRUE(numberKeyAccepted(restrictions, "99", key)) << key;
    // A space is a printable character, so it goes through the test of form and fails, unlike the
    // editing keys above.
    EXPECT_FALSE(numberKeyAccepted(restrictions, "99", ' '));
}

struct WholeCase {
    Limits limits;
    const char* text;
    bool valid;
};

// An empty text is valid here, while a started but unfinished one such as "-" or "12." is not. The
// cases with 0.1f and 0.7f guard against comparing a parsed double with a widened float: 0.1f is
// about 0.1000000015 and 0.7f about 0.699999988, so a plain comparison would refuse both "0.1" and
// "0.7" at their own bounds.
TEST(NumberEntryValidate, TheWholeTextMustBeANumberWithinBothBounds) {
    const std::vector<WholeCase> cases = {
        {monthCount, "", true},
        {monthCount, "12", true},
        {monthCount, "0", true},
        {monthCount, "13", false},
        {monthCount, "-1", false},
        {monthCount, "1.5", false},
        {percentBothWays, "-", false},
        {percentBothWays, ".", false},
        {percentBothWays, "-.", false},
        {percentBothWays, "12.", false},
        {percentBothWays, "12,", false},
        {percentBothWays, ".5", false},
        {percentBothWays, ".05", false},
        {percentBothWays, "0.5", true},
        {percentBothWays, "-0,5", true},
        {percentBothWays, "05", false},
        {percentBothWays, "-100", true},
        {percentBothWays, "100", true},
        {percentBothWays, "100.5", false},
        {percentBothWays, "-100.01", false},
        {percentBothWays, "99.99", true},
        {percentBothWays, "1.234", false},
        {percentBothWays, "1 2", false},
        {percentBothWays, "+5", false},
        {percentBothWays, "1e2", false},
        {unlimited, "-98765432,123456789", true},
        // Bounds that a float cannot hold exactly still admit the text that names them.
        {{0.1f, 0.7f, 1}, "0.1", true},
        {{0.1f, 0.7f, 1}, "0,7", true},
        {{0.1f, 0.7f, 1}, "0", false},
        {{0.1f, 0.7f, 1}, "0.8", false},
        {{-0.7f, -0.1f, 1}, "-0.7", true},
        {{-0.7f, -0.1f, 1}, "-0.1", true},
        {{-0.7f, -0.1f, 1}, "-0.8", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "[" << c.limits.min << ", " << c.limits.max << ", "
                                          << c.limits.precision << "] '" << c.text << "'");
        EXPECT_EQ(numberTextValid(c.limits.restrictions(), c.text), c.valid);
    }
}

// The sign and the separator come back as flags and stay out of the digit strings, and the
// trailing zero of "50" is kept, so decimals can be counted as typed. The scan is asserted first
// because the fields are read only after it has succeeded.
TEST(NumberEntryValidate, LeavesWhatTheScanFoundForTheChecks) {
    NumberScan scan;
    ASSERT_TRUE(scanNumber("-12,50", percentBothWays.restrictions(), scan));
    EXPECT_TRUE(scan.sign);
    EXPECT_TRUE(scan.separator);
    EXPECT_EQ(scan.integerDigits, "12");
    EXPECT_EQ(scan.fractionDigits, "50");
}

// The numeric locale of the C library for one test.
class NumericLocale {
public:
    // Calling setlocale with a null name only asks for the current locale. Its result may be
    // overwritten by the next call, so it is copied into previous_ before the switch. If the named
    // locale does not exist, setlocale returns null and changes nothing.
    explicit NumericLocale(const char* name)
        : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
        available_ = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    // Runs also when a failed ASSERT leaves the test early, so later tests in the process get
    // their locale back.
    ~NumericLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    bool available() const { return available_; }

private:
    std::string previous_;
    bool available_ = false;
};

TEST(NumberEntryValidate, ReadsNumbersTheSameUnderAPolishNumericLocale) {
    NumericLocale polish("pl_PL.UTF-8");
    ASSERT_TRUE(polish.available()) << "scripts/setup makes the pl_PL.UTF-8 locale";
    // The limit of 12.4 exposes a reader that stops at the separator: it would take "12.5" or
    // "12,5" for 12 and accept it. The limit of 13 then shows that both spellings are read as a
    // number within bounds.
    const Limits upTo12 = {0, 12.4f, 1};
    const Limits upTo13 = {0, 13, 1};
    EXPECT_FALSE(numberTextValid(upTo12.restrictions(), "12,5"));
    EXPECT_FALSE(numberTextValid(upTo12.restrictions(), "12.5"));
    EXPECT_TRUE(numberTextValid(upTo13.restrictions(), "12,5"));
    EXPECT_TRUE(numberTextValid(upTo13.restrictions(), "12.5"));
    // 125 stays as typed: the full check refuses it, with the reason.
    EXPECT_EQ(typeNumber(monthCount, "", "125"), "125");
}

} // namespace
