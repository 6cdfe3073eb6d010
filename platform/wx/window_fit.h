#pragma once

// Whether a window fits its content: every shown control at least as large as its best size,
// the size at which its text and picture show whole; a control that scrolls its content at
// least large enough for a few lines.

#include "platform/window_size.h"

#include <wx/gdicmn.h>

#include <string>
#include <vector>

class wxStaticText;
class wxTopLevelWindow;
class wxWindow;

namespace tavelon::platform {

// A toolkit size as the layout arithmetic takes it.
inline Extent extentOf(const wxSize& size) {
    return {size.x, size.y};
}

// The shown controls under the window that are smaller than their best size, one line each:
// the control's class, its label, its best size and its shown size.
std::vector<std::string> cutControls(wxWindow& window);

// The room a label needs for its text in its own font. Until the label is on screen the
// toolkit may still measure a font set on it (bold, say) as the plain one it had before.
wxSize labelTextSize(const wxStaticText& label);

// Grows a window whose controls are laid out by its own rules until none is cut, at most to the
// screen's work area. A window that fits keeps its size.
void growToContent(wxTopLevelWindow& window);

} // namespace tavelon::platform
