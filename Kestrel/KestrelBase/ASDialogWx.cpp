#include "ASDialogWx.h"

#include <wx/sizer.h>
#include <wx/weakref.h>

#include <memory>

namespace tavelon::kestrel {

namespace {

wxString fromUtf8(const std::string& text) {
    return wxString::FromUTF8(text.data(), text.size());
}

} // namespace

TBitmap bitmapFromWx(const wxBitmap& bitmap) {
    if (!bitmap.IsOk())
        return TBitmap();
    return TBitmap(std::make_shared<const wxBitmap>(bitmap));
}

TASWxToolbarButton::TASWxToolbarButton(wxWindow* parent, const std::string& caption, bool enabled,
                                       const TBitmap& glyph, int modalResult,
                                       const std::string& hint, TNotifyEvent onClick)
    : wxButton(parent, wxID_ANY, fromUtf8(caption))
    , modalResult_(modalResult)
    , onClick_(std::move(onClick)) {
    if (const wxBitmap* picture = glyph.Handle(); picture && picture->IsOk()) {
        SetBitmap(*picture);
        SetBitmapPosition(wxTOP);
    }
    if (!hint.empty())
        SetToolTip(fromUtf8(hint));
    Enable(enabled);
    Bind(wxEVT_BUTTON, &TASWxToolbarButton::clicked, this);
}

void TASWxToolbarButton::clicked(wxCommandEvent&) {
    wxWindow* top = GetParent();
    while (top && !top->IsTopLevel())
        top = top->GetParent();
    // The handler may close or destroy the dialog: hold it weakly.
    wxWeakRef<wxDialog> dialog(dynamic_cast<wxDialog*>(top));
    const int result = modalResult_;
    if (dialog)
        dialog->SetReturnCode(result);
    if (onClick_) {
        const TNotifyEvent handler = onClick_;
        handler(static_cast<IToolbarButton*>(this));
    }
    if (dialog && result != mrNone && dialog->IsModal())
        dialog->EndModal(result);
}

TASWxToolbar::TASWxToolbar(wxWindow* parent, bool vertical)
    : wxPanel(parent, wxID_ANY) {
    SetSizer(new wxBoxSizer(vertical ? wxVERTICAL : wxHORIZONTAL));
}

IToolbarButton* TASWxToolbar::AddButton(const std::string& caption, bool enabled,
                                        const TBitmap& glyph, int modalResult,
                                        const std::string& hint, const TNotifyEvent& onClick) {
    // The toolbar owns the button as its child window.
    auto* button =
        new TASWxToolbarButton(this, caption, enabled, glyph, modalResult, hint, onClick);
    GetSizer()->Add(button, 0, wxEXPAND);
    Layout();
    return button;
}

TASWxDialogForm::TASWxDialogForm(wxWindow* parent, const std::string& title)
    : wxDialog(parent, wxID_ANY, fromUtf8(title), wxDefaultPosition, wxDefaultSize, wxCAPTION) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    toolbar_ = new TASWxToolbar(this, true);
    toolbar_->SetMinSize(wxSize(100, -1));
    client_ = new wxPanel(this, wxID_ANY);
    row->Add(toolbar_, 0, wxEXPAND);
    row->Add(client_, 1, wxEXPAND);
    SetSizer(row);
    CentreOnScreen();
}

} // namespace tavelon::kestrel
