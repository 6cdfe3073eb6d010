/*
 * Places controls in a single pass, carrying the next free position and the tallest height of the
 * current row.
 */
#include "gridalignerlayout.h"

#include <algorithm>

namespace tavelon::kestrel {

TGridAlignerLayout gridAlignerLayout(int width, int scrollPosition,
                                     const std::vector<TLayoutSize>& controls) {
    TGridAlignerLayout layout;
    int x = 0;
    int y = -scrollPosition;
    int rowHeight = 0;
    for (const TLayoutSize& control : controls) {
        // Testing x > 0 prevents an empty row before an overwide control.
        if (x > 0 && x + control.width > width) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        layout.bounds.push_back({x, y, control.width, control.height});
        x += control.width;
        rowHeight = std::max(rowHeight, control.height);
    }
    // Adding scrollPosition cancels the offset y started with.
    if (!controls.empty())
        layout.contentHeight = y + rowHeight + scrollPosition;
    return layout;
}

} // namespace tavelon::kestrel
