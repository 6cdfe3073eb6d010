#include "ASDialogFormUnit.h"

#include "Kestrel/KestrelSqlGui/ASToolbar.h"
#include "Kestrel/KestrelSqlGui/ASToolbarButton.h"
#include "platform/window_size.h"

#include <wx/display.h>

#include <algorithm>

namespace tavelon::kestrel {

namespace {

// A caption and nothing else: no system menu, no minimize or maximize icon, no resizing.
constexpr long kFormStyle = wxCAPTION;

} // namespace

TASDialogForm::TASDialogForm(wxWindow* owner, const std::string& title)
    : TASDialogForm(owner, title, kFormStyle) {}

TASDialogForm::TASDialogForm(wxWindow* owner, const std::string& title, long style)
    : DialogBase(owner, wxID_ANY, wxString::FromUTF8(title), wxDefaultPosition, wxSize(400, 300),
                 style) {
    buttonBar_ = new TASToolbar(this);
    buttonBar_->SetStyle(tsVert);
    buttonBar_->SetSize(kButtonBarWidth, buttonBar_->GetSize().y);
    buttonBar_->SetButtonsSize(kButtonHeight);
    aligned_.setAlign(buttonBar_, alLeft);
    Realign();
    // The forms close by their bar's buttons; one that closes on Escape asks for it.
    SetEscapeId(wxID_NONE);
}

IToolbar& TASDialogForm::toolbar() {
    return *buttonBar_;
}

void TASDialogForm::SetAlign(wxWindow* child, TAlign align) {
    aligned_.setAlign(child, align);
    Realign();
}

void TASDialogForm::Realign() {
    fitBarColumns();
    aligned_.arrange(*this);
}

void TASDialogForm::fitBarColumns() {
    if (!buttonBar_ || buttonBar_->Style() != tsVert)
        return;
    // The bar's buttons stand inside its own border.
    const int border = buttonBar_->GetSize().y - buttonBar_->GetClientSize().y;
    const int columns = buttonBar_->ColumnsToFit(GetClientSize().y - border, kMostBarColumns);
    const int width = columns * barColumnWidth_;
    if (width != buttonBar_->GetSize().x)
        buttonBar_->SetSize(width, buttonBar_->GetSize().y);
    buttonBar_->SetColumns(columns);
}

bool TASDialogForm::Layout() {
    // In place of the toolkit's own, which stretches a lone child over the whole form.
    if (GetSizer())
        wxDialog::Layout();
    Realign();
    return true;
}

void TASDialogForm::fitButtonBar() {
    int widest = kButtonBarWidth;
    for (TASToolbarButton* button : buttonBar_->Buttons())
        if (button->IsShown())
            widest = std::max(widest, button->Face().GetBestSize().x + 4);
    if (widest != barColumnWidth_ || widest * buttonBar_->Columns() != buttonBar_->GetSize().x) {
        barColumnWidth_ = widest;
        buttonBar_->SetSize(widest * buttonBar_->Columns(), buttonBar_->GetSize().y);
        Realign();
    }
}

void TASDialogForm::fitToContent() {
    // The bar's buttons in one column, past the arrow strip's place: a form that can grow
    // that tall needs no second column.
    int barLength = buttonBar_->FindFirstButtonPos() - buttonBar_->OriginalY() +
                    buttonBar_->GetSize().y - buttonBar_->GetClientSize().y;
    for (TASToolbarButton* button : buttonBar_->Buttons())
        if (button->IsShown())
            barLength += button->GetSize().y;
    wxSize content(barColumnWidth_, barLength);
    // Strips along the top or the bottom (a status line) take their height from the rest.
    int strips = 0;
    for (wxWindow* child : GetChildren())
        if (child != buttonBar_ && child->IsShown() &&
            (aligned_.align(child) == alTop || aligned_.align(child) == alBottom))
            strips += child->GetSize().y;
    for (wxWindow* child : GetChildren()) {
        if (child == buttonBar_ || !child->IsShown() || child->IsTopLevel())
            continue;
        const wxSize least = child->GetEffectiveMinSize();
        content.x = std::max(content.x, barColumnWidth_ + least.x);
        content.y = std::max(content.y, least.y + (aligned_.align(child) == alClient ? strips : 0));
    }
    const wxSize frame = GetSize() - GetClientSize();
    const wxRect area = wxDisplay(this).GetClientArea();
    const wxSize present = GetSize();
    const platform::Extent size =
        platform::sizeForContent({present.x, present.y}, {content.x + frame.x, content.y + frame.y},
                                 {area.width, area.height});
    if (size.width != present.x || size.height != present.y) {
        SetSize(size.width, size.height);
        Realign();
    }
}

bool TASDialogForm::Show(bool show) {
    // The base fits the form to its content and centres it.
    if (show && !IsShown())
        fitButtonBar();
    return DialogBase::Show(show);
}

int TASDialogForm::ShowModal() {
    // Once shown, where the toolkit gives the controls their sizes.
    CallAfter([this] { growUntilNothingCut(); });
    return DialogBase::ShowModal();
}

} // namespace tavelon::kestrel
