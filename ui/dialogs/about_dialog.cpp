#include "ui/dialogs/about_dialog.h"

#include "ui/dialogs/about.h"
#include "ui/dialogs/about_picture.h"
#include "ui/widgets/button.h"
#include "ui/widgets/static_bitmap_ctrl.h"
#include "ui/windows/picture_file.h"
#include "ui/windows/window_helpers.h"

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace tavelon::ui {

namespace {

const wxColour& teal() {
    static const wxColour colour(0, 128, 128);
    return colour;
}

// The toolkit measures a text in its new font only once the window is on screen; the box is
// fitted before that, so each text asks for the room its font takes.
void fitToFont(wxWindow* text) {
    const wxSize best = text->GetBestSize();
    const wxSize extent = text->GetTextExtent(text->GetLabel());
    text->SetMinSize(wxSize(std::max(best.x, extent.x), std::max(best.y, extent.y)));
}

// A bold line of text, centred in the whole width of its column, that keeps its place when its
// text changes.
wxStaticText* centredLine(wxWindow* parent, const wxString& text) {
    auto* line = new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                                  wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    setFontWeight(line, wxFONTWEIGHT_BOLD);
    fitToFont(line);
    return line;
}

wxBitmap aboutPicture() {
    const wxBitmap file = loadPicture("financial_splash_a_300.png");
    if (!file.IsOk())
        return file;
    return wxBitmap(cutPicture(file.ConvertToImage()));
}

} // namespace

AboutDialog::AboutDialog(wxWindow* parent, const wxString& title, const wxString& subtitle,
                         const wxString& version, const wxPoint& position)
    : DialogBase(parent, wxID_ANY, wxString(), position, wxDefaultSize, 0) {
    auto* mainSizer = new wxBoxSizer(wxVERTICAL);

    auto* titlePanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxTAB_TRAVERSAL | wxNO_BORDER);
    titlePanel->SetBackgroundColour(teal());
    titlePanel->SetForegroundColour(*wxWHITE);
    auto* titleSizer = new wxBoxSizer(wxVERTICAL);
    // The titles take the band's whole width, centred in it: the font measured on screen may
    // ask for a pixel more than the measure taken before.
    auto* titleText = new wxStaticText(titlePanel, wxID_ANY, title, wxDefaultPosition,
                                       wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    setFontWeight(titleText, wxFONTWEIGHT_BOLD);
    setFontSize(titleText, 14);
    fitToFont(titleText);
    titleSizer->Add(titleText, 0, wxEXPAND);
    auto* subtitleText = new wxStaticText(titlePanel, wxID_ANY, subtitle, wxDefaultPosition,
                                          wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    setFontWeight(subtitleText, wxFONTWEIGHT_BOLD);
    setFontSize(subtitleText, 10);
    fitToFont(subtitleText);
    titleSizer->Add(subtitleText, 0, wxEXPAND);
    titlePanel->SetSizer(titleSizer);
    mainSizer->Add(titlePanel, 0, wxEXPAND);

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    mainSizer->Add(body, 1, wxEXPAND);
    picture_ = new StaticBitmapCtrl(this, wxID_ANY, aboutPicture(), wxDefaultPosition,
                                    wxDefaultSize, 0, "staticBitmapCtrl");
    body->Add(picture_, 4, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    body->Add(column, 3, wxEXPAND | wxALL, 3);

    auto* versionLine =
        centredLine(this, wxString::Format(wxGetTranslation("Application version: %s"), version));
    versionLine->SetName("versionLine");
    column->Add(versionLine, 0, wxEXPAND);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 3);
    copyrightLine_ = centredLine(this, copyrightLine(buildCopyrightYears()));
    copyrightLine_->SetName("copyrightLine");
    column->Add(copyrightLine_, 0, wxEXPAND);
    makerLine_ = centredLine(this, makerLine());
    makerLine_->SetName("makerLine");
    column->Add(makerLine_, 0, wxEXPAND);
    linkLine_ = centredLine(this, linkLine());
    linkLine_->SetName("linkLine");
    column->Add(linkLine_, 0, wxEXPAND);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 3);

    auto* notice = new wxTextCtrl(
        this, wxID_ANY, wxGetTranslation(noticeText()), wxDefaultPosition, wxDefaultSize,
        wxTE_READONLY | wxTE_MULTILINE | wxTE_CENTRE | wxTE_NO_VSCROLL | wxBORDER_NONE,
        wxDefaultValidator, "notice");
    setFontSize(notice, 7);
    // Room for the whole notice at the column's width, since the box is never laid out again.
    notice->SetMinSize(wxSize(-1, 6 * notice->GetCharHeight() + 4));
    notice->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT));
    column->Add(notice, 0, wxEXPAND);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 3);
    column->AddStretchSpacer(1);

    // Both keep their places while hidden, so switching between About box and splash moves
    // nothing.
    okButton_ =
        new Button(this, wxID_OK, "&OK", loadPicture("ok_16.png"), Button::Alignment::PictureLeft,
                   wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
    column->Add(okButton_, 0, wxEXPAND | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 3);
    statusLine_ = centredLine(this, wxGetTranslation("Loading program ..."));
    statusLine_->SetName("statusLine");
    statusLine_->SetForegroundColour(teal());
    column->Add(statusLine_, 0, wxEXPAND | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 3);

    // Laid out here and now by its sizer, which then goes: from here on each control keeps the
    // place the construction gave it, whatever picture or text comes later and whatever size
    // the window reports. Client sizes: the window manager's frame, known only once the box is
    // shown, is not taken from the box's content.
    SetSizer(mainSizer);
    const wxSize fitted = mainSizer->ComputeFittingClientSize(this);
    SetMinClientSize(fitted);
    SetMaxClientSize(fitted);
    SetClientSize(fitted);
    Layout();
    SetSizer(nullptr);
    // The splash's place whatever its parent: the middle of the display.
    centreOnDisplay(this);
    // A window manager may place a new window where it likes: centred again once shown.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        if (event.IsShown())
            CallAfter([this] { centreOnDisplay(this); });
        event.Skip();
    });
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::setCopyright(const wxString& text) {
    makerLine_->SetLabel(text);
}

void AboutDialog::setCopyright2(const wxString& text) {
    linkLine_->SetLabel(text);
}

void AboutDialog::setCopyrightYears(const wxString& years) {
    years_ = years;
    copyrightLine_->SetLabel(copyrightLine(years));
}

void AboutDialog::setStatus(const wxString& text) {
    statusLine_->SetLabel(text);
}

void AboutDialog::setPicture(const wxBitmap& picture) {
    picture_->setBitmap(picture);
    picture_->Refresh();
}

void AboutDialog::executeAbout() {
    okButton_->Show();
    statusLine_->Hide();
    ShowModal();
}

void AboutDialog::openStartup() {
    okButton_->Hide();
    statusLine_->Show();
    Show();
    Update();
}

void AboutDialog::closeStartup() {
    Hide();
}

} // namespace tavelon::ui
