/*
 * Sizes a column to its text, and widens a lone one to the grid's room.
 */
#include "platform/column_width.h"

#include <algorithm>

namespace tavelon::platform {

int measuredColumnWidth(int headerWidth, int widestValueWidth) {
    // The cap includes the margin: 395 gives 400.
    return std::min(std::max(headerWidth, widestValueWidth) + cellTextMargin,
                    measuredColumnWidthCap);
}

int loneColumnWidth(int columnWidth, int cellsWidth) {
    return std::max(columnWidth, cellsWidth);
}

} // namespace tavelon::platform
