#pragma once

// The one hook of a test's modal windows, on the pattern of the toolkit's own wx/testing.h
// (wxTestingModalHook, wxExpectModal<T>): a queue of the windows the test expects, in order,
// each with the step that answers it. A window nobody expected fails the test and is cancelled;
// so does, when the hook goes, a window expected that never came.

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/modalhook.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <typeinfo>
#include <vector>

namespace tavelon::test {

// A hook of the modal windows, installed for its life.
class ScopedModalHook : public wxModalDialogHook {
public:
    ScopedModalHook() { Register(); }
    ~ScopedModalHook() override { Unregister(); }
    ScopedModalHook(const ScopedModalHook&) = delete;
    ScopedModalHook& operator=(const ScopedModalHook&) = delete;
};

class ExpectedModals : public ScopedModalHook {
public:
    // Returns the code the window ends with at once (the toolkit's own dialogs are never shown),
    // or wxID_NONE to let it run and act on it from its own loop (whenRunning).
    using Step = std::function<int(wxDialog*)>;

    ~ExpectedModals() override {
        EXPECT_TRUE(steps_.empty()) << steps_.size() << " expected window(s) did not open";
    }
    // The next window, of any kind.
    void add(Step step) { steps_.push_back(std::move(step)); }
    // The next window, which must be a Window; another kind fails the test and is cancelled.
    template <class Window>
    void expect(std::function<int(Window&)> step) {
        add([step = std::move(step)](wxDialog* dialog) {
            auto* window = dynamic_cast<Window*>(dialog);
            if (!window) {
                ADD_FAILURE() << "expected a " << typeid(Window).name() << ", \""
                              << dialog->GetTitle() << "\" opened";
                return static_cast<int>(wxID_CANCEL);
            }
            return step(*window);
        });
    }
    // The windows expected that have not opened yet.
    std::size_t waiting() const { return steps_.size(); }

protected:
    int Enter(wxDialog* dialog) override {
        // A native dialog passes through the hook twice: once in its own ShowModal, once in
        // the dialog's.
        if (std::count(open_.begin(), open_.end(), dialog) > 0) {
            open_.push_back(dialog);
            return wxID_NONE;
        }
        if (steps_.empty()) {
            ADD_FAILURE() << "an unexpected window opened: \"" << dialog->GetTitle() << "\"";
            return wxID_CANCEL;
        }
        Step step = std::move(steps_.front());
        steps_.pop_front();
        const int answer = step(dialog);
        // Only a window that goes on to run comes back through Exit.
        if (answer == wxID_NONE)
            open_.push_back(dialog);
        return answer;
    }
    void Exit(wxDialog* dialog) override {
        const auto last = std::find(open_.rbegin(), open_.rend(), dialog);
        if (last != open_.rend())
            open_.erase(std::next(last).base());
    }

private:
    std::deque<Step> steps_;
    std::vector<wxDialog*> open_;
};

// Runs the action on the window once its modal loop runs.
inline int whenRunning(wxDialog* dialog, std::function<void(wxDialog*)> action) {
    dialog->CallAfter([dialog, action] { action(dialog); });
    return wxID_NONE;
}

} // namespace tavelon::test
