/*
 * Answers questions about how windows are stacked, activated and placed by reading properties
 * straight from the X server. The functions keep nothing between calls: each reading makes a
 * short-lived ServerQuery, takes a window list or a single id from the root window, and asks the
 * windows themselves for title or place. Callers match windows by title, while ids pass as
 * hexadecimal text from activeWindowId to windowTitle. Without an X display the answers are empty
 * or false.
 */
#include "tavelon/test/window_stacking.h"

#include "x_server.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tavelon::test {

namespace {

// The window with that id (as activeWindowId writes it); none (0) for anything else.
Window windowOf(const std::string& id) {
    char* end = nullptr;
    const unsigned long window = std::strtoul(id.c_str(), &end, 16);
    // Base 16 makes the prefix optional for strtoul, so it is tested separately, and the end check
    // rejects trailing text: "0x1a" gives 26, while "1a", "0x1a " and "0x" give 0.
    return id.rfind("0x", 0) == 0 && end && *end == '\0' ? window : 0;
}

// Where the server holds the window: its inside (within its border) in root coordinates, and
// its size; false when it is gone.
bool placeOf(Display* display, Window window, wxRect& rect) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    int x = 0;
    int y = 0;
    Window child = 0;
    // The attributes give x and y relative to the parent, often the window manager's frame, so the
    // position is translated to the root. Coordinates count from inside the border: with a border
    // of 2 and the inside at (100, 50), the result is (98, 48).
    if (!XTranslateCoordinates(display, window, attributes.root, -attributes.border_width,
                               -attributes.border_width, &x, &y, &child))
        return false;
    rect = wxRect(x, y, attributes.width, attributes.height);
    return true;
}

} // namespace

bool windowManagerRuns() {
    const ServerQuery server;
    // The display is tested first because root() dereferences it.
    return server.display() &&
           !longsOf(server.display(), server.root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
}

std::vector<std::string> stackedTitles() {
    const ServerQuery server;
    std::vector<std::string> titles;
    if (!server.display())
        return titles;
    // A window that has closed since the list was read, or has no title, still adds an empty
    // string, so positions match the server's list.
    for (unsigned long window :
         longsOf(server.display(), server.root(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW))
        titles.push_back(titleOf(server.display(), window));
    return titles;
}

std::string activeWindowId() {
    const ServerQuery server;
    if (!server.display())
        return {};
    const std::vector<unsigned long> active =
        longsOf(server.display(), server.root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // A zero id means that no window is active and is treated like a missing property.
    if (active.empty() || active.front() == 0)
        return {};
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", active.front());
    return id;
}

std::string windowTitle(const std::string& id) {
    const Window window = windowOf(id);
    const ServerQuery server;
    if (!server.display() || window == 0)
        return {};
    return titleOf(server.display(), window);
}

std::string activeTitle() {
    const std::string id = activeWindowId();
    return id.empty() ? std::string() : windowTitle(id);
}

std::vector<wxRect> serverRects(const wxString& title, bool withFrame) {
    const ServerQuery server;
    std::vector<wxRect> rects;
    if (!server.display())
        return rects;
    Display* display = server.display();
    for (unsigned long window : longsOf(display, server.root(), "_NET_CLIENT_LIST", XA_WINDOW)) {
        wxRect rect;
        if (titleOf(display, window) != title.utf8_string() || !placeOf(display, window, rect))
            continue;
        // Left, right, top and bottom.
        const std::vector<unsigned long> frame =
            longsOf(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        // A client at (100, 80) sized 400x300 with extents 2, 2, 30, 4 becomes (98, 50) sized
        // 404x334. Without four extents the client's own rectangle is kept.
        if (withFrame && frame.size() >= 4) {
            const int left = static_cast<int>(frame[0]);
            const int top = static_cast<int>(frame[2]);
            rect =
                wxRect(rect.x - left, rect.y - top, rect.width + left + static_cast<int>(frame[1]),
                       rect.height + top + static_cast<int>(frame[3]));
        }
        rects.push_back(rect);
    }
    return rects;
}

std::vector<wxSize> serverSizes(const wxString& title) {
    std::vector<wxSize> sizes;
    for (const wxRect& rect : serverRects(title))
        sizes.push_back(rect.GetSize());
    return sizes;
}

bool stackedAbove(const wxString& upper, const wxString& lower) {
    const std::vector<std::string> titles = stackedTitles();
    int up = -1;
    int down = -1;
    // Later matches overwrite earlier ones, and the list runs bottom first: for A, B, A the
    // indexes are 2 for A and 1 for B, so A counts as above B. A title that is not found stays at
    // -1 and makes the answer false.
    for (int i = 0; i < static_cast<int>(titles.size()); ++i) {
        if (titles[i] == upper.utf8_string())
            up = i;
        if (titles[i] == lower.utf8_string())
            down = i;
    }
    return up >= 0 && down >= 0 && up > down;
}

bool letGo(const std::string& title) {
    const std::vector<std::string> titles = stackedTitles();
    const std::string active = activeTitle();
    // An empty active title also gives false, so a moment with no active window does not count as
    // having let go.
    return std::find(titles.begin(), titles.end(), title) == titles.end() && !active.empty() &&
           active != title;
}

} // namespace tavelon::test
