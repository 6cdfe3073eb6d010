#pragma once

// Questions to the X server about the windows on the screen, asked over a connection the caller
// holds: the properties the window manager sets on the root window and on the windows it
// manages.

#include <gdk/gdk.h>

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace tavelon::test {

// The toolkit's own connection to the server, its errors caught for its life: a window may be
// gone between the list that names it and a question about it, and the question then simply
// has no answer. The same connection as the toolkit's, so that what the toolkit has sent and
// synced is seen. No connection (display() null) without the toolkit's X display.
class ServerQuery {
public:
    ServerQuery();
    ~ServerQuery();
    ServerQuery(const ServerQuery&) = delete;
    ServerQuery& operator=(const ServerQuery&) = delete;

    Display* display() const { return display_; }
    Window root() const;

private:
    GdkDisplay* toolkit_ = nullptr;
    Display* display_ = nullptr;
};

Atom atom(Display* display, const char* name);

// The values of a window's property of that type, as longs (X gives 32-bit items in longs);
// empty when the window has none or is gone.
std::vector<unsigned long> longsOf(Display* display, Window window, const char* property,
                                   Atom type);

// The window's title as the window manager shows it (_NET_WM_NAME, UTF-8); empty when it has
// none or is gone.
std::string titleOf(Display* display, Window window);

} // namespace tavelon::test
