#pragma once

// Escape as a user presses it on a dialog: the key goes to the control holding the focus and
// rises to its window, as the toolkit sends it. A dialog that offers a way out (a Cancel or
// Close button, "Anuluj" or "Zamknij") must close on Escape.

#include "tests/support/window_controls.h"
#include "tests/support/window_look.h"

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

// Escape typed into the window: to the control that holds the focus when it lies in the
// window, else to the window. Returns where it went.
inline wxWindow& typeEscape(wxTopLevelWindow& window) {
    wxWindow* target = &window;
    if (wxWindow* focus = wxWindow::FindFocus(); focus && wxGetTopLevelParent(focus) == &window)
        target = focus;
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = WXK_ESCAPE;
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
    return *target;
}

// Presses Escape on the dialog; empty when it closed (left its modal loop, or was hidden when
// shown without one), else what is wrong. A dialog Escape left open is left as it was.
inline std::string escapeFault(wxDialog& dialog) {
    const bool modal = dialog.IsModal();
    wxWindow& typedInto = typeEscape(dialog);
    processPending();
    if (modal ? !dialog.IsModal() : !dialog.IsShown())
        return {};
    return "Escape leaves it open (typed into " + described(typedInto) + ")";
}

} // namespace tavelon::test
