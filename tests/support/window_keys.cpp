/*
 * Types keys through wxUIActionSimulator, so they travel through the windowing system to whatever
 * holds the keyboard focus. typeKey therefore first waits until the window is active, and
 * keyClosingFault builds on it to check that a key closes a dialog. KeyReleases counts key-up
 * events as the program receives them, which lets a test wait until its typing has arrived.
 */
#include "tavelon/test/window_keys.h"

#include <wx/uiaction.h>

#include <cctype>

namespace tavelon::test {

std::string typeKey(wxTopLevelWindow& window, int key, long waitMilliseconds, int modifiers) {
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
    // An empty answer means the key was sent, not that the window has handled it; callers wait for
    // the effect.
    wxUIActionSimulator().Char(key, modifiers);
    return {};
}

std::string keyClosingFault(wxDialog& dialog, int key, const std::string& keyName) {
    // Read before typing, because a modal dialog that has closed no longer says it was modal.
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

int KeyReleases::FilterEvent(wxEvent& event) {
    if (event.GetEventType() == wxEVT_KEY_UP)
        ++counts_[code(static_cast<wxKeyEvent&>(event).GetKeyCode())];
    // Event_Skip lets the event go on to its normal handlers, so counting changes nothing for the
    // program.
    return Event_Skip;
}

int KeyReleases::of(int key) const {
    const auto found = counts_.find(code(key));
    return found == counts_.end() ? 0 : found->second;
}

::testing::AssertionResult KeyReleases::typed(FunctionRef<void()> typing, int lastKey,
                                              long milliseconds) {
    // Earlier releases of the same key must not count: with 2 already seen, only a third ends the
    // wait.
    const int before = of(lastKey);
    typing();
    if (waitFor([&] { return of(lastKey) > before; }, milliseconds))
        return ::testing::AssertionSuccess();
    const wxWindow* focus = wxWindow::FindFocus();
    return ::testing::AssertionFailure()
           << "the release of key " << lastKey << " never came in within " << milliseconds
           << " ms (the focus in "
           << (focus ? wxString(focus->GetClassInfo()->GetClassName()).utf8_string()
                     : std::string("no window of the program"))
           << ")";
}

} // namespace tavelon::test
