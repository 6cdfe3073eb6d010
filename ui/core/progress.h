#pragma once

// The one progress window of the library, behind the progress sink that logic calls: over the
// host's foreground window (a dialog of the library that runs included), which stays disabled
// while the window is shown.

#include "platform/progress.h"
#include "ui/core/host_window.h"
#include "ui/core/progress_dialog.h"

#include <optional>

namespace tavelon::ui {

class ProgressWindow : public platform::ProgressSink {
public:
    ProgressWindow();
    ~ProgressWindow() override;

    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Disables the host's window and shows the progress dialog over it, every other window
    // disabled; the dialog hides itself at the maximum, the user may cancel when cancellable
    // is set, and the bar pulses when the count is unknown. A run still open is ended first.
    // The dialog is made once over the host's window, which owns it, and kept hidden between
    // runs: the next run over the same window shows it again. A host that shows no window
    // gets a dialog for each run.
    void begin(const std::string& title, const std::string& message, long maximum,
               bool cancellable) override;
    // Without a run: true.
    bool update(long value, const std::string& message) override;
    // The clicks waiting are taken, nothing is painted anew. Without a run: true.
    bool poll() override;
    void resize(int width, int height) override;
    // Hides the dialog, flushes the log, restores the host's window as it was found.
    void end() override;

    // The dialog of the run open, else null.
    ProgressDialog* dialog() const { return open_ ? kept_.get() : nullptr; }

private:
    std::optional<HostWindow> host_;
    // Owned by the window it was made over: it goes with that window.
    wxWeakRef<ProgressDialog> kept_;
    bool open_ = false;
    bool pulsing_ = false;
    long scale_ = 1;
    int maximum_ = 0;
};

} // namespace tavelon::ui
