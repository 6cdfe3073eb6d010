#include "platform/window_size.h"

#include <gtest/gtest.h>

using tavelon::platform::Extent;
using tavelon::platform::sizeForContent;

TEST(WindowSize, DefaultIsTheLeastContentGrowsItTheWorkAreaBoundsIt) {
    struct Case {
        const char* what;
        Extent present, needed, area, size;
    };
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
