// The select-item dialog on the screen: picking, typing, cancelling, and its form.

#include "Kestrel/KestrelSqlGui/ASSelectItemDialog.h"
#include "Kestrel/KestrelSqlGui/SelectItemFormUnit.h"
#include "tavelon/test/window_controls.h"

#include <gtest/gtest.h>

using namespace tavelon::kestrel;
using namespace tavelon::test;

namespace {

using Driver = WhenShown<TSelectItemForm>;

void type(TSelectItemForm& form, const char* text) {
    form.Edit->SetValue(wxString::FromUTF8(text));
}

class SelectItemDialog : public ::testing::Test {
protected:
    SelectItemDialog()
        : dialog(nullptr) {
        dialog.Items().Add("Środki trwałe");
        dialog.Items().Add("Wyposażenie");
        dialog.SetCaption("Zapisz Widok Jako");
    }

    TASSelectItemDialog dialog;
};

TEST_F(SelectItemDialog, OkWithNothingChosenShowsTheFormAgainThenReturnsTheTypedName) {
    std::vector<wxString> titles;
    std::vector<wxString> entries;
    Driver driver({[&](TSelectItemForm& form) {
                       titles.push_back(form.GetTitle());
                       for (long i = 0; i < form.List->GetItemCount(); ++i)
                           entries.push_back(form.List->GetItemText(i));
                       clickButton(form.OKButton);
                   },
                   [&](TSelectItemForm& form) {
                       titles.push_back(form.GetTitle());
                       type(form, "Nowy widok");
                       clickButton(form.OKButton);
                   }});
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(driver.stepsRun(), 2u);
    EXPECT_FALSE(driver.leftOpen);
    EXPECT_EQ(dialog.Selected(), "Nowy widok");
    EXPECT_EQ(titles, (std::vector<wxString>(2, "Zapisz Widok Jako")));
    EXPECT_EQ(entries, (std::vector<wxString>{wxString::FromUTF8("Środki trwałe"),
                                              wxString::FromUTF8("Wyposażenie")}));
}

TEST_F(SelectItemDialog, CancelOrClosingReturnsFalseAndKeepsTheLastSelection) {
    Driver first({[&](TSelectItemForm& form) {
        type(form, "Pierwszy");
        clickButton(form.OKButton);
    }});
    ASSERT_TRUE(dialog.Execute());
    ASSERT_EQ(dialog.Selected(), "Pierwszy");

    const Driver::Step endings[] = {
        [](TSelectItemForm& form) { clickButton(form.CancelButton); },
        [](TSelectItemForm& form) { form.Close(); },
        [](TSelectItemForm& form) { pressKey(form, WXK_ESCAPE); },
    };
    for (const Driver::Step& ending : endings) {
        Driver driver({[&](TSelectItemForm& form) {
            type(form, "Porzucony");
            ending(form);
        }});
        EXPECT_FALSE(dialog.Execute());
        EXPECT_FALSE(driver.leftOpen);
        EXPECT_EQ(dialog.Selected(), "Pierwszy");
    }
}

TEST_F(SelectItemDialog, ClickingAnEntryFillsTheEditLine) {
    bool editShown = true;
    Driver driver({[&](TSelectItemForm& form) {
        editShown = form.Edit->IsShown();
        form.List->Select(1);
        clickButton(form.OKButton);
    }});
    dialog.SetNotExisting(false);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_FALSE(editShown);
    EXPECT_EQ(dialog.Selected(), "Wyposażenie");
}

TEST_F(SelectItemDialog, TheEditLineStopsAtTheMaximumLengthButTakesALongerEntryWhole) {
    const std::string longEntry(40, 'w');
    dialog.Items().Add(longEntry);
    dialog.setMaxLength(30);
    wxString typed;
    wxString picked;
    Driver driver({[&](TSelectItemForm& form) {
        form.Edit->SetFocus();
        for (int i = 0; i < 31; ++i)
            form.Edit->WriteText("a");
        typed = form.Edit->GetValue();
        form.List->Select(2);
        picked = form.Edit->GetValue();
        clickButton(form.OKButton);
    }});
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(typed, wxString(30, 'a'));
    EXPECT_EQ(picked, wxString(longEntry));
    EXPECT_EQ(dialog.Selected(), longEntry);
}

TEST(SelectItemForm, KeepsItsTitleForAnEmptyCaptionAndLaysOutItsParts) {
    TASSelectItemDialog dialog(nullptr);
    wxString title;
    wxSize client;
    wxRect list, editPanel, panel, ok, cancel;
    Driver driver({[&](TSelectItemForm& form) {
        title = form.GetTitle();
        client = form.GetClientSize();
        list = form.List->GetRect();
        editPanel = form.EditPanel->GetRect();
        panel = form.Panel1->GetRect();
        ok = form.OKButton->GetRect();
        cancel = form.CancelButton->GetRect();
        clickButton(form.CancelButton);
    }});
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(title, "Wybierz Element");
    EXPECT_EQ(client, wxSize(259, 201));
    // The edit line as high as the toolkit's entry needs, at least 21, the list over the rest.
    EXPECT_GE(editPanel.height, 21);
    EXPECT_EQ(list, wxRect(0, 0, 259, 160 - editPanel.height));
    EXPECT_EQ(editPanel, wxRect(0, 160 - editPanel.height, 259, editPanel.height));
    EXPECT_EQ(panel, wxRect(0, 160, 259, 41));
    EXPECT_EQ(ok, wxRect(32, 4, 81, 33));
    EXPECT_EQ(cancel, wxRect(144, 4, 81, 33));
}

} // namespace
