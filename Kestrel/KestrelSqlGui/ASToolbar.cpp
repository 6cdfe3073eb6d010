/*
 * Arranges buttons in a scroll area whose layout object also knows the toolbar's style, button
 * size and columns. Most setters follow one path: lock alignment, describe the children, let the
 * layout change the records, apply bounds and flatness to the windows, then unlock, which
 * realigns. Queries such as ColumnsToFit hand the layout a fresh description and move nothing.
 */
#include "ASToolbar.h"

#include "Kestrel/KestrelSqlGui/ASToolbarButton.h"

namespace tavelon::kestrel {

TASToolbar::TASToolbar(wxWindow* parent)
    : TASScrollArea(
          parent, std::make_unique<TToolbarLayout>(),
          wxSize(TToolbarLayout::kInitialSize.width, TToolbarLayout::kInitialSize.height)) {}

void TASToolbar::SetStyle(TToolbarStyle style) {
    DisableAlign();
    const auto windows = unalignedChildren();
    auto children = describe(windows);
    const wxSize size = GetSize();
    const TLayoutSize turned = toolbarLayout().SetStyle(style, {size.x, size.y}, children);
    applyButtons(windows, children);
    // Resizing stays inside the lock, so a size event raised here does not realign early;
    // EnableAlign does it once the turned size is set.
    SetSize(turned.width, turned.height);
    EnableAlign();
}

void TASToolbar::SetButtonsFlat(bool flat) {
    // The flag goes to the layout first, because the call below ends in applyButtons, which reads
    // it back through ButtonsFlat.
    toolbarLayout().SetButtonsFlat(flat);
    SetupToolbarButtons();
}

void TASToolbar::SetButtonsSize(int size) {
    DisableAlign();
    const auto windows = unalignedChildren();
    auto children = describe(windows);
    toolbarLayout().SetButtonsSize(size, children);
    applyButtons(windows, children);
    EnableAlign();
}

void TASToolbar::SetupToolbarButtons() {
    DisableAlign();
    const auto windows = unalignedChildren();
    auto children = describe(windows);
    toolbarLayout().SetupToolbarButtons(children);
    applyButtons(windows, children);
    EnableAlign();
}

void TASToolbar::applyButtons(const std::vector<wxWindow*>& windows,
                              const std::vector<TScrollChild>& children) {
    apply(windows, children);
    // The cast relies on describe, which sets button only for windows that really are a
    // TASToolbarButton. Separators keep their own look.
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (children[i].button && !children[i].separator)
            static_cast<TASToolbarButton*>(windows[i])->SetFlat(ButtonsFlat());
}

void TASToolbar::SetColumns(int columns) {
    if (columns == Columns())
        return;
    toolbarLayout().SetColumns(columns);
    Realign();
}

int TASToolbar::ColumnsToFit(int length, int maxColumns) const {
    return toolbarLayout().ColumnsToFit(length, describe(unalignedChildren()), maxColumns);
}

int TASToolbar::FindLastButtonPos() const {
    return toolbarLayout().FindLastButtonPos(describe(unalignedChildren()));
}

void TASToolbar::AlignButtonsAtPos(int pos) {
    // No lock is taken and no Realign follows, so the positions the layout gives here stand until
    // the next realign.
    const auto windows = unalignedChildren();
    auto children = describe(windows);
    toolbarLayout().AlignButtonsAtPos(pos, children);
    apply(windows, children);
}

TASToolbarButton* TASToolbar::AddButton(const std::string& caption, bool enabled,
                                        const TBitmap& glyph, int modalResult,
                                        const std::string& hint, const TNotifyEvent& onClick) {
    // After the last button: below it in its column, or right of it.
    const TLayoutRect last = toolbarLayout().LastButtonBounds(describe(unalignedChildren()));
    // Owned by the toolbar as its child window; it takes the toolbar's look and size.
    auto* button = new TASToolbarButton(this);
    button->SetCaption(caption);
    button->Enable(enabled);
    button->SetGlyph(glyph);
    button->SetModalResult(modalResult);
    if (!hint.empty())
        button->SetHint(hint);
    button->OnClick = onClick;
    // One pixel past the last button is only a provisional place that puts the new one after it.
    // The flag makes -1 a real coordinate: with the last button scrolled to -2, the new one
    // belongs at -1, which would otherwise mean "leave unchanged".
    if (Style() == tsVert)
        button->Move(last.left, last.top + 1, wxSIZE_ALLOW_MINUS_ONE);
    else
        button->Move(last.left + 1, 0, wxSIZE_ALLOW_MINUS_ONE);
    button->Show();
    // AddChild has already requested a later realign; this one places the finished button before
    // the caller gets it, unless alignment is disabled.
    Realign();
    return button;
}

std::vector<TASToolbarButton*> TASToolbar::Buttons() const {
    std::vector<TASToolbarButton*> out;
    for (wxWindow* child : GetChildren())
        if (auto* button = dynamic_cast<TASToolbarButton*>(child))
            out.push_back(button);
    return out;
}

} // namespace tavelon::kestrel
