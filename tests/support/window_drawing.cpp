#include "tavelon/test/window_drawing.h"

#include "tavelon/test/window_controls.h"

#include <gtk/gtk.h>

namespace tavelon::test {

bool waitUntilDrawn(wxWindow& window, long milliseconds) {
    auto* widget = static_cast<GtkWidget*>(window.GetHandle());
    if (!widget || !gtk_widget_get_mapped(widget))
        return false;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
    if (!clock)
        return false;
    // GTK draws a window in the paint phase of its frame clock: the frame after the request is
    // the one that draws it whole.
    int painted = 0;
    const gulong handler = g_signal_connect_swapped(
        clock, "after-paint", G_CALLBACK(+[](int* count) { ++*count; }), &painted);
    gtk_widget_queue_draw(widget);
    const bool drawn = waitFor([&painted] { return painted > 0; }, milliseconds);
    g_signal_handler_disconnect(clock, handler);
    // Another client reading the screen sees what the server has done.
    gdk_display_sync(gtk_widget_get_display(widget));
    return drawn;
}

} // namespace tavelon::test
