/*
 * Waits for a top-level window to settle or reach a place, and reads its frame from GDK. The waits
 * hand turnLoopUntil a condition and a limit and return its result; what they remember between
 * checks lives in captured locals. framedRect and framedCorner look once, without waiting.
 */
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
            // Any change, or a window not on screen, restarts the clock: a move after 90 ms costs
            // another full 100 ms of stillness.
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

bool placeUntilFramedAt(wxTopLevelWindow& window, const wxRect& frame,
                        std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    // Asked again now and then: a request made while the manager was still mapping the window
    // may be lost.
    constexpr auto kAskEvery = std::chrono::milliseconds(500);
    // Set back by one interval so that the first check with a GDK window can ask at once.
    auto asked = Clock::now() - kAskEvery;
    return turnLoopUntil(
        [&] {
            GtkWidget* widget = window.GetHandle();
            GdkWindow* shown = widget ? gtk_widget_get_window(widget) : nullptr;
            if (!shown)
                return false;
            // The frame as the server holds it: the window itself while it has none.
            const bool viewable = gdk_window_is_viewable(shown);
            GdkRectangle now{};
            if (viewable) {
                gdk_window_get_frame_extents(shown, &now);
                // Compared before asking, so a window already in place is not moved again.
                if (wxRect(now.x, now.y, now.width, now.height) == frame)
                    return true;
            }
            if (Clock::now() - asked >= kAskEvery) {
                gtk_window_move(GTK_WINDOW(widget), frame.x, frame.y);
                // The inside that makes the frame that size, by the decorations the server
                // holds; by the toolkit's own reckoning while the server holds none yet.
                const int insideWidth =
                    viewable ? frame.width - (now.width - gdk_window_get_width(shown)) : 0;
                // With a wanted frame of 800x600, a present one of 810x630 and an inside of
                // 800x600, the decorations take 10 and 30, so the inside asked for is 790x570.
                const int insideHeight =
                    viewable ? frame.height - (now.height - gdk_window_get_height(shown)) : 0;
                // Zero stands for a window not yet viewable; an inside larger than the frame would
                // mean negative decorations. Both go to the toolkit's SetSize.
                if (insideWidth > 0 && insideHeight > 0 && insideWidth <= frame.width &&
                    insideHeight <= frame.height)
                    gtk_window_resize(GTK_WINDOW(widget), insideWidth, insideHeight);
                else
                    window.SetSize(frame.GetSize());
                asked = Clock::now();
            }
            // Even after asking the answer is no: only a later check that reads the wanted frame
            // from the server ends the wait with success.
            return false;
        },
        limit);
}

std::optional<wxRect> framedRect(wxTopLevelWindow& window) {
    GtkWidget* widget = window.GetHandle();
    GdkWindow* shown = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!shown || !gdk_window_is_viewable(shown))
        return std::nullopt;
    GdkRectangle frame{};
    gdk_window_get_frame_extents(shown, &frame);
    int insideX = 0;
    int insideY = 0;
    gdk_window_get_origin(shown, &insideX, &insideY);
    // Equal corners mean no decorations above or to the left, taken as no frame yet. A frame at
    // 100,100 with its inside at 105,130 passes.
    if (frame.x == insideX && frame.y == insideY)
        return std::nullopt;
    return wxRect(frame.x, frame.y, frame.width, frame.height);
}

std::optional<wxPoint> framedCorner(wxTopLevelWindow& window) {
    if (const std::optional<wxRect> frame = framedRect(window))
        return frame->GetPosition();
    return std::nullopt;
}

} // namespace tavelon::platform
