#pragma once

// Waiting for the window manager: a window is mapped and placed some time after the toolkit shows
// it, and a dialog shown over it before then may be mapped first and end up stacked below it.

#include <chrono>
#include <optional>

#include <wx/gdicmn.h>

class wxRect;
class wxTopLevelWindow;

namespace tavelon::platform {

// Turns the event loop until the window is on the screen and its place has stayed the same for a
// tenth of a second, at most for the limit; false when the limit came first.
bool waitUntilMapped(wxTopLevelWindow& window,
                     std::chrono::milliseconds limit = std::chrono::seconds(3));

// Turns the event loop until the toolkit reports the window at the place and size asked for, at
// most for the limit; false when the limit came first. Until the window manager has told the
// toolkit how large its frame is, the toolkit reports the inside's corner as the frame's.
bool waitUntilReportedAt(wxTopLevelWindow& window, const wxRect& asked,
                         std::chrono::milliseconds limit = std::chrono::seconds(1));

// Asks the window manager to put the window's frame at the rectangle until the X server holds
// it there, at most for the limit; false when the limit came first. Past the toolkit, which sends
// nothing when it believes the window is there already: a window mapped only after its place
// was asked (on a busy machine) stands where the manager put it, and one sized before the manager
// said how large its frame is was sized by the toolkit's guess of it. The inside is sized from the
// decorations the server holds.
bool placeUntilFramedAt(wxTopLevelWindow& window, const wxRect& frame,
                        std::chrono::milliseconds limit);

// The window's frame, as the X server holds it now; none while the window is not on the screen
// or not framed yet.
std::optional<wxRect> framedRect(wxTopLevelWindow& window);

// Where the window manager has put the window's frame, as the X server holds it now; none while
// the window is not on the screen or not framed yet. The toolkit's own place may be the inside's
// corner, reported before it knew the frame's size.
std::optional<wxPoint> framedCorner(wxTopLevelWindow& window);

} // namespace tavelon::platform
