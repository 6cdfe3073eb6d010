// The user-button model of the dialog components, on a toolbar of our own making.

#include "Kestrel/KestrelBase/ASDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tavelon::kestrel;

namespace {

// Holds what AddButton was given, so the tests can read it back. The one override stores the flag:
// a changed enabled means the user button's SetEnabled reached this button.
struct FakeButton : IToolbarButton {
    std::string caption;
    bool enabled = false;
    const wxBitmap* glyph = nullptr;
    int modalResult = 0;
    std::string hint;
    TNotifyEvent onClick;
    void setButtonEnabled(bool on) override { enabled = on; }
};

// Keeps its buttons the way a form keeps its controls: they go when it goes.
struct FakeForm : IDialogForm, IToolbar {
    // Held by pointer so that a growing vector moves the pointers and not the buttons: the
    // addresses handed out by AddButton stay good until the button itself is destroyed.
    std::vector<std::unique_ptr<FakeButton>> buttons;
    IToolbar& toolbar() override { return *this; }
    IToolbarButton* AddButton(const std::string& caption, bool enabled, const TBitmap& glyph,
                              int modalResult, const std::string& hint,
                              const TNotifyEvent& onClick) override {
        auto button = std::make_unique<FakeButton>();
        button->caption = caption;
        button->enabled = enabled;
        // Keeps the handle's address, not a copy of the picture; it is null for a user button that
        // has no glyph.
        button->glyph = glyph.Handle();
        button->modalResult = modalResult;
        button->hint = hint;
        button->onClick = onClick;
        buttons.push_back(std::move(button));
        // The form stays the owner. The caller gets a plain pointer, the same one toolbarButton()
        // gives back later.
        return buttons.back().get();
    }
};

struct Clicks {
    std::vector<TObject*> senders;
    void clicked(TObject* sender) { senders.push_back(sender); }
};

TEST(ASDialog, UserButtonsGoOnTheToolbarInCollectionOrder) {
    TASDialog dialog(nullptr);
    Clicks clicks;
    TUserButton* add = dialog.UserButtons().Add();
    add->setDisplayName("&Dodaj Przedmiot");
    add->Hint = "Dodaje nowy przedmiot";
    add->ModalResult = mrOk;
    add->OnClick = [&clicks](TObject* sender) { clicks.clicked(sender); };
    TUserButton* edit = dialog.UserButtons().Add();
    edit->setDisplayName("&Edytuj");
    edit->SetEnabled(false);
    TUserButton* history = dialog.UserButtons().Add();
    history->setDisplayName("&Historia");
    // There is no toolbar button until CreateUserButtons has run; what is set before that is kept
    // in the user button and handed over then.
    EXPECT_EQ(add->toolbarButton(), nullptr);

    FakeForm form;
    dialog.CreateUserButtons(form);
    // Must stop the test when it fails, as the lines below index up to 2.
    ASSERT_EQ(form.buttons.size(), 3u);
    EXPECT_EQ(form.buttons[0]->caption, "&Dodaj Przedmiot");
    EXPECT_EQ(form.buttons[1]->caption, "&Edytuj");
    EXPECT_EQ(form.buttons[2]->caption, "&Historia");
    EXPECT_TRUE(form.buttons[0]->enabled);
    // Switched off before any toolbar button existed, so the state has to arrive through
    // AddButton's enabled argument.
    EXPECT_FALSE(form.buttons[1]->enabled);
    EXPECT_EQ(form.buttons[0]->hint, "Dodaje nowy przedmiot");
    EXPECT_EQ(form.buttons[1]->hint, "");
    EXPECT_EQ(form.buttons[0]->modalResult, mrOk);
    EXPECT_EQ(form.buttons[2]->modalResult, mrNone);
    EXPECT_EQ(form.buttons[0]->glyph, nullptr);
    ASSERT_TRUE(form.buttons[0]->onClick);
    // A user button without a handler passes on an empty function, not a wrapper around nothing.
    EXPECT_FALSE(form.buttons[1]->onClick);
    // The sender is the toolbar button, not the user button; userButton() leads from one to the
    // other.
    form.buttons[0]->onClick(form.buttons[0].get());
    EXPECT_EQ(clicks.senders, std::vector<TObject*>{form.buttons[0].get()});

    // The user button knows its toolbar button and switches it at once.
    EXPECT_EQ(add->toolbarButton(), form.buttons[0].get());
    EXPECT_EQ(form.buttons[0]->userButton(), add);
    add->SetEnabled(false);
    EXPECT_FALSE(form.buttons[0]->enabled);
    edit->SetEnabled(true);
    EXPECT_TRUE(form.buttons[1]->enabled);

    // The form goes: the user buttons forget their toolbar buttons and still work.
    form.buttons.clear();
    // FakeButton has no destructor code of its own, so the link is cut by what it inherits from
    // IToolbarButton.
    EXPECT_EQ(add->toolbarButton(), nullptr);
    // Changes the user button alone now. A pointer kept from the first form would lead to a
    // destroyed button here.
    add->SetEnabled(true);
    EXPECT_TRUE(add->Enabled());

    // A form built again gets buttons of its own.
    FakeForm again;
    dialog.CreateUserButtons(again);
    ASSERT_EQ(again.buttons.size(), 3u);
    // The new button takes the state of this moment: add was switched off at the first form and on
    // again after it went.
    EXPECT_TRUE(again.buttons[0]->enabled);
    EXPECT_EQ(history->toolbarButton(), again.buttons[2].get());

    // The dialog goes first: its toolbar buttons stay, without a user button.
    auto* left = again.buttons[2].get();
    {
        TASDialog shortLived(nullptr);
        shortLived.UserButtons().Add()->setDisplayName("Chwilowy");
        // Adds to the three buttons already there, so the short-lived one is the fourth, at index
        // 3, and is what back() gives below.
        shortLived.CreateUserButtons(again);
    }
    EXPECT_EQ(again.buttons.back()->userButton(), nullptr);
    // Only the links of the destroyed dialog are cut; the button at index 2 still belongs to the
    // first dialog.
    EXPECT_EQ(left->userButton(), history);
}

TEST(ASDialog, ADialogWithoutUserButtonsAddsNothing) {
    TASDialog dialog(nullptr);
    FakeForm form;
    dialog.CreateUserButtons(form);
    EXPECT_TRUE(form.buttons.empty());
}

TEST(ASDialog, AssigningUserButtonsCopiesCaptionsAndAliasesOnly) {
    TASDialog source(nullptr);
    TUserButton* given = source.UserButtons().Add();
    given->setDisplayName("&Drukuj");
    given->setAlias("druk");
    // From here on each property gets a value other than its default, so a default found in the
    // copy shows that it was not carried over.
    given->Hint = "Drukuje";
    given->ModalResult = mrYes;
    given->SetEnabled(false);
    given->OnClick = [](TObject*) {};
    source.UserButtons().Add()->setDisplayName("Zamknij");

    TASDialog dialog(nullptr);
    dialog.UserButtons().Add()->setDisplayName("Stary");
    // Replaces the collection instead of adding to it: "Stary" goes, and the count is the source's
    // 2, not 3.
    dialog.SetUserButtons(source.UserButtons());
    ASSERT_EQ(dialog.UserButtons().Count(), 2);
    const TUserButton* copy = dialog.UserButtons().Items(0);
    EXPECT_EQ(copy->DisplayName(), "&Drukuj");
    EXPECT_EQ(copy->alias(), "druk");
    EXPECT_EQ(copy->Hint, "");
    EXPECT_EQ(copy->ModalResult, mrNone);
    EXPECT_TRUE(copy->Enabled());
    EXPECT_FALSE(copy->OnClick);
    EXPECT_TRUE(copy->Glyph().Empty());
    EXPECT_EQ(dialog.UserButtons().Items(1)->DisplayName(), "Zamknij");
    // The copies belong to the receiving dialog's collection, not to the one they were read from.
    EXPECT_EQ(copy->Collection(), &dialog.UserButtons());
}

} // namespace
