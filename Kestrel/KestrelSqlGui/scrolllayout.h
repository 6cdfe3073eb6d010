#pragma once

// The rules of a scroll area and of a toolbar, apart from any window: where the arrow strips
// go and when they show, how far a click scrolls, and where the toolbar lines up its buttons.
// The window classes keep one of these, hand it their children's bounds and apply the result.

#include "Kestrel/KestrelSqlGui/layoutgeometry.h"

#include <algorithm>
#include <vector>

namespace tavelon::kestrel {

enum TButtonsState { bsHidden, bsVisible, bsAuto };
enum TToolbarStyle { tsHoriz, tsVert };
// The four arrow strips, by the edge they sit on.
enum TScrollSide { sdLeft, sdRight, sdTop, sdBottom };

// A child of the area that no alignment places (the arrow strips are not among them).
struct TScrollChild {
    TLayoutRect bounds;
    bool visible = true;
    // A toolbar button, and whether it is a separator.
    bool button = false;
    bool separator = false;
};

class TScrollAreaLayout {
public:
    // Width of the left and right strips, height of the top and bottom ones.
    static constexpr int kStripSize = 30;

    TScrollAreaLayout() = default;
    virtual ~TScrollAreaLayout() = default;
    TScrollAreaLayout(const TScrollAreaLayout&) = delete;
    TScrollAreaLayout& operator=(const TScrollAreaLayout&) = delete;

    TButtonsState HorizButtons() const { return horizButtons_; }
    TButtonsState VertButtons() const { return vertButtons_; }
    // Visible shows the two strips, hidden hides them, auto leaves them to the next
    // realignment.
    virtual void SetHorizButtons(TButtonsState state);
    virtual void SetVertButtons(TButtonsState state);

    int Step() const { return step_; }
    void SetStep(int step) { step_ = step; }

    // The scroll offset so far; setting it scrolls by the difference.
    int OriginalX() const { return originalX_; }
    int OriginalY() const { return originalY_; }
    void SetOriginalX(int x, std::vector<TScrollChild>& children);
    void SetOriginalY(int y, std::vector<TScrollChild>& children);

    // Moves the offsets and every child by (dx, dy); the caller realigns afterwards.
    void Scroll(int dx, int dy, std::vector<TScrollChild>& children);
    // One click on an arrow: the content moves away from it by Step.
    void ArrowClick(TScrollSide side, std::vector<TScrollChild>& children);

    // The realignment: strips by their visibility, then the children and the arrow states on
    // what the strips left free, then the strips again as the arrows now ask.
    void AlignControls(const TLayoutSize& client, std::vector<TScrollChild>& children);

    bool stripVisible(TScrollSide side) const { return strips_[side]; }
    bool arrowEnabled(TScrollSide side) const { return arrows_[side]; }
    // The fillers at the left and at the right end of the top and bottom strips, which keep
    // their arrows clear of the left and right strips.
    bool leftFillerVisible() const { return strips_[sdLeft]; }
    bool rightFillerVisible() const { return strips_[sdRight]; }

    // Where the strips are after the last realignment, in the client area.
    TLayoutRect stripBounds(TScrollSide side) const { return stripBounds_[side]; }
    // Where the arrow and the two fillers of a strip are, inside the strip.
    TLayoutRect arrowBounds(TScrollSide side) const;
    TLayoutRect leftFillerBounds() const { return {0, 0, kStripSize, kStripSize}; }
    TLayoutRect rightFillerBounds(TScrollSide side) const;

protected:
    // Which arrows have something to show, given the room the strips left free; with auto
    // states the strips follow their arrows.
    virtual void UpdateControls(const TLayoutRect& free, std::vector<TScrollChild>& children);
    const TLayoutSize& clientSize() const { return client_; }

private:
    // Places the strips as they are now; returns the room they leave.
    TLayoutRect alignStrips();

    TButtonsState horizButtons_ = bsAuto;
    TButtonsState vertButtons_ = bsAuto;
    int step_ = 10;
    int originalX_ = 0;
    int originalY_ = 0;
    TLayoutSize client_;
    bool strips_[4] = {false, false, false, false};
    bool arrows_[4] = {false, false, false, false};
    TLayoutRect stripBounds_[4];
};

class TToolbarLayout : public TScrollAreaLayout {
public:
    // The size a new toolbar has: horizontal, one button high.
    static constexpr TLayoutSize kInitialSize = {200, 25};

    TToolbarLayout();

    // A toolbar's arrows follow its style only.
    void SetHorizButtons(TButtonsState) override {}
    void SetVertButtons(TButtonsState) override {}

    TToolbarStyle Style() const { return style_; }
    // A change of style turns the toolbar (its size given) by swapping width and height, and
    // sizes the buttons again; returns the toolbar's new size.
    TLayoutSize SetStyle(TToolbarStyle style, const TLayoutSize& size,
                         std::vector<TScrollChild>& children);

    bool ButtonsFlat() const { return buttonsFlat_; }
    void SetButtonsFlat(bool flat) { buttonsFlat_ = flat; }

    int ButtonsSize() const { return buttonsSize_; }
    // Sizes the buttons and makes one arrow click scroll by one button.
    void SetButtonsSize(int size, std::vector<TScrollChild>& children);

    // Where the first button goes: 30 pixels in, past an arrow strip's place.
    int FindFirstButtonPos() const;
    // The greatest top (vertical) or left (horizontal) of the visible children; 0 without one.
    int FindLastButtonPos(const std::vector<TScrollChild>& children) const;
    // Where the last visible child in the toolbar's order stands; empty without one.
    TLayoutRect LastButtonBounds(const std::vector<TScrollChild>& children) const;
    // The visible children one after another from pos, in the order of their positions (equal
    // positions in the children's order), across the whole toolbar.
    void AlignButtonsAtPos(int pos, std::vector<TScrollChild>& children) const;
    // Every button but a separator becomes ButtonsSize square.
    void SetupToolbarButtons(std::vector<TScrollChild>& children) const;

    // The columns a vertical toolbar lays its buttons in, side by side, each an equal share of
    // its width: the first column is filled down, then the next, as many buttons in each.
    int Columns() const { return columns_; }
    void SetColumns(int columns) { columns_ = std::max(1, columns); }
    // The fewest columns, at most maxColumns, in which every visible child of a vertical
    // toolbar stands within its length from the first button's place; maxColumns when none
    // does (the arrows then scroll the rest).
    int ColumnsToFit(int length, const std::vector<TScrollChild>& children, int maxColumns) const;

protected:
    void UpdateControls(const TLayoutRect& free, std::vector<TScrollChild>& children) override;

private:
    TToolbarStyle style_ = tsHoriz;
    bool buttonsFlat_ = true;
    int buttonsSize_ = 25;
    int columns_ = 1;
};

} // namespace tavelon::kestrel
