#include "SelectItemFormUnit.h"

#include "Kestrel/KestrelBase/iimagesWx.h"

#include <algorithm>

namespace tavelon::kestrel {

TSelectItemForm::TSelectItemForm(wxWindow* parent)
    : DialogBase(parent, wxID_ANY, wxString::FromUTF8("Wybierz Element"), wxDefaultPosition,
                 wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    // The client area of a 267 x 228 form.
    SetClientSize(259, 201);

    Panel1 = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 41), wxBORDER_NONE);
    OKButton =
        new wxButton(Panel1, wxID_OK, wxString::FromUTF8("OK"), wxPoint(32, 4), wxSize(81, 33));
    CancelButton = new wxButton(Panel1, wxID_CANCEL, wxString::FromUTF8("Anuluj"), wxPoint(144, 4),
                                wxSize(81, 33));
    if (const wxBitmap glyph = loadImage("kestrel/ok_16.bmp"); glyph.IsOk())
        OKButton->SetBitmap(glyph);
    if (const wxBitmap glyph = loadImage("kestrel/cancel_16.bmp"); glyph.IsOk())
        CancelButton->SetBitmap(glyph);
    OKButton->SetDefault();

    EditPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 21), wxBORDER_NONE);
    EditLabel = new wxStaticText(EditPanel, wxID_ANY, wxString::FromUTF8("Nazwa:"));
    // Enter in the edit line is OK: the toolkit's default button is not reached from a panel.
    Edit = new wxTextCtrl(EditPanel, wxID_ANY, wxString(), wxPoint(0, 0), wxSize(259, 21),
                          wxTE_PROCESS_ENTER);
    Edit->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(OKButton);
        OKButton->ProcessWindowEvent(ok);
    });
    Edit->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        fitLimit();
        event.Skip();
    });
    EditPanel->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        placeEditLine();
        event.Skip();
    });
    // As high as the toolkit's entry needs, never less than the form's 21 pixels.
    EditPanel->SetSize(-1, std::max(21, Edit->GetBestSize().y));

    List = new wxListView(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxLC_SMALL_ICON | wxLC_SINGLE_SEL | wxBORDER_THEME);
    List->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
        ListClick();
        event.Skip();
    });

    // From the bottom edge up: the buttons, the edit line, then the list over the rest.
    aligned_.setAlign(Panel1, alBottom);
    aligned_.setAlign(EditPanel, alBottom);
    aligned_.setAlign(List, alClient);
    Layout();
}

void TSelectItemForm::setPrompt(const wxString& prompt) {
    EditLabel->SetLabel(prompt);
    placeEditLine();
}

void TSelectItemForm::placeEditLine() {
    constexpr int kGap = 6;
    const wxSize room = EditPanel->GetClientSize();
    const wxSize label = EditLabel->GetBestSize();
    EditLabel->SetSize(kGap, (room.y - label.y) / 2, label.x, label.y);
    const int left = kGap + label.x + kGap;
    Edit->SetSize(left, 0, std::max(room.x - left, 0), room.y);
}

bool TSelectItemForm::Layout() {
    aligned_.arrange(*this);
    return true;
}

void TSelectItemForm::ListClick() {
    const long selected = List->GetFirstSelected();
    if (selected < 0)
        return;
    setEditText(List->GetItemText(selected));
    if (Edit->IsShown())
        Edit->SetFocus();
}

void TSelectItemForm::setMaxLength(int length) {
    maxLength_ = length > 0 ? length : 0;
    fitLimit();
}

void TSelectItemForm::setEditText(const wxString& text) {
    // The toolkit keeps no more than its limit: lift it for the entry, fitLimit sets it again.
    Edit->SetMaxLength(0);
    Edit->SetValue(text);
}

void TSelectItemForm::fitLimit() {
    // The limit holds for typing; a longer text put in whole only gets shorter.
    if (maxLength_ == 0)
        return;
    const std::size_t length = Edit->GetValue().length();
    Edit->SetMaxLength(std::max<unsigned long>(maxLength_, length));
}

} // namespace tavelon::kestrel
