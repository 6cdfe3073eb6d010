#pragma once

#include <wx/window.h>
// After the window: the weak reference needs the toolkit's definitions before it.
#include <wx/weakref.h>

#include <optional>

namespace tavelon::ui {

// Keeps a handler that starts work from being entered again while that work runs: a progress
// window or a message box lets events through, and a second click or Enter pressed twice would
// otherwise end the modal loop a second time and start the work again inside itself.
class ReentryGuard {
public:
    // Held by the handler for as long as its work runs; the control that started it is disabled
    // meanwhile and enabled again after, when it still exists.
    class Turn {
    public:
        Turn(ReentryGuard& guard, wxWindow* control);
        Turn(Turn&& other) noexcept;
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn();

    private:
        ReentryGuard* guard_;
        wxWeakRef<wxWindow> control_;
        bool wasEnabled_ = false;
    };

    // A turn for the handler, or none while an earlier one runs: the handler then returns.
    [[nodiscard]] std::optional<Turn> enter(wxWindow* control = nullptr);
    bool running() const { return running_; }

private:
    bool running_ = false;
};

} // namespace tavelon::ui
