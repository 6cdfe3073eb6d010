#include "ui/windows/host_window.h"

#include "platform/wx/owner_window.h"

#include <wx/app.h>
#include <wx/dialog.h>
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
        host_.restore();
    }
    Finish(const Finish&) = delete;
    Finish& operator=(const Finish&) = delete;

private:
    HostWindow& host_;
};

} // namespace

wxWindow* hostForegroundWindow() {
    // A modal dialog of the host is its foreground, whatever has the focus: the toolkit keeps
    // the windows under it enabled, and giving one of those the focus would bring it on top.
    return platform::dialogOwnerWindow();
}

HostWindow::HostWindow()
    : window_(hostForegroundWindow()) {}

void HostWindow::disable() {
    wxWindow* window = window_.get();
    // A nested disable() must not take the state the outer one made for the host's own.
    if (!window || depth_++ > 0)
        return;
    wasEnabled_ = window->IsThisEnabled();
    wxWindow* focus = wxWindow::FindFocus();
    focus_ = focus && wxGetTopLevelParent(focus) == window ? focus : nullptr;
    window->Disable();
}

void HostWindow::restore() {
    wxWindow* window = window_.get();
    if (!window || depth_ == 0 || --depth_ > 0)
        return;
    if (!wasEnabled_)
        return;
    window->Enable();
    if (wxWindow* focus = focus_.get())
        focus->SetFocus();
    else
        window->SetFocus();
}

void flushLog() {
    wxLog::FlushActive();
}

void runDialog(const std::function<void(wxWindow* parent)>& show) {
    HostWindow host;
    host.disable();
    Finish finish(host);
    show(host.window());
}

void runWithKeptWrapper(HostWindow& kept, const std::function<void()>& show) {
    kept.disable();
    Finish finish(kept);
    show();
}

} // namespace tavelon::ui
