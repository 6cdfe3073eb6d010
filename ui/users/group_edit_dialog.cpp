/*
 * Builds the group window and passes what happens in it to logic_, which holds the rules and works
 * on the store. The constructor fills the controls from the edited group; after that, typing in
 * the name re-evaluates the OK button and a click on a check mark goes into the pending
 * memberships. The store stays unchanged until OK is pressed and Validate hands both texts to
 * logic_.
 */
#include "ui/users/group_edit_dialog.h"

#include "ui/users/dialog_rows.h"
#include "ui/users/user_manager_data_provider.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace tavelon::ui {

// clang-format off
wxBEGIN_EVENT_TABLE(UserManagerGroupDialog, platform::DialogBase)
    EVT_BUTTON(wxID_OK, UserManagerGroupDialog::onOk)
    EVT_TEXT(UserManagerGroupDialog::nameId, UserManagerGroupDialog::onNameChanged)
    EVT_CHECKLISTBOX(UserManagerGroupDialog::membershipId, UserManagerGroupDialog::onToggled)
wxEND_EVENT_TABLE()
    // clang-format on

    UserManagerGroupDialog::UserManagerGroupDialog(UserManagerDataProvider& store,
                                                   const wxString& name, wxWindow* parent,
                                                   wxWindowID id, const wxString& title,
                                                   const wxPoint& pos, const wxSize& size,
                                                   long style)
    : DialogBase(parent, id, title, pos, size, style)
    , logic_(store, name) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    // 120 wide; as tall as the toolkit draws a one-line field.
    const wxSize textSize(120, -1);
    name_ = new wxTextCtrl(this, nameId, wxString(), wxDefaultPosition, textSize);
    limitLength(name_, store.maxGroupNameLength());
    // A group has a name, not a person's first name: its own text, not the user form's "Name:".
    addDialogRow(this, column, _("Group name:"), name_, 1, true);
    description_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, textSize);
    limitLength(description_, store.maxDescriptionLength());
    addDialogRow(this, column, _("Description:"), description_, 1, false);
    membership_ = new wxCheckListBox(this, membershipId, wxDefaultPosition, wxDefaultSize,
                                     logic_.groupChoices(), wxLB_SINGLE);
    addDialogRow(this, column, _("Membership:"), membership_, 0, false);
    lineUpDialogLabels(column);
    addDialogButtons(this, column);

    // Null in add mode, where the fields stay empty. ChangeValue, unlike SetValue, sends no text
    // event, so filling the form does not run onNameChanged.
    if (const UserManagerGroup* group = logic_.editedGroup()) {
        name_->ChangeValue(group->name());
        name_->Disable();
        description_->ChangeValue(group->description());
        const wxArrayString& choices = logic_.groupChoices();
        // The list box was filled from this same array, so row i is choice i. Check sends no
        // event, which keeps the starting marks out of the pending changes.
        for (size_t i = 0; i < choices.GetCount(); ++i)
            if (logic_.initiallyMember(choices[i]))
                membership_->Check(static_cast<unsigned>(i), true);
    }
    // No text event has come yet, so OK gets its first state here: off in add mode until the name
    // holds a non-blank character.
    updateOk();

    SetSizer(column);
    fitToContent();
}

UserManagerGroupDialog::~UserManagerGroupDialog() = default;

bool UserManagerGroupDialog::Validate() {
    return logic_.validate(name_->GetValue(), description_->GetValue());
}

void UserManagerGroupDialog::updateOk() {
    if (wxWindow* ok = FindWindow(wxID_OK))
        ok->Enable(logic_.okEnabled(name_->GetValue()));
}

void UserManagerGroupDialog::onOk(wxCommandEvent& event) {
    // Skipping lets the base dialog handle OK as well; without it Validate would not run and the
    // dialog would not close.
    event.Skip();
}

void UserManagerGroupDialog::onNameChanged(wxCommandEvent&) {
    updateOk();
}

void UserManagerGroupDialog::onToggled(wxCommandEvent& event) {
    const int index = event.GetInt();
    const wxArrayString& choices = logic_.groupChoices();
    if (index < 0 || static_cast<size_t>(index) >= choices.GetCount())
        return;
    // The event gives the row but not the mark, so the new state is read from the control.
    logic_.pending().toggle(choices[index], membership_->IsChecked(static_cast<unsigned>(index)));
}

} // namespace tavelon::ui
