// The restricted input controls on the screen: a refused keystroke or paste is undone with the
// caret back, a value left in a number edit is shown the Polish way, a refused one is reported
// once, and the combo box completes what is typed and reports every change.

#include "Kestrel/KestrelSqlGui/ASNumberEdit.h"
#include "Kestrel/KestrelSqlGui/ASRestrictedStringEdit.h"
#include "Kestrel/KestrelSqlGui/RestrictedComboBox.h"
#include "platform/prompter.h"
#include "tavelon/test/polish_locale.h"

#include "tavelon/test/window_controls.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/utils.h>

#include <string>
#include <vector>

using namespace tavelon::kestrel;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;

using tavelon::test::processPending;
using tavelon::test::waitFor;

namespace {

const std::string nbsp = "\xC2\xA0";
const char* const kRefused = "Wpisana wartość jest nieprawidłowa.";

// A key goes down: the edit remembers its text and caret.
void keyDown(wxWindow& window, int key = 'a') {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(event);
}

void charKey(wxWindow& window, int key) {
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = key;
    event.m_uniChar = key;
    event.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(event);
}

// The focus leaves the window for another.
void leave(wxWindow& window, wxWindow* to) {
    wxFocusEvent event(wxEVT_KILL_FOCUS, window.GetId());
    event.SetEventObject(&window);
    event.SetWindow(to);
    window.GetEventHandler()->ProcessEvent(event);
}

std::string textOf(const wxTextEntry& entry) {
    return entry.GetValue().utf8_string();
}

std::vector<std::string> messages(const RecordingPrompter& prompter) {
    std::vector<std::string> out;
    for (const auto& call : prompter.calls())
        out.push_back(call.text);
    return out;
}

class ControlsTest : public ::testing::Test {
protected:
    ControlsTest()
        : prompts_(prompter_) {
        frame_ = new wxFrame(nullptr, wxID_ANY, "Pola");
        panel_ = new wxPanel(frame_);
        frame_->Show();
        // The focus moves for real only in the active window.
        EXPECT_TRUE(waitFor([this] { return frame_->IsActive(); })) << "the window never came up";
    }
    ~ControlsTest() override {
        frame_->Destroy();
        processPending();
    }

