#pragma once

class wxWindow;

namespace tavelon::platform {

// The window a new dialog or message box belongs to: the top-level window of the active
// window, else the application's top window; null when there is neither.
wxWindow* dialogOwnerWindow();

} // namespace tavelon::platform
