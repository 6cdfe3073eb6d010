#include "platform/window_size.h"

#include <algorithm>

namespace tavelon::platform {

Extent sizeForContent(Extent present, Extent needed, Extent workArea) {
    return {std::min(std::max(present.width, needed.width), workArea.width),
            std::min(std::max(present.height, needed.height), workArea.height)};
}

} // namespace tavelon::platform

namespace tavelon::platform {

BoxTextRoom boxTextRoom(Extent text, Extent frame, Extent workArea) {
    // Room for about a line of forty characters and five lines, whatever the screen.
    constexpr Extent least{240, 80};
    // A scroll bar beside the text, so that no character goes under it.
    constexpr int scrollBar = 24;
    const Extent most{std::max(least.width, workArea.width * 3 / 4 - frame.width),
                      std::max(least.height, workArea.height * 2 / 3 - frame.height)};
    if (text.width <= most.width && text.height <= most.height)
        return {text, false};
    return {{std::min(text.width + scrollBar, most.width),
             std::min(std::max(text.height, least.height), most.height)},
            true};
}

} // namespace tavelon::platform

namespace tavelon::platform {

int scrollUnitToShow(int top, int shown, int from, int to, int unit) {
    if (unit <= 0 || shown <= 0)
        return -1;
    if (from >= top && to <= top + shown)
        return -1;
    // Above the view, or too tall for it: its top at the view's top (rounded down, so that
    // the top is not cut); below it: its bottom at the view's bottom (rounded up).
    if (from < top || to - from > shown)
        return std::max(from, 0) / unit;
    return (to - shown + unit - 1) / unit;
}

} // namespace tavelon::platform

namespace tavelon::platform {

int centredStart(int overStart, int overLength, int length, int areaStart, int areaLength) {
    const int centred = overStart + (overLength - length) / 2;
    return std::clamp(centred, areaStart, std::max(areaStart, areaStart + areaLength - length));
}

} // namespace tavelon::platform
