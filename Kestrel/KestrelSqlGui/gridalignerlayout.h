#pragma once

// Where a grid aligner puts its controls: in rows like words in a paragraph, left to right,
// a new row when the next one would not fit, scrolled vertically.

#include "Kestrel/KestrelSqlGui/layoutgeometry.h"

#include <vector>

namespace tavelon::kestrel {

struct TGridAlignerLayout {
    // One per control, in order; every control keeps its size.
    std::vector<TLayoutRect> bounds;
    // The height of all rows together, unscrolled.
    int contentHeight = 0;
};

// A control wider than the aligner stands alone in its row and is cut off on the right.
TGridAlignerLayout gridAlignerLayout(int width, int scrollPosition,
                                     const std::vector<TLayoutSize>& controls);

} // namespace tavelon::kestrel
