#include "tavelon/test/modal_hook.h"

#include <wx/msgdlg.h>
#include <wx/time.h>
#include <wx/weakref.h>

namespace tavelon::test {

ExpectedModals::~ExpectedModals() {
    EXPECT_EQ(stepsLeft(), 0u) << stepsLeft() << " expected window(s) did not open";
}

int ExpectedModals::unexpected(wxDialog* dialog) {
    ADD_FAILURE() << "an unexpected window opened: \"" << dialog->GetTitle() << "\"";
    return wxID_CANCEL;
}

int whenRunning(wxDialog* dialog, std::function<void(wxDialog*)> action) {
    dialog->CallAfter([dialog, action] { action(dialog); });
    return wxID_NONE;
}

void ModalScript::add(Step step) {
    ModalQueue::add([this, step = std::move(step)](wxDialog* dialog) { return run(dialog, step); });
}

std::optional<int> ModalScript::answerOutside(wxDialog* dialog) {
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
int ModalScript::unexpected(wxDialog* dialog) {
    return run(dialog, {});
}

void ModalScript::ended(wxDialog* dialog) {
    if (!timers_.empty() && timers_.back().first == dialog) {
        timers_.back().second->Stop();
        timers_.pop_back();
    }
}

int ModalScript::run(wxDialog* dialog, Step step) {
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

int ModalScript::showBox(wxDialog* box) {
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
            if (target->IsModal() && answerProgramBox && programBoxText && programBoxText(*target))
                answerProgramBox(*target);
            if (target->IsModal())
                target->EndModal(wxID_OK);
        }
    });
    timer->Start(30);
    timers_.emplace_back(box, timer);
    return wxID_NONE;
}

} // namespace tavelon::test
