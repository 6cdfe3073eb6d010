#pragma once

// Whether a window fits its content: every shown control at least as large as its best size,
// the size at which its text and picture show whole; a control that scrolls its content at
// least large enough for a few lines.

#include <string>
#include <vector>

class wxTopLevelWindow;
class wxWindow;

namespace tavelon::platform {

// The shown controls under the window that are smaller than their best size, one line each:
// the control's class, its label, its best size and its shown size.
std::vector<std::string> cutControls(wxWindow& window);

// Grows a window whose controls are laid out by its own rules until none is cut, at most to the
// screen's work area, then centres it. A window that fits keeps its size.
void growToContent(wxTopLevelWindow& window);

} // namespace tavelon::platform
