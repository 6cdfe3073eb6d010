#pragma once

// How the window manager stacks the program's windows, as the user sees them: read from the
// root window's stacking list (bottom first), each window named by its title, and where the X
// server holds them. Asked of the server itself (tests/support/window_stacking.cpp).

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <string>
#include <vector>

namespace tavelon::test {

// Whether a window manager has taken the screen.
bool windowManagerRuns();

// The titles of the managed windows, bottom first (empty for a window without one); empty
// without a window manager.
std::vector<std::string> stackedTitles();

// The id of the window the window manager has made active (the one that takes the keys), in
// hexadecimal as 0x…; empty without one.
std::string activeWindowId();

// The title of the window with that id; empty when it has none or is gone.
std::string windowTitle(const std::string& id);

// The title of the active window; empty without one.
std::string activeTitle();

// Where the X server holds the managed windows of that title and how large, each its client
// window alone or (withFrame) with the frame the window manager adds around it: what the user
// sees, whatever the toolkit believes. The toolkit may keep a place or size the server never gave.
std::vector<wxRect> serverRects(const wxString& title, bool withFrame = false);

std::vector<wxSize> serverSizes(const wxString& title);

// Whether the window titled upper stands above the one titled lower (the highest of each title).
bool stackedAbove(const wxString& upper, const wxString& lower);

// Whether the window manager has let every window of that title go and made another window
// active: after a box closes, the stacking it leaves is then the one to read.
bool letGo(const std::string& title);

} // namespace tavelon::test
