#pragma once

// Waiting until a shown window's picture is on the screen: what a test reads back from the
// screen (a picture, the letters in it) is there only once the toolkit has drawn the window.

#include <wx/window.h>

namespace tavelon::test {

// Asks the toolkit to draw the shown window again and turns the event loop until it has drawn it
// and the X server has taken the drawing; false when that did not happen in time (or the window
// is not on the screen).
bool waitUntilDrawn(wxWindow& window, long milliseconds = 20000);

} // namespace tavelon::test
