#pragma once

// A scrolling control's bars shown whenever its content is larger than it, not only while the
// pointer rests over them (the toolkit's overlay bars): the user sees at once that there is
// more to read, and where.

class wxWindow;

namespace tavelon::platform {

// For a control the toolkit scrolls itself (a multi-line text, say); others are left alone.
void keepScrollBarsShown(wxWindow& window);

} // namespace tavelon::platform
