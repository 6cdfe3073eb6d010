#include "ui/core/progress.h"

#include "platform/wx/loop_turning.h"
#include "ui/core/wx_utf8.h"

#include <wx/progdlg.h>

#include <algorithm>
#include <climits>

namespace tavelon::ui {

ProgressWindow::ProgressWindow() = default;

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::begin(const std::string& title, const std::string& message, long maximum,
                           bool cancellable) {
    if (dialog_ || host_)
        end();
    host_.emplace();
    host_->disable();
    pulsing_ = maximum < 0;
    // The toolkit counts in int: a larger maximum is scaled down.
    scale_ = maximum > INT_MAX ? maximum / INT_MAX + 1 : 1;
    maximum_ = pulsing_ ? 100 : static_cast<int>(maximum / scale_);
    // Over the host's window, so that the window manager keeps it on top of that window.
    dialog_ = std::make_unique<wxProgressDialog>(
        fromUtf8(title), fromUtf8(message), std::max(maximum_, 1), host_->window(),
        (cancellable ? wxPD_CAN_ABORT : 0) | wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    // The theme's background as the toolkit paints it: the default style makes a device
    // context for each paint, which looks the dialog's font and colours up in the theme anew,
    // a third of what each update shown costs.
    dialog_->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    dialog_->SetFocus();
}

void ProgressWindow::resize(int width, int height) {
    if (dialog_)
        dialog_->SetSize(wxSize(width, height));
}

bool ProgressWindow::update(long value, const std::string& message) {
    if (!dialog_)
        return true;
    if (pulsing_)
        return dialog_->Pulse(fromUtf8(message));
    // The toolkit asserts on a value past the maximum.
    return dialog_->Update(static_cast<int>(std::clamp(value / scale_, 0L, long{maximum_})),
                           fromUtf8(message));
}

bool ProgressWindow::poll() {
    if (!dialog_)
        return true;
    platform::takeWaitingInput();
    return !dialog_->WasCancelled();
}

void ProgressWindow::end() {
    dialog_.reset();
    flushLog();
    if (host_) {
        host_->restore();
        host_.reset();
    }
}

} // namespace tavelon::ui
