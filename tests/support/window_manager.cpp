#include "tavelon/test/window_manager.h"

#include "tavelon/test/eventually.h"
#include "x_server.h"

#include <gtk/gtk.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>
#include <vector>

namespace tavelon::test {

namespace {

using DisplayOwner = std::unique_ptr<Display, int (*)(Display*)>;

// A connection of its own, as any other client of the server has.
DisplayOwner openDisplay() {
    return DisplayOwner(XOpenDisplay(nullptr), XCloseDisplay);
}

// The managed windows of that title, bottom first.
std::vector<Window> windowsTitled(Display* display, const std::string& title) {
    std::vector<Window> found;
    for (unsigned long window :
         longsOf(display, DefaultRootWindow(display), "_NET_CLIENT_LIST_STACKING", XA_WINDOW))
        if (titleOf(display, window) == title)
            found.push_back(window);
    return found;
}

// A client message to the root window, as the window managers' protocol asks of pagers and
// other clients; the source 2 says a user asked.
void sendToRoot(Display* display, Window window, const char* type, long l0, long l1 = 0,
                long l2 = 0) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(display, type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = 2;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

} // namespace

namespace {

// Every event the toolkit reads passes here and goes on to its own handling unchanged. The
// window manager's close request comes as a delete event, which GTK drops unseen by any window
// while a modal window holds the input.
void countCloseRequest(GdkEvent* event, gpointer count) {
    if (event->type == GDK_DELETE)
        ++*static_cast<int*>(count);
    gtk_main_do_event(event);
}

} // namespace

CloseRequestsReceived::CloseRequestsReceived() {
    gdk_event_handler_set(countCloseRequest, &count_, nullptr);
}

CloseRequestsReceived::~CloseRequestsReceived() {
    // GTK's own handler again, as the toolkit sets it after a yield (taking no data).
    gdk_event_handler_set(
        reinterpret_cast<GdkEventFunc>(reinterpret_cast<void (*)()>(gtk_main_do_event)), nullptr,
        nullptr);
}

bool CloseRequestsReceived::arrived(std::chrono::milliseconds limit) {
    return eventually(
        [this] {
            // The toolkit's yield puts GTK's own handler back when it ends: set again at each
            // turn, and the loop turned through GLib itself.
            gdk_event_handler_set(countCloseRequest, &count_, nullptr);
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            return count_ > 0;
        },
        limit);
}

bool requestClose(const std::string& title) {
    const DisplayOwner display = openDisplay();
    if (!display)
        return false;
    const std::vector<Window> windows = windowsTitled(display.get(), title);
    for (Window window : windows)
        sendToRoot(display.get(), window, "_NET_CLOSE_WINDOW", CurrentTime, 2);
    return !windows.empty();
}

bool requestMaximized(const std::string& title, bool maximized) {
    const DisplayOwner display = openDisplay();
    if (!display)
        return false;
    const std::vector<Window> windows = windowsTitled(display.get(), title);
    if (windows.empty())
        return false;
    sendToRoot(display.get(), windows.back(), "_NET_WM_STATE", maximized ? 1 : 0,
               static_cast<long>(atom(display.get(), "_NET_WM_STATE_MAXIMIZED_VERT")),
               static_cast<long>(atom(display.get(), "_NET_WM_STATE_MAXIMIZED_HORZ")));
    return true;
}

bool shownMaximized(const std::string& title) {
    const DisplayOwner display = openDisplay();
    if (!display)
        return false;
    const std::vector<Window> windows = windowsTitled(display.get(), title);
    if (windows.empty())
        return false;
    int ways = 0;
    for (unsigned long state : longsOf(display.get(), windows.back(), "_NET_WM_STATE", XA_ATOM))
        if (state == atom(display.get(), "_NET_WM_STATE_MAXIMIZED_VERT") ||
            state == atom(display.get(), "_NET_WM_STATE_MAXIMIZED_HORZ"))
            ++ways;
    return ways == 2;
}

std::optional<ScreenRect> screenRect(const std::string& title) {
    const DisplayOwner display = openDisplay();
    if (!display)
        return std::nullopt;
    const std::vector<Window> windows = windowsTitled(display.get(), title);
    if (windows.empty())
        return std::nullopt;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display.get(), windows.back(), &attributes))
        return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display.get(), windows.back(), DefaultRootWindow(display.get()), 0, 0, &x,
                          &y, &child);
    return ScreenRect{x, y, attributes.width, attributes.height};
}

} // namespace tavelon::test
