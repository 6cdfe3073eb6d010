#include "owner_window.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace tavelon::platform {

wxDialog* innermostModalDialog() {
    // Top-level windows are listed in the order they were made: a nested dialog comes later.
    wxDialog* modal = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window);
            dialog && dialog->IsModal() && dialog->IsShown())
            modal = dialog;
    return modal;
}

wxWindow* dialogOwnerWindow() {
    if (wxWindow* modal = innermostModalDialog())
        return modal;
    if (wxWindow* active = wxGetActiveWindow()) {
        // A window hidden since it had the focus (a progress window kept for the next run)
        // owns nothing: a dialog made over it would go when it goes.
        wxWindow* top = wxGetTopLevelParent(active);
        if (top && top->IsShown())
            return top;
    }
    // Without a top window set, the toolkit names the first window made, which may be such a
    // window too.
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (top && !top->IsShown() && top->HasExtraStyle(wxWS_EX_TRANSIENT))
        return nullptr;
    return top;
}

} // namespace tavelon::platform
