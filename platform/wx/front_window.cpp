#include "platform/wx/front_window.h"

#include "platform/wx/owner_window.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace tavelon::platform {

void bringProgramToFront() {
    auto* main = wxTheApp ? dynamic_cast<wxTopLevelWindow*>(wxTheApp->GetTopWindow()) : nullptr;
    if (main && main->IsIconized())
        main->Iconize(false);
    wxTopLevelWindow* window = innermostModalDialog();
    if (!window)
        window = main;
    if (!window || !window->IsShown())
        return;
    GtkWidget* widget = window->GetHandle();
    GdkWindow* shown = widget ? gtk_widget_get_window(widget) : nullptr;
    if (shown && GDK_IS_X11_WINDOW(shown)) {
        // With the server's time: a request without one counts for the window manager as an
        // old one, which it may refuse in favour of the window the user works in.
        gtk_window_present_with_time(GTK_WINDOW(widget), gdk_x11_get_server_time(shown));
        return;
    }
    window->Raise();
}

} // namespace tavelon::platform
