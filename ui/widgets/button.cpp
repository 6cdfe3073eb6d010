#include "ui/widgets/button.h"

#include "platform/mnemonic.h"
#include "ui/widgets/button_faces.h"

#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>

namespace tavelon::ui {

Button::Button(wxWindow* parent, int id, const wxString& label, const wxBitmap& bitmap,
               Alignment alignment, const wxPoint& pos, const wxSize& size, long style)
    : wxBitmapButton(parent, id, wxNullBitmap, pos, size, style, wxDefaultValidator,
                     wxButtonNameStr)
    , bitmap_(bitmap)
    , alignment_(alignment)
    , label_(label) {
    // The bitmap button shows no text: the label is kept for GetLabel() and drawn on the face.
    // An empty one is not set, or a standard id would bring its stock label.
    if (!label.empty())
        SetLabel(label);
    prepareBitmaps(size);
    if (size == wxDefaultSize)
        SetSize(normalImage_.GetSize());
    // Alt and the mnemonic anywhere in the window press the button, and Enter presses the
    // window's default one; the window's accelerator table stays its owner's. The binding ends
    // with the button.
    if (wxWindow* top = wxGetTopLevelParent(this))
        top->Bind(wxEVT_CHAR_HOOK, &Button::onCharHook, this);
}

void Button::prepareBitmaps(const wxSize& size) {
    const ButtonFaces faces =
        drawButtonFaces(bitmap_, label_, alignment_, size, GetBackgroundColour());
    normalImage_ = faces.normal;
    hoverImage_ = faces.hover;
    SetBitmapLabel(normalImage_);
    SetBitmapDisabled(faces.disabled);
    SetBitmapPressed(faces.pressed);
    // The toolkit swaps to this face while the mouse is over the button.
    SetBitmapCurrent(hoverImage_);
    InvalidateBestSize();
    Refresh();
}

void Button::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    wxBitmapButton::DoSetSize(x, y, width, height, sizeFlags);
    // Called while the base class is made too, before there is a face.
    if (!normalImage_.IsOk())
        return;
    const wxSize current = GetSize();
    const wxSize wanted(width == wxDefaultCoord ? current.x : width,
                        height == wxDefaultCoord ? current.y : height);
    if (wanted != normalImage_.GetSize())
        prepareBitmaps(wanted);
}

wxSize Button::DoGetBestSize() const {
    const FaceSize fitted = buttonFaceLayout(bitmap_, label_, alignment_, wxDefaultSize).face;
    return wxSize(fitted.width, fitted.height);
}

namespace {

// Whether the control with the focus takes Enter itself: a button (pressed by it), a text of
// many lines, a list or tree (which open their item), or a control that asks for every key (a
// grid) or for Enter.
bool keepsEnter(const wxWindow* focus) {
    if (!focus)
        return false;
    if (dynamic_cast<const wxAnyButton*>(focus))
        return true;
    if (focus->HasFlag(wxWANTS_CHARS) ||
        (dynamic_cast<const wxTextEntry*>(focus) && focus->HasFlag(wxTE_PROCESS_ENTER)))
        return true;
    const auto* text = dynamic_cast<const wxTextCtrl*>(focus);
    return (text && text->IsMultiLine()) || dynamic_cast<const wxListCtrl*>(focus) ||
           dynamic_cast<const wxTreeCtrl*>(focus);
}

} // namespace

bool Button::isDefaultOf(const wxWindow& top) const {
    const auto* window = dynamic_cast<const wxTopLevelWindow*>(&top);
    if (!window)
        return false;
    // The one the window names, else its OK.
    const wxWindow* named = window->GetDefaultItem();
    return named ? named == this : GetId() == wxID_OK;
}

void Button::onCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && event.GetModifiers() == wxMOD_NONE) {
        const wxWindow* top = wxGetTopLevelParent(this);
        if (!top || !isDefaultOf(*top) || !IsEnabled() || !IsShownOnScreen() ||
            keepsEnter(wxWindow::FindFocus())) {
            event.Skip();
            return;
        }
        wxCommandEvent click(wxEVT_BUTTON, GetId());
        click.SetEventObject(this);
        ProcessWindowEvent(click);
        return;
    }
    const wxChar pressed = event.GetUnicodeKey() != WXK_NONE
                               ? event.GetUnicodeKey()
                               : static_cast<wxChar>(event.GetKeyCode());
    if (event.GetModifiers() != wxMOD_ALT || !IsEnabled() || !IsShownOnScreen() ||
        !platform::pressesMnemonic(label_.utf8_string(), static_cast<char32_t>(pressed))) {
        event.Skip();
        return;
    }
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    ProcessWindowEvent(click);
}

} // namespace tavelon::ui
