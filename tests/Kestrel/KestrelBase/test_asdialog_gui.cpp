// User buttons on a real dialog form's toolbar.

#include "Kestrel/KestrelBase/ASDialogWx.h"
#include "Kestrel/KestrelBase/iaccessmanager.h"
#include "Kestrel/KestrelSqlGui/ASDialogFormUnit.h"
#include "Kestrel/KestrelSqlGui/ASToolbar.h"
#include "Kestrel/KestrelSqlGui/ASToolbarButton.h"
#include "tavelon/test/window_controls.h"

#include <gtest/gtest.h>

#include <wx/app.h>

#include <functional>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using tavelon::test::clickButton;
using tavelon::test::WhenShown;

namespace {

TEST(ASDialogWindow, UserButtonsAppearOnTheToolbarAndFollowTheirModel) {
    TASDialog dialog(nullptr);
    std::vector<std::string> clicked;
    std::vector<TObject*> senders;
    // Makes a handler that notes its label and its sender. The label is captured by value because
    // the parameter is gone once note returns; the two vectors are captured by reference and must
    // outlive the clicks.
    auto note = [&](const char* what) {
        return [&, what](TObject* sender) {
            clicked.push_back(what);
            senders.push_back(sender);
        };
    };
    TUserButton* add = dialog.UserButtons().Add();
    add->setDisplayName("&Dodaj Przedmiot");
    add->Hint = "Dodaje nowy przedmiot";
    add->OnClick = note("dodaj");
    TUserButton* edit = dialog.UserButtons().Add();
    edit->setDisplayName("&Edytuj");
    edit->SetEnabled(false);
    TUserButton* ok = dialog.UserButtons().Add();
    ok->setDisplayName("Zatwierdź");
    ok->ModalResult = mrOk;
    ok->OnClick = note("ok");
    ok->SetGlyph(bitmapFromWx(wxBitmap(16, 16)));

    // Created on the heap and without a parent, so that the test itself decides when the form goes
    // and can look at the user buttons afterwards.
    auto* form = new TASDialogForm(nullptr, "Przedmioty");
    dialog.CreateUserButtons(*form);
    // These pointers are good only until the form is deleted.
    const auto buttons = form->ButtonBar().Buttons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->Face().GetLabel(), wxString::FromUTF8("&Dodaj Przedmiot"));
    EXPECT_EQ(buttons[1]->Face().GetLabel(), wxString::FromUTF8("&Edytuj"));
    // The literals are UTF-8; FromUTF8 keeps the comparison independent of the locale the test
    // runs in.
    EXPECT_EQ(buttons[2]->Face().GetLabel(), wxString::FromUTF8("Zatwierdź"));
    // Each placed below the one before.
    EXPECT_EQ(buttons[0]->GetPosition().y, 30);
    // Equal steps of 53: 30 + 53 = 83, and 83 + 53 = 136.
    EXPECT_EQ(buttons[1]->GetPosition().y, 83);
    EXPECT_EQ(buttons[2]->GetPosition().y, 136);
    EXPECT_TRUE(buttons[0]->IsEnabled());
    EXPECT_FALSE(buttons[1]->IsEnabled());
    EXPECT_EQ(buttons[0]->Face().GetToolTipText(), wxString::FromUTF8("Dodaje nowy przedmiot"));
    EXPECT_TRUE(buttons[1]->Face().GetToolTipText().empty());
    EXPECT_TRUE(buttons[2]->Face().GetBitmap().IsOk());
    EXPECT_FALSE(buttons[0]->Face().GetBitmap().IsOk());

    // Switched while the form is up: at once.
    add->SetEnabled(false);
    EXPECT_FALSE(buttons[0]->IsEnabled());
    add->SetEnabled(true);
    EXPECT_TRUE(buttons[0]->IsEnabled());

    // A button without modal result leaves the form open; one with a result closes it after
    // its handler ran, with that result.
    WhenShown<TASDialogForm> driver({[&](TASDialogForm&) { clickButton(&buttons[0]->Face()); },
                                     [&](TASDialogForm&) {
                                         // Still modal after the first step's click, which shows
                                         // that a button with mrNone did not close the form.
                                         EXPECT_TRUE(form->IsModal());
                                         clickButton(&buttons[2]->Face());
                                     }});
    // ShowModal returns only when the form closes, so the driver with its clicks has to exist
    // before this call. The result is the ModalResult of the third button.
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(clicked, (std::vector<std::string>{"dodaj", "ok"}));
    // The cast picks the TObject that belongs to the IToolbarButton part of the button, which is
    // the address the handlers receive.
    EXPECT_EQ(senders, (std::vector<TObject*>{static_cast<IToolbarButton*>(buttons[0]),
                                              static_cast<IToolbarButton*>(buttons[2])}));

    // The form goes: the user buttons forget their toolbar buttons.
    delete form;
    EXPECT_EQ(add->toolbarButton(), nullptr);
    EXPECT_EQ(ok->toolbarButton(), nullptr);
    add->SetEnabled(false);
    EXPECT_FALSE(add->Enabled());
}

// The callback is a plain function and cannot capture anything, so it leaves what it saw here.
const wxBitmap* registeredBitmap = nullptr;
// Notes one name only: the window "Okno" and the caption "&Drukuj" joined by an underscore,
// without the ampersand. Under any other name the pointer stays null and the comparison in the
// test fails.
void recordRegistration(const char*, const char* name, const wxBitmap* bitmap, const char*) {
    if (std::string(name) == "Okno_Drukuj")
        registeredBitmap = bitmap;
}

TEST(ASDialogWindow, AButtonPictureCrossesToTheLibraryAsTheToolkitsBitmap) {
    TASDialog dialog(nullptr);
    TUserButton* print = dialog.UserButtons().Add();
    print->setDisplayName("&Drukuj");
    print->SetGlyph(bitmapFromWx(wxBitmap(16, 16)));
    // Has to hold before the next line follows the pointer. It also gives the last comparison its
    // meaning, since two null pointers would be equal even if the callback never ran.
    ASSERT_NE(print->Glyph().Handle(), nullptr);
    EXPECT_TRUE(print->Glyph().Handle()->IsOk());
    IAccessManager access(nullptr, recordRegistration, nullptr, nullptr);
    access.registerUserButtons("Dialogs", "Okno", dialog);
    // The same address, so the callback gets the user button's own bitmap and not a copy.
    EXPECT_EQ(registeredBitmap, print->Glyph().Handle());
    // An invalid bitmap is no picture.
    EXPECT_TRUE(bitmapFromWx(wxNullBitmap).Empty());
}

} // namespace
