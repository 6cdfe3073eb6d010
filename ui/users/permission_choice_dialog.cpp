/*
 * Offers the permission texts in a read-only combo box and hands the choice back as a value. The
 * constructor turns the current value into its text and selects it, and permission() turns the
 * selected text back. The combo box is the only place the choice is held, so permission() must be
 * called while the dialog still exists.
 */
#include "ui/users/permission_choice_dialog.h"

#include "ui/users/permission_choice.h"
#include "ui/widgets/bold_static_text.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/sizer.h>

namespace tavelon::ui {

// clang-format off
wxBEGIN_EVENT_TABLE(UserManagerPermissionDialog, platform::DialogBase)
    EVT_BUTTON(wxID_OK, UserManagerPermissionDialog::onOk)
wxEND_EVENT_TABLE()
    // clang-format on

    UserManagerPermissionDialog::UserManagerPermissionDialog(int current, wxWindow* parent,
                                                             wxWindowID id, const wxString& title,
                                                             const wxPoint& pos, const wxSize& size,
                                                             long style)
    : DialogBase(parent, id, title, pos, size, style) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* label = new BoldStaticText(this, _("Permissions:"));
    column->Add(label, 1, wxEXPAND | wxALL, 3);

    choice_ = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                             permissionChoices(), wxCB_READONLY);
    // A value outside the table gives an empty text; the box then starts without a selection and
    // permission() reads as neutral.
    const wxString shown = permissionChoiceText(current);
    if (!shown.empty())
        choice_->SetStringSelection(shown);
    column->Add(choice_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);

    column->Add(new wxButton(this, wxID_OK, _("&OK")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
    // Without a Cancel button the toolkit would take the close box for OK.
    SetEscapeId(wxID_CANCEL);
    SetSizer(column);
    fitToContent();
}

UserManagerPermissionDialog::~UserManagerPermissionDialog() = default;

// Nothing can be refused here: a missing choice counts as neutral.
bool UserManagerPermissionDialog::Validate() {
    return true;
}

PermissionValue UserManagerPermissionDialog::permission() const {
    return permissionForChoice(choice_->GetStringSelection());
}

// Skip() hands the click to the toolkit's OK handling, which validates and closes the dialog.
void UserManagerPermissionDialog::onOk(wxCommandEvent& event) {
    event.Skip();
}

} // namespace tavelon::ui
