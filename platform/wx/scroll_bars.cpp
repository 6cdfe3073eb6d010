#include "platform/wx/scroll_bars.h"

#include <wx/window.h>

#include <gtk/gtk.h>

namespace tavelon::platform {

void keepScrollBarsShown(wxWindow& window) {
    GtkWidget* widget = window.GetHandle();
    if (!widget || !GTK_IS_SCROLLED_WINDOW(widget))
        return;
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(widget);
    gtk_scrolled_window_set_overlay_scrolling(scrolled, FALSE);
    GtkPolicyType across = GTK_POLICY_AUTOMATIC;
    GtkPolicyType down = GTK_POLICY_AUTOMATIC;
    gtk_scrolled_window_get_policy(scrolled, &across, &down);
    // A bar the toolkit would hide for good stays hidden; the others come when needed.
    gtk_scrolled_window_set_policy(
        scrolled, across == GTK_POLICY_NEVER ? GTK_POLICY_NEVER : GTK_POLICY_AUTOMATIC,
        down == GTK_POLICY_NEVER ? GTK_POLICY_NEVER : GTK_POLICY_AUTOMATIC);
}

} // namespace tavelon::platform
