#include "platform/size_hold.h"

#include <algorithm>

namespace tavelon::platform {

void SizeHold::hold(Clock::time_point now) {
    holding_ = true;
    asks_ = 0;
    until_ = now + kLimit;
    lastHeld_ = lastBelieved_ = {-1, -1};
}

void SizeHold::shown(Extent client, Clock::time_point now) {
    wanted_ = client;
    target_ = client;
    shown_ = true;
    hold(now);
}

void SizeHold::hidden() {
    shown_ = false;
    holding_ = false;
}

void SizeHold::asked(int width, int height, Clock::time_point now) {
    const Extent before = wanted_;
    if (width >= 0)
        wanted_.width = width;
    if (height >= 0)
        wanted_.height = height;
    target_ = wanted_;
    // The same size asked again (the hold's own request among them) leaves the hold as it is.
    if (shown_ && wanted_ != before)
        hold(now);
}

SizeHold::Answer SizeHold::reported(Extent client, Extent room, Clock::time_point now) {
    target_ = {std::min(wanted_.width, room.width), std::min(wanted_.height, room.height)};
    const bool smaller = client.width < target_.width || client.height < target_.height;
    if (!shown_)
        return smaller ? Answer::Pass : Answer::LayOut;
    if (!holding_ || !smaller)
        return Answer::LayOut;
    // A window manager that never gives the size (a screen too small for it, say) wins at last.
    if (now >= until_ || asks_ >= kMostAsks) {
        holding_ = false;
        return Answer::LayOut;
    }
    ++asks_;
    return Answer::AskAgain;
}

void SizeHold::confirmed(Extent client) {
    if (shown_ && (client == wanted_ || client == target_))
        holding_ = false;
}

bool SizeHold::stillHeld(Clock::time_point now) {
    if (holding_ && now >= until_)
        holding_ = false;
    return holding_;
}

bool SizeHold::askServer(Extent held, Extent believed, Extent room, Clock::time_point now) {
    target_ = {std::min(wanted_.width, room.width), std::min(wanted_.height, room.height)};
    confirmed(held);
    const bool seenBefore = held == lastHeld_ && believed == lastBelieved_;
    lastHeld_ = held;
    lastBelieved_ = believed;
    if (!stillHeld(now) || held == believed || !seenBefore)
        return false;
    // A larger size is the window manager's choice, laid out as the toolkit reports it.
    return held.width < target_.width || held.height < target_.height;
}

} // namespace tavelon::platform
