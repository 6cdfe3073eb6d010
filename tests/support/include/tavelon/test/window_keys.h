#pragma once

// Keys as a user types them: through the X server to the window the window manager made
// active, so a window that has lost the keyboard (after a print or a message box, say) fails
// as it fails the user. The toolkit hands them on as it hands on the user's.

#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_stacking.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/toplevel.h>

#include <cctype>
#include <map>
#include <string>

namespace tavelon::test {

// Types the key once the window manager has made the window active; empty when it was typed,
// else why not.
std::string typeKey(wxTopLevelWindow& window, int key, long waitMilliseconds = 10000,
                    int modifiers = wxMOD_NONE);

// Types the key into the dialog; empty when the dialog closed on it (left its modal loop, or
// was hidden when shown without one), else what is wrong. A dialog the key left open stays.
std::string keyClosingFault(wxDialog& dialog, int key, const std::string& keyName);

// The releases of keys the toolkit has handed on since this watch began. A key typed through the
// X server has been handled, with everything its press did at once, when its release comes in:
// the server sends the release after the press, and the toolkit hands both on in that order. A
// key that does nothing thus still shows when it has been and gone.
class KeyReleases : public wxEventFilter {
public:
    KeyReleases() { wxEvtHandler::AddFilter(this); }
    ~KeyReleases() override { wxEvtHandler::RemoveFilter(this); }
    KeyReleases(const KeyReleases&) = delete;
    KeyReleases& operator=(const KeyReleases&) = delete;

    int FilterEvent(wxEvent& event) override;

    // How often the key (a letter in either case, or a WXK_ code) has been released.
    int of(int key) const;

    // Types as the step does, then turns the event loop until the release of the last key it
    // types (the modifier, for a key with one) has come in. A failure names the key and the
    // window that held the keyboard.
    ::testing::AssertionResult typed(FunctionRef<void()> typing, int lastKey,
                                     long milliseconds = 20000);

private:
    // The toolkit names a letter's key in capitals.
    static int code(int key) { return key > 0 && key < 128 ? std::toupper(key) : key; }

    std::map<int, int> counts_;
};

} // namespace tavelon::test
