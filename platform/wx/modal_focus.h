#pragma once

// When a modal window closes, the window under it takes the keyboard again: raised, made the
// active window and given back a control with the focus. Without it a window manager may leave
// no window active after a chain of dialogs, or the toolkit may leave the window without a
// focused control, and Enter or Escape do nothing until the user clicks into it.

#include <wx/modalhook.h>

namespace tavelon::platform {

class ModalFocusReturn : public wxModalDialogHook {
public:
    ModalFocusReturn();
    ~ModalFocusReturn() override;

    ModalFocusReturn(const ModalFocusReturn&) = delete;
    ModalFocusReturn& operator=(const ModalFocusReturn&) = delete;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;
};

} // namespace tavelon::platform
