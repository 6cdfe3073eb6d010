#pragma once

#include <wx/window.h>
// After the window: the weak reference needs the toolkit's definitions before it.
#include <wx/weakref.h>

#include <memory>
#include <optional>

namespace tavelon::platform {

// Keeps a handler that starts work from being entered again while that work runs: a progress
// window or a message box lets events through, and a second click or Enter pressed twice would
// otherwise end the modal loop a second time and start the work again inside itself. Both
// editions' buttons that start work hold one.
class ReentryGuard {
public:
    // Held by the handler for as long as its work runs; the control that started it is disabled
    // meanwhile and enabled again after, when it still exists. The turn may outlive its guard
    // (the work closed the window that held both).
    class Turn {
    public:
        Turn(std::shared_ptr<bool> running, wxWindow* control);
        Turn(Turn&& other) noexcept;
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn();

    private:
        std::shared_ptr<bool> running_;
        wxWeakRef<wxWindow> control_;
        bool wasEnabled_ = false;
    };

    // A turn for the handler, or none while an earlier one runs: the handler then returns.
    [[nodiscard]] std::optional<Turn> enter(wxWindow* control = nullptr);
    bool running() const { return *running_; }

private:
    std::shared_ptr<bool> running_ = std::make_shared<bool>(false);
};

} // namespace tavelon::platform
