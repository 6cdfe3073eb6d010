// Restricted entries on a real display: the validators filtering keys sent to the entry, the
// report of a refused entry when the focus leaves it, and the focus taken back.
#include "ui/widgets/number_validator.h"
#include "ui/widgets/restricted_text_ctrl.h"
#include "ui/widgets/text_validator_ext.h"

#include "tests/ui/widgets/gui_support.h"

#include <gtest/gtest.h>

#include <wx/button.h>

using namespace tavelon::ui;
using namespace tavelon::ui::testing;

namespace {

// Four kinds of restricted entry get synthetic keys or whole texts, and what is left in them is
// compared with what their validator then accepts. typeKeys goes through the key filter, while
// ChangeValue puts a text in past it, so the tests can reach states that typing would block. The
// LeavingEntries tests move the real focus between two restricted entries and a button, and read
// the messages collected in log. The outcome of a leave arrives through the event loop, so they
// wait for message and focus together before checking exact values.
const wxString incorrect = "Entered value is incorrect.";

// Passing -1 for a length means no limit on that side, so (-1, 7, crLetters) sets an upper bound
// alone.
StringRestrictions restrictions(int minLength, int maxLength, CharRestrictions characters) {
    StringRestrictions r;
    r.setMinLength(minLength);
    r.setMaxLength(maxLength);
    r.setCharRestrictions(characters);
    return r;
}

TEST(RestrictedEntry, ItsValidatorFiltersTheKeysSentToIt) {
    TestFrame frame;
    auto* months = frame.add(new RestrictedTextCtrl(frame.panel(), wxID_ANY));
    months->setRestrictions(NumberRestrictions(0, 12, 0));
    // 13 stays for the full check to refuse; a minus after a digit and the separator do not.
    EXPECT_EQ(typeKeys(months, "13-."), "13");

    // A precision of 2 lets two digits follow the comma. Of "-12,345" the 5 would be a third, so
    // it is dropped and "-12,34" stays, which lies within -100 to 100.
    auto* amount = frame.add(new RestrictedTextCtrl(frame.panel(), wxID_ANY));
    amount->setRestrictions(NumberRestrictions(-100, 100, 2));
    EXPECT_EQ(typeKeys(amount, "-12,345"), "-12,34");
    EXPECT_TRUE(amount->GetValidator()->Validate(nullptr));
    // Each key of "-12," passes the filter, because more digits may follow, but the full check
    // refuses a text that ends in the separator.
    amount->ChangeValue("-12,");
    EXPECT_FALSE(amount->GetValidator()->Validate(nullptr));

    // The 1 and the ! are not letters and fall out. "Zażółć" is then six characters, x makes
    // seven, and y meets the maximum of 7.
    auto* name = frame.add(new RestrictedTextCtrl(frame.panel(), wxID_ANY));
    name->setRestrictions(restrictions(-1, 7, crLetters));
    EXPECT_EQ(typeKeys(name, wxString::FromUTF8("Zaż1ółć!xy")), wxString::FromUTF8("Zażółćx"));

    // The digits class also passes the signs, separators and e that a number may contain, so ł is
    // the one key missing from the result.
    auto* code = frame.add(new RestrictedTextCtrl(frame.panel(), wxID_ANY));
    code->setRestrictions(restrictions(-1, -1, crDigits));
    EXPECT_EQ(typeKeys(code, wxString::FromUTF8("1ł,e+5-.")), "1,e+5-.");

    // Without a call to setRestrictions the entry has no validator at all, so nothing filters its
    // keys.
    auto* plain = frame.add(new RestrictedTextCtrl(frame.panel(), wxID_ANY));
    EXPECT_EQ(plain->GetValidator(), nullptr);
    EXPECT_EQ(typeKeys(plain, wxString::FromUTF8("ł-ó")), wxString::FromUTF8("ł-ó"));
}

TEST(RestrictedEntry, ValidatorsAreFoundOnTheEntryUnderTheirNames) {
    TestFrame frame;
    auto* entry = frame.add(new RestrictedTextCtrl(frame.panel(), wxID_ANY));
    // This validator starts with no limits of its own. The precision of 1 read below shows that
    // the later setRestrictions reaches the validator the entry uses.
    entry->SetValidator(NumberValidator());
    entry->setRestrictions(NumberRestrictions(0, 5, 1));
    auto* number = wxDynamicCast(entry->GetValidator(), NumberValidator);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->precision(), 1);
    // IsKindOf, not wxDynamicCast: the macro casts its argument down before it checks.
    EXPECT_FALSE(entry->GetValidator()->IsKindOf(wxCLASSINFO(TextValidatorExt)));

