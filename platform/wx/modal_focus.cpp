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

} // namespace

ModalFocusReturn::ModalFocusReturn() {
    Register();
}

ModalFocusReturn::~ModalFocusReturn() {
    Unregister();
}

int ModalFocusReturn::Enter(wxDialog*) {
    return wxID_NONE;
}

void ModalFocusReturn::Exit(wxDialog* dialog) {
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
