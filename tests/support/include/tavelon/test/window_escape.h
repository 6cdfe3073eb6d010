#pragma once

// Escape as a user presses it on a dialog: typed through the X server into the active window. A
// dialog that offers a way out (a Cancel or Close button, "Anuluj" or "Zamknij") must close on
// Escape.

#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_keys.h"
#include "tavelon/test/window_look.h"

#include <wx/anybutton.h>
#include <wx/dialog.h>
#include <wx/toolbar.h>

#include <string>

namespace tavelon::test {

// Whether the window shows a button that leaves it without doing anything, by its id or its
// Polish caption (the library's tool bar buttons carry only their caption).
inline bool offersWayOut(wxWindow& window) {
    for (wxAnyButton* button : controlsOf<wxAnyButton>(&window)) {
        if (!button->IsShownOnScreen())
            continue;
        const std::string caption = bare(wxStripMenuCodes(button->GetLabel()).utf8_string());
        if (button->GetId() == wxID_CANCEL || button->GetId() == wxID_CLOSE ||
            caption == "Anuluj" || caption == "Zamknij")
            return true;
    }
    for (wxToolBar* bar : controlsOf<wxToolBar>(&window)) {
        if (!bar->IsShownOnScreen())
            continue;
        for (std::size_t i = 0; i < bar->GetToolsCount(); ++i) {
            const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
            if (!tool)
                continue;
            const std::string caption = bare(wxStripMenuCodes(tool->GetLabel()).utf8_string());
            if (caption == "Anuluj" || caption == "Zamknij")
                return true;
        }
    }
    return false;
}

// Presses Escape on the dialog as a user does; empty when it closed, else what is wrong. A
// dialog Escape left open is left as it was.
inline std::string escapeFault(wxDialog& dialog) {
    return keyClosingFault(dialog, WXK_ESCAPE, "Escape");
}

} // namespace tavelon::test
