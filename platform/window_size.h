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

namespace tavelon::platform {

// The room a message box gives its text.
struct BoxTextRoom {
    Extent room;
    // The text is larger than the room: it is shown in an area that wraps and scrolls.
    bool scrolls = false;
};

// The text's own extent when the box (the text and around it the frame: icon, margins,
// buttons) fits in the part of the work area a box may take; else the room left there for the
// text, which then scrolls. A box takes at most 3/4 of the work area's width and 2/3 of its
// height, and never less than a few lines of room.
BoxTextRoom boxTextRoom(Extent text, Extent frame, Extent workArea);

} // namespace tavelon::platform

namespace tavelon::platform {

// The scroll position (in scroll units of unit pixels) at which a view showing shown pixels of
// its content shows the part from..to (content pixels) whole, moving as little as it can from
// top (pixels); -1 when it shows it already. A part taller than the view shows from its top.
int scrollUnitToShow(int top, int shown, int from, int to, int unit);

} // namespace tavelon::platform

namespace tavelon::platform {

// Where a window of that length starts along one side to stand centred over another window
// (from overStart, overLength long), kept inside the work area (areaStart, areaLength) as far
// as it fits there; a window longer than the area starts at the area's start.
int centredStart(int overStart, int overLength, int length, int areaStart, int areaLength);

} // namespace tavelon::platform
