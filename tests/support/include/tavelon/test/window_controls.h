#pragma once

// The GUI test driver: reaching a window's controls the way a user does (found by their class
// or id below the window, buttons pressed through their click event, keys through the events
// the toolkit sends), acting on a modal window once it is on screen, and turning the event loop
// until something happened or a deadline passed.

#include "tavelon/test/function_ref.h"
#include "tavelon/test/loop_turning.h"
#include "tavelon/test/window_stacking.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace tavelon::test {

// Every control of that class below the window, depth first in the order of creation.
template <class Control>
std::vector<Control*> controlsOf(wxWindow* window) {
    std::vector<Control*> found;
    for (wxWindow* child : window->GetChildren()) {
        if (auto* control = dynamic_cast<Control*>(child))
            found.push_back(control);
        for (Control* below : controlsOf<Control>(child))
            found.push_back(below);
    }
    return found;
}

// The control of that class with that id below the window; null when there is none.
template <class Control>
Control* controlWithId(wxWindow* window, int id) {
    return window ? dynamic_cast<Control*>(window->FindWindow(id)) : nullptr;
}

// The shown top-level window of this type, or null.
template <class T>
T* shownWindow() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<T*>(window); found && found->IsShown())
            return found;
    return nullptr;
}

// The top-level window of this type that runs a modal loop, or null.
template <class T>
T* modalWindow() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<T*>(window); found && found->IsModal())
            return found;
    return nullptr;
}

// The button's click, as the toolkit sends it.
void clickButton(wxWindow* button);

// The click of the button with that id below the window.
void clickButton(wxWindow* window, int id);

// The click of a tool of the tool bar, as the toolkit sends it.
void clickTool(wxWindow* toolBar, int id);

// A key as the toolkit first reports it to the window holding the focus.
void pressKey(wxWindow& window, int key);

// Runs what the program queued (posted calls, windows to destroy) without waiting for input.
void processPending(int rounds = 5);

// Turns the event loop, idle processing included, until the condition holds or the time is up.
// The default time is long, for a machine busy with other work: it is only waited out when the
// condition never holds, which fails the test anyway.
bool waitFor(FunctionRef<bool()> condition, long milliseconds = 20000);

// Turns the event loop for a while, so that whatever events are due have been handled.
void settle(long milliseconds = 300);

// Whether the condition still holds after the event loop has turned for that long, asked at
// every turn: for a check that something does not happen (no second message, no focus taken
// away, no window), never to wait for something that does.
bool keepsHolding(FunctionRef<bool()> condition, long milliseconds);

// Whether the X server holds the client area the toolkit believes a top-level window has: as
// wide, and as high or, for a frame's menu and tool bars, somewhat higher.
bool agreesWithServer(wxWindow& window);

// Turns the event loop until the window is on the screen and the window manager has done with
// it: sized beyond a bare frame, its place and size unchanged over 0.3 s, and that size the one
// the server holds. A newly started window manager frames and places a window some time after
// the toolkit shows it. A failure says what the toolkit and the server held when it gave up.
::testing::AssertionResult waitUntilPlaced(wxWindow& window, long milliseconds = 20000);

// Whether a window's frame (shown) stands centred over another's (under), as placed: off by at
// most a title bar's height, the frame the toolkit knew when it placed the window.
::testing::AssertionResult centredOver(const wxRect& shown, const wxRect& under);

// Where the user sees a top-level window once the window manager has placed it: its frame as
// the X server holds it. The toolkit may keep a place it was never given (a configure event
// handled before the window manager framed the window); it is used only when the server holds
// no window of that title.
wxRect placedRect(wxTopLevelWindow& window);

// Acting on a modal window once it is shown: a timer, ticking in whatever loop runs, looks for
// the window (by default the modal top-level window of type T) and, while it is modal, runs the
// steps one per tick. A window still up after the last step, or a time-out, ends the modal loop
// with wxID_ABORT (or the ending given), so that a test never hangs; then the driver stops.
template <class T>
class WhenShown : public wxTimer {
public:
    using Step = std::function<void(T&)>;
    using Finder = std::function<T*()>;