    RecordingPrompter prompter_;
    ScopedPrompter prompts_;
    wxFrame* frame_;
    wxPanel* panel_;
};

void limit(TASNumberEdit& edit, float min, float max, int precision) {
    TASNumberRestrictions r;
    r.Min = min;
    r.Max = max;
    r.Precision = precision;
    edit.SetRestrictions(r);
}

TEST_F(ControlsTest, ARefusedKeystrokeOrPasteIsUndoneAndTheCaretComesBack) {
    auto* edit = new TASNumberEdit(panel_);
    limit(*edit, 0, 9999, 2);
    std::vector<std::string> heard;
    panel_->Bind(wxEVT_TEXT,
                 [&](wxCommandEvent& e) { heard.push_back(e.GetString().utf8_string()); });

    edit->putText("999");
    edit->SetInsertionPoint(1);
    keyDown(*edit);
    edit->WriteText("9");
    processPending();
    EXPECT_EQ(textOf(*edit), "9999");

    // A letter is refused as it is typed (a number beyond the limits is not: leaving the
    // field refuses it, with the reason).
    edit->SetInsertionPoint(2);
    keyDown(*edit);
    edit->WriteText("x");
    processPending();
    EXPECT_EQ(textOf(*edit), "9999");
    EXPECT_EQ(edit->GetInsertionPoint(), 2);

    // A paste without a key down comes back to the last text that was taken.
    edit->SetInsertionPoint(0);
    edit->WriteText("0");
    processPending();
    EXPECT_EQ(textOf(*edit), "9999");
    // Only the accepted change was heard.
    EXPECT_EQ(heard, std::vector<std::string>{"9999"});
    EXPECT_TRUE(prompter_.calls().empty());
}

TEST_F(ControlsTest, ANumberLeftInTheEditIsShownThePolishWayUnderAnyLocale) {
    tavelon::test::PolishLocale polish;
    auto* edit = new TASNumberEdit(panel_);
    auto* other = new TASNumberEdit(panel_);
    edit->putText("1234,5");
    leave(*edit, other);
    processPending();
    EXPECT_EQ(textOf(*edit), "1" + nbsp + "234,50");
    EXPECT_DOUBLE_EQ(edit->doubleValue(), 1234.5);

    // Read back from its own display form, and with a plain blank as typed.
    edit->putText("1 000");
    leave(*edit, other);
    EXPECT_EQ(textOf(*edit), "1" + nbsp + "000,00");

    edit->putText("");
    leave(*edit, other);
    processPending();
    EXPECT_EQ(textOf(*edit), "");
    EXPECT_THROW(edit->doubleValue(), TASNumberEdit::ENotAssigned);
    EXPECT_TRUE(prompter_.calls().empty());
}

TEST_F(ControlsTest, ARefusedValueIsReportedOnLeavingAndKeptAsTyped) {
    auto* other = new TASRestrictedStringEdit(panel_);
    int otherFocused = 0;
    other->Bind(wxEVT_SET_FOCUS, [&otherFocused](wxFocusEvent& event) {
        ++otherFocused;
        event.Skip();
    });
    const std::pair<const char*, const char*> cases[] = {
        {"-", "Wpisana wartość jest nieprawidłowa: nie jest liczbą."},
        {"9999,5", "Wpisana wartość jest nieprawidłowa: nie może być większa niż 9\xC2\xA0"
                   "999,00."},
        {"-11", "Wpisana wartość jest nieprawidłowa: nie może być mniejsza niż -10,00."},
    };
    for (const auto& [refused, told] : cases) {
        const int focusedBefore = otherFocused;
        other->SetFocus();
        ASSERT_TRUE(waitFor([&] { return otherFocused > focusedBefore; }))
            << "the other field never took the focus";
        prompter_.clear();
        auto* edit = new TASNumberEdit(panel_);
        limit(*edit, -10, 9999, 2);
        edit->putText(refused);
        leave(*edit, other);
        processPending();
        EXPECT_EQ(messages(prompter_), std::vector<std::string>{told}) << refused;
        EXPECT_EQ(textOf(*edit), refused);
        EXPECT_THROW(edit->doubleValue(), TASNumberEdit::EIncorrect);
        try {
            edit->doubleValue();
        } catch (const TASNumberEdit::EIncorrect& error) {
            EXPECT_STREQ(error.what(), "Nieprawidłowy format liczby");
        }
        edit->putText("");
        try {
            edit->doubleValue();
        } catch (const TASNumberEdit::ENotAssigned& error) {
            EXPECT_STREQ(error.what(), "Wartość nie jest określona");
        }
    }
}

TEST_F(ControlsTest, TwoRefusedFieldsDoNotPassTheFocusBackAndForth) {
    auto* first = new TASNumberEdit(panel_);
    auto* second = new TASNumberEdit(panel_);
    first->putText("99999");
    second->putText("99999");
    // The user moves from the first to the second; the first takes the focus back, which
    // leaves the second in turn.
    leave(*first, second);
    processPending();
    leave(*second, first);
    processPending();
    EXPECT_EQ(messages(prompter_),
              std::vector<std::string>{"Wpisana wartość jest nieprawidłowa: nie może być większa "
                                       "niż 9\xC2\xA0"
                                       "999,00."});
    EXPECT_TRUE(first->reclaimingFocus());
}

TEST_F(ControlsTest, SetDoubleValueShowsOnlyAValueThatFits) {
    auto* edit = new TASNumberEdit(panel_);
    limit(*edit, 0, 100, 0);
    edit->setDoubleValue(12.6);
    EXPECT_EQ(textOf(*edit), "13");
    edit->setDoubleValue(500);
    EXPECT_EQ(messages(prompter_), std::vector<std::string>{kRefused});
    EXPECT_EQ(textOf(*edit), "13");
}

TEST_F(ControlsTest, AStringEditRefusesCharactersOutsideItsClass) {
    auto* edit = new TASRestrictedStringEdit(panel_);
    TASStringRestrictions digits;
    digits.setCharRestrictions(crDigits);
    digits.setMaxLength(3);
    edit->setRestrictions(digits);
    for (const char* typed : {"1", "a", "ą", "2", "3", "4"}) {
        keyDown(*edit);
        edit->WriteText(wxString::FromUTF8(typed));
        processPending();
    }
    EXPECT_EQ(textOf(*edit), "123");

    TASStringRestrictions letters;
    letters.setCharRestrictions(crLetters);
    edit->setRestrictions(letters);
    edit->putText("");
    for (const char* typed : {"ą", "1", "Ż"}) {
        keyDown(*edit);
        edit->WriteText(wxString::FromUTF8(typed));
        processPending();
    }
    EXPECT_EQ(textOf(*edit), "ąŻ");
}

// Counts valueChanged.
struct Changes {
    int count = 0;
    void changed() { ++count; }
};

class ComboTest : public ControlsTest {
protected:
    ComboTest() {
        combo = new TRestrictedComboBox(panel_);
        combo->SetItems({"Kraków", "Kra", "Warszawa"});
        combo->valueChanged.connect(&changes, &Changes::changed);
    }

