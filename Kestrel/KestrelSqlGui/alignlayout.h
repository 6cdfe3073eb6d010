#pragma once

// The class library's placement of aligned children: each child aligned to an edge takes the
// whole length of that edge out of what is still free, a child aligned to the client takes the
// rest. The window classes use it for their panels, strips and button bars.

#include "Kestrel/KestrelSqlGui/layoutgeometry.h"

#include <vector>

namespace tavelon::kestrel {

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

struct TAlignItem {
    TAlign align = alNone;
    // The child's bounds now; an aligned child keeps its height (top, bottom) or its width
    // (left, right) from them.
    TLayoutRect bounds;
    bool visible = true;
};

struct TAlignResult {
    // One per item, in the items' order; hidden children and children without alignment keep
    // theirs.
    std::vector<TLayoutRect> bounds;
    // What the aligned children left free.
    TLayoutRect free;
};

// Top children first, then bottom, left, right and client ones; children of one kind in the
// order given, the first nearest to its edge. The free room never gets a negative size.
TAlignResult alignLayout(const TLayoutRect& client, const std::vector<TAlignItem>& items);

} // namespace tavelon::kestrel
