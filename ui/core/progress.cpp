#include "ui/core/progress.h"

#include <wx/progdlg.h>

#include <algorithm>

namespace tavelon::ui {

ProgressRun::ProgressRun() = default;

ProgressRun::~ProgressRun() = default;

void ProgressRun::create(const wxString& title, const wxString& message, int maximum,
                         bool canAbort) {
    if (dialog_ || host_)
        finish();
    host_.emplace();
    host_->disable();
    maximum_ = std::max(maximum, 0); // values are kept between 0 and this
    // Over the host's window, so that the window manager keeps it on top of that window.
    dialog_ = std::make_unique<wxProgressDialog>(title, message, maximum_, host_->window(),
                                                 (canAbort ? wxPD_CAN_ABORT : 0) | wxPD_APP_MODAL |
                                                     wxPD_AUTO_HIDE);
    dialog_->SetFocus();
}

void ProgressRun::setSize(int width, int height) {
    if (dialog_)
        dialog_->SetSize(wxSize(width, height));
}

bool ProgressRun::update(int value, const wxString& message) {
    if (!dialog_)
        return true;
    // The toolkit asserts on a value past the maximum.
    return dialog_->Update(std::clamp(value, 0, maximum_), message);
}

void ProgressRun::finish() {
    dialog_.reset();
    flushLog();
    if (host_) {
        host_->restore();
        host_.reset();
    }
}

} // namespace tavelon::ui