    // A character key, then the text change it makes.
    void type(const char* typed) {
        charKey(*combo, static_cast<unsigned char>(typed[0]));
        combo->WriteText(wxString::FromUTF8(typed));
        processPending();
    }

    TRestrictedComboBox* combo;
    Changes changes;
};

TEST_F(ComboTest, SettingItemIndexSelectsOrEmptiesAndReportsOnce) {
    combo->SetItemIndex(0);
    EXPECT_EQ(textOf(*combo), "Kraków");
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(changes.count, 1);
    combo->SetItemIndex(-1);
    EXPECT_EQ(textOf(*combo), "");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(changes.count, 2);
    // Also when nothing changes.
    combo->SetItemIndex(-1);
    EXPECT_EQ(changes.count, 3);
}

TEST_F(ComboTest, TypingCompletesToTheShortestEntryWithTheCaretAfterTheTyping) {
    type("K");
    EXPECT_EQ(textOf(*combo), "Kra");
    long from = -1;
    long to = -1;
    combo->GetSelection(&from, &to);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 1);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(ComboTest, ATextNoEntryBeginsIsUndoneWithoutAReport) {
    type("x");
    EXPECT_EQ(textOf(*combo), "");
    EXPECT_EQ(changes.count, 0);
}

// A letter in the other case finds its entry rather than vanish; the field holds the entry's
// own text.
TEST_F(ComboTest, ALetterInTheOtherCaseCompletesToTheEntrysOwnText) {
    type("k");
    EXPECT_EQ(textOf(*combo), "Kra");
    EXPECT_EQ(changes.count, 1);
}

TEST_F(ComboTest, DeletingEverythingShowsTheFirstEntryWithTheCaretAtTheStart) {
    combo->SetItemIndex(2);
    changes.count = 0;
    combo->SelectAll();
    charKey(*combo, WXK_BACK);
    combo->Remove(0, combo->GetLastPosition());
    processPending();
    EXPECT_EQ(textOf(*combo), "Kraków");
    EXPECT_EQ(combo->GetInsertionPoint(), 0);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(ComboTest, AChangeWithoutACharacterKeyIsReported) {
    combo->SetValue(wxString::FromUTF8("Warszawa"));
    processPending();
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(combo->ItemIndex(), 2);
}

} // namespace
