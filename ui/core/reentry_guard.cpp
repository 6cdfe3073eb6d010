/*
 * Admits one run of a handler at a time: enter gives a Turn that sets the guard's flag and clears
 * it when destroyed.
 */
#include "ui/core/reentry_guard.h"

#include <utility>

namespace tavelon::ui {

ReentryGuard::Turn::Turn(ReentryGuard& guard, wxWindow* control)
    : guard_(&guard)
    , control_(control) {
    guard.running_ = true;
    if (control) {
        // Remembered so that a control already disabled before the turn stays disabled after it.
        wasEnabled_ = control->IsEnabled();
        control->Disable();
    }
}

ReentryGuard::Turn::Turn(Turn&& other) noexcept
    : guard_(std::exchange(other.guard_, nullptr))
    , control_(other.control_)
    , wasEnabled_(other.wasEnabled_) {
    other.control_ = nullptr;
}

ReentryGuard::Turn::~Turn() {
    // A moved-from turn has no guard, so only the turn that took over ends the run.
    if (!guard_)
        return;
    guard_->running_ = false;
    if (control_ && wasEnabled_)
        control_->Enable();
}

std::optional<ReentryGuard::Turn> ReentryGuard::enter(wxWindow* control) {
    if (running_)
        return std::nullopt;
    return std::optional<Turn>(std::in_place, *this, control);
}

} // namespace tavelon::ui
