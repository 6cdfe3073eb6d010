/*
 * Shows the fields for one user and passes what they hold to UserDialogLogic, which makes the
 * decisions. The constructor builds one of three forms, and controls a form lacks stay null, which
 * entries() reads as empty texts. Each edit of a field that counts for OK leads to updateOk(),
 * while marks in the group list go straight into the pending memberships. The store is changed
 * only when OK leads to Validate().
 */
#include "ui/users/user_edit_dialog.h"

#include "ui/users/dialog_rows.h"
#include "ui/users/user_manager_data_provider.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace tavelon::ui {

// clang-format off
wxBEGIN_EVENT_TABLE(UserManagerUserDialog, platform::DialogBase)
    EVT_BUTTON(wxID_OK, UserManagerUserDialog::onOk)
    EVT_TEXT(UserManagerUserDialog::loginId, UserManagerUserDialog::onTextChanged)
    EVT_COMBOBOX(UserManagerUserDialog::sourceGroupId, UserManagerUserDialog::onSourceGroup)
    EVT_COMBOBOX(UserManagerUserDialog::loginChoiceId, UserManagerUserDialog::onLoginChoice)
    EVT_TEXT(UserManagerUserDialog::passwordId, UserManagerUserDialog::onTextChanged)
    EVT_TEXT(UserManagerUserDialog::confirmationId, UserManagerUserDialog::onTextChanged)
    EVT_CHECKLISTBOX(UserManagerUserDialog::membershipId, UserManagerUserDialog::onToggled)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace {

    // 120 wide; as tall as the toolkit draws a one-line field.
    const wxSize textSize(120, -1);

} // namespace

// Without a provider the form has login, names and passwords, for adding and modifying alike. With
// one, adding shows two lists to pick an account from, and modifying shows just the login. The
// membership list is part of all three.
UserManagerUserDialog::UserManagerUserDialog(UserManagerDataProvider& store,
                                             UserManagerDataProvider* authProvider,
                                             const wxString& login, wxWindow* parent, wxWindowID id,
                                             const wxString& title, const wxPoint& pos,
                                             const wxSize& size, long style)
    : DialogBase(parent, id, title, pos, size, style)
    , logic_(store, authProvider, login) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    const bool plain = !logic_.withProvider();
    const bool picking = logic_.withProvider() && !logic_.modifyMode();

    if (picking) {
        sourceGroup_ = new wxComboBox(this, sourceGroupId, wxString(), wxDefaultPosition,
                                      wxDefaultSize, logic_.sourceGroups(), wxCB_READONLY);
        addDialogRow(this, column, _("Source group:"), sourceGroup_, 1, true);
        // Starts empty: onSourceGroup() fills it once a group is chosen.
        loginChoice_ = new wxComboBox(this, loginChoiceId, wxString(), wxDefaultPosition,
                                      wxDefaultSize, wxArrayString(), wxCB_READONLY);
        addDialogRow(this, column, _("Login:"), loginChoice_, 1, true);
    } else {
        login_ = new wxTextCtrl(this, loginId, wxString(), wxDefaultPosition, textSize);
        limitLength(login_, store.maxLoginLength());
        addDialogRow(this, column, _("Login:"), login_, 1, true);
    }
    if (plain) {
        firstName_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, textSize);
        limitLength(firstName_, store.maxFirstNameLength());
        addDialogRow(this, column, _("Name:"), firstName_, 1, false);
        lastName_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, textSize);
        limitLength(lastName_, store.maxLastNameLength());
        addDialogRow(this, column, _("Surname:"), lastName_, 1, false);
        password_ = new wxTextCtrl(this, passwordId, wxString(), wxDefaultPosition, textSize,
                                   wxTE_PASSWORD);
        limitLength(password_, store.maxPasswordLength());
        addDialogRow(this, column, _("Password:"), password_, 1, false);
        confirmation_ = new wxTextCtrl(this, confirmationId, wxString(), wxDefaultPosition,
                                       textSize, wxTE_PASSWORD);
        limitLength(confirmation_, store.maxPasswordLength());
        addDialogRow(this, column, _("Confirm password:"), confirmation_, 1, false);
    }
    // The rows are filled from groupChoices() in its order, so a row number is also an index into
    // that list. The loop that sets the first marks and onToggled() both depend on this.
    membership_ = new wxCheckListBox(this, membershipId, wxDefaultPosition, wxDefaultSize,
                                     logic_.groupChoices(), wxLB_SINGLE);
    addDialogRow(this, column, _("Membership:"), membership_, 0, false);
    lineUpDialogLabels(column);
    addDialogButtons(this, column);

    // login_ exists here, since the picking form that lacks it is built only when adding.
    if (logic_.modifyMode()) {
        // The password fields stay empty: a stored password is never shown.
        const UserDialogEntries start = logic_.initialEntries();
        // ChangeValue() sends no text event, unlike SetValue(), so OK is not worked out from a
        // half-filled form.
        login_->ChangeValue(start.login);
        // The login names the record being modified and is not passed on by writeAccount() in this
        // mode, so it is shown but cannot be edited.
        login_->Disable();
        if (plain) {
            firstName_->ChangeValue(start.firstName);
            lastName_->ChangeValue(start.lastName);
        }
        const wxArrayString& choices = logic_.groupChoices();
        // Check() sends no event, so the first marks do not reach onToggled() and are not recorded
        // as changes.
        for (size_t i = 0; i < choices.GetCount(); ++i)
            if (logic_.initiallyMember(choices[i]))
                membership_->Check(static_cast<unsigned>(i), true);
    }
    // Has to come after the fields are filled. A user with a stored password starts with OK
    // enabled, an empty add form with it disabled.
    updateOk();

    SetSizer(column);
    fitToContent();
}

