#include "ui/core/progress.h"

#include <wx/progdlg.h>

#include <algorithm>

namespace tavelon::ui {

ProgressRun::ProgressRun() = default;

ProgressRun::~ProgressRun() = default;

void ProgressRun::create(const wxString& title, const wxString& message, int maximum) {
    if (dialog_ || host_)
        finish();
    host_.emplace();
    host_->disable();
    // The toolkit asserts on a maximum below 1.
    maximum_ = std::max(maximum, 1);
    dialog_ = std::make_unique<wxProgressDialog>(title, message, maximum_, nullptr,
                                                 wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    dialog_->SetFocus();
}

void ProgressRun::setSize(int width, int height) {
    if (dialog_)
        dialog_->SetSize(wxSize(width, height));
}

bool ProgressRun::update(int value, const wxString& message) {
    if (!dialog_)
        return true;
    return dialog_->Update(std::clamp(value, 0, maximum_), message);
}

void ProgressRun::finish() {
    dialog_.reset();
    flushLog();
    if (host_) {
        host_->enableAndFocus();
        host_.reset();
    }
}

} // namespace tavelon::ui
