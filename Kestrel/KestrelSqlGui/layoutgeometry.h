#pragma once

// Points, sizes and rectangles of the layout rules, in pixels, apart from any toolkit.

#include <ostream>

namespace tavelon::kestrel {

struct TLayoutSize {
    int width = 0;
    int height = 0;
    bool operator==(const TLayoutSize&) const = default;
};

// A rectangle by its top-left corner and its size; right() and bottom() lie just outside it.
struct TLayoutRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    TLayoutSize size() const { return {width, height}; }
    bool operator==(const TLayoutRect&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TLayoutSize& size) {
    return out << size.width << " x " << size.height;
}

inline std::ostream& operator<<(std::ostream& out, const TLayoutRect& rect) {
    return out << "(" << rect.left << ", " << rect.top << ") " << rect.width << " x "
               << rect.height;
}

} // namespace tavelon::kestrel
