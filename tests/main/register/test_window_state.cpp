// The main window's kept place and size: written and read back, and nothing at all from a file
// that is missing or does not hold a whole state.
#include "main/register/window_state.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tavelon::assets;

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
