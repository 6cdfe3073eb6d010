#pragma once

// A part of the screen as it shows now, read from the X server: the root window read whole,
// every window on it with its own contents as drawn, the window manager's frames included.

#include <wx/gdicmn.h>
#include <wx/image.h>

#include <string>

namespace tavelon::test {

// The part of the screen (in screen pixels); an image that is not Ok when it cannot be read.
wxImage screenPart(const wxRect& area);

// The picture saved as a PNG file; false when it could not be.
bool savePicture(const wxImage& picture, const std::string& file);

} // namespace tavelon::test
