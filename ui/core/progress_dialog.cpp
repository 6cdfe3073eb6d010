#include "ui/core/progress_dialog.h"

#include "platform/wx/loop_turning.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>

namespace tavelon::ui {

namespace {

// The bar's least width: room for a long message's count to grow without the window growing.
constexpr int kBarWidth = 340;
constexpr int kMargin = 12;

} // namespace

ProgressDialog::ProgressDialog(wxWindow* owner)
    : DialogBase(owner, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxCAPTION) {
    // Never the parent the toolkit picks for another window: it may go at any moment.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_TRANSIENT);
    // The theme's background as the toolkit paints it, with no erase: an erase makes a device
    // context of its own for every paint.
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    // The theme's font and colours looked up once and kept as the window's own, without
    // setting them on the toolkit's widget: each paint's device context reads them, and a
    // window with none of its own looks all three up in the theme anew for each.
    m_font = GetFont();
    m_foregroundColour = GetForegroundColour();
    m_backgroundColour = GetBackgroundColour();
    lineHeight_ = GetCharHeight();

    auto* column = new wxBoxSizer(wxVERTICAL);
    messageRoom_ =
        column->Add(0, lineHeight_, 0, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, FromDIP(kMargin));
    gauge_ = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(FromDIP(kBarWidth), -1),
                         wxGA_HORIZONTAL | wxGA_SMOOTH);
    column->Add(gauge_, 0, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, FromDIP(kMargin));
    buttons_ = new wxBoxSizer(wxHORIZONTAL);
    column->Add(buttons_, 0, wxALIGN_CENTRE | wxALL, FromDIP(kMargin));
    SetSizer(column);

    Bind(wxEVT_PAINT, &ProgressDialog::onPaint, this);
    Bind(wxEVT_BUTTON, &ProgressDialog::onCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &ProgressDialog::onClose, this);
}

ProgressDialog::~ProgressDialog() {
    if (running_)
        finish();
}

void ProgressDialog::start(const wxString& title, const wxString& message, int range,
                           bool cancellable) {
    if (running_)
        finish();
    if (GetTitle() != title)
        SetTitle(title);
    if (cancellable && !cancel_) {
        cancel_ = new wxButton(this, wxID_CANCEL);
        buttons_->Add(cancel_);
    } else if (!cancellable && cancel_) {
        cancel_->Destroy();
        cancel_ = nullptr;
    }
    if (cancel_)
        cancel_->Enable();
    cancellable_ = cancellable;
    cancelled_ = false;
    dirty_ = false;
    painted_ = false;
    range_ = std::max(range, 0);
    value_ = 0;
    gauge_->SetRange(range_ > 0 ? range_ : 100);
    gauge_->SetValue(0);
    message_ = message;
    fitMessage();
    if (!wxEventLoopBase::GetActive()) {
        ownLoop_ = std::make_unique<wxEventLoop>();
        wxEventLoopBase::SetActive(ownLoop_.get());
    }
    others_ = std::make_unique<wxWindowDisabler>(this);
    running_ = true;
    // Fitted to this run's content and placed over the owner, which may have moved since.
    Show();
}

bool ProgressDialog::show(int value, const wxString& message) {
    if (cancelled_)
        return false;
    value = std::clamp(value, 0, range_);
    if (value != value_) {
        value_ = value;
        gauge_->SetValue(value);
        dirty_ = true;
    }
    if (!message.empty())
        setMessage(message);
    if (range_ > 0 && value_ == range_) {
        // At the end of the count the window goes; the host waits for the run's end.
        others_.reset();
        Hide();
        return true;
    }
    turnLoop();
    return !cancelled_;
}

bool ProgressDialog::pulse(const wxString& message) {
    if (cancelled_)
        return false;
    gauge_->Pulse();
    dirty_ = true;
    if (!message.empty())
        setMessage(message);
    turnLoop();
    return !cancelled_;
}

bool ProgressDialog::poll() {
    if (!cancelled_)
        platform::takeWaitingInput();
    return !cancelled_;
}

void ProgressDialog::finish() {
    if (IsShown())
        paintLast();
    others_.reset();
    Hide();
    running_ = false;
    if (ownLoop_) {
        wxEventLoopBase::SetActive(nullptr);
        ownLoop_.reset();
    }
}

void ProgressDialog::setMessage(const wxString& message) {
    if (message == message_)
        return;
    message_ = message;
    dirty_ = true;
    if (!fitMessage())
        RefreshRect(messageRoom_->GetRect());
}

bool ProgressDialog::fitMessage() {
    wxSize needed(0, 0);
    wxStringTokenizer lines(message_, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens()) {
        int width = 0;
        GetTextExtent(lines.GetNextToken(), &width, nullptr);
        needed.x = std::max(needed.x, width);
        needed.y += lineHeight_;
    }
    needed.y = std::max(needed.y, lineHeight_);
    if (!IsShown()) {
        // A run's start: the room its first message needs, fitted as the window is shown.
        messageRoom_->SetMinSize(needed);
        return false;
    }
    // The room laid out is as wide as the bar at least: a count's digits come and go within it.
    const wxSize room = messageRoom_->GetMinSize();
    if (needed.x <= std::max(room.x, messageRoom_->GetRect().width) && needed.y <= room.y)
        return false;
    // Grown, never shrunk during a run.
    messageRoom_->SetMinSize(std::max(needed.x, room.x), std::max(needed.y, room.y));
    // Grown to it, within the display's work area.
    fitToContent();
    Refresh();
    return true;
}

void ProgressDialog::turnLoop() {
    platform::paintAndTakeWaitingInput();
}

void ProgressDialog::paintLast() {
    // A window never painted yet is not on the screen yet: nothing to wait for. The toolkit
    // puts a paint off by a frame at most (a sixtieth of a second); a server slow to answer
    // gets a little more.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    while (painted_ && dirty_ && std::chrono::steady_clock::now() < until) {
        platform::paintAndTakeWaitingInput();
        if (dirty_)
            wxMilliSleep(1);
    }
}

void ProgressDialog::onPaint(wxPaintEvent&) {
    dirty_ = false;
    painted_ = true;
    wxPaintDC dc(this);
    dc.SetTextForeground(m_foregroundColour);
    dc.DrawText(message_, messageRoom_->GetRect().GetPosition());
}

void ProgressDialog::onCancel(wxCommandEvent&) {
    if (!running_ || !cancellable_)
        return;
    cancelled_ = true;
    // Taken: the run stops at its next update.
    if (cancel_)
        cancel_->Disable();
}

void ProgressDialog::onClose(wxCloseEvent& event) {
    // The run ends the window, never the window manager's close.
    if (running_ && cancellable_) {
        cancelled_ = true;
        if (cancel_)
            cancel_->Disable();
    }
    if (event.CanVeto())
        event.Veto();
}

} // namespace tavelon::ui
