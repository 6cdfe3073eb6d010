#pragma once

// A scroll area that lines its buttons up in one row (horizontal) or one column (vertical);
// its arrows follow its style. The dialog components put their user buttons on it.

#include "Kestrel/KestrelBase/ASDialog.h"
#include "Kestrel/KestrelSqlGui/ASScrollArea.h"
#include "Kestrel/KestrelSqlGui/ASToolbarButton.h"

#include <string>

namespace tavelon::kestrel {

class TASToolbar : public TASScrollArea, public IToolbar {
public:
    // 200 x 25, horizontal, flat buttons 25 square.
    explicit TASToolbar(wxWindow* parent);

    TToolbarStyle Style() const { return toolbarLayout().Style(); }
    // A change turns the toolbar by swapping its width and height and sizes the buttons again.
    void SetStyle(TToolbarStyle style);

    bool ButtonsFlat() const { return toolbarLayout().ButtonsFlat(); }
    void SetButtonsFlat(bool flat);

    int ButtonsSize() const { return toolbarLayout().ButtonsSize(); }
    // Every button but a separator becomes this size square; one arrow click scrolls by it.
    void SetButtonsSize(int size);

    // A new button after the last one; the toolbar owns it.
    TASToolbarButton* AddButton(const std::string& caption, bool enabled, const TBitmap& glyph,
                                int modalResult, const std::string& hint,
                                const TNotifyEvent& onClick) override;

    // The columns a vertical toolbar lays its buttons in (see TToolbarLayout::SetColumns).
    int Columns() const { return toolbarLayout().Columns(); }
    void SetColumns(int columns);
    // The fewest columns, at most maxColumns, that show every button within the length.
    int ColumnsToFit(int length, int maxColumns) const;

    int FindFirstButtonPos() const { return toolbarLayout().FindFirstButtonPos(); }
    int FindLastButtonPos() const;
    void AlignButtonsAtPos(int pos);
    void SetupToolbarButtons();

    // The toolbar's buttons (separators included), in creation order.
    std::vector<TASToolbarButton*> Buttons() const;

private:
    TToolbarLayout& toolbarLayout() { return static_cast<TToolbarLayout&>(layout()); }
    const TToolbarLayout& toolbarLayout() const {
        return static_cast<const TToolbarLayout&>(layout());
    }
    // Gives the buttons the sizes the layout set and the flat look of the toolbar.
    void applyButtons(const std::vector<wxWindow*>& windows,
                      const std::vector<TScrollChild>& children);
};

} // namespace tavelon::kestrel
