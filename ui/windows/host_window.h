#pragma once

// The host's foreground window as the temporary parent of the library's dialogs: disabled while
// a dialog runs, left afterwards exactly as it was found, never destroyed by the library.

#include <wx/window.h>
// After the window: the weak reference needs the toolkit's definitions before it.
#include <wx/weakref.h>

#include <functional>

namespace tavelon::ui {

// The host's foreground window: its innermost shown modal dialog, else the active top-level
// window, else the application's top window; null when the host shows no window.
wxWindow* hostForegroundWindow();

// A wrapper over the host's foreground window at the time it is made. It owns nothing: dropping
// it leaves the window alone, and a window the host has destroyed meanwhile is not touched.
class HostWindow {
public:
    HostWindow();

    wxWindow* window() const { return window_.get(); }
    // Notes whether the window is enabled and where the focus is, then disables the window.
    void disable();
    // Gives back what disable() found: a window the host had disabled itself (under a modal
    // dialog of its own) stays disabled and gets no focus; an enabled one is enabled again and
    // the focus goes back where it was.
    void restore();

private:
    wxWeakRef<wxWindow> window_;
    wxWeakRef<wxWindow> focus_;
    int depth_ = 0; // disable() calls not yet restored: only the outermost pair acts
    bool wasEnabled_ = false;
};

// Shows what the toolkit's active log target holds.
void flushLog();

// The dialog pattern: a wrapper over the host's foreground window is disabled, show() runs the
// dialog with the host window as its parent (null when there is none), then the log is flushed
// and the host window restored, also when show() throws.
void runDialog(const std::function<void(wxWindow* parent)>& show);

// The kept-wrapper pattern: as runDialog over a wrapper made earlier, which stays.
void runWithKeptWrapper(HostWindow& kept, const std::function<void()>& show);

} // namespace tavelon::ui
