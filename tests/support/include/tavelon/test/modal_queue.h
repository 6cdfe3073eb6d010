#pragma once

// The mechanism under every modal hook of the tests, on the pattern of the toolkit's own
// wx/testing.h (wxTestingModalHook): a queue of steps, each answering the next window that opens.
// Free of GoogleTest, so that a library loaded into a host without it (tests/ui/core/
// box_answerer.cpp) hooks the windows the same way; what a window with no step left means, and
// a window answered without taking a step, is for the hook built on it.

#include <wx/dialog.h>
#include <wx/modalhook.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace tavelon::test {

// Hooks the modal windows for its life.
class ModalQueue : public wxModalDialogHook {
public:
    // Returns the code the window ends with at once (the toolkit's own dialogs are never shown),
    // or wxID_NONE to let it run and act on it from its own loop.
    using Step = std::function<int(wxDialog*)>;

    ModalQueue() { Register(); }
    ~ModalQueue() override { Unregister(); }
    ModalQueue(const ModalQueue&) = delete;
    ModalQueue& operator=(const ModalQueue&) = delete;

    // The steps whose windows have not opened yet.
    std::size_t stepsLeft() const { return steps_.size(); }

protected:
    // The step for the next window that takes one.
    void add(Step step) { steps_.push_back(std::move(step)); }

    // A window answered without taking a step: its code, or none to give it the next step.
    virtual std::optional<int> answerOutside(wxDialog*) { return std::nullopt; }
    // A window opened when no step is left: its code, as a step's.
    virtual int unexpected(wxDialog* dialog) = 0;
    // A window that ran has ended.
    virtual void ended(wxDialog*) {}
    // Whether the window's own loop is the innermost one running: only then may it be ended.
    // The toolkit ends the innermost loop whichever window is ended, so ending a window with
    // another's loop running inside its own stops that one and leaves this one's loop turning,
    // its window hidden, for ever.
    bool innermost(const wxDialog* dialog) const {
        return !open_.empty() && open_.back() == dialog;
    }

    int Enter(wxDialog* dialog) override {
        // A native dialog passes through the hook twice: once in its own ShowModal, once in
        // the dialog's.
        if (std::count(open_.begin(), open_.end(), dialog) > 0) {
            open_.push_back(dialog);
            return wxID_NONE;
        }
        int answer = wxID_NONE;
        if (const std::optional<int> outside = answerOutside(dialog)) {
            answer = *outside;
        } else if (steps_.empty()) {
            answer = unexpected(dialog);
        } else {
            Step step = std::move(steps_.front());
            steps_.pop_front();
            answer = step(dialog);
        }
        // Only a window that goes on to run comes back through Exit.
        if (answer == wxID_NONE)
            open_.push_back(dialog);
        return answer;
    }
    void Exit(wxDialog* dialog) override {
        const auto last = std::find(open_.rbegin(), open_.rend(), dialog);
        if (last == open_.rend())
            return;
        open_.erase(std::next(last).base());
        if (std::count(open_.begin(), open_.end(), dialog) == 0)
            ended(dialog);
    }

private:
    std::deque<Step> steps_;
    // The windows running, one entry for each pass through the hook, innermost last.
    std::vector<wxDialog*> open_;
};

} // namespace tavelon::test
