#include "ASToolbarButton.h"

#include "Kestrel/KestrelSqlGui/ASToolbar.h"
#include "Kestrel/KestrelSqlGui/toolbar_mnemonics.h"
#include "platform/wx/wx_utf8.h"

#include <wx/dialog.h>
#include <wx/toplevel.h>

#include <optional>
#include <vector>

namespace tavelon::kestrel {

namespace {

using platform::fromUtf8;

wxDirection glyphDirection(TButtonLayout layout) {
    switch (layout) {
    case blGlyphLeft:
        return wxLEFT;
    case blGlyphRight:
        return wxRIGHT;
    case blGlyphBottom:
        return wxBOTTOM;
    case blGlyphTop:
        break;
    }
    return wxTOP;
}

// The window's toolbar buttons in the order the focus passes them; a window of its own
// inside it (a dialog it owns) keeps its buttons.
void collectButtons(wxWindow& window, std::vector<TASToolbarButton*>& found) {
    for (wxWindow* child : window.GetChildren()) {
        if (child->IsTopLevel())
            continue;
        if (auto* button = dynamic_cast<TASToolbarButton*>(child))
            found.push_back(button);
        collectButtons(*child, found);
    }
}

} // namespace

TASToolbarButton::TASToolbarButton(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(25, 25), wxBORDER_NONE) {
    if (auto* toolbar = dynamic_cast<TASToolbar*>(parent)) {
        flat_ = toolbar->ButtonsFlat();
        SetSize(toolbar->ButtonsSize(), toolbar->ButtonsSize());
    }
    build();
    Bind(wxEVT_SIZE, &TASToolbarButton::onSize, this);
    hookTopLevel();
}

void TASToolbarButton::hookTopLevel() {
    wxWindow* top = wxGetTopLevelParent(this);
    if (top == hooked_.get())
        return;
    if (hooked_)
        hooked_->Unbind(wxEVT_CHAR_HOOK, &TASToolbarButton::onCharHook, this);
    // The window sees every key before its focused control; the binding ends with the button.
    hooked_ = top;
    if (top)
        top->Bind(wxEVT_CHAR_HOOK, &TASToolbarButton::onCharHook, this);
}

void TASToolbarButton::onCharHook(wxKeyEvent& event) {
    event.Skip();
    wxWindow* top = hooked_.get();
    wxWindow* focus = wxWindow::FindFocus();
    // Only Alt and a character, typed in this very window while it takes input: a modal
    // dialog's keys are its own.
    if (event.GetModifiers() != wxMOD_ALT || !top || !top->IsEnabled() || !focus ||
        wxGetTopLevelParent(focus) != top)
        return;
    // With Alt down the toolkit may give no character, only the key's code: the upper case
    // letter for a Latin one.
    const wxChar unicode = event.GetUnicodeKey();
    const int code = event.GetKeyCode();
    const char32_t pressed = unicode != WXK_NONE               ? static_cast<char32_t>(unicode)
                             : code > ' ' && code < WXK_DELETE ? static_cast<char32_t>(code)
                                                               : 0;
    if (pressed == 0)
        return;

    std::vector<TASToolbarButton*> buttons;
    collectButtons(*top, buttons);
    std::vector<std::string> captions;
    captions.reserve(buttons.size());
    std::vector<MnemonicButton> described;
    std::optional<std::size_t> focused;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        TASToolbarButton& button = *buttons[i];
        captions.push_back(button.Caption());
        if (focus == button.face_ || focus == &button)
            focused = i;
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const TASToolbarButton& button = *buttons[i];
        described.push_back({captions[i], !button.Separator() && button.IsEnabled() &&
                                              button.IsShownOnScreen() &&
                                              button.face_->IsEnabled()});
    }
    const MnemonicAction action = mnemonicAction(described, pressed, focused);
    if (action.kind == MnemonicAction::Kind::None)
        return;
    event.Skip(false);
    TASToolbarButton& chosen = *buttons[action.button];
    if (action.kind == MnemonicAction::Kind::Focus) {
        chosen.face_->SetFocus();
        return;
    }
    // Pressed as the mouse presses it.
    wxCommandEvent click(wxEVT_BUTTON, chosen.face_->GetId());
    click.SetEventObject(chosen.face_);
    chosen.face_->ProcessWindowEvent(click);
}

void TASToolbarButton::build() {
    const bool hadFocus = face_ && face_->HasFocus();
    if (face_)
        face_->Destroy();
    face_ = new wxButton(this, wxID_ANY, fromUtf8(caption_), wxPoint(0, 0), GetClientSize(),
                         flat_ ? wxBORDER_NONE : 0);
    if (const wxBitmap* picture = glyph_.Handle(); picture && picture->IsOk()) {
        face_->SetBitmap(*picture);
        face_->SetBitmapPosition(glyphDirection(layout_));
    }
    if (!hint_.empty())
        face_->SetToolTip(fromUtf8(hint_));
    face_->Show(!separator_);
    // The press is handled here and goes no further up to the form.
    face_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Click(); });
    if (hadFocus)
        face_->SetFocus();
}

void TASToolbarButton::SetCaption(const std::string& caption) {
    caption_ = caption;
    face_->SetLabel(fromUtf8(caption));
}

void TASToolbarButton::SetGlyph(const TBitmap& glyph) {
    glyph_.Assign(glyph);
    build();
}

void TASToolbarButton::SetGlyphLayout(TButtonLayout layout) {
    layout_ = layout;
    build();
}

void TASToolbarButton::SetHint(const std::string& hint) {
    hint_ = hint;
    if (hint.empty())
        face_->UnsetToolTip();
    else
        face_->SetToolTip(fromUtf8(hint));
}

void TASToolbarButton::SetSeparator(bool separator) {
    separator_ = separator;
    face_->Show(!separator);
    Refresh();
}

void TASToolbarButton::SetFlat(bool flat) {
    if (flat == flat_)
        return;
    // The native button takes its relief when it is made.
    flat_ = flat;
    build();
}

void TASToolbarButton::Click() {
    // A second press while the work of the first runs (its progress or message box lets events
    // through) is not a second start.
    const auto turn = clicking_.enter();
    if (!turn)
        return;
    wxWeakRef<wxDialog> form(dynamic_cast<wxDialog*>(wxGetTopLevelParent(this)));
    if (form)
        form->SetReturnCode(modalResult_);
    if (OnClick) {
        // The handler may destroy this button with its form: run a copy.
        const TNotifyEvent handler = OnClick;
        handler(static_cast<IToolbarButton*>(this));
    }
    if (form && form->IsModal() && form->GetReturnCode() != mrNone)
        form->EndModal(form->GetReturnCode());
}

void TASToolbarButton::takeToolbarLook() {
    if (auto* toolbar = dynamic_cast<TASToolbar*>(GetParent())) {
        SetFlat(toolbar->ButtonsFlat());
        SetSize(toolbar->ButtonsSize(), toolbar->ButtonsSize());
    }
}

bool TASToolbarButton::Reparent(wxWindowBase* newParent) {
    if (!wxPanel::Reparent(newParent))
        return false;
    takeToolbarLook();
    hookTopLevel();
    return true;
}

bool TASToolbarButton::Show(bool show) {
    const bool changed = wxPanel::Show(show);
    if (changed)
        if (auto* area = dynamic_cast<TASScrollArea*>(GetParent()))
            area->Realign();
    return changed;
}

void TASToolbarButton::onSize(wxSizeEvent& event) {
    if (face_)
        face_->SetSize(GetClientSize());
    event.Skip();
}

} // namespace tavelon::kestrel
