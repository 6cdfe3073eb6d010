// The time entry and the hot-key entry on a real display.
#include "ui/widgets/hot_key_ctrl.h"
#include "ui/widgets/time_picker.h"

#include "tests/ui/widgets/gui_support.h"

#include <gtest/gtest.h>

using namespace tavelon::ui;
using namespace tavelon::ui::testing;

namespace {

// The time entry is checked for what it shows, which keys it takes and how its text turns into a
// time; the hot-key entry for how a pressed key becomes a name and a stored code. Both are real
// controls in a frame, and their keys are sent as events. value() reads the text shown at that
// moment, so a changed text changes the time at once. In the hot-key test the presses follow one
// another on one control, each replacing the last name and code.
TEST(TimeEntry, StartsWithTheTimeOfItsMakingInTwentyFourHourForm) {
    TestFrame frame;
    // Taken before the control is made, so the time it shows cannot be much earlier than this.
    const wxDateTime before = wxDateTime::Now();
    auto* time = frame.add(new TimePicker(frame.panel(), wxID_ANY));
    const wxString shown = time->GetValue();
    ASSERT_TRUE(wxString(shown).Matches("??:??:??")) << shown;
    const wxDateTime read = time->value();
    ASSERT_TRUE(read.IsValid());
    // Within the second or so that passed.
    EXPECT_LE((read - before).Abs().GetSeconds().ToLong(), 2);
}

TEST(TimeEntry, SwallowsLettersAndReadsWhatItShows) {
    TestFrame frame;
    auto* time = frame.add(new TimePicker(frame.panel(), wxID_ANY));
    time->ChangeValue("");
    // a, ł and the minus are dropped; 1, 2, the colon, 3 and 0 remain, giving "12:30". With no
    // seconds in the text, value() reads them as 0.
    EXPECT_EQ(typeKeys(time, wxString::FromUTF8("1a2:ł3-0")), "12:30");
    const wxDateTime read = time->value();
    ASSERT_TRUE(read.IsValid());
    EXPECT_EQ(read.GetHour(), 12);
    EXPECT_EQ(read.GetMinute(), 30);
    EXPECT_EQ(read.GetSecond(), 0);

    time->ChangeValue("");
    EXPECT_FALSE(time->value().IsValid());
    // An empty entry has no time to give, but the validator accepts it, so a caller must test
    // IsValid before using value().
    EXPECT_TRUE(time->GetValidator()->Validate(nullptr));
    time->ChangeValue("12.30");
    EXPECT_FALSE(time->GetValidator()->Validate(nullptr));

    int changes = 0;
    // Bound after the typing above, so it counts just what setValue causes. The count of 0 means
    // that setting the time from code does not look like an edit by the user.
    time->Bind(wxEVT_TEXT, [&](wxCommandEvent&) { ++changes; });
    time->setValue(wxDateTime(7, 5, 9));
    EXPECT_EQ(time->GetValue(), "07:05:09");
    EXPECT_EQ(changes, 0);
}

// A key pressed in the entry, as the toolkit reports it before any character.
bool pressKey(wxWindow* window, int keyCode) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.m_keyCode = keyCode;
    // The result tells whether a handler consumed the key. The hot-key entry is expected to, so
    // the key does no more than set the name.
    return window->GetEventHandler()->ProcessEvent(event);
}

TEST(HotKeyEntry, ShowsTheNameOfTheLastKeyAndKeepsItsCode) {
    TestFrame frame;
    auto* hotKey = frame.add(new HotKeyCtrl(frame.panel(), wxID_ANY, 120));
    EXPECT_EQ(hotKey->GetValue(), "F9");
    EXPECT_EQ(hotKey->keyCode, 120);

    EXPECT_TRUE(pressKey(hotKey, WXK_SHIFT)) << "the key is not passed on";
    EXPECT_EQ(hotKey->GetValue(), "Shift");
    // The stored code is not the toolkit's own: WXK_SHIFT is translated to 16 before it is kept.
    EXPECT_EQ(hotKey->keyCode, 16);

    EXPECT_TRUE(pressKey(hotKey, 'A'));
    EXPECT_EQ(hotKey->GetValue(), "A");
    EXPECT_EQ(hotKey->keyCode, 65);

    EXPECT_TRUE(pressKey(hotKey, WXK_NUMPAD_ENTER));
    EXPECT_EQ(hotKey->GetValue(), "Enter");
    // The Enter of the number pad gets the name and code of the main one, so the two cannot be
    // told apart afterwards.
    EXPECT_EQ(hotKey->keyCode, 13);

    EXPECT_TRUE(pressKey(hotKey, WXK_SPECIAL1));
    EXPECT_EQ(hotKey->GetValue(), "???");
    EXPECT_EQ(hotKey->keyCode, 0);

    // A code given directly is kept even when it has no name, unlike the untranslated key above,
    // which lost its code.
    hotKey->setKey(0x97);
    EXPECT_EQ(hotKey->GetValue(), "???");
    EXPECT_EQ(hotKey->keyCode, 0x97);
}

} // namespace
