#pragma once

#include "platform/wx/dialog_base.h"
#include "ui/users/user_edit.h"

class wxCheckListBox;
class wxComboBox;
class wxTextCtrl;

namespace tavelon::ui {

class UserManagerDataProvider;

// Adds a user or changes one, with the user's memberships; every change is made from Validate
// through the store's model operations. The decisions are UserDialogLogic's.
class UserManagerUserDialog : public platform::DialogBase {
public:
    enum {
        loginId = 6000,
        sourceGroupId = 6001,
        loginChoiceId = 6002,
        passwordId = 6003,
        confirmationId = 6004,
        membershipId = 6006,
    };

    // An empty login adds a user; any other changes that user of the store.
    UserManagerUserDialog(UserManagerDataProvider& store, UserManagerDataProvider* authProvider,
                          const wxString& login, wxWindow* parent, wxWindowID id,
                          const wxString& title, const wxPoint& pos = wxDefaultPosition,
                          const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);
    ~UserManagerUserDialog() override;

    bool Validate() override;

    const UserDialogLogic& logic() const { return logic_; }

private:
    UserDialogEntries entries() const;
    void updateOk();
    void onOk(wxCommandEvent& event);
    void onTextChanged(wxCommandEvent& event);
    void onSourceGroup(wxCommandEvent& event);
    void onLoginChoice(wxCommandEvent& event);
    void onToggled(wxCommandEvent& event);

    UserDialogLogic logic_;
    wxComboBox* sourceGroup_ = nullptr;
    wxTextCtrl* login_ = nullptr;
    wxComboBox* loginChoice_ = nullptr;
    wxTextCtrl* firstName_ = nullptr;
    wxTextCtrl* lastName_ = nullptr;
    wxTextCtrl* password_ = nullptr;
    wxTextCtrl* confirmation_ = nullptr;
    wxCheckListBox* membership_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tavelon::ui
