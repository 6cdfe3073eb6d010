#pragma once

// Keys as a user types them: through the X server to the window the window manager made
// active, so a window that has lost the keyboard (after a print or a message box, say) fails
// as it fails the user. The toolkit hands them on as it hands on the user's.

#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_stacking.h"

#include <wx/dialog.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <string>

namespace tavelon::test {

// Types the key once the window manager has made the window active; empty when it was typed,
// else why not.
inline std::string typeKey(wxTopLevelWindow& window, int key, long waitMilliseconds = 10000) {
    const std::string title = window.GetTitle().utf8_string();
    // Active for the window manager, and the keyboard's focus come in: the window manager names
    // the window it activates a moment before the server moves the focus to it.
    const auto active = [&] {
        if (!window.IsActive())
            return false;
        const std::string id = activeWindowId();
        return !id.empty() && windowTitle(id) == title;
    };
    if (!waitFor(active, waitMilliseconds))
        return "not the active window (\"" + activeTitle() + "\" is)";
    wxUIActionSimulator().Char(key);
    return {};
}

// Types the key into the dialog; empty when the dialog closed on it (left its modal loop, or
// was hidden when shown without one), else what is wrong. A dialog the key left open stays.
inline std::string keyClosingFault(wxDialog& dialog, int key, const std::string& keyName) {
    const bool modal = dialog.IsModal();
    if (const std::string fault = typeKey(dialog, key); !fault.empty())
        return keyName + " not typed: " + fault;
    if (waitFor([&] { return modal ? !dialog.IsModal() : !dialog.IsShown(); }, 10000))
        return {};
    const wxWindow* focus = wxWindow::FindFocus();
    return keyName + " leaves it open (the focus in " +
           (focus ? wxString(focus->GetClassInfo()->GetClassName()).utf8_string() + " '" +
                        focus->GetLabel().utf8_string() + "'"
                  : std::string("no window of the program")) +
           ")";
}

} // namespace tavelon::test
