/*
 * Shares a box's main axis among its controls in two passes. The first takes fixed heights off the
 * room and adds up the stretch factors of the others; the second walks the controls with a running
 * position, turns factors into slots and fits the controls into them.
 */
#include "boxlayout.h"

#include <algorithm>

namespace tavelon::kestrel {

namespace {

// Truncation toward zero, never below nothing.
int slotLength(double length) {
    return std::max(0, static_cast<int>(length));
}

} // namespace

std::vector<TLayoutRect> boxLayout(bool vertical, const TLayoutSize& box,
                                   const std::vector<TBoxChild>& owned) {
    const int n = static_cast<int>(
        std::count_if(owned.begin(), owned.end(), [](const TBoxChild& c) { return c.inBox; }));
    if (n == 0)
        return {};

    double room = vertical ? box.height : box.width;
    double sum = 0.0;
    for (const TBoxChild& child : owned) {
        // In a horizontal box a fixed height does not touch the main axis, so the control still
        // takes its width by stretch.
        if (vertical && child.fixedHeight != 0)
            room -= child.fixedHeight;
        else
            sum += child.stretch;
    }
    // There is one gap more than controls. A vertical box of height 100 with stretches 1 and 3 has
    // 85 to share, so unit is 21.25 and the slots are 21 and 63.
    const float unit = sum == 0.0 ? 0.0f : static_cast<float>((room - (n + 1) * kBoxSpacing) / sum);

    std::vector<TLayoutRect> bounds;
    bounds.reserve(owned.size());
    int x = kBoxSpacing;
    int y = kBoxSpacing;
    for (const TBoxChild& child : owned) {
        const double share = static_cast<double>(child.stretch) * unit;
        const int slotWidth =
            vertical ? slotLength(box.width - 2 * kBoxSpacing) : slotLength(share);
        const int slotHeight =
            vertical ? slotLength(share) : slotLength(box.height - 2 * kBoxSpacing);

        TLayoutRect placed;
        int offsetX = 0;
        int offsetY = 0;
        if (child.keepWidth) {
            placed.width = child.size.width;
            offsetX = (slotWidth - placed.width) / 2;
        } else {
            placed.width = slotWidth;
        }
        if (child.fixedHeight != 0) {
            placed.height = child.fixedHeight;
        } else if (child.keepHeight) {
            placed.height = child.size.height;
            // A control larger than its slot gets a negative offset and overhangs both sides: 30
            // in a slot of 20 gives -5.
            offsetY = (slotHeight - placed.height) / 2;
        } else {
            placed.height = slotHeight;
        }
        placed.left = x + offsetX;
        placed.top = y + offsetY;
        bounds.push_back(placed);

        if (vertical)
            y += (child.fixedHeight != 0 ? child.fixedHeight : slotHeight) + kBoxSpacing;
        else
            x += slotWidth + kBoxSpacing;
    }
    return bounds;
}

} // namespace tavelon::kestrel
