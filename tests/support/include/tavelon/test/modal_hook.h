#pragma once

// The tests' hooks of modal windows, both on the one queue of tavelon/test/modal_queue.h:
// ExpectedModals, where a window nobody expected fails the test and is cancelled, as does, when
// the hook goes, a window expected that never came; ModalScript, which runs a program's windows
// to a script, as a user would, answering its message boxes on the way.

#include "tavelon/test/loop_turning.h"
#include "tavelon/test/modal_queue.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/weakref.h>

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
    ~ExpectedModals() override {
        EXPECT_EQ(stepsLeft(), 0u) << stepsLeft() << " expected window(s) did not open";
    }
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
    int unexpected(wxDialog* dialog) override {
        ADD_FAILURE() << "an unexpected window opened: \"" << dialog->GetTitle() << "\"";
        return wxID_CANCEL;
    }
};

// Runs the action on the window once its modal loop runs.
inline int whenRunning(wxDialog* dialog, std::function<void(wxDialog*)> action) {
    dialog->CallAfter([dialog, action] { action(dialog); });
    return wxID_NONE;
}

// Answers every message box with OK and records its text; runs every other modal window and
// hands it, once on screen, to the next scripted step, or cancels it there when no step is left.
// A window not on screen 30 seconds after it opened is cancelled, and the script counts as timed
// out.
class ModalScript : public ModalQueue {
public:
    using Step = std::function<void(wxDialog*)>;

    void add(Step step) {
        ModalQueue::add(
            [this, step = std::move(step)](wxDialog* dialog) { return run(dialog, step); });
    }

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
    std::optional<int> answerOutside(wxDialog* dialog) override {
        if (programBoxText) {
            if (std::optional<wxString> text = programBoxText(*dialog)) {
                boxes.push_back(*text);
                if (boxesShown > 0)
                    --boxesShown;
                return showBox(dialog);
            }
        }
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            boxes.push_back(box->GetMessage());
            if (boxesShown <= 0)
                return wxID_OK;
            --boxesShown;
            return showBox(dialog);
        }
        return std::nullopt;
    }
    int unexpected(wxDialog* dialog) override { return run(dialog, {}); }
    void ended(wxDialog* dialog) override {
        if (!timers_.empty() && timers_.back().first == dialog) {
            timers_.back().second->Stop();
            timers_.pop_back();
        }
    }

private:
    int run(wxDialog* dialog, Step step) {
        ++windows;
        auto timer = std::make_shared<wxTimer>();
        // The time for the window to come on screen; once the step has begun, it takes as long
        // as it takes (it may run windows and boxes of its own). A step begins from a loop that
        // turns, never inside a yield (the window's own first layout yields while on screen), and
        // only once the window is modal and on top: enabled, and its loop the innermost, with no
        // box of its own over it (the window manager's grab leaves it enabled). A step that began
        // too early, or that ended the window from inside its box's loop, would leave it open.
        const wxLongLong end = wxGetLocalTimeMillis() + 30000;
        wxWeakRef<wxDialog> target(dialog);
        auto acted = std::make_shared<bool>(false);
        wxTimer* own = timer.get();
        timer->Bind(wxEVT_TIMER, [this, own, end, target, acted, step](wxTimerEvent&) {
            if (!target) {
                own->Stop();
                return;
            }
            if (*acted) {
                // Ended by the step or the program: the loop may still be unwinding, and a
                // second end would be the toolkit's "EndModal called twice".
                if (!target->IsModal())
                    own->Stop();
            } else if (target->IsShownOnScreen() && target->IsModal() && target->IsEnabled() &&
                       innermost(target.get()) && loopTurnsFreely()) {
                *acted = true;
                if (step)
                    step(target.get());
                else if (target->IsModal())
                    target->EndModal(wxID_CANCEL);
            } else if (wxGetLocalTimeMillis() > end && innermost(target.get())) {
                timedOut = true;
                own->Stop();
                if (target->IsModal())
                    target->EndModal(wxID_CANCEL);
            }
        });
        timer->Start(30);
        timers_.emplace_back(dialog, timer);
        return wxID_NONE;
    }

    int showBox(wxDialog* box) {
        auto timer = std::make_shared<wxTimer>();
        wxWeakRef<wxDialog> target(box);
        const wxLongLong shownBy = wxGetLocalTimeMillis() + 30000;
        auto seen = std::make_shared<wxLongLong>(0);
        wxTimer* own = timer.get();
        timer->Bind(wxEVT_TIMER, [this, own, target, shownBy, seen](wxTimerEvent&) {
            if (!target) {
                own->Stop();
                return;
            }
            const wxLongLong now = wxGetLocalTimeMillis();
            if (*seen == 0 && target->IsShownOnScreen())
                *seen = now;
            // A box is closed only from its own loop (see run).
            if (!innermost(target.get()))
                return;
            if ((*seen != 0 && now - *seen > 300) || now > shownBy) {
                if (*seen == 0)
                    timedOut = true;
                own->Stop();
                if (target->IsModal() && answerProgramBox && programBoxText &&
                    programBoxText(*target))
                    answerProgramBox(*target);
                if (target->IsModal())
                    target->EndModal(wxID_OK);
            }
        });
        timer->Start(30);
        timers_.emplace_back(box, timer);
        return wxID_NONE;
    }

    // The timer of each window the script runs, innermost last.
    std::vector<std::pair<wxDialog*, std::shared_ptr<wxTimer>>> timers_;
};

} // namespace tavelon::test
