#pragma once

#include "platform/wx/dialog_base.h"
#include "ui/users/group_edit.h"

class wxCheckListBox;
class wxTextCtrl;

namespace tavelon::ui {

class UserManagerDataProvider;

// Adds a group or changes its description, with the groups it belongs to; every change is made
// from Validate through the store's model operations. The decisions are GroupDialogLogic's.
class UserManagerGroupDialog : public platform::DialogBase {
public:
    enum {
        nameId = 6005,
        membershipId = 6006,
    };

    // An empty name adds a group; any other changes that group of the store.
    UserManagerGroupDialog(UserManagerDataProvider& store, const wxString& name, wxWindow* parent,
                           wxWindowID id, const wxString& title,
                           const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);
    ~UserManagerGroupDialog() override;

    bool Validate() override;

    const GroupDialogLogic& logic() const { return logic_; }

private:
    void onOk(wxCommandEvent& event);
    void onNameChanged(wxCommandEvent& event);
    void onToggled(wxCommandEvent& event);
    void updateOk();

    GroupDialogLogic logic_;
    wxTextCtrl* name_ = nullptr;
    wxTextCtrl* description_ = nullptr;
    wxCheckListBox* membership_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tavelon::ui
