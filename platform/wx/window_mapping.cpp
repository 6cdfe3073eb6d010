#include "platform/wx/window_mapping.h"

#include "platform/wx/loop_turning.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

namespace tavelon::platform {

bool waitUntilMapped(wxTopLevelWindow& window, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    wxRect last;
    auto since = Clock::now();
    return turnLoopUntil(
        [&] {
            const wxRect now = window.GetScreenRect();
            if (!window.IsShownOnScreen() || now != last) {
                last = now;
                since = Clock::now();
                return false;
            }
            return Clock::now() - since >= std::chrono::milliseconds(100);
        },
        limit);
}

bool waitUntilReportedAt(wxTopLevelWindow& window, const wxRect& asked,
                         std::chrono::milliseconds limit) {
    return turnLoopUntil([&] { return window.GetRect() == asked; }, limit);
}

bool moveUntilFramedAt(wxTopLevelWindow& window, const wxPoint& corner,
                       std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    // Asked again now and then: a request made while the manager was still mapping the window
    // may be lost.
    constexpr auto kAskEvery = std::chrono::milliseconds(500);
    auto asked = Clock::now() - kAskEvery;
    return turnLoopUntil(
        [&] {
            GtkWidget* widget = window.GetHandle();
            GdkWindow* shown = widget ? gtk_widget_get_window(widget) : nullptr;
            if (!shown)
                return false;
            // The frame as the server holds it; the window's own place while it has none, or
            // while the manager has yet to say how large it is.
            if (gdk_window_is_viewable(shown)) {
                GdkRectangle frame{};
                gdk_window_get_frame_extents(shown, &frame);
                if (frame.x == corner.x && frame.y == corner.y)
                    return true;
            }
            if (Clock::now() - asked >= kAskEvery) {
                gtk_window_move(GTK_WINDOW(widget), corner.x, corner.y);
                asked = Clock::now();
            }
            return false;
        },
        limit);
}

std::optional<wxPoint> framedCorner(wxTopLevelWindow& window) {
    GtkWidget* widget = window.GetHandle();
    GdkWindow* shown = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!shown || !gdk_window_is_viewable(shown))
        return std::nullopt;
    // Both asked of the server now, the frame from the window manager's own word on its size.
    GdkRectangle frame{};
    gdk_window_get_frame_extents(shown, &frame);
    int insideX = 0;
    int insideY = 0;
    gdk_window_get_origin(shown, &insideX, &insideY);
    if (frame.x == insideX && frame.y == insideY)
        return std::nullopt;
    return wxPoint(frame.x, frame.y);
}

} // namespace tavelon::platform
