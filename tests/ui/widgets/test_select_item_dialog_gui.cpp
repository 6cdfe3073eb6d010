// The select-item dialog run modally on a real display, driven from inside its loop.
#include "ui/widgets/restricted_text_ctrl.h"
#include "ui/widgets/select_item_dialog.h"

#include "tests/ui/widgets/gui_support.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/listbox.h>

#include <chrono>
#include <functional>

using namespace tavelon::ui;
using namespace tavelon::ui::testing;
using tavelon::test::clickButton;

namespace {

// Each test builds a fresh dialog with two items and a limit of 30 characters, then runs it
// modally with a function that acts as the user inside the loop. The steps pick items, change the
// entry and click OK or Cancel; the result of the run and selectedItem are checked once the loop
// has ended. What holds only while the dialog is open is copied into locals during the steps. The
// value here stands for a dialog that nobody closed, and it differs from wxID_OK and wxID_CANCEL,
// so a stuck dialog fails the result check.
constexpr int timedOut = -2;

// The dialog of "Save View As": the saved views as items, names of at most 30 characters.
class SaveViewAs : public ::testing::Test {
protected:
    SaveViewAs()
        : dialog(nullptr) {
        dialog.SetTitle("Save View As");
        wxArrayString items;
        items.Add(wxString::FromUTF8("Środki trwałe"));
        items.Add("Wszystkie");
        dialog.setItems(items);
        StringRestrictions r;
        // No minimum is set here, yet OK with an empty entry is still refused, as the first test
        // shows.
        r.setMaxLength(30);
        dialog.setRestrictions(r);
    }

    // Runs the dialog modally; once it is shown, steps runs inside its loop. A dialog still
    // open after the steps, or ten seconds on, ends with timedOut.
    int run(const std::function<void()>& steps) {
        return tavelon::test::runModal(dialog, steps, std::chrono::seconds(10), timedOut);
    }

    void pick(int index) {
        wxListBox* list = dialog.list();
        // SetSelection sends no event, so the selection event a user's click would cause is built
        // by hand below, with the same index and text. The index must exist in the list: 0 or 1
        // with the items above.
        list->SetSelection(index);
        wxCommandEvent event(wxEVT_LISTBOX, SelectItemDialog::listId);
        event.SetEventObject(list);
        event.SetInt(index);
        event.SetString(list->GetString(index));
        list->ProcessWindowEvent(event);
    }

    SelectItemDialog dialog;
};

TEST_F(SaveViewAs, OkWithAnEmptyEntryLeavesTheDialogOpen) {
    bool openAfterOk = false;
    const int result = run([&] {
        clickButton(&dialog, wxID_OK);
        // Taken before Cancel, because after the run the dialog is closed whatever OK did.
        openAfterOk = dialog.IsModal() && dialog.IsShown();
        clickButton(&dialog, wxID_CANCEL);
    });
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(dialog.selectedItem(), "");
}

TEST_F(SaveViewAs, APickedItemFillsTheEntryAndATypedNameIsReturned) {
    wxString afterPick;
    const int result = run([&] {
        pick(0);
        afterPick = dialog.entry()->GetValue();
        // The typed name replaces the picked one, and OK returns what the entry holds, not the
        // item still selected in the list.
        dialog.entry()->SetValue(wxString::FromUTF8("Mój widok"));
        clickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(afterPick, wxString::FromUTF8("Środki trwałe"));
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.selectedItem(), wxString::FromUTF8("Mój widok"));
}

TEST_F(SaveViewAs, APickedItemIsReturnedAsItIs) {
    const int result = run([&] {
        pick(1);
        clickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.selectedItem(), "Wszystkie");
}

TEST_F(SaveViewAs, TheThirtyFirstTypedCharacterIsRefused) {
    const wxString thirty = wxString::FromUTF8("Zażółć gęślą jaźń 0123456789ab");
    // Guards the test's own data: the accented letters must count as one character each, or the
    // limit would be met at another place.
    ASSERT_EQ(thirty.length(), 30u);
    wxString typed;
    const int result = run([&] {
        // 29 characters are put in directly. Of the two keys typed next, x is the 30th and passes,
        // while y would be the 31st.
        dialog.entry()->ChangeValue(thirty.Left(29));
        typed = typeKeys(dialog.entry(), "xy");
        clickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(typed, thirty.Left(29) + "x");
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.selectedItem(), thirty.Left(29) + "x");
}

TEST_F(SaveViewAs, ALongerTextKeepsOkFromClosingAndCancelKeepsWhatOkSaw) {
    // One character over the limit of 30. ChangeValue gets it past the key filter, so OK is what
    // has to refuse it.
    const wxString tooLong(31, 'v');
    bool openAfterOk = false;
    const int result = run([&] {
        dialog.entry()->ChangeValue(tooLong);
        clickButton(&dialog, wxID_OK);
        openAfterOk = dialog.IsModal() && dialog.IsShown();
        // selectedItem is taken from the entry at OK, even when OK is refused, and Cancel does not
        // read the entry again. So "inny" must not show up in the result.
        dialog.entry()->ChangeValue("inny");
        clickButton(&dialog, wxID_CANCEL);
    });
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(dialog.selectedItem(), tooLong);
}

TEST_F(SaveViewAs, ATextPutInBeforeTheDialogRunsSurvivesItsStart) {
    // Starting a dialog initialises its controls, and validators may then write to them. A text
    // set beforehand must come through that unchanged.
    dialog.entry()->ChangeValue("Bilans 2024");
    const int result = run([&] { clickButton(&dialog, wxID_OK); });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.selectedItem(), "Bilans 2024");
}

} // namespace
