#pragma once

// Where a box layout puts the controls it owns: one after the other along its main axis, with
// a fixed spacing at the edges and between them, the room along that axis shared by stretch
// factors.

#include "Kestrel/KestrelSqlGui/layoutgeometry.h"

#include <vector>

namespace tavelon::kestrel {

inline constexpr int kBoxSpacing = 5;

// One control the box owns, with the box's settings for it.
struct TBoxChild {
    // Whether the control is placed in the box; only those count for the gaps.
    bool inBox = true;
    float stretch = 1.0f;
    bool keepWidth = false;
    bool keepHeight = false;
    // 0: not fixed.
    int fixedHeight = 0;
    // Its size now, for the kept width or height.
    TLayoutSize size;
};

// The bounds of every owned control, in order; none when the box has no control placed in it.
// Slots are truncated, so the last one may end short of the far margin. When the stretch
// factors add up to 0 the stretching controls get no room; a slot never gets a negative size.
std::vector<TLayoutRect> boxLayout(bool vertical, const TLayoutSize& box,
                                   const std::vector<TBoxChild>& owned);

} // namespace tavelon::kestrel
