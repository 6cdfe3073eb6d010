/*
 * Lets one Turn run at a time through a flag shared by the guard and its turns, which keeps the
 * flag alive when the guard goes first.
 */
#include "platform/wx/reentry_guard.h"

#include <utility>

namespace tavelon::platform {

ReentryGuard::Turn::Turn(std::shared_ptr<bool> running, wxWindow* control)
    : running_(std::move(running))
    , control_(control) {
    *running_ = true;
    if (control) {
        wasEnabled_ = control->IsEnabled();
        control->Disable();
    }
}

ReentryGuard::Turn::Turn(Turn&& other) noexcept
    : running_(std::move(other.running_))
    , control_(other.control_)
    , wasEnabled_(other.wasEnabled_) {
    other.control_ = nullptr;
}

ReentryGuard::Turn::~Turn() {
    // A moved-from turn has lost its flag, so it neither ends the run nor enables the control.
    if (!running_)
        return;
    *running_ = false;
    if (control_ && wasEnabled_)
        control_->Enable();
}

std::optional<ReentryGuard::Turn> ReentryGuard::enter(wxWindow* control) {
    if (*running_)
        return std::nullopt;
    return std::optional<Turn>(std::in_place, running_, control);
}

} // namespace tavelon::platform
