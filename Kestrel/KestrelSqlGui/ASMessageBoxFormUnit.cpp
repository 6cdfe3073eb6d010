/*
 * Builds the message box's controls up front, with the buttons hidden, and turns clicks and keys
 * into a modal result. Both end in press, which identifies the button through modalResultOf. The
 * caller shows the buttons it wants, then sizes the form and moves the buttons before running it
 * modally. Two alignment lists nest: the panel fills the form, the button row sits at the panel's
 * bottom.
 */
#include "ASMessageBoxFormUnit.h"

#include "Kestrel/KestrelBase/iimagesWx.h"
#include "Kestrel/KestrelBase/tdialogs.h"
#include "Kestrel/KestrelSqlGui/messageboxlayout.h"

namespace tavelon::kestrel {

TASMessageBoxForm::TASMessageBoxForm(wxWindow* parent)
    : DialogBase(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                 wxCAPTION | wxSTAY_ON_TOP) {
    // A starting size only; TASMessageBox::Execute sets another once it has measured the text.
    SetClientSize(378, 179);
    Panel1 = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE);
    formAligned_.setAlign(Panel1, alClient);
    Label = new wxStaticText(Panel1, wxID_ANY, "Label", wxPoint(16, 8), wxDefaultSize,
                             wxALIGN_CENTRE_HORIZONTAL);
    Details = new wxTextCtrl(Panel1, wxID_ANY, wxString(), wxPoint(16, 8), wxDefaultSize,
                             wxTE_MULTILINE | wxTE_READONLY);
    Details->Hide();
    ButtonPanel = new wxPanel(Panel1, wxID_ANY, wxDefaultPosition,
                              wxSize(-1, kMessageButtonPanelHeight), wxBORDER_NONE);
    panelAligned_.setAlign(ButtonPanel, alBottom);
    // These left positions are provisional too: Execute moves the shown buttons to the places
    // messageBoxLayout gives.
    OKButton = addButton("&OK", 8, "kestrel/ok_16.bmp");
    YesButton = addButton("&Tak", 112, "kestrel/ok_16.bmp");
    NoButton = addButton("&Nie", 216, "kestrel/cancel_16.bmp");

    Panel1->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        panelAligned_.arrange(*Panel1);
        event.Skip();
    });
    Bind(wxEVT_CHAR_HOOK, &TASMessageBoxForm::onCharHook, this);
    Layout();
    // Places the button row now, without relying on a size event having reached Panel1.
    panelAligned_.arrange(*Panel1);
}

wxButton* TASMessageBoxForm::addButton(const char* caption, int left, const char* picture) {
    auto* button = new wxButton(ButtonPanel, wxID_ANY, wxString::FromUTF8(caption),
                                wxPoint(left, kMessageButtonTop),
                                wxSize(kMessageButtonWidth, kMessageButtonHeight));
    if (const wxBitmap glyph = loadImage(picture); glyph.IsOk())
        button->SetBitmap(glyph);
    button->Hide();
    button->Bind(wxEVT_BUTTON, [this, button](wxCommandEvent&) { press(button); });
    return button;
}

bool TASMessageBoxForm::Layout() {
    formAligned_.arrange(*this);
    return true;
}

// Being static, it finds the form by climbing from the button to its top-level window. A button of
// another kind of window, or one that is not among the three, gives mrNone.
int TASMessageBoxForm::modalResultOf(const wxButton* button) {
    const auto* form =
        dynamic_cast<const TASMessageBoxForm*>(wxGetTopLevelParent(const_cast<wxButton*>(button)));
    if (!form)
        return mrNone;
    if (button == form->OKButton)
        return mrOk;
    if (button == form->YesButton)
        return mrYes;
    if (button == form->NoButton)
        return mrNo;
    return mrNone;
}

std::vector<wxButton*> TASMessageBoxForm::visibleButtons() const {
    std::vector<wxButton*> out;
    for (wxButton* button : {OKButton, YesButton, NoButton})
        if (button->IsShown())
            out.push_back(button);
    return out;
}

// EndModal is valid only during a modal run, so a press outside one does nothing.
void TASMessageBoxForm::press(wxButton* button) {
    if (IsModal())
        EndModal(modalResultOf(button));
}

// The hook sees keys before the focused control does. Enter and Escape are consumed here even when
// no button takes them.
void TASMessageBoxForm::onCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        // The focused button takes Enter; without one, the default button (OK or Yes).
        wxButton* target = nullptr;
        wxWindow* focus = FindFocus();
        // Focus on anything else, such as Details, matches no button. With Yes and No shown, Enter
        // then gives mrYes; with No alone it does nothing.
        for (wxButton* button : visibleButtons())
            if (button == focus)
                target = button;
        if (!target && OKButton->IsShown())
            target = OKButton;
        if (!target && YesButton->IsShown())
            target = YesButton;
        if (target)
            press(target);
        return;
    }
    if (key == WXK_ESCAPE) {
        // Only No cancels; a box without it stays open.
        if (NoButton->IsShown())
            press(NoButton);
        return;
    }
    // Passes other keys on, so that Tab and the scrolling keys keep working.
    event.Skip();
}

} // namespace tavelon::kestrel
