#pragma once

// Where the view strip puts its children: the label at the left, the two square buttons at the
// right, the view list between them.

namespace tavelon::kestrel {

struct TViewPanelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TViewPanelRect&) const = default;
};

// The strip's layout was drawn for this height; lower, the toolkit's list cannot draw itself.
constexpr int viewPanelDrawnHeight = 21;

struct TViewPanelLayout {
    TViewPanelRect label; // width and height as given; only its top is set
    TViewPanelRect combo;
    TViewPanelRect save;
    TViewPanelRect remove;
    // Whether every part gets room it can be drawn in: a parent may give the strip less than
    // it needs (a sizer in a window smaller than its content), and then its parts stay where
    // they are until it gets enough.
    bool fits = false;
};

// For a strip width by height and a label of that size at labelLeft.
TViewPanelLayout viewPanelLayout(int width, int height, int labelLeft, int labelWidth,
                                 int labelHeight);

} // namespace tavelon::kestrel
