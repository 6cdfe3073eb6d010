/*
 * Measures the children, passes their sizes with the client width and scroll position to
 * gridAlignerLayout, and places each child at the bounds that come back. A resize lays out at
 * once, while a child added or removed goes through realign_.
 */
#include "igridaligner.h"

#include "Kestrel/KestrelSqlGui/ASAlignedChildren.h"
#include "Kestrel/KestrelSqlGui/gridalignerlayout.h"

namespace tavelon::kestrel {

namespace {

constexpr int kScrollUnit = 10;

} // namespace

IGridAligner::IGridAligner(wxWindow* owner)
    : wxScrolled<wxPanel>(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL) {
    SetScrollRate(0, kScrollUnit);
    Bind(wxEVT_SIZE, &IGridAligner::onSize, this);
}

int IGridAligner::scrollPosition() const {
    int unitX = 0;
    int unitY = 0;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    // GetViewStart counts scroll units, not pixels: a start of 3 with units of 10 pixels gives 30.
    return GetViewStart().y * unitY;
}

void IGridAligner::Realign() {
    std::vector<wxWindow*> windows;
    std::vector<TLayoutSize> sizes;
    for (wxWindow* window : GetChildren()) {
        // A child under destruction can still be listed. Skipping it before both vectors grow
        // keeps index i on the same child in windows, sizes and bounds.
        if (window->IsBeingDeleted())
            continue;
        windows.push_back(window);
        const wxSize size = window->GetSize();
        sizes.push_back({size.x, size.y});
    }
    const wxSize client = GetClientSize();
    const auto layout = gridAlignerLayout(client.x, scrollPosition(), sizes);
    for (std::size_t i = 0; i < windows.size(); ++i)
        placeWindow(*windows[i], layout.bounds[i]);
    // The scroll range follows the rows; the toolkit moves the children when it scrolls.
    SetVirtualSize(client.x, layout.contentHeight);
}

void IGridAligner::AddChild(wxWindowBase* child) {
    wxScrolled<wxPanel>::AddChild(child);
    requestRealign();
}

void IGridAligner::RemoveChild(wxWindowBase* child) {
    wxScrolled<wxPanel>::RemoveChild(child);
    requestRealign();
}

void IGridAligner::requestRealign() {
    realign_.request(*this, [this] { Realign(); });
}

void IGridAligner::onSize(wxSizeEvent& event) {
    Realign();
    // Skip passes the event on, so the base class's own size handling still runs.
    event.Skip();
}

} // namespace tavelon::kestrel
