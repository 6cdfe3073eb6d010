// Where aligned panels, strips and bars go in their parent's client area.

#include "Kestrel/KestrelSqlGui/alignlayout.h"

#include <gtest/gtest.h>

using namespace tavelon::kestrel;

namespace {

// Checks alignLayout case by case: the children go in as a list, and expected holds their
// rectangles in that same order, not in the order they are placed. In the first case top and
// bottom come last in the list but are placed first: they take 30 each over the full 200, so left
// and right start at y 30 and are 140 high.
TEST(AlignLayout, EdgesFirstTopAndBottomAcrossTheWholeWidthThenLeftRightAndClient) {
    struct Case {
        const char* name;
        TLayoutRect client;
        std::vector<TAlignItem> items;
        std::vector<TLayoutRect> expected;
        TLayoutRect free;
    };
    // The free rectangle is what the edge children leave, and a client child is not taken off it:
    // 201 less the bottom strips of 41 and 21 leaves 139, which is both the list's height and the
    // free height. In the last case the second strip keeps its 40 and runs past the 50 to y 80, so
    // the client starts there with height 0.
    const Case cases[] = {
        {"four arrow strips of a scroll area",
         {0, 0, 200, 200},
         {{alLeft, {0, 0, 30, 30}},
          {alRight, {0, 0, 30, 30}},
          {alTop, {0, 0, 30, 30}},
          {alBottom, {0, 0, 30, 30}}},
         {{0, 30, 30, 140}, {170, 30, 30, 140}, {0, 0, 200, 30}, {0, 170, 200, 30}},
         {30, 30, 140, 140}},
        {"select-item form: buttons at the bottom, the edit line above them, the list over "
         "the rest",
         {0, 0, 259, 201},
         {{alBottom, {0, 0, 259, 41}}, {alBottom, {0, 0, 259, 21}}, {alClient, {}}},
         {{0, 160, 259, 41}, {0, 139, 259, 21}, {0, 0, 259, 139}},
         {0, 0, 259, 139}},
        {"dialog form's bar on the left",
         {0, 0, 400, 300},
         {{alLeft, {7, 7, 100, 25}}},
         {{0, 0, 100, 300}},
         {100, 0, 300, 300}},
        {"the bar moved to the right",
         {0, 0, 400, 300},
         {{alRight, {0, 0, 100, 25}}, {alClient, {}}},
         {{300, 0, 100, 300}, {0, 0, 300, 300}},
         {0, 0, 300, 300}},
        {"strips in a top strip: fillers at both ends, the arrow between them",
         {0, 0, 200, 30},
         {{alLeft, {0, 0, 30, 30}}, {alRight, {0, 0, 30, 30}}, {alClient, {}}},
         {{0, 0, 30, 30}, {170, 0, 30, 30}, {30, 0, 140, 30}},
         {30, 0, 140, 30}},
        {"hidden and unaligned children keep their bounds and take no room",
         {0, 0, 200, 100},
         {{alTop, {0, 0, 50, 30}, false}, {alNone, {12, 14, 16, 18}}, {alTop, {0, 0, 50, 20}}},
         {{0, 0, 50, 30}, {12, 14, 16, 18}, {0, 0, 200, 20}},
         {0, 20, 200, 80}},
        {"more than fits leaves no room, never less",
         {0, 0, 100, 50},
         {{alTop, {0, 0, 10, 40}}, {alTop, {0, 0, 10, 40}}, {alClient, {}}},
         {{0, 0, 100, 40}, {0, 40, 100, 40}, {0, 80, 100, 0}},
         {0, 80, 100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TAlignResult result = alignLayout(c.client, c.items);
        EXPECT_EQ(result.bounds, c.expected);
        // A failure here with the right bounds means the remaining room was counted wrongly.
        EXPECT_EQ(result.free, c.free);
    }
}

} // namespace
