#pragma once

// Answers a test's modal windows in order, through the toolkit's modal hook.

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/modalhook.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

namespace tavelon::test {

// Answers the modal windows in order. A step returns the code the window ends with at once
// (the toolkit's own dialogs are never shown), or wxID_NONE to let it run and act on it from
// its own loop. A window without a step fails the test and is cancelled.
class Answers : public wxModalDialogHook {
public:
    using Step = std::function<int(wxDialog*)>;

    Answers() { Register(); }
    ~Answers() override {
        Unregister();
        EXPECT_TRUE(steps_.empty()) << steps_.size() << " expected window(s) did not open";
    }
    void add(Step step) { steps_.push_back(std::move(step)); }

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
