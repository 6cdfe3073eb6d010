#pragma once

// The progress dialog that the host drives through the exports while it works: made, updated
// and deleted by separate calls, with the host's window disabled in between.

#include "ui/core/host_window.h"

#include <wx/string.h>

#include <memory>
#include <optional>

class wxProgressDialog;

namespace tavelon::ui {

class ProgressRun {
public:
    ProgressRun();
    ~ProgressRun();

    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;

    // Disables the host's window and shows an application-modal dialog that hides itself at
    // the maximum and that the user may abort when canAbort is set. A run still open is
    // finished first.
    void create(const wxString& title, const wxString& message, int maximum, bool canAbort = true);
    void setSize(int width, int height);
    // False once the user has aborted, on this and every later call. Without a dialog: true.
    // The value is kept between 0 and the maximum; an empty message keeps the shown one.
    bool update(int value, const wxString& message);
    // Deletes the dialog, flushes the log, restores the host's window as it was found.
    void finish();

    wxProgressDialog* dialog() const { return dialog_.get(); }

private:
    std::optional<HostWindow> host_;
    std::unique_ptr<wxProgressDialog> dialog_;
    int maximum_ = 0;
};

} // namespace tavelon::ui
