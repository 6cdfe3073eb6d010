#pragma once

// Acting on a modal window once it is shown: a timer waits for it, then runs the steps one per
// tick. A window still up after the last step, or a time-out, ends the modal loop with
// wxID_ABORT (or the ending given), so that a test never hangs.

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <chrono>
#include <functional>
#include <vector>

namespace tavelon::test {

// The shown top-level window of this type, or null.
template <class T>
T* shownWindow() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<T*>(window); found && found->IsShown())
            return found;
    return nullptr;
}

template <class T>
class WhenShown : public wxTimer {
public:
    using Step = std::function<void(T&)>;

    explicit WhenShown(std::vector<Step> steps,
                       std::chrono::seconds timeout = std::chrono::seconds(10),
                       int ending = wxID_ABORT)
        : steps_(std::move(steps))
        , deadline_(std::chrono::steady_clock::now() + timeout)
        , ending_(ending) {
        Start(20);
    }
    ~WhenShown() override { Stop(); }

    void Notify() override {
        T* window = shownWindow<T>();
        const bool modal = window && window->IsModal();
        if (std::chrono::steady_clock::now() > deadline_) {
            timedOut = true;
            Stop();
            if (modal)
                window->EndModal(ending_);
            return;
        }
        if (!modal)
            return;
        if (next_ < steps_.size()) {
            steps_[next_++](*window);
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
    std::chrono::steady_clock::time_point deadline_;
    std::size_t next_ = 0;
    int ending_;
};

// Presses the button the way a click does.
inline void press(wxButton& button) {
    wxCommandEvent click(wxEVT_BUTTON, button.GetId());
    click.SetEventObject(&button);
    button.GetEventHandler()->ProcessEvent(click);
}

// A key as the toolkit first reports it to the window holding the focus.
inline void pressKey(wxWindow& window, int key) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(event);
}

} // namespace tavelon::test
