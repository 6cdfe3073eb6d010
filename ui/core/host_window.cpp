/*
 * Keeps the host window disabled while a dialog runs and brings it back afterwards. Both run
 * functions disable the host first and then create a Finish, whose destructor flushes the log and
 * restores the host, even when show throws.
 */
#include "ui/core/host_window.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/toplevel.h>

namespace tavelon::ui {

namespace {

// Ends a dialog run in every case, so the host is never left disabled.
class Finish {
public:
    explicit Finish(HostWindow& host)
        : host_(host) {}
    ~Finish() {
        flushLog();
        host_.enableAndFocus();
    }
    Finish(const Finish&) = delete;
    Finish& operator=(const Finish&) = delete;

private:
    HostWindow& host_;
};

} // namespace

wxWindow* hostForegroundWindow() {
    if (wxWindow* active = wxGetActiveWindow())
        return wxGetTopLevelParent(active);
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

HostWindow::HostWindow()
    : window_(hostForegroundWindow()) {}

void HostWindow::disable() {
    if (wxWindow* window = window_.get())
        window->Disable();
}

void HostWindow::enableAndFocus() {
    if (wxWindow* window = window_.get()) {
        // Enabled before it is focused, as a disabled window cannot take the keyboard focus.
        window->Enable();
        window->SetFocus();
    }
}

void flushLog() {
    wxLog::FlushActive();
}

void runDialog(const std::function<void(wxWindow* parent)>& show) {
    HostWindow host;
    host.disable();
    // Declared after host, so it is destroyed first, while the host it refers to still exists.
    Finish finish(host);
    show(host.window());
}

void runWithKeptWrapper(HostWindow& kept, const std::function<void()>& show) {
    kept.disable();
    Finish finish(kept);
    show();
}

} // namespace tavelon::ui
