// What a dialog does with a client size the toolkit reports while it waits for the size it asked
// for.
#include "platform/size_hold.h"

#include <gtest/gtest.h>

#include <chrono>

using tavelon::platform::Extent;
using tavelon::platform::SizeHold;
using Answer = SizeHold::Answer;
using namespace std::chrono_literals;

namespace {

const SizeHold::Clock::time_point kShown{};
const Extent kAsked{420, 310};
// What the screen's work area leaves for the client area.
const Extent kRoom{1440, 870};

SizeHold shownHold() {
    SizeHold hold;
    hold.shown(kAsked, kShown);
    return hold;
}

struct Report {
    const char* what;
    Extent client;
    Answer answer;
};

TEST(SizeHold, ASmallerSizeReportedBeforeTheServerGivesTheAskedOneIsAskedAgain) {
    const Report reports[] = {
        {"a bare frame", {1, 1}, Answer::AskAgain},
        {"a title bar less", {420, 286}, Answer::AskAgain},
        {"narrower only", {400, 310}, Answer::AskAgain},
        {"the asked size", kAsked, Answer::LayOut},
        {"larger", {500, 400}, Answer::LayOut},
    };
    for (const Report& report : reports) {
        SizeHold hold = shownHold();
        EXPECT_EQ(hold.reported(report.client, kRoom, kShown + 10ms), report.answer) << report.what;
        EXPECT_EQ(hold.wanted(), kAsked) << report.what;
    }
}

TEST(SizeHold, TheServerGivingTheAskedSizeEndsTheHold) {
    SizeHold hold = shownHold();
    hold.confirmed({420, 286});
    EXPECT_TRUE(hold.holding()) << "a size other than the asked one confirms nothing";
    hold.confirmed(kAsked);
    EXPECT_FALSE(hold.holding());
    // A user's smaller size afterwards is the window's own.
    EXPECT_EQ(hold.reported({300, 200}, kRoom, kShown + 20ms), Answer::LayOut);
}

TEST(SizeHold, TheServerIsAskedItselfWhileItHoldsLessThanTheToolkitBelieves) {
    // The toolkit may believe it has the asked size and report nothing smaller: what the server
    // holds decides whether the size is asked again, once the two disagree at two asks in a
    // row (at the first the toolkit may not have taken in the server's size yet).
    struct Held {
        const char* what;
        Extent held;
        Extent believed;
        Extent room;
        bool askAgain;
        bool holdingAfter;
    };
    const Held cases[] = {
        {"an earlier, smaller size", {408, 305}, kAsked, kRoom, true, true},
        {"lower only", {420, 300}, kAsked, kRoom, true, true},
        {"the asked size", kAsked, kAsked, kRoom, false, false},
        {"larger, the window manager's choice", {500, 400}, kAsked, kRoom, false, true},
        {"smaller, and the toolkit knows it", {408, 305}, {408, 305}, kRoom, false, true},
        {"fitted to a screen too small for it", {420, 280}, kAsked, {1440, 280}, false, false},
    };
    for (const Held& c : cases) {
        SizeHold hold = shownHold();
        EXPECT_EQ(hold.reported(kAsked, kRoom, kShown + 1ms), Answer::LayOut) << c.what;
        EXPECT_FALSE(hold.askServer(c.held, c.believed, c.room, kShown + 250ms)) << c.what;
        EXPECT_EQ(hold.askServer(c.held, c.believed, c.room, kShown + 500ms), c.askAgain) << c.what;
        EXPECT_EQ(hold.holding(), c.holdingAfter) << c.what;
    }

    SizeHold changing = shownHold();
    changing.askServer({1, 1}, kAsked, kRoom, kShown + 250ms);
    EXPECT_FALSE(changing.askServer({408, 305}, kAsked, kRoom, kShown + 500ms))
        << "the server's size moved since the last ask";

    SizeHold late = shownHold();
    late.askServer({408, 305}, kAsked, kRoom, kShown + 1ms);
    EXPECT_TRUE(late.askServer({408, 305}, kAsked, kRoom, kShown + SizeHold::kLimit - 1ms));
    EXPECT_FALSE(late.askServer({408, 305}, kAsked, kRoom, kShown + SizeHold::kLimit))
        << "the hold's time is up";
    EXPECT_FALSE(late.holding());

    SizeHold unmapped = shownHold();
    EXPECT_TRUE(unmapped.stillHeld(kShown + 1s));
    EXPECT_FALSE(unmapped.stillHeld(kShown + SizeHold::kLimit));
}

TEST(SizeHold, AWindowManagerThatNeverGivesTheSizeWinsAtLast) {
    SizeHold hold = shownHold();
    for (int ask = 0; ask < SizeHold::kMostAsks; ++ask)
        ASSERT_EQ(hold.reported({1, 1}, kRoom, kShown + 1ms), Answer::AskAgain) << ask;
    EXPECT_EQ(hold.reported({1, 1}, kRoom, kShown + 1ms), Answer::LayOut);

    SizeHold late = shownHold();
    EXPECT_EQ(late.reported({1, 1}, kRoom, kShown + SizeHold::kLimit), Answer::LayOut);
    EXPECT_FALSE(late.holding());
}

TEST(SizeHold, ANewSizeAskedWhileShownIsHeldAfreshTheSameOneIsNot) {
    SizeHold hold = shownHold();
    for (int ask = 0; ask < SizeHold::kMostAsks; ++ask)
        hold.reported({1, 1}, kRoom, kShown);
    // The hold's own request again changes nothing: its asks stay counted.
    hold.asked(kAsked.width, kAsked.height, kShown);
    EXPECT_EQ(hold.reported({1, 1}, kRoom, kShown), Answer::LayOut);

    hold.asked(600, -1, kShown + 1s);
    EXPECT_EQ(hold.wanted(), (Extent{600, 310})) << "a side left unsaid stays";
    EXPECT_TRUE(hold.holding());
    EXPECT_EQ(hold.reported({600, 200}, kRoom, kShown + 1s + SizeHold::kLimit - 1ms),
              Answer::AskAgain);
}

TEST(SizeHold, ASizeAskedBeyondTheScreenIsHeldAtTheRoomTheFrameLeaves) {
    // Asked as high as the screen with a frame thought thinner than the one that came in.
    SizeHold hold;
    hold.shown({420, 880}, kShown);
    EXPECT_EQ(hold.reported({420, 845}, kRoom, kShown), Answer::AskAgain);
    EXPECT_EQ(hold.wanted(), (Extent{420, 870})) << "never beyond the screen";
    EXPECT_EQ(hold.reported({420, 870}, kRoom, kShown), Answer::LayOut);
    hold.confirmed({420, 870});
    EXPECT_FALSE(hold.holding());
}

TEST(SizeHold, AHiddenWindowIsNotLaidOutBelowItsAskedSize) {
    SizeHold hold;
    hold.asked(kAsked.width, kAsked.height, kShown);
    EXPECT_FALSE(hold.holding()) << "nothing is held before the window is shown";
    EXPECT_EQ(hold.reported({2, 2}, kRoom, kShown), Answer::Pass);
    EXPECT_EQ(hold.reported(kAsked, kRoom, kShown), Answer::LayOut);
    hold.shown(kAsked, kShown);
    hold.confirmed(kAsked);
    hold.hidden();
    EXPECT_EQ(hold.reported({1, 2}, kRoom, kShown + 1min), Answer::Pass) << "as it is unmapped";
    EXPECT_EQ(hold.reported({1, 2}, kRoom, kShown + 1min), Answer::Pass) << "for as long as hidden";
}

} // namespace
