#include "ui/windows/progress.h"

#include "platform/wx/loop_turning.h"
#include "ui/core/wx_utf8.h"

#include <wx/arrstr.h>
#include <wx/progdlg.h>
#include <wx/stattext.h>

#include <algorithm>
#include <climits>

namespace tavelon::ui {

namespace {

// The toolkit's dialog, except that an update of a counted run does not stop for a synchronous
// repaint (a full round trip to the X server) before it sets the new value: the paint comes with
// the turns of the event loop the update makes anyway. A pulsing bar, which the toolkit animates
// frame by frame, keeps the toolkit's repaint.
class ProgressDialog : public wxProgressDialog {
public:
    using wxProgressDialog::Update;
    using wxProgressDialog::wxProgressDialog;
    void Update() override {
        if (pulsing)
            wxProgressDialog::Update();
    }
    bool pulsing = false;
};

// The dialog's message: its only text, the time labels being left out.
wxStaticText* messageOf(wxWindow& dialog) {
    for (wxWindow* child : dialog.GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            return text;
    return nullptr;
}

} // namespace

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
    auto dialog = std::make_unique<ProgressDialog>(
        fromUtf8(title), fromUtf8(message), std::max(maximum_, 1), host_->window(),
        (cancellable ? wxPD_CAN_ABORT : 0) | wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    dialog->pulsing = pulsing_;
    dialog_ = std::move(dialog);
    // The theme's background as the toolkit paints it: the default style makes a device
    // context for each paint, which looks the dialog's font and colours up in the theme anew,
    // a third of what each update shown costs.
    dialog_->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    // The message keeps its width while a count changes: left to itself the toolkit measures and
    // resizes it for every new text, and fits the whole window again, reading the monitor under
    // it and its work area from the X server, whenever the text grows, as a count's does at each
    // further digit. update() widens it, with room to spare, only for a message that would not
    // fit.
    message_ = messageOf(*dialog_);
    if (message_)
        message_->SetWindowStyleFlag(message_->GetWindowStyleFlag() | wxST_NO_AUTORESIZE);
    dialog_->SetFocus();
}

void ProgressWindow::makeRoomFor(const wxString& message) {
    if (!message_ || message.empty())
        return;
    int needed = 0;
    int height = 0;
    for (const wxString& line : wxSplit(message, '\n', '\0')) {
        const wxSize extent = message_->GetTextExtent(line.empty() ? wxString(" ") : line);
        needed = std::max(needed, extent.x);
        height += extent.y;
    }
    const wxSize now = message_->GetSize();
    if (needed <= now.x && height <= now.y)
        return;
    // Two digits more than this message needs: a count's next widths fit without a new fit.
    const wxSize size(std::max(now.x, needed + message_->GetTextExtent("00").x),
                      std::max(now.y, height));
    message_->SetMinSize(size);
    message_->SetSize(size);
    dialog_->Fit();
}

void ProgressWindow::resize(int width, int height) {
    if (dialog_)
        dialog_->SetSize(wxSize(width, height));
}

bool ProgressWindow::update(long value, const std::string& message) {
    if (!dialog_)
        return true;
    const wxString text = fromUtf8(message);
    makeRoomFor(text);
    if (pulsing_)
        return dialog_->Pulse(text);
    // The toolkit asserts on a value past the maximum.
    return dialog_->Update(static_cast<int>(std::clamp(value / scale_, 0L, long{maximum_})), text);
}

bool ProgressWindow::poll() {
    if (!dialog_)
        return true;
    platform::takeWaitingInput();
    return !dialog_->WasCancelled();
}

void ProgressWindow::end() {
    message_ = nullptr;
    dialog_.reset();
    flushLog();
    if (host_) {
        host_->restore();
        host_.reset();
    }
}

} // namespace tavelon::ui
