#include "platform/wx/modal_close.h"

#include "platform/wx/owner_window.h"

#include <wx/dialog.h>
#include <wx/toplevel.h>

namespace tavelon::platform {

namespace {

// Whether the window stands under the modal dialog: made before it (the toolkit lists
// top-level windows in the order they were made, and a modal window's loop runs inside the
// code of a window that was there first), or disabled by it. A window opened from the modal
// dialog stands above it and closes as any.
bool standsUnder(const wxWindow& window, const wxDialog& modal) {
    if (!window.IsEnabled())
        return true;
    for (const wxWindow* made : wxTopLevelWindows) {
        if (made == &window)
            return true;
        if (made == &modal)
            return false;
    }
    return false;
}

} // namespace

ModalCloseGuard::ModalCloseGuard() {
    wxEvtHandler::AddFilter(this);
}

ModalCloseGuard::~ModalCloseGuard() {
    wxEvtHandler::RemoveFilter(this);
}

int ModalCloseGuard::FilterEvent(wxEvent& event) {
    if (event.GetEventType() != wxEVT_CLOSE_WINDOW)
        return Event_Skip;
    auto& close = static_cast<wxCloseEvent&>(event);
    auto* window = dynamic_cast<wxTopLevelWindow*>(close.GetEventObject());
    wxDialog* modal = innermostModalDialog();
    // The program's own end closes every window whatever is open.
    if (!window || !modal || modal == window || !close.CanVeto() || !standsUnder(*window, *modal))
        return Event_Skip;
    close.Veto();
    modal->Raise();
    modal->SetFocus();
    return Event_Processed;
}

} // namespace tavelon::platform