    explicit WhenShown(std::vector<Step> steps,
                       std::chrono::milliseconds timeout = std::chrono::seconds(30),
                       int ending = wxID_ABORT, Finder find = &modalWindow<T>)
        : steps_(std::move(steps))
        , timeout_(timeout)
        , deadline_(std::chrono::steady_clock::now() + timeout)
        , ending_(ending)
        , find_(std::move(find)) {
        Start(20);
    }
    ~WhenShown() override { Stop(); }

    void Notify() override {
        T* window = find_();
        const bool modal = window && window->IsModal();
        if (std::chrono::steady_clock::now() > deadline_) {
            timedOut = true;
            Stop();
            if (modal)
                window->EndModal(ending_);
            return;
        }
        if (next_ > 0 && next_ == steps_.size()) {
            // The last step turns the event loop itself: not done yet.
            if (inStep_)
                return;
            // Every step ran: the window they acted on is ended if it is still open, and the
            // driver is done (a later window is not its business).
            Stop();
            if (acted_ && acted_->IsModal()) {
                leftOpen = true;
                acted_->EndModal(ending_);
            }
            return;
        }
        if (!modal)
            return;
        // A tick inside a yield (the window's own layout as it opens) waits for the next: a
        // step begun there could not turn the loop, and its waits would wait for ever.
        if (next_ < steps_.size() && !loopTurnsFreely())
            return;
        if (next_ < steps_.size()) {
            acted_ = window;
            const bool outer = inStep_;
            inStep_ = true;
            // The time-out counts from the last step: a step may take long on a busy machine.
            deadline_ = std::chrono::steady_clock::now() + timeout_;
            steps_[next_++](*window);
            deadline_ = std::chrono::steady_clock::now() + timeout_;
            inStep_ = outer;
            return;
        }
        leftOpen = true;
        Stop();
        window->EndModal(ending_);
    }

    std::size_t stepsRun() const { return next_; }

    bool timedOut = false;
    bool leftOpen = false;

private:
    std::vector<Step> steps_;
    std::chrono::milliseconds timeout_;
    std::chrono::steady_clock::time_point deadline_;
    std::size_t next_ = 0;
    int ending_;
    Finder find_;
    wxWeakRef<T> acted_;
    bool inStep_ = false;
};

// Runs the step once, in whatever loop is running (but not inside a yield, where the step could
// not turn it), as soon as the condition holds. When the deadline comes first the step does not
// run and the giving-up action (if any) does.
class WhenReady : public wxTimer {
public:
    WhenReady(std::function<bool()> ready, std::function<void()> step,
              std::chrono::milliseconds timeout, std::function<void()> giveUp = {},
              int interval = 30);
    ~WhenReady() override;

    void Notify() override;

    bool ran = false;
    bool timedOut = false;

private:
    std::function<bool()> ready_;
    std::function<void()> step_;
    std::function<void()> giveUp_;
    std::chrono::steady_clock::time_point deadline_;
};

// Runs the look at every tick, in whatever loop is running, for as long as it lives: for windows
// the toolkit does not know as its own (the native print and page setup dialogs), which the
// drivers above cannot find.
class Watch : public wxTimer {
public:
    explicit Watch(std::function<void()> look, int interval = 50);
    ~Watch() override;

    void Notify() override;

private:
    std::function<void()> look_;
};

// Runs the dialog modally; once it is in its loop, the step runs there. A dialog still open after
// the step, or at the deadline, ends with the ending given.
int runModal(wxDialog& dialog, FunctionRef<void()> step,
             std::chrono::milliseconds timeout = std::chrono::seconds(15), int ending = wxID_ABORT);

} // namespace tavelon::test
