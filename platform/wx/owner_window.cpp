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
    if (wxWindow* active = wxGetActiveWindow())
        return wxGetTopLevelParent(active);
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

} // namespace tavelon::platform
