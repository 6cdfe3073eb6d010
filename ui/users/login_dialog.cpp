/*
 * Asks for the login name and then the password in one modal window, by showing one of two panels
 * at a time. The first OK emits the typed name and moves on to the password panel; the second OK
 * carries wxID_OK, which ends the modal loop and makes execute return true. Between the two, a
 * listener of the signal can call setEmptyPasswordMode to turn the password panel into a warning.
 */
#include "ui/users/login_dialog.h"

#include "platform/wx/combo_tab_stop.h"
#include "ui/widgets/button.h"
#include "ui/widgets/static_bitmap_ctrl.h"
#include "ui/windows/picture_file.h"

#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace tavelon::ui {

namespace {

wxStaticText* boldPrompt(wxWindow* parent, const wxString& text) {
    auto* label = new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                                   wxALIGN_CENTRE_HORIZONTAL);
    // GetFont returns a copy, so the bold weight takes effect only once the font is set again.
    wxFont font = label->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    label->SetFont(font);
    return label;
}

} // namespace

LoginDialog::LoginDialog(wxWindow* parent, const wxArrayString& logins)
    : DialogBase(parent, wxID_ANY, _("Welcome")) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    picture_ = new StaticBitmapCtrl(this, wxID_ANY, loadPicture("handshake_b_486_371.png"),
                                    wxDefaultPosition, wxDefaultSize, 0, "staticBitmapCtrl");
    top->Add(picture_, 1, wxALIGN_CENTRE_HORIZONTAL);

    const wxBitmap ok = loadPicture("ok_16.png");
    loginPanel_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxRAISED_BORDER);
    auto* loginRow = new wxBoxSizer(wxHORIZONTAL);
    // The prompt gets two shares of the row, the field and the button one each: 400 pixels split
    // into 200, 100 and 100, as far as the minimum sizes allow.
    loginRow->Add(boldPrompt(loginPanel_, _("Please enter your login name:")), 2,
                  wxALIGN_CENTRE_VERTICAL);
    loginCombo_ = new wxComboBox(loginPanel_, wxID_ANY, wxString());
    for (const wxString& login : logins)
        loginCombo_->Append(login);
    platform::takeArrowOutOfTabOrder(*loginCombo_);
    loginRow->Add(loginCombo_, 1, wxEXPAND);
    // The id is not wxID_OK, because that would end the dialog before the password step; onFirstOk
    // is bound to the button instead.
    firstOkButton_ = new Button(loginPanel_, wxID_ANY, _("&OK"), ok, Button::Alignment(0));
    loginRow->Add(firstOkButton_, 1, wxEXPAND);
    loginPanel_->SetSizer(loginRow);
    top->Add(loginPanel_, 0, wxEXPAND);

    passwordPanel_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxTAB_TRAVERSAL | wxRAISED_BORDER);
    auto* passwordRow = new wxBoxSizer(wxHORIZONTAL);
    passwordLabel_ = boldPrompt(passwordPanel_, _("Please enter your password:"));
    passwordRow->Add(passwordLabel_, 2, wxALIGN_CENTRE_VERTICAL);
    passwordText_ = new wxTextCtrl(passwordPanel_, wxID_ANY, wxString(), wxDefaultPosition,
                                   wxDefaultSize, wxTE_PASSWORD);
    passwordRow->Add(passwordText_, 1, wxEXPAND);
    okButton_ = new Button(passwordPanel_, wxID_OK, _("&OK"), ok, Button::Alignment(0));
    passwordRow->Add(okButton_, 1, wxEXPAND);
    passwordPanel_->SetSizer(passwordRow);
    top->Add(passwordPanel_, 0, wxEXPAND);
    SetSizer(top);

    firstOkButton_->Bind(wxEVT_BUTTON, &LoginDialog::onFirstOk, this);
    // Without a Cancel button the toolkit would turn the close box into a click on OK.
    SetEscapeId(wxID_CANCEL);

    // A single known login is selected at once; with none or several the field starts empty.
    if (logins.size() == 1)
        loginCombo_->SetSelection(0);
    // Hidden before the window is fitted, since a sizer gives no room to hidden windows.
    passwordPanel_->Hide();
    SetDefaultItem(firstOkButton_);
    fitToContent();
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::showStep(bool passwordStep) {
    loginPanel_->Show(!passwordStep);
    passwordPanel_->Show(passwordStep);
    // The default button follows the visible panel, so Enter does not press a hidden one.
    SetDefaultItem(passwordStep ? okButton_ : firstOkButton_);
    Layout();
    // Under the warning of a missing password the field is hidden: the keys go to OK, not to
    // a field that is not on the screen.
    wxWindow* first = loginCombo_;
    // IsShown reads the field's own flag, not its panel's, so it is false only after the field
    // itself was hidden.
    if (passwordStep)
        first = passwordText_->IsShown() ? static_cast<wxWindow*>(passwordText_) : okButton_;
    setInitialFocus(first);
    // A step taken in the shown dialog moves the focus at once.
    if (IsShown())
        first->SetFocus();
}

bool LoginDialog::execute() {
    // Each run starts at the name step, but the texts left in the fields are not cleared.
    showStep(false);
    return ShowModal() == wxID_OK;
}

wxString LoginDialog::loginName() const {
    return loginCombo_->GetValue();
}

wxString LoginDialog::password() const {
    return passwordText_->GetValue();
}

void LoginDialog::SetBitmap(const wxBitmap& bitmap) {
    picture_->setBitmap(bitmap);
    picture_->Refresh();
}

// Call it before the password step is shown, because showStep picks the focus by whether the field
// is hidden. Clearing the field makes password() return an empty text.
void LoginDialog::setEmptyPasswordMode() {
    passwordLabel_->SetLabel(_("Warning! You should set your password!"));
    passwordLabel_->SetForegroundColour(*wxRED);
    passwordText_->Clear();
    passwordText_->Hide();
}

void LoginDialog::onFirstOk(wxCommandEvent&) {
    const wxString login = loginCombo_->GetValue();
    // Emitted before the step changes, so that what a listener does to the password panel is
    // already in place when showStep lays it out. An empty name is passed on too.
    loginNameSignal_.emit(login);
    showStep(true);
}

} // namespace tavelon::ui
