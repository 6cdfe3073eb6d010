#include "ASToolbarButton.h"

#include "Kestrel/KestrelSqlGui/ASToolbar.h"
#include "platform/wx/wx_utf8.h"

#include <wx/dialog.h>
#include <wx/weakref.h>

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

} // namespace

TASToolbarButton::TASToolbarButton(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(25, 25), wxBORDER_NONE) {
    if (auto* toolbar = dynamic_cast<TASToolbar*>(parent)) {
        flat_ = toolbar->ButtonsFlat();
        SetSize(toolbar->ButtonsSize(), toolbar->ButtonsSize());
    }
    build();
    Bind(wxEVT_SIZE, &TASToolbarButton::onSize, this);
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
