#pragma once

// How large a window opens: its default size as the least, grown to what its content needs,
// never beyond the screen's work area (a larger content scrolls).

namespace tavelon::platform {

struct Extent {
    int width = 0;
    int height = 0;
    bool operator==(const Extent&) const = default;
};

// Each side: the larger of the window's present size and what its content needs, at most the
// work area's.
Extent sizeForContent(Extent present, Extent needed, Extent workArea);

} // namespace tavelon::platform
