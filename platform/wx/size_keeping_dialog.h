#pragma once

// The dialog base of both editions: a shown dialog keeps the client size its code asked for
// until the X server reports that size, at most for a while (platform/size_hold.h). Just after
// a window is shown the toolkit may report a bare frame, or lose a title bar's height when the
// frame's measures arrive late; such a size is never laid out, and the asked size is asked again.

#include "platform/size_hold.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <array>

namespace tavelon::platform {

class SizeKeepingDialog : public wxDialog {
public:
    using wxDialog::wxDialog;
    ~SizeKeepingDialog() override;

    bool Show(bool show = true) override;
    // Whether the dialog still waits for the server to report its asked size.
    bool holdingSize() const { return hold_.holding(); }

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags = wxSIZE_AUTO) override;
    bool TryBefore(wxEvent& event) override;

private:
    static int onServerSize(void* widget, void* configure, void* self);
    static int onMapped(void* widget, void* map, void* self);
    void startAsking();
    void askServer();

    SizeHold hold_;
    // Asks the server now and then while the hold lasts: the toolkit sends nothing when it
    // believes it has the size already.
    wxTimer asking_;
    // The toolkit's handlers of the server's size and of the window's mapping.
    std::array<unsigned long, 2> serverHandlers_{};
};

} // namespace tavelon::platform
