#include "owner_window.h"

#include <wx/app.h>
#include <wx/window.h>

namespace tavelon::platform {

wxWindow* dialogOwnerWindow() {
    if (wxWindow* active = wxGetActiveWindow())
        return wxGetTopLevelParent(active);
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

} // namespace tavelon::platform
