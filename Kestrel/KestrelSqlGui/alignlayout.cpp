/*
 * Places aligned children by cutting strips off a shrinking rectangle. The four edges start as
 * those of the client area, and a child placed at an edge moves that edge inward, so later
 * children see only what is left. One pass over the items per alignment kind puts the kinds in a
 * fixed order.
 */
#include "alignlayout.h"

#include <algorithm>

namespace tavelon::kestrel {

TAlignResult alignLayout(const TLayoutRect& client, const std::vector<TAlignItem>& items) {
    TAlignResult result;
    result.bounds.reserve(items.size());
    // Starting from the present bounds is what lets skipped items keep theirs.
    for (const TAlignItem& item : items)
        result.bounds.push_back(item.bounds);

    int left = client.left;
    int top = client.top;
    int right = client.right();
    int bottom = client.bottom();
    for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            const TAlignItem& item = items[i];
            if (item.align != kind || !item.visible)
                continue;
            // Edges can cross: two top children of 20 in a height of 30 leave top at 40, and the
            // height becomes 0, not -10.
            const int width = std::max(0, right - left);
            const int height = std::max(0, bottom - top);
            TLayoutRect& placed = result.bounds[i];
            switch (kind) {
            case alTop:
                placed = {left, top, width, item.bounds.height};
                top += item.bounds.height;
                break;
            case alBottom:
                placed = {left, bottom - item.bounds.height, width, item.bounds.height};
                bottom -= item.bounds.height;
                break;
            case alLeft:
                placed = {left, top, item.bounds.width, height};
                left += item.bounds.width;
                break;
            case alRight:
                placed = {right - item.bounds.width, top, item.bounds.width, height};
                right -= item.bounds.width;
                break;
            default:
                // No edge moves here, so several client children share one rectangle, and free
                // still includes it.
                placed = {left, top, width, height};
                break;
            }
        }
    }
    result.free = {left, top, std::max(0, right - left), std::max(0, bottom - top)};
    return result;
}

} // namespace tavelon::kestrel
