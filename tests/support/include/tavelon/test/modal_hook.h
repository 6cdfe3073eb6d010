#pragma once

// The tests' hooks of modal windows, both on the one queue of tavelon/test/modal_queue.h:
// ExpectedModals, where a window nobody expected fails the test and is cancelled, as does, when
// the hook goes, a window expected that never came; ModalScript, which runs a program's windows
// to a script, as a user would, answering its message boxes on the way.

#include "tavelon/test/loop_turning.h"
#include "tavelon/test/modal_queue.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/timer.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

namespace tavelon::test {

class ExpectedModals : public ModalQueue {
public:
    ~ExpectedModals() override;
    // The next window, of any kind.
    using ModalQueue::add;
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
    std::size_t waiting() const { return stepsLeft(); }

protected:
    int unexpected(wxDialog* dialog) override;
};

// Runs the action on the window once its modal loop runs.
int whenRunning(wxDialog* dialog, std::function<void(wxDialog*)> action);

// Answers every message box with OK and records its text; runs every other modal window and
// hands it, once on screen, to the next scripted step, or cancels it there when no step is left.
// A window not on screen 30 seconds after it opened is cancelled, and the script counts as timed
// out.
class ModalScript : public ModalQueue {
public:
    using Step = std::function<void(wxDialog*)>;

    void add(Step step);

    std::vector<wxString> boxes;
    // The program's own message boxes, where it has them: the text one shows (none for any
    // other window) and how a user answers it once read. Every one comes on screen.
    std::function<std::optional<wxString>(wxDialog&)> programBoxText;
    std::function<void(wxDialog&)> answerProgramBox;
    // How many of the next message boxes come on screen, to be closed once the user could read
    // them, rather than answered unseen.
    int boxesShown = 0;
    // The windows other than boxes that opened, with a step or without.
    int windows = 0;
    bool timedOut = false;

protected:
    std::optional<int> answerOutside(wxDialog* dialog) override;
    int unexpected(wxDialog* dialog) override;
    void ended(wxDialog* dialog) override;

private:
    int run(wxDialog* dialog, Step step);
    int showBox(wxDialog* box);

    // The timer of each window the script runs, innermost last.
    std::vector<std::pair<wxDialog*, std::shared_ptr<wxTimer>>> timers_;
};

} // namespace tavelon::test
