#pragma once

// Requests to the window manager as a user makes them, sent through the X server (the close box,
// the maximise button), and what the server holds for a window: its place, size and state. A
// window is named by its title, as the window manager lists it.

#include <chrono>
#include <optional>
#include <string>

namespace tavelon::test {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Asks the window manager to close each managed window of that title (_NET_CLOSE_WINDOW, as its
// close box does); false when there is none.
bool requestClose(const std::string& title);

// The close requests the program's windows receive from the window manager while it lives, as
// the toolkit reads them: whether a window then closes, or a modal window over it keeps the
// request from it, the request has arrived.
class CloseRequestsReceived {
public:
    CloseRequestsReceived();
    ~CloseRequestsReceived();
    CloseRequestsReceived(const CloseRequestsReceived&) = delete;
    CloseRequestsReceived& operator=(const CloseRequestsReceived&) = delete;

    // Turns the event loop until a request has arrived; false when none did within the time.
    bool arrived(std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    int count_ = 0;
};

// Asks the window manager to maximise or restore the window of that title (_NET_WM_STATE, as
// its maximise button does); false when there is none.
bool requestMaximized(const std::string& title, bool maximized);

// Whether the window manager shows the window of that title maximised both ways.
bool shownMaximized(const std::string& title);

// Where the window of that title stands on the screen and its size, without the window
// manager's frame; none when there is no such window.
std::optional<ScreenRect> screenRect(const std::string& title);

} // namespace tavelon::test
