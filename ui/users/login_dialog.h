/*
 * Declares the two-step login window, which its owner drives through the LoginForm interface. The
 * owner connects to loginNameSignal, calls execute and, when that returns true, reads the name and
 * the password. Both are read from the live controls, so the dialog object has to outlive those
 * calls.
 */
#pragma once

#include "platform/wx/dialog_base.h"
#include "ui/core/signals.h"
#include "ui/users/user_manager.h"

#include <wx/arrstr.h>

class wxComboBox;
class wxPanel;
class wxStaticText;
class wxTextCtrl;

namespace tavelon::ui {

class Button;
class StaticBitmapCtrl;

// The window of the login: the login name first, then the password, in one dialog. It checks
// nothing; its owner does.
class LoginDialog : public platform::DialogBase, public LoginForm {
public:
    LoginDialog(wxWindow* parent, const wxArrayString& logins);
    ~LoginDialog() override;

    bool execute() override;
    wxString loginName() const override;
    wxString password() const override;
    void SetBitmap(const wxBitmap& bitmap);
    void setEmptyPasswordMode() override;
    signal_1<const wxString&>& loginNameSignal() override { return loginNameSignal_; }

    void onFirstOk(wxCommandEvent& event);

    // For tests and the owner's checks.
    wxComboBox* loginCombo() const { return loginCombo_; }
    wxTextCtrl* passwordText() const { return passwordText_; }
    wxStaticText* passwordLabel() const { return passwordLabel_; }
    wxPanel* loginPanel() const { return loginPanel_; }
    wxPanel* passwordPanel() const { return passwordPanel_; }
    Button* firstOkButton() const { return firstOkButton_; }
    Button* okButton() const { return okButton_; }
    StaticBitmapCtrl* picture() const { return picture_; }

private:
    void showStep(bool passwordStep);

    // The windows below are children of the dialog or its panels; the toolkit destroys them with
    // their parents, so they are not deleted here.
    StaticBitmapCtrl* picture_ = nullptr;
    wxPanel* loginPanel_ = nullptr;
    wxPanel* passwordPanel_ = nullptr;
    Button* okButton_ = nullptr;
    wxComboBox* loginCombo_ = nullptr;
    wxStaticText* passwordLabel_ = nullptr;
    wxTextCtrl* passwordText_ = nullptr;
    // Leads to the password step, while okButton_ ends the dialog.
    Button* firstOkButton_ = nullptr;
    signal_1<const wxString&> loginNameSignal_;
};

} // namespace tavelon::ui
