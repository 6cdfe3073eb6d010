#include "platform/wx/modal_focus.h"

#include "platform/wx/owner_window.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

namespace tavelon::platform {

namespace {

// Whether the focus lies in the window (or one of its controls).
bool holdsFocus(const wxWindow& window) {
    const wxWindow* focus = wxWindow::FindFocus();
    return focus && wxGetTopLevelParent(const_cast<wxWindow*>(focus)) == &window;
}

void giveKeysBack(wxTopLevelWindow& window) {
    if (!window.IsShown() || !window.IsEnabled())
        return;
    if (!window.IsActive())
        window.Raise();
    // A window sets the focus back on the control that had it, else on its first.
    if (!holdsFocus(window))
        window.SetFocus();
}

// A window manager busy with the window closed before may activate that one's owner after the
// new window is mapped: the new window asks for the keys again for a moment, while it is modal.
constexpr int kActivationChecks = 20;
constexpr int kActivationCheckMilliseconds = 100;

} // namespace

ModalFocusReturn::ModalFocusReturn() {
    activation_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { checkOpened(); });
    Register();
}

ModalFocusReturn::~ModalFocusReturn() {
    Unregister();
}

int ModalFocusReturn::Enter(wxDialog* dialog) {
    opened_ = dialog;
    checksLeft_ = kActivationChecks;
    activation_.Start(kActivationCheckMilliseconds);
    return wxID_NONE;
}

void ModalFocusReturn::checkOpened() {
    if (!opened_ || !opened_->IsModal() || --checksLeft_ < 0) {
        activation_.Stop();
        return;
    }
    // Only from a window the modal loop disabled, or from none of the program's: a window the
    // dialog itself opened keeps the keys.
    const wxWindow* active = wxGetActiveWindow();
    if (opened_->IsShownOnScreen() && !opened_->IsActive() && (!active || !active->IsEnabled()))
        opened_->Raise();
}

void ModalFocusReturn::Exit(wxDialog* dialog) {
    if (dialog == opened_.get())
        activation_.Stop();
    if (!wxTheApp)
        return;
    // Once the closed window is gone from the screen and the windows under it take input again.
    wxWeakRef<wxDialog> closed(dialog);
    wxTheApp->CallAfter([closed] {
        wxWindow* next = dialogOwnerWindow();
        if (next == closed.get())
            return;
        if (auto* window = dynamic_cast<wxTopLevelWindow*>(next))
            giveKeysBack(*window);
    });
}

} // namespace tavelon::platform