UserManagerUserDialog::~UserManagerUserDialog() = default;

// Collects the fields anew at each call, so okEnabled() and validate() both see what is on screen
// at that moment.
UserDialogEntries UserManagerUserDialog::entries() const {
    UserDialogEntries entries;
    if (login_)
        entries.login = login_->GetValue();
    if (firstName_)
        entries.firstName = firstName_->GetValue();
    if (lastName_)
        entries.lastName = lastName_->GetValue();
    if (password_)
        entries.password = password_->GetValue();
    if (confirmation_)
        entries.confirmation = confirmation_->GetValue();
    // GetString() needs a valid row, so without a selection providerLogin stays empty, which keeps
    // OK disabled while picking.
    if (loginChoice_ && loginChoice_->GetSelection() != wxNOT_FOUND)
        entries.providerLogin = loginChoice_->GetString(loginChoice_->GetSelection());
    return entries;
}

// The button is looked up by its id, and while there is none the call does nothing.
void UserManagerUserDialog::updateOk() {
    if (wxWindow* ok = FindWindow(wxID_OK))
        ok->Enable(logic_.okEnabled(entries()));
}

// Runs when the toolkit handles OK; false keeps the dialog open with the entries as typed.
bool UserManagerUserDialog::Validate() {
    return logic_.validate(entries());
}

// Skip() passes the click on to the toolkit's OK handling, which calls Validate(); without it
// nothing would be written.
void UserManagerUserDialog::onOk(wxCommandEvent& event) {
    event.Skip();
}

void UserManagerUserDialog::onTextChanged(wxCommandEvent&) {
    updateOk();
}

// The old logins are cleared first, or those of the group chosen before would stay in the list.
// The refilled list has no selection, so OK is switched off directly, with the result updateOk()
// would give for an empty providerLogin.
void UserManagerUserDialog::onSourceGroup(wxCommandEvent&) {
    loginChoice_->Clear();
    if (sourceGroup_->GetSelection() != wxNOT_FOUND)
        loginChoice_->Append(
            logic_.sourceLogins(sourceGroup_->GetString(sourceGroup_->GetSelection())));
    if (wxWindow* ok = FindWindow(wxID_OK))
        ok->Disable();
}

void UserManagerUserDialog::onLoginChoice(wxCommandEvent&) {
    updateOk();
}

// Only notes the new state under the group's name; the store is not touched until validate()
// applies the notes, so closing the dialog without OK drops them.
void UserManagerUserDialog::onToggled(wxCommandEvent& event) {
    const int index = event.GetInt();
    const wxArrayString& choices = logic_.groupChoices();
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<size_t>(index) >= choices.GetCount())
        return;
    logic_.pending().toggle(choices[index], membership_->IsChecked(static_cast<unsigned>(index)));
}

} // namespace tavelon::ui