    // Switching from number to string restrictions changes the kind of validator, so the pointer
    // has to be fetched from the entry again; number must not be used past this call.
    entry->setRestrictions(restrictions(2, 4, crLettersAndDigits));
    auto* text = wxDynamicCast(entry->GetValidator(), TextValidatorExt);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetStyle(), wxFILTER_ALPHANUMERIC);
    EXPECT_EQ(text->restrictions().minLength(), 2);
    EXPECT_EQ(text->restrictions().maxLength(), 4);
    // Three characters fit the limits of 2 to 4, and the five of "ab1cd" below do not.
    entry->ChangeValue("ab1");
    EXPECT_TRUE(entry->GetValidator()->Validate(nullptr));
    entry->ChangeValue("ab1cd");
    EXPECT_FALSE(entry->GetValidator()->Validate(nullptr));
}

TEST(RestrictedEntry, ADisabledEntryIsStillChecked) {
    TestFrame frame;
    auto* entry = frame.add(new RestrictedTextCtrl(frame.panel(), wxID_ANY));
    entry->setRestrictions(NumberRestrictions(0, 12, 0));
    // 13 is above the maximum of 12, so the false below shows that the range is checked even
    // though the entry is disabled.
    entry->ChangeValue("13");
    entry->Disable();
    EXPECT_FALSE(entry->GetValidator()->Validate(nullptr));
}

TEST(RestrictedEntry, DefaultNumberValidatorRestrictsNothing) {
    TestFrame frame;
    // A plain wxTextCtrl serves here, so whatever is filtered or refused can come from the
    // validator alone.
    auto* entry = frame.add(new wxTextCtrl(frame.panel(), wxID_ANY));
    entry->SetValidator(NumberValidator());
    EXPECT_EQ(typeKeys(entry, "-1234567,891"), "-1234567,891");
    EXPECT_TRUE(entry->GetValidator()->Validate(nullptr));
    // A precision of 15 leaves room for the three decimals typed above.
    EXPECT_EQ(wxDynamicCast(entry->GetValidator(), NumberValidator)->precision(), 15);
}

// A frame with restricted entries and a button to leave them for.
class LeavingEntries : public ::testing::Test {
protected:
    void SetUp() override {
        first = frame.add(new RestrictedTextCtrl(frame.panel(), wxID_ANY));
        second = frame.add(new RestrictedTextCtrl(frame.panel(), wxID_ANY));
        button = frame.add(new wxButton(frame.panel(), wxID_ANY, "OK"));
        // The two ranges differ so that each entry has a text of its own to be refused: "-" is an
        // unfinished number in first, and 13 is too large for second.
        first->setRestrictions(NumberRestrictions(-100, 100, 2));
        second->setRestrictions(NumberRestrictions(0, 12, 0));
        // Focus events need an active window, so a test stops here if the frame cannot get one.
        ASSERT_TRUE(frame.show()) << "the frame never became active";
    }

    // Counts the focus losses of both entries.
    void countLosses() {
        for (wxWindow* entry : {static_cast<wxWindow*>(first), static_cast<wxWindow*>(second)})
            entry->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
                ++losses;
                // Skip passes the event on to the entry's other focus handlers. Without it,
                // counting a loss could keep the entry from checking its text.
                event.Skip();
            });
    }

    TestFrame frame;
    RestrictedTextCtrl* first = nullptr;
    RestrictedTextCtrl* second = nullptr;
    wxButton* button = nullptr;
    // Collects the logged errors, so a test can compare how many there are and what they say.
    ErrorLog log;
    // Stays 0 unless a test calls countLosses.
    int losses = 0;
};

