/*
 * Computes control rectangles for the filter panels from plain sizes, without touching any
 * control. Each layout starts with the shared caption strip and stacks the rest downwards,
 * deriving a control's top from the bottom of the one above. The string and list layouts give
 * spare height to the list, while the range layout shrinks its gaps when height runs short.
 */
#include "filterpanellayout.h"

#include <algorithm>

namespace tavelon::kestrel {

namespace {

constexpr int kMargin = 10;
constexpr int kSideLeft = 15;
constexpr int kStandardEditorWidth = 120;

TLayoutRect captionRect(TLayoutSize panel, int captionHeight) {
    return {kMargin, 5, panel.width - 2 * kMargin, captionHeight};
}

} // namespace

TFilterStringLayout filterStringLayout(TLayoutSize panel, int captionHeight, TLayoutSize button,
                                       int editHeight) {
    TFilterStringLayout layout;
    layout.caption = captionRect(panel, captionHeight);
    const int inner = panel.width - 2 * kMargin;
    // With a panel 200 wide, inner is 180: buttons needing 60 share one row at 60 each, while
    // buttons needing 61 give two rows, the upper two being 90 wide.
    const bool oneRow = 3 * button.width <= inner;
    const int rows = oneRow ? 1 : 2;
    // The height is what remains after the button rows and the edit, which puts the edit's bottom
    // kMargin above the panel's.
    layout.list = {kMargin, captionHeight + kMargin, inner,
                   panel.height - captionHeight - 2 * kMargin - rows * button.height - editHeight};
    const int buttonsTop = layout.list.bottom();
    const int buttonWidth = inner / (oneRow ? 3 : 2);
    layout.add = {kMargin, buttonsTop, buttonWidth, button.height};
    layout.remove = {buttonWidth + kMargin, buttonsTop, buttonWidth, button.height};
    layout.change =
        oneRow ? TLayoutRect{2 * buttonWidth + kMargin, buttonsTop, buttonWidth, button.height}
               : TLayoutRect{kMargin, layout.add.bottom(), inner, button.height};
    // Hangs below "change" because that is the lowest button in both arrangements.
    layout.edit = {kMargin, layout.change.bottom(), inner, editHeight};
    return layout;
}

TFilterRangeLayout filterRangeLayout(TLayoutSize panel, int captionHeight, int checkHeight,
                                     int editorHeight, int editorWidth) {
    const int kEditorWidth = std::max(kStandardEditorWidth, editorWidth);
    TFilterRangeLayout layout;
    layout.caption = captionRect(panel, captionHeight);
    const int checkWidth = panel.width - 2 * kMargin;
    // The standard gaps, closed up evenly where taller controls would not fit the panel.
    constexpr int kGaps[] = {25, 15, 20, 15};
    constexpr int kGapsTotal = 25 + 15 + 20 + 15;
    constexpr int kBottom = 5;
    // Height left for the four gaps once the controls and bottom space are taken out.
    const int room = panel.height - captionHeight - 2 * checkHeight - 2 * editorHeight - kBottom;
    // Scales each gap by room / 75 when room is short: with 45 left, the gaps 25, 15, 20, 15
    // become 15, 9, 12, 9. Negative room counts as 0, and no gap falls below 2.
    const auto gap = [room](int standard) {
        return room >= kGapsTotal ? standard
                                  : std::max(2, standard * std::max(room, 0) / kGapsTotal);
    };
    layout.fromCheck = {kSideLeft, captionHeight + gap(kGaps[0]), checkWidth, checkHeight};
    layout.fromEditor = {kSideLeft, layout.fromCheck.bottom() + gap(kGaps[1]), kEditorWidth,
                         editorHeight};
    layout.toCheck = {kSideLeft, layout.fromEditor.bottom() + gap(kGaps[2]), checkWidth,
                      checkHeight};
    layout.toEditor = {kSideLeft, layout.toCheck.bottom() + gap(kGaps[3]), kEditorWidth,
                       editorHeight};
    return layout;
}

int filterRangeWidth(int width, int checkWidth) {
    // A needed width of 150 asks for a panel of at least 170, and filterRangeLayout takes the same
    // two margins off again.
    return std::max(width, checkWidth + 2 * kMargin);
}

TFilterListLayout filterListLayout(TLayoutSize panel, int captionHeight) {
    TFilterListLayout layout;
    layout.caption = captionRect(panel, captionHeight);
    layout.list = {kMargin, captionHeight + kMargin, panel.width - 2 * kMargin,
                   panel.height - captionHeight - 20};
    return layout;
}

} // namespace tavelon::kestrel
