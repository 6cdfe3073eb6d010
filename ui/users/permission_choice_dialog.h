#pragma once

#include "platform/wx/dialog_base.h"
#include "ui/users/permission.h"

class wxComboBox;

namespace tavelon::ui {

// Chooses the permission of one user or group on one object: allow, deny or neutral. It
// changes nothing itself; there is no Cancel button, and closing it ends it with the Cancel id.
class UserManagerPermissionDialog : public platform::DialogBase {
public:
    // A value outside the three leaves the choice empty.
    UserManagerPermissionDialog(int current, wxWindow* parent, wxWindowID id, const wxString& title,
                                const wxPoint& pos = wxDefaultPosition,
                                const wxSize& size = wxDefaultSize,
                                long style = wxDEFAULT_DIALOG_STYLE);
    ~UserManagerPermissionDialog() override;

    bool Validate() override;

    // The chosen value; neutral while nothing is chosen.
    PermissionValue permission() const;

    wxComboBox* choice() const { return choice_; }

private:
    void onOk(wxCommandEvent& event);

    wxComboBox* choice_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tavelon::ui