TEST_F(LeavingEntries, ARefusedEntryLogsOnceAndTakesTheFocusBack) {
    ASSERT_TRUE(TestFrame::focus(first));
    // A lone minus may be typed on the way to a number, but it is refused when the entry is left.
    first->ChangeValue("-");
    button->SetFocus();
    // The wait is satisfied by one error or more; the comparison after it is what rules out a
    // second message.
    EXPECT_TRUE(waitFor([&] { return !log.errors.empty() && wxWindow::FindFocus() == first; }));
    EXPECT_EQ(log.errors, std::vector<wxString>{incorrect});
    EXPECT_EQ(wxWindow::FindFocus(), first);
}

TEST_F(LeavingEntries, AnEmptyOrAcceptedEntryIsLeftSilently) {
    ASSERT_TRUE(TestFrame::focus(first));
    // This leaves first while it is still empty, the first of the two silent cases.
    ASSERT_TRUE(TestFrame::focus(button));
    // -12,5 is within the range and the precision, so the next leave is the accepted case. It goes
    // to second, which is empty and would itself be silent.
    first->ChangeValue("-12,5");
    ASSERT_TRUE(TestFrame::focus(first));
    ASSERT_TRUE(TestFrame::focus(second));
    // Neither a message nor the focus taken back comes later.
    EXPECT_TRUE(tavelon::test::keepsHolding(
        [&] { return log.errors.empty() && wxWindow::FindFocus() == second; }, 300));
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(wxWindow::FindFocus(), second);
}

TEST_F(LeavingEntries, TwoRefusedEntriesLeftInTurnGiveOneMessagePerLeaveAndGoIdle) {
    countLosses();
    ASSERT_TRUE(TestFrame::focus(first));
    first->ChangeValue("-");
    // second gets its bad text before it has the focus, so moving there and back meets a refusal
    // both ways.
    second->ChangeValue("13");
    // Into the other refused entry: reported, and the focus stays where the user put it.
    second->SetFocus();
    // If first took the focus back here, second would lose it and be refused in turn, and the two
    // could pull it to and fro without end.
    EXPECT_TRUE(waitFor([&] { return log.errors.size() == 1 && wxWindow::FindFocus() == second; }));
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(wxWindow::FindFocus(), second);
    // Back again.
    first->SetFocus();
    EXPECT_TRUE(waitFor([&] { return log.errors.size() == 2 && wxWindow::FindFocus() == first; }));
    EXPECT_EQ(log.errors.size(), 2u);
    EXPECT_EQ(wxWindow::FindFocus(), first);
    // Out to the button: taken back.
    button->SetFocus();
    // The button has no restrictions, so here the refused entry does get the focus back, as in the
    // single-entry case.
    EXPECT_TRUE(waitFor([&] { return log.errors.size() == 3 && wxWindow::FindFocus() == first; }));
    EXPECT_EQ(log.errors, std::vector<wxString>(3, incorrect));
    EXPECT_EQ(wxWindow::FindFocus(), first);
    // Nothing more happens on its own.
    const int lossesSoFar = losses;
    // Another round of refusals would raise the losses or the errors, so both have to stand still
    // for the whole wait.
    EXPECT_TRUE(tavelon::test::keepsHolding(
        [&] { return losses == lossesSoFar && log.errors.size() == 3; }, 500));
    EXPECT_EQ(losses, lossesSoFar);
    EXPECT_EQ(log.errors.size(), 3u);
    // One loss for each move made above: first to second, second to first, first to the button.
    // The button's own loss, when the focus is taken back, is not counted.
    EXPECT_EQ(lossesSoFar, 3);
}

} // namespace
