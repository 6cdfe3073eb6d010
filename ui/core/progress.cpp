#include "ui/core/progress.h"

#include "ui/core/wx_utf8.h"

#include <algorithm>
#include <climits>

namespace tavelon::ui {

ProgressWindow::ProgressWindow() = default;

ProgressWindow::~ProgressWindow() {
    if (open_)
        end();
    // A dialog the window it was made over still holds goes with this sink.
    delete kept_.get();
}

void ProgressWindow::begin(const std::string& title, const std::string& message, long maximum,
                           bool cancellable) {
    if (open_ || host_)
        end();
    host_.emplace();
    host_->disable();
    wxWindow* owner = host_->window();
    // A window made over the kept one belongs to the kept one's owner.
    if (kept_ && owner && wxGetTopLevelParent(owner) == kept_.get())
        owner = kept_->GetParent();
    // Over the host's window, so that the window manager keeps it on top of that window: one
    // kept over another window is not the one for this run.
    if (kept_ && kept_->GetParent() != owner)
        delete kept_.get();
    if (!kept_)
        kept_ = new ProgressDialog(owner);
    pulsing_ = maximum < 0;
    // The toolkit counts in int: a larger maximum is scaled down.
    scale_ = maximum > INT_MAX ? maximum / INT_MAX + 1 : 1;
    maximum_ = pulsing_ ? 0 : std::max(static_cast<int>(maximum / scale_), 1);
    kept_->start(fromUtf8(title), fromUtf8(message), maximum_, cancellable);
    kept_->SetFocus();
    open_ = true;
}

void ProgressWindow::resize(int width, int height) {
    if (ProgressDialog* shown = dialog())
        shown->SetSize(wxSize(width, height));
}

bool ProgressWindow::update(long value, const std::string& message) {
    ProgressDialog* shown = dialog();
    if (!shown)
        return true;
    if (pulsing_)
        return shown->pulse(fromUtf8(message));
    return shown->show(static_cast<int>(std::clamp(value / scale_, 0L, long{maximum_})),
                       fromUtf8(message));
}

bool ProgressWindow::poll() {
    ProgressDialog* shown = dialog();
    return shown ? shown->poll() : true;
}

void ProgressWindow::end() {
    if (ProgressDialog* shown = dialog()) {
        shown->finish();
        // Kept only over a window of the host: one of its own would be the host's first window,
        // which the toolkit names the owner of whatever the host opens next.
        if (!shown->GetParent())
            delete shown;
    }
    open_ = false;
    flushLog();
    if (host_) {
        host_->restore();
        host_.reset();
    }
}

} // namespace tavelon::ui
