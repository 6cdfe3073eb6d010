#pragma once

// The progress window on the screen: a message over a bar and, for a run the user may stop, a
// cancel button. It is made once over its owner window and kept hidden between runs. An update
// shown paints once, through the event loop, without waiting for the X server; the message is
// painted by the window itself, so a new text no wider than the room it has changes nothing of
// the window's size, which the server would be asked about again.

#include "platform/wx/dialog_base.h"

#include <memory>

class wxButton;
class wxEventLoopBase;
class wxGauge;
class wxSizer;
class wxSizerItem;
class wxWindowDisabler;

namespace tavelon::ui {

class ProgressDialog : public platform::DialogBase {
public:
    // Hidden until a run starts.
    explicit ProgressDialog(wxWindow* owner);
    ~ProgressDialog() override;

    // A run: the window shown over its owner, every other window of the program disabled until
    // finish(). A range of 0 or less makes the bar pulse.
    void start(const wxString& title, const wxString& message, int range, bool cancellable);
    // The value and the message (an empty one keeps the message shown). The value at the range
    // hides the window. False once the user cancelled.
    bool show(int value, const wxString& message);
    // The bar moved on when the count is unknown.
    bool pulse(const wxString& message);
    // Takes the clicks and keys waiting, paints nothing anew; false once the user cancelled.
    bool poll();
    // Hides the window, its last change painted, and enables the other windows again.
    void finish();

    bool running() const { return running_; }
    int GetValue() const { return value_; }
    int GetRange() const { return range_; }
    wxString GetMessage() const { return message_; }
    bool WasCancelled() const { return cancelled_; }

private:
    void setMessage(const wxString& message);
    // The room the message is painted in, grown to the message's width.
    bool fitMessage();
    // What was changed is painted by the event loop; the clicks waiting are taken.
    void turnLoop();
    // Before the window goes: the last change painted, which the toolkit may have put off to
    // its next frame.
    void paintLast();
    void placeOverOwner();
    void onPaint(wxPaintEvent& event);
    void onCancel(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);

    wxGauge* gauge_ = nullptr;
    wxButton* cancel_ = nullptr;
    wxSizer* buttons_ = nullptr;
    wxSizerItem* messageRoom_ = nullptr;
    wxString message_;
    int lineHeight_ = 0;
    int value_ = 0;
    int range_ = 0;
    bool running_ = false;
    bool cancellable_ = false;
    bool cancelled_ = false;
    // Changed since the last paint; painted at all in this run.
    bool dirty_ = false;
    bool painted_ = false;
    // A program that runs no event loop of its own (a host's library call, a bench) gets one
    // for the run, so that paints and clicks are taken.
    std::unique_ptr<wxEventLoopBase> ownLoop_;
    std::unique_ptr<wxWindowDisabler> others_;
};

} // namespace tavelon::ui
