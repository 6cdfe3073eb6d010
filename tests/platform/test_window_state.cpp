// A window's kept place and size: written and read back, and nothing at all from a file
// that is missing or does not hold a whole state.
#include "platform/window_state.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tavelon::platform;

namespace {

TEST(WindowState, WhatIsWrittenIsReadBack) {
    const tavelon::test::TemporaryFolder folder("tavelon-window-state");
    const auto file = folder / "main_window";
    EXPECT_FALSE(readWindowState(file).has_value());
    for (const WindowState state :
         {WindowState{-8, 20, 1024, 700, false}, WindowState{0, 0, 1280, 1000, true}}) {
        ASSERT_TRUE(writeWindowState(file, state));
        EXPECT_EQ(readWindowState(file), state);
    }
    EXPECT_FALSE(writeWindowState(folder / "missing" / "main_window", WindowState{}));
}

TEST(WindowState, AnIncompleteOrDamagedFileGivesNoState) {
    const tavelon::test::TemporaryFolder folder("tavelon-window-state");
    const auto file = folder / "main_window";
    for (const char* text :
         {"", "x=1\ny=2\nwidth=300\nheight=200\n", "x=1\ny=2\nwidth=300\nheight=abc\nmaximized=0\n",
          "x=1\ny=2\nwidth=30O\nheight=200\nmaximized=0\n",
          "x=1\ny=2\nwidth=0\nheight=200\nmaximized=0\n"}) {
        SCOPED_TRACE(text);
        std::ofstream(file, std::ios::trunc) << text;
        EXPECT_FALSE(readWindowState(file).has_value());
    }
}

} // namespace

namespace {

// The register's place on a 1280 x 800 screen whose work area starts below a 24-pixel panel.
TEST(WindowState, TheRegisterOpensWhereItWasLeftWithinTheWorkArea) {
    const WindowState area{0, 24, 1280, 776, false};
    struct Case {
        const char* what;
        std::optional<WindowState> kept;
        WindowState placed;
    };
    const Case cases[] = {
        {"as left", WindowState{120, 90, 1002, 625, false}, WindowState{120, 90, 1002, 625, false}},
        {"maximised, over the size it was left at", WindowState{120, 90, 1002, 625, true},
         WindowState{120, 90, 1002, 625, true}},
        {"left on a larger screen: shrunk and moved in", WindowState{1500, 900, 1900, 1000, false},
         WindowState{0, 24, 1280, 776, false}},
        {"partly off the right and bottom edge", WindowState{1000, 700, 800, 500, false},
         WindowState{480, 300, 800, 500, false}},
        {"above the panel", WindowState{-50, 0, 800, 500, false},
         WindowState{0, 24, 800, 500, false}},
        {"a single row of pixels grows to a usable size", WindowState{100, 100, 862, 1, false},
         WindowState{100, 100, 862, 360, false}},
        {"first start: maximised over three quarters of the area, centred", std::nullopt,
         WindowState{160, 121, 960, 582, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(placedWindowState(c.kept, area), c.placed);
    }
    // A screen smaller than the least usable size: the window fits the screen.
    EXPECT_EQ(placedWindowState(WindowState{0, 0, 100, 100, false}, WindowState{0, 0, 400, 300}),
              (WindowState{0, 0, 400, 300, false}));
}

} // namespace
