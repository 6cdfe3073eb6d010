#pragma once

// The program's window brought to the front as the user asked for it (a second start): the
// modal window the user must answer if one is up, else the main window, shown again when it
// was minimised, raised and made active.

namespace tavelon::platform {

// On the window thread. Nothing without a window shown.
void bringProgramToFront();

} // namespace tavelon::platform
