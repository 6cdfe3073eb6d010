#include "ASMessageBox.h"

#include "Kestrel/KestrelSqlGui/ASMessageBoxFormUnit.h"
#include "Kestrel/KestrelSqlGui/messageboxlayout.h"
#include "platform/window_size.h"
#include "platform/wx/owner_window.h"
#include "platform/wx/scroll_bars.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/settings.h>

namespace tavelon::kestrel {

TASMessageBox::TASMessageBox(TComponent* owner)
    : TComponent(owner)
    , font_(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)) {}

void TASMessageBox::SetFont(const wxFont& font) {
    font_ = font;
}

int TASMessageBox::Execute() {
    TASMessageBoxForm form(platform::dialogOwnerWindow());
    form.SetTitle(wxString::FromUTF8(Caption.empty() ? std::string("Tavelon") : Caption));
    form.Label->SetFont(font_);
    // The text as it is: an "&" is no mnemonic here.
    form.Label->SetLabelText(wxString::FromUTF8(Message));
    form.OKButton->Show(Buttons.contains(mbOK));
    form.YesButton->Show(Buttons.contains(mbYes));
    form.NoButton->Show(Buttons.contains(mbNo));

    // Measured here: the toolkit applies a new font to the label only when it next draws it.
    wxSize label;
    {
        wxClientDC dc(form.Label);
        dc.SetFont(font_);
        label = dc.GetMultiLineTextExtent(form.Label->GetLabelText());
    }
    const std::vector<wxButton*> shown = form.visibleButtons();
    // Never larger than the screen: a longer or wider text scrolls in an area of its own.
    const int display = wxDisplay::GetFromWindow(&form);
    const wxSize screen =
        wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea().GetSize();
    const platform::BoxTextRoom room = platform::boxTextRoom(
        {label.x, label.y}, {100, kMessageButtonPanelHeight + 30}, {screen.x, screen.y});
    const TMessageBoxLayout layout =
        messageBoxLayout({room.room.width, room.room.height}, static_cast<int>(shown.size()));
    form.SetClientSize(layout.client.width, layout.client.height);
    if (room.scrolls) {
        form.Label->Hide();
        form.Details->SetFont(font_);
        form.Details->ChangeValue(form.Label->GetLabelText());
        form.Details->SetInsertionPoint(0);
        form.Details->SetSize(layout.labelLeft, layout.labelTop, room.room.width, room.room.height);
        platform::keepScrollBarsShown(*form.Details);
        form.Details->Show();
    } else {
        form.Label->SetSize(layout.labelLeft, layout.labelTop, label.x, label.y);
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i]->Move(layout.buttonLefts[i], kMessageButtonTop);
    // The first button, not the text that may scroll above it.
    if (!shown.empty())
        form.setInitialFocus(shown.front());

    const int result = form.ShowModal();
    return result == mrOk || result == mrYes || result == mrNo ? result : mrCancel;
}

} // namespace tavelon::kestrel
