#pragma once

// The one progress window of the library, behind the progress sink that logic calls: over the
// host's foreground window (a dialog of the library that runs included), which stays disabled
// while the window is shown.

#include "platform/progress.h"
#include "ui/windows/host_window.h"

#include <memory>
#include <optional>

class wxProgressDialog;
class wxStaticText;
class wxString;

namespace tavelon::ui {

class ProgressWindow : public platform::ProgressSink {
public:
    ProgressWindow();
    ~ProgressWindow() override;

    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Disables the host's window and shows an application-modal dialog that hides itself at
    // the maximum and that the user may abort when cancellable is set; a bar that pulses when
    // the count is unknown. A run still open is ended first.
    void begin(const std::string& title, const std::string& message, long maximum,
               bool cancellable) override;
    // Without a dialog: true.
    bool update(long value, const std::string& message) override;
    // The clicks waiting are taken, nothing is painted anew. Without a dialog: true.
    bool poll() override;
    void resize(int width, int height) override;
    // Deletes the dialog, flushes the log, restores the host's window as it was found.
    void end() override;

    wxProgressDialog* dialog() const { return dialog_.get(); }

private:
    // Widens the message, and the window with it, when the message would not fit.
    void makeRoomFor(const wxString& message);

    std::optional<HostWindow> host_;
    std::unique_ptr<wxProgressDialog> dialog_;
    wxStaticText* message_ = nullptr;
    bool pulsing_ = false;
    long scale_ = 1;
    int maximum_ = 0;
};

} // namespace tavelon::ui
