/*
 * Checks the arithmetic that sizes, scrolls and places windows, using plain numbers, so no window
 * is opened. Each test runs a table of cases through one function and names the failing case by
 * its text. Sizes come as width and height pairs, while scrolling and centring work on one axis at
 * a time, so a caller needs one call per axis. The cases share no state and can be reordered or
 * extended freely.
 */
#include "platform/window_size.h"

#include <gtest/gtest.h>

using tavelon::platform::Extent;
using tavelon::platform::scrollUnitToShow;
using tavelon::platform::sizeForContent;

TEST(WindowSize, DefaultIsTheLeastContentGrowsItTheWorkAreaBoundsIt) {
    struct Case {
        const char* what;
        Extent present, needed, area, size;
    };
    // Width and height are settled separately: the larger of default and content, then cut to the
    // area. In the last row 1400 is cut to 1280 while the height stays 400.
    const Case cases[] = {
        {"content fits the default", {600, 400}, {300, 200}, {1440, 900}, {600, 400}},
        {"content taller", {600, 400}, {600, 720}, {1440, 900}, {600, 720}},
        {"content wider and taller", {570, 350}, {640, 420}, {1280, 800}, {640, 420}},
        {"content beyond the screen", {600, 400}, {1600, 1100}, {1280, 800}, {1280, 800}},
        {"default beyond a small screen", {1400, 400}, {0, 0}, {1280, 800}, {1280, 400}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sizeForContent(c.present, c.needed, c.area), c.size) << c.what;
}

TEST(WindowSize, BoxTextScrollsOnlyWhenTheBoxWouldPassItsShareOfTheScreen) {
    using tavelon::platform::boxTextRoom;
    // The expected limits fit three quarters of the screen's width and two thirds of its height,
    // less the frame: 960 - 150 = 810 and 533 - 120 = 413. On the tiny screen that would leave
    // 90×40, so the floor of 240×80 applies; the same floor gives the single long line its height
    // of 80.
    struct Case {
        const char* what;
        Extent text, frame, area, room;
        bool scrolls;
    };
    // At 1280×800 with a frame of 150×120 the text may take 810×413.
    const Case cases[] = {
        {"a short text keeps its extent", {300, 40}, {150, 120}, {1280, 800}, {300, 40}, false},
        {"just fits", {810, 413}, {150, 120}, {1280, 800}, {810, 413}, false},
        {"one long line: as wide as allowed, its own height",
         {9000, 15},
         {150, 120},
         {1280, 800},
         {810, 80},
         true},
        {"3,036 lines of 109,549 characters",
         {5200, 45540},
         {150, 120},
         {1280, 800},
         {810, 413},
         true},
        {"many short lines: their width and a scroll bar",
         {400, 3000},
         {150, 120},
         {1280, 800},
         {424, 413},
         true},
        {"a tiny screen still gives a few lines",
         {2000, 2000},
         {150, 120},
         {320, 240},
         {240, 80},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto room = boxTextRoom(c.text, c.frame, c.area);
        EXPECT_EQ(room.room, c.room);
        EXPECT_EQ(room.scrolls, c.scrolls);
    }
}

// A row of 40 pixels in a view 300 high scrolled by 10: left alone when it shows whole, else
// brought in with as little movement as lets it show whole.
TEST(WindowSize, ScrollBringsARowWholeIntoViewMovingLeast) {
    struct Case {
        const char* what;
        int top, from, to;
        // Counted in scroll units, unlike the pixel positions above; -1 means no scrolling is
        // needed.
        int expected;
    };
    // Rounding goes up when aligning the bottom (745 - 300 = 445 gives 45) and down when aligning
    // the top (95 gives 9); the other way would cut the row by 5 pixels.
    const Case cases[] = {
        {"shown whole", 0, 100, 140, -1},
        {"touching the bottom", 0, 260, 300, -1},
        {"cut at the bottom", 0, 280, 320, 2},
        {"far below, bottom not cut by rounding", 0, 705, 745, 45},
        {"cut at the top", 200, 190, 230, 19},
        {"above, top not cut by rounding", 500, 95, 135, 9},
        {"taller than the view: its top", 0, 400, 800, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(scrollUnitToShow(c.top, 300, c.from, c.to, 10), c.expected);
    }
    // The row is cut by 20 pixels here, but a unit of 0 gives no position to scroll to.
    EXPECT_EQ(scrollUnitToShow(0, 300, 280, 320, 0), -1) << "a view that does not scroll";
}

TEST(WindowSize, ADialogStandsCentredOverItsWindowWithinTheWorkArea) {
    using tavelon::platform::centredStart;
    struct Case {
        const char* what;
        int overStart, overLength, length, areaStart, areaLength, start;
    };
    // The first row is 420 + (520 - 300) / 2 = 530. At the far edge 1250 is pulled back to 1280 -
    // 300 = 980. In the last row the end bound would give -100, so the area's start must win over
    // it.
    const Case cases[] = {
        {"centred over its window", 420, 520, 300, 0, 1280, 530},
        {"a window at the corner: kept inside", -40, 200, 300, 0, 1280, 0},
        {"a window at the far edge: kept inside", 1200, 400, 300, 0, 1280, 980},
        {"the work area below a panel", 0, 100, 60, 30, 770, 30},
        {"longer than the area: at its start", 100, 400, 900, 0, 800, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(centredStart(c.overStart, c.overLength, c.length, c.areaStart, c.areaLength),
                  c.start)
            << c.what;
}
