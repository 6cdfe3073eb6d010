/*
 * Borrows the toolkit's X connection and reads window properties over it. A ServerQuery has to
 * outlive the calls that use its display, since its error trap keeps a request about a vanished
 * window from reaching GDK's default error handling, which ends the program. Both property readers
 * copy the values out before freeing the buffer Xlib allocated.
 */
#include "x_server.h"

#include <gdk/gdkx.h>

namespace tavelon::test {

ServerQuery::ServerQuery()
    : toolkit_(gdk_display_get_default()) {
    // Under another GDK backend, such as Wayland, display_ stays null and no trap is pushed, so
    // the destructor pops none.
    if (!toolkit_ || !GDK_IS_X11_DISPLAY(toolkit_))
        return;
    display_ = GDK_DISPLAY_XDISPLAY(toolkit_);
    gdk_x11_display_error_trap_push(toolkit_);
}

ServerQuery::~ServerQuery() {
    // Every question asked waits for its reply, which carries its error: nothing to sync for.
    if (display_)
        gdk_x11_display_error_trap_pop_ignored(toolkit_);
}

Window ServerQuery::root() const {
    return DefaultRootWindow(display_);
}

Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

std::vector<unsigned long> longsOf(Display* display, Window window, const char* property,
                                   Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    // The length counts 32-bit units, so at most 4096 values are read. A property of another type
    // yields no items.
    if (XGetWindowProperty(display, window, atom(display, property), 0, 4096, False, type, &actual,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return values;
}

std::string titleOf(Display* display, Window window) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, atom(display, "_NET_WM_NAME"), 0, 4096, False,
                           atom(display, "UTF8_STRING"), &actual, &format, &count, &after,
                           &data) == Success &&
        data && format == 8)
        title.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return title;
}

} // namespace tavelon::test
