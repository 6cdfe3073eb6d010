#pragma once

// When a modal window closes, the window under it takes the keyboard again: raised, made the
// active window and given back a control with the focus. Without it a window manager may leave
// no window active after a chain of dialogs, or the toolkit may leave the window without a
// focused control, and Enter or Escape do nothing until the user clicks into it.

#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <memory>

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

private:
    // Asks the window manager again, with the server's present time, while it leaves no window
    // active at all, for a short while: it may refuse a request whose time is older than the
    // closed window's last key.
    class FollowUp : public wxTimer {
    public:
        void start(wxTopLevelWindow& window);
        void Notify() override;

    private:
        wxWeakRef<wxTopLevelWindow> window_;
        int asksLeft_ = 0;
    };
    // Shared with the calls queued for the next turn: gone with the hook, they do nothing.
    std::shared_ptr<FollowUp> followUp_ = std::make_shared<FollowUp>();
};

} // namespace tavelon::platform
