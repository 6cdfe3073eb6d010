#pragma once

// A window under a modal window does not close on the window manager's request. The modal
// window's loop runs inside the code that opened it from the window below: closing that window
// ends a loop that is not the innermost one, hides a window whose caller still waits for it, and
// leaves the windows the modal one disabled without a window on top to give them back. The
// request is refused and the modal window that holds the window is brought to the front, so the
// user sees what to answer first.

#include <wx/eventfilter.h>

namespace tavelon::platform {

class ModalCloseGuard : public wxEventFilter {
public:
    ModalCloseGuard();
    ~ModalCloseGuard() override;

    ModalCloseGuard(const ModalCloseGuard&) = delete;
    ModalCloseGuard& operator=(const ModalCloseGuard&) = delete;

    int FilterEvent(wxEvent& event) override;
};

} // namespace tavelon::platform
