#pragma once

// Keeping the client size a window was asked for while the window manager takes it on. Just
// after a window is shown the toolkit may report a bare frame, or the frame's measures come in
// late and take a title bar's height off the client area, before the size asked for arrives.
// Until the server reports that size (or a while has passed) a smaller size is not laid out and
// the asked size is asked again. A hidden window is never laid out below its asked size either:
// a window manager may hand it a passing size of a pixel or two as it maps and unmaps it.

#include "platform/window_size.h"

#include <chrono>

namespace tavelon::platform {

class SizeHold {
public:
    using Clock = std::chrono::steady_clock;
    // How long a shown window waits at most for its size, and how often it asks again.
    static constexpr std::chrono::seconds kLimit{5};
    static constexpr int kMostAsks = 10;

    enum class Answer {
        LayOut,   // the size reported is the window's: lay it out
        Pass,     // not laid out, and nothing asked
        AskAgain, // not laid out: ask for wanted() again
    };

    // The window is shown at this client size, held from now.
    void shown(Extent client, Clock::time_point now);
    void hidden();
    // The window's own code asks for a client size; a side given as negative stays as it was.
    // A new size asked while shown is held afresh.
    void asked(int width, int height, Clock::time_point now);
    // The toolkit reports this client size, where the screen's work area leaves at most room
    // for the client area (a frame's measures that come in late may leave less than the size
    // asked for with a frame thought thinner).
    Answer reported(Extent client, Extent room, Clock::time_point now);
    // The server reports that it holds this client size.
    void confirmed(Extent client);
    // The server, asked now and then while the window is held, holds this client size, the
    // toolkit believes it holds another, and the work area leaves room for this one: whether
    // the size wanted is to be asked of the server itself again. The toolkit may believe it has
    // the size and send no request while the window manager kept an earlier, smaller one. Only
    // a disagreement seen twice in a row is asked about: the toolkit may not have taken in the
    // server's latest size yet, and a size the window manager fitted to the screen is its own.
    bool askServer(Extent held, Extent believed, Extent room, Clock::time_point now);
    // Whether the window is still held; a hold ends once its time is up, confirmed or not.
    bool stillHeld(Clock::time_point now);

    // The size asked for, within the room last reported.
    Extent wanted() const { return target_; }
    bool holding() const { return holding_; }

private:
    void hold(Clock::time_point now);

    Extent wanted_;
    Extent target_;
    bool shown_ = false;
    bool holding_ = false;
    int asks_ = 0;
    // What the server and the toolkit held at the last ask, while they disagreed.
    Extent lastHeld_;
    Extent lastBelieved_;
    Clock::time_point until_;
};

} // namespace tavelon::platform
