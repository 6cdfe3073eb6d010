/*
 * Keeps weak references to children with their alignments and lays them out in list order. arrange
 * takes the present bounds, has alignLayout compute new ones and applies them through placeWindow.
 * TDeferredRealign folds repeated requests into one queued call by means of a flag.
 */
#include "ASAlignedChildren.h"

#include <algorithm>

namespace tavelon::kestrel {

void TAlignedChildren::setAlign(wxWindow* child, TAlign align) {
    // Removing the old entry first keeps one per window and sends a realigned child to the end of
    // the list.
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [child](const auto& entry) { return entry.first == child; }),
                    children_.end());
    if (align != alNone)
        children_.emplace_back(child, align);
}

TAlign TAlignedChildren::align(const wxWindow* child) const {
    for (const auto& [window, align] : children_)
        if (window == child)
            return align;
    return alNone;
}

TLayoutRect TAlignedChildren::arrange(wxWindow& parent) {
    // Children destroyed meanwhile drop out.
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](const auto& entry) { return !entry.first; }),
                    children_.end());
    // Hidden children are passed along too, marked invisible, so that index i means the same child
    // in children_, items and placed.bounds.
    std::vector<TAlignItem> items;
    for (const auto& [window, align] : children_)
        items.push_back({align, boundsOf(*window), window->IsShown()});
    const wxSize client = parent.GetClientSize();
    const TAlignResult placed = alignLayout({0, 0, client.x, client.y}, items);
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (items[i].visible)
            placeWindow(*children_[i].first, placed.bounds[i]);
    return placed.free;
}

void placeWindow(wxWindow& window, const TLayoutRect& bounds) {
    // Only a move: setting the same bounds again would send a size event for nothing.
    if (boundsOf(window) == bounds)
        return;
    // Without this flag the toolkit reads a position of -1 as "keep the present one".
    window.SetSize(bounds.left, bounds.top, bounds.width, bounds.height, wxSIZE_ALLOW_MINUS_ONE);
}

TLayoutRect boundsOf(const wxWindow& window) {
    const wxRect rect = window.GetRect();
    return {rect.x, rect.y, rect.width, rect.height};
}

void TDeferredRealign::request(wxWindow& window, std::function<void()> realign) {
    if (pending_ || window.IsBeingDeleted())
        return;
    pending_ = true;
    window.CallAfter([this, realign = std::move(realign)] {
        // Cleared before the call, so that a request made from within realign queues another run.
        pending_ = false;
        realign();
    });
}

} // namespace tavelon::kestrel
