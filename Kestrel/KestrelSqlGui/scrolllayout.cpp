/*
 * Works out where a scroll area's arrow strips and a toolbar's buttons go, and which arrows still
 * have something to show. The callers own the children and pass them in, while the scroll offset,
 * the strip flags and the last client size stay here between calls. Strip bounds and arrow states
 * are renewed in AlignControls, so it has to follow a scroll or a change of state, style or size.
 * It goes through the virtual UpdateControls, where a toolbar first lines up its buttons from the
 * offset and then lets the base class judge the arrows.
 */
#include "scrolllayout.h"

#include "Kestrel/KestrelSqlGui/alignlayout.h"

#include <algorithm>

namespace tavelon::kestrel {

void TScrollAreaLayout::SetHorizButtons(TButtonsState state) {
    horizButtons_ = state;
    // Auto keeps the strips as they stand, because whether they are needed depends on the
    // children, which UpdateControls looks at.
    if (state != bsAuto)
        strips_[sdLeft] = strips_[sdRight] = state == bsVisible;
}

void TScrollAreaLayout::SetVertButtons(TButtonsState state) {
    vertButtons_ = state;
    if (state != bsAuto)
        strips_[sdTop] = strips_[sdBottom] = state == bsVisible;
}

void TScrollAreaLayout::SetOriginalX(int x, std::vector<TScrollChild>& children) {
    Scroll(x - originalX_, 0, children);
}

void TScrollAreaLayout::SetOriginalY(int y, std::vector<TScrollChild>& children) {
    Scroll(0, y - originalY_, children);
}

// The offset setters and the arrow clicks all come through here, so the offset and the children's
// bounds move together. A toolbar computes its buttons' places again from the offset, and the
// equal shift keeps their order.
void TScrollAreaLayout::Scroll(int dx, int dy, std::vector<TScrollChild>& children) {
    originalX_ += dx;
    originalY_ += dy;
    for (TScrollChild& child : children) {
        child.bounds.left += dx;
        child.bounds.top += dy;
    }
}

// The left and top arrows raise the offset, the right and bottom ones lower it: with a step of 10,
// a click on the right arrow takes a child from left 50 to 40.
void TScrollAreaLayout::ArrowClick(TScrollSide side, std::vector<TScrollChild>& children) {
    switch (side) {
    case sdLeft:
        Scroll(step_, 0, children);
        break;
    case sdRight:
        Scroll(-step_, 0, children);
        break;
    case sdTop:
        Scroll(0, step_, children);
        break;
    case sdBottom:
        Scroll(0, -step_, children);
        break;
    }
}

TLayoutRect TScrollAreaLayout::alignStrips() {
    // Listed in the order of TScrollSide, because the results are read back by that index.
    const std::vector<TAlignItem> items = {
        {alLeft, {0, 0, kStripSize, kStripSize}, strips_[sdLeft]},
        {alRight, {0, 0, kStripSize, kStripSize}, strips_[sdRight]},
        {alTop, {0, 0, kStripSize, kStripSize}, strips_[sdTop]},
        {alBottom, {0, 0, kStripSize, kStripSize}, strips_[sdBottom]},
    };
    const TAlignResult placed = alignLayout({0, 0, client_.width, client_.height}, items);
    for (int side = sdLeft; side <= sdBottom; ++side)
        stripBounds_[side] = placed.bounds[side];
    return placed.free;
}

void TScrollAreaLayout::AlignControls(const TLayoutSize& client,
                                      std::vector<TScrollChild>& children) {
    client_ = client;
    UpdateControls(alignStrips(), children);
    // UpdateControls may have switched auto strips on or off, so their bounds are computed once
    // more; the free room is not needed this time.
    alignStrips();
}

void TScrollAreaLayout::UpdateControls(const TLayoutRect& free,
                                       std::vector<TScrollChild>& children) {
    // Judged as if no strip took room.
    int left = free.left;
    int top = free.top;
    int right = free.right();
    int bottom = free.bottom();
    // An auto strip gets its room added back, or it would keep itself alive: in a client 200 wide,
    // a child ending at 185 needs no right strip, yet would reach under one already showing.
    // Strips that are not auto keep their room.
    if (horizButtons_ == bsAuto) {
        if (strips_[sdLeft])
            left -= kStripSize;
        if (strips_[sdRight])
            right += kStripSize;
    }
    if (vertButtons_ == bsAuto) {
        if (strips_[sdTop])
            top -= kStripSize;
        if (strips_[sdBottom])
            bottom += kStripSize;
    }

    bool more[4] = {false, false, false, false};
    for (const TScrollChild& child : children) {
        if (!child.visible)
            continue;
        const TLayoutRect& b = child.bounds;
        more[sdLeft] = more[sdLeft] || b.left < left;
        more[sdTop] = more[sdTop] || b.top < top;
        // The last pixel a child covers is left + width - 1, so one at 170 with width 30 ends at
        // 199 and still fits a client 200 wide.
        more[sdRight] = more[sdRight] || b.left + b.width - 1 > right;
        more[sdBottom] = more[sdBottom] || b.top + b.height - 1 > bottom;
    }
    // The arrow states are stored for fixed strips too, so a strip that is always visible can show
    // a disabled arrow.
    std::copy(std::begin(more), std::end(more), std::begin(arrows_));
    if (horizButtons_ == bsAuto) {
        strips_[sdLeft] = more[sdLeft];
        strips_[sdRight] = more[sdRight];
    }
    if (vertButtons_ == bsAuto) {
        strips_[sdTop] = more[sdTop];
        strips_[sdBottom] = more[sdBottom];
    }
}

TLayoutRect TScrollAreaLayout::arrowBounds(TScrollSide side) const {
    const TLayoutRect& strip = stripBounds_[side];
    if (side == sdLeft || side == sdRight)
        return {0, 0, strip.width, strip.height};
    // The fillers come first and the arrow takes what they leave: 140 of a strip 200 wide when
    // both side strips show. The arrow is the third item, hence bounds[2].
    const std::vector<TAlignItem> items = {
        {alLeft, {0, 0, kStripSize, kStripSize}, leftFillerVisible()},
        {alRight, {0, 0, kStripSize, kStripSize}, rightFillerVisible()},
        {alClient, {}, true},
    };
    return alignLayout({0, 0, strip.width, strip.height}, items).bounds[2];
}

TLayoutRect TScrollAreaLayout::rightFillerBounds(TScrollSide side) const {
    const TLayoutRect& strip = stripBounds_[side];
    return {strip.width - kStripSize, 0, kStripSize, kStripSize};
}

TToolbarLayout::TToolbarLayout() {
    // The base versions are named outright, since the toolbar's own overrides do nothing.
    TScrollAreaLayout::SetHorizButtons(bsAuto);
    TScrollAreaLayout::SetVertButtons(bsHidden);
}

TLayoutSize TToolbarLayout::SetStyle(TToolbarStyle style, const TLayoutSize& size,
                                     std::vector<TScrollChild>& children) {
    TLayoutSize result = size;
    if (style != style_) {
        result = {size.height, size.width};
        // Laying out a horizontal toolbar stretches its buttons to the client height, and a
        // vertical one to the column width. Without squaring them again, the stretched side would
        // become the spacing after the turn.
        SetupToolbarButtons(children);
    }
    style_ = style;
    if (style == tsVert) {
        TScrollAreaLayout::SetHorizButtons(bsHidden);
        TScrollAreaLayout::SetVertButtons(bsAuto);
    } else {
        TScrollAreaLayout::SetHorizButtons(bsAuto);
        TScrollAreaLayout::SetVertButtons(bsHidden);
    }
    return result;
}

void TToolbarLayout::SetButtonsSize(int size, std::vector<TScrollChild>& children) {
    buttonsSize_ = size;
    SetupToolbarButtons(children);
    SetStep(size);
}

int TToolbarLayout::FindFirstButtonPos() const {
    return (style_ == tsVert ? OriginalY() : OriginalX()) + kStripSize;
}

int TToolbarLayout::FindLastButtonPos(const std::vector<TScrollChild>& children) const {
    int last = 0;
    // Scrolled children can all have negative positions, so 0 cannot serve as the starting
    // maximum.
    bool found = false;
    for (const TScrollChild& child : children) {
        if (!child.visible)
            continue;
        const int pos = style_ == tsVert ? child.bounds.top : child.bounds.left;
        last = found ? std::max(last, pos) : pos;
        found = true;
    }
    return last;
}

namespace {

// The visible children in the order of their positions along the toolbar (equal positions in
// the children's order).
std::vector<std::size_t> buttonOrder(const std::vector<TScrollChild>& children, bool vertical) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i].visible)
            order.push_back(i);
    // Down a vertical toolbar's columns, the left one first.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const TLayoutRect& x = children[a].bounds;
        const TLayoutRect& y = children[b].bounds;
        return vertical ? x.left < y.left || (x.left == y.left && x.top < y.top) : x.left < y.left;
    });
    return order;
}

