// Where the box layouts and the grid aligner put their controls.

#include "Kestrel/KestrelSqlGui/boxlayout.h"
#include "Kestrel/KestrelSqlGui/gridalignerlayout.h"

#include <gtest/gtest.h>

using namespace tavelon::kestrel;

namespace {

// These helpers each set one property and leave the others at their defaults, so a case shows just
// what it is about.
TBoxChild stretch(float factor) {
    TBoxChild child;
    child.stretch = factor;
    return child;
}

TBoxChild fixedHeight(int height) {
    TBoxChild child;
    child.fixedHeight = height;
    return child;
}

// The 17 is a height that must not show up in a result: a vertical box sets the height from the
// stretch and keeps the width alone. The 23 in keepHeight plays the same part for the width.
TBoxChild keepWidth(int width) {
    TBoxChild child;
    child.keepWidth = true;
    child.size = {width, 17};
    return child;
}

TBoxChild keepHeight(int height) {
    TBoxChild child;
    child.keepHeight = true;
    child.size = {23, height};
    return child;
}

// Such a child still gets a rectangle beside a placed one, but it adds no gap.
TBoxChild notPlaced() {
    TBoxChild child;
    child.inBox = false;
    return child;
}

TEST(BoxLayout, SharesTheMainAxisByStretchWithFiveBetweenAndAround) {
    struct Case {
        const char* name;
        bool vertical;
        TLayoutSize box;
        std::vector<TBoxChild> owned;
        std::vector<TLayoutRect> expected;
    };
    // The room to share is the main axis less 5 for each placed child and 5 more, less the fixed
    // heights in a vertical box. Positions advance by the truncated sizes: for three in 100, 80 /
    // 3 gives 26 each, at 5, 36 and 67. With one placed and one unplaced child the gaps are 10, so
    // both get 390 / 2 = 195 and the second ends right at the edge. A kept width of 305 in a slot
    // of 300 is shifted by -2.5, truncated to -2, hence x 3.
    const Case cases[] = {
        {"two equal children in 400: unit 192.5, each 192",
         true,
         {100, 400},
         {stretch(1), stretch(1)},
         {{5, 5, 90, 192}, {5, 202, 90, 192}}},
        {"stretch 2 takes twice the room",
         true,
         {100, 400},
         {stretch(2), stretch(1)},
         {{5, 5, 90, 256}, {5, 266, 90, 128}}},
        {"a fixed 50 under a stretching child ends 5 above the bottom",
         true,
         {100, 300},
         {stretch(1), fixedHeight(50)},
         {{5, 5, 90, 235}, {5, 245, 90, 50}}},
        {"a kept width is centred in its slot",
         true,
         {310, 200},
         {keepWidth(100)},
         {{105, 5, 100, 190}}},
        {"a kept width wider than the slot: the half truncated toward zero",
         true,
         {310, 200},
         {keepWidth(305)},
         {{3, 5, 305, 190}}},
        {"a kept height is centred across a horizontal box",
         false,
         {200, 100},
         {keepHeight(20)},
         {{5, 40, 190, 20}}},
        {"a control owned but not placed is positioned, the gaps count only placed ones",
         true,
         {100, 400},
         {stretch(1), notPlaced()},
         {{5, 5, 90, 195}, {5, 205, 90, 195}}},
        {"truncated slots leave the remainder at the far end",
         false,
         {100, 40},
         {stretch(1), stretch(1), stretch(1)},
         {{5, 5, 26, 30}, {36, 5, 26, 30}, {67, 5, 26, 30}}},
        {"a fixed height in a horizontal box only sets the height",
         false,
         {200, 100},
         {stretch(1), fixedHeight(50)},
         {{5, 5, 92, 90}, {102, 5, 92, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(boxLayout(c.vertical, c.box, c.owned), c.expected);
    }
}

// The stretch factors add up to 0 in these cases, so a share can't be found by dividing by their
// sum. The gaps stay: after a child of height 0 at y 5 the next one starts at 10.
TEST(BoxLayout, NoStretchToShareGivesTheStretchingChildrenNoRoom) {
    struct Case {
        const char* name;
        bool vertical;
        std::vector<TBoxChild> owned;
        std::vector<TLayoutRect> expected;
    };
    const Case cases[] = {
        {"every child of a vertical box has a fixed height",
         true,
         {fixedHeight(40), fixedHeight(60)},
         {{5, 5, 90, 40}, {5, 50, 90, 60}}},
        {"a child of stretch 0 beside a fixed one",
         true,
         {stretch(0), fixedHeight(50)},
         {{5, 5, 90, 0}, {5, 10, 90, 50}}},
        {"all factors 0 across a horizontal box",
         false,
         {stretch(0), stretch(0)},
         {{5, 5, 0, 190}, {10, 5, 0, 190}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(boxLayout(c.vertical, {100, 200}, c.owned), c.expected);
    }
}

TEST(BoxLayout, NothingPlacedInTheBoxIsNotLaidOut) {
    EXPECT_TRUE(boxLayout(true, {100, 200}, {}).empty());
    // An owned child alone is not enough: with none placed the result is empty, so it can be
    // shorter than the list handed in.
    EXPECT_TRUE(boxLayout(true, {100, 200}, {notPlaced()}).empty());
}

TEST(BoxLayout, ABoxTooSmallForItsGapsGivesNoNegativeSizes) {
    // Width 6 - 10 and height 10 - 15 are both below zero and become 0, while the positions still
    // advance by the gap.
    EXPECT_EQ(boxLayout(true, {6, 10}, {stretch(1), stretch(1)}),
              (std::vector<TLayoutRect>{{5, 5, 0, 0}, {5, 10, 0, 0}}));
}

TEST(GridAlignerLayout, FlowsLikeWordsAndScrollsVertically) {
    struct Case {
        const char* name;
        int width;
        int scroll;
        std::vector<TLayoutSize> controls;
        std::vector<TLayoutRect> expected;
        int contentHeight;
    };
    // A control moves to a new row when it would pass the width, and a row is as high as its
    // highest control: 100 + 100 + 150 passes 300, so the third goes to y 60 and the content is 60
    // + 10 = 70 high. Scrolling shifts the tops but leaves the content height alone.
    const Case cases[] = {
        {"three of 120 in 300: two in the first row",
         300,
         0,
         {{120, 50}, {120, 50}, {120, 50}},
         {{0, 0, 120, 50}, {120, 0, 120, 50}, {0, 50, 120, 50}},
         100},
        {"scrolled down by 40: every top 40 smaller",
         300,
         40,
         {{120, 50}, {120, 50}, {120, 50}},
         {{0, -40, 120, 50}, {120, -40, 120, 50}, {0, 10, 120, 50}},
         100},
        {"the highest control sets the row's height",
         300,
         0,
         {{100, 20}, {100, 60}, {150, 10}},
         {{0, 0, 100, 20}, {100, 0, 100, 60}, {0, 60, 150, 10}},
         70},
        {"a control wider than the aligner stands alone in its row",
         300,
         0,
         {{100, 20}, {350, 30}, {50, 10}},
         {{0, 0, 100, 20}, {0, 20, 350, 30}, {0, 50, 50, 10}},
         60},
        {"filling the width exactly stays in the row",
         300,
         0,
         {{150, 10}, {150, 10}},
         {{0, 0, 150, 10}, {150, 0, 150, 10}},
         10},
        {"no control", 300, 0, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TGridAlignerLayout layout = gridAlignerLayout(c.width, c.scroll, c.controls);
        EXPECT_EQ(layout.bounds, c.expected);
        EXPECT_EQ(layout.contentHeight, c.contentHeight);
    }
}

} // namespace
