#pragma once

class wxDialog;
class wxWindow;

namespace tavelon::platform {

// The innermost shown modal dialog: the one whose loop runs now; null when none is.
wxDialog* innermostModalDialog();

// The window a new dialog or message box belongs to: the innermost shown modal dialog, whatever
// has the focus (the windows under it take no input, and a box over one of them would let the
// window manager raise it over the dialog); else the top-level window of the active window,
// else the application's top window; null when there is none.
wxWindow* dialogOwnerWindow();

} // namespace tavelon::platform
