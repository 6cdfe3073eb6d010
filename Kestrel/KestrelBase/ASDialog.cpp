/*
 * Keeps a user button and the toolbar button made for it linked both ways, whichever of the two is
 * destroyed first, and fills a form's toolbar from a dialog's user buttons.
 */
#include "ASDialog.h"

namespace tavelon::kestrel {

IToolbarButton::~IToolbarButton() {
    if (userButton_)
        userButton_->toolbarButton_ = nullptr;
}

TUserButton::TUserButton(TCollection* collection)
    : TASCollectionItem(collection) {}

TUserButton::~TUserButton() {
    // Unlinks, so that the toolbar button's destructor does not later write into this destroyed
    // object.
    setToolbarButton(nullptr);
}

void TUserButton::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (toolbarButton_)
        toolbarButton_->setButtonEnabled(enabled);
}

void TUserButton::setToolbarButton(IToolbarButton* button) {
    // The old link goes first: when the same button is given again, the check below finds no
    // partner and does not clear the pointer just set.
    if (toolbarButton_)
        toolbarButton_->userButton_ = nullptr;
    toolbarButton_ = button;
    if (button) {
        if (button->userButton_)
            button->userButton_->toolbarButton_ = nullptr;
        button->userButton_ = this;
    }
}

TASDialog::TASDialog(TComponent* owner)
    : TComponent(owner)
    , userButtons_(std::make_unique<TtASCollection<TUserButton>>(this)) {}

TASDialog::~TASDialog() = default;

void TASDialog::SetUserButtons(const TtASCollection<TUserButton>& buttons) {
    userButtons_->Assign(buttons);
}

void TASDialog::CreateUserButtons(IDialogForm& form) {
    IToolbar& toolbar = form.toolbar();
    for (int i = 0; i < userButtons_->Count(); ++i) {
        TUserButton* button = userButtons_->Items(i);
        // Caption, picture, hint and handler go over as they are now; afterwards only SetEnabled
        // reaches the toolbar button.
        button->setToolbarButton(toolbar.AddButton(button->DisplayName(), button->Enabled(),
                                                   button->Glyph(), button->ModalResult,
                                                   button->Hint, button->OnClick));
    }
}

} // namespace tavelon::kestrel