// How many of count buttons each of the columns holds.
std::size_t perColumn(std::size_t count, int columns) {
    // Rounds up, so 7 buttons in 3 columns give 3, 3 and 1. The columns must be at least 1, which
    // the callers ensure, and the result is at least 1 because they take remainders by it.
    const auto c = static_cast<std::size_t>(columns);
    return std::max<std::size_t>(1, (count + c - 1) / c);
}

} // namespace

// With several columns this is the foot of the last column, not necessarily the lowest button: of
// 7 buttons in 3 columns it is the one at the top of the third, while FindLastButtonPos reports
// the third row.
TLayoutRect TToolbarLayout::LastButtonBounds(const std::vector<TScrollChild>& children) const {
    const std::vector<std::size_t> order = buttonOrder(children, style_ == tsVert);
    return order.empty() ? TLayoutRect{} : children[order.back()].bounds;
}

void TToolbarLayout::AlignButtonsAtPos(int pos, std::vector<TScrollChild>& children) const {
    const bool vertical = style_ == tsVert;
    const std::vector<std::size_t> order = buttonOrder(children, vertical);
    const std::size_t rows = perColumn(order.size(), vertical ? columns_ : 1);
    // Whole pixels only: a client 100 wide in 3 columns gives 33 each and leaves one pixel free at
    // the right. The width is the one last given to AlignControls.
    const int columnWidth = clientSize().width / (vertical ? columns_ : 1);
    const int start = pos;
    for (std::size_t k = 0; k < order.size(); ++k) {
        TLayoutRect& b = children[order[k]].bounds;
        if (vertical) {
            if (k % rows == 0)
                pos = start;
            const int column = static_cast<int>(k / rows);
            // The new rectangle is complete before it is assigned, so b.height is still the
            // button's own height.
            b = {column * columnWidth, pos, columnWidth, b.height};
            pos += b.height;
        } else {
            b = {pos, 0, b.width, clientSize().height};
            pos += b.width;
        }
    }
}

// Only reports the number; SetColumns applies it. With 7 buttons 25 high and a length of 120, one
// column needs 30 + 175 and two need 30 + 100, but three need 30 + 75 and fit.
int TToolbarLayout::ColumnsToFit(int length, const std::vector<TScrollChild>& children,
                                 int maxColumns) const {
    const std::vector<std::size_t> order = buttonOrder(children, true);
    for (int columns = 1; columns < maxColumns; ++columns) {
        const std::size_t rows = perColumn(order.size(), columns);
        int longest = 0;
        int column = 0;
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (k % rows == 0)
                column = 0;
            column += children[order[k]].bounds.height;
            longest = std::max(longest, column);
        }
        if (kStripSize + longest <= length)
            return columns;
    }
    // The greatest number is returned without a trial, as it is the answer whether it fits or not.
    return std::max(1, maxColumns);
}

void TToolbarLayout::SetupToolbarButtons(std::vector<TScrollChild>& children) const {
    for (TScrollChild& child : children)
        if (child.button && !child.separator)
            child.bounds.width = child.bounds.height = buttonsSize_;
}

void TToolbarLayout::UpdateControls(const TLayoutRect& free, std::vector<TScrollChild>& children) {
    // The buttons must be placed first, or the arrows would be judged by their old positions.
    AlignButtonsAtPos(FindFirstButtonPos(), children);
    TScrollAreaLayout::UpdateControls(free, children);
}

} // namespace tavelon::kestrel
