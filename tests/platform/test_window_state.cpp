// A window's kept place and size: written and read back, and nothing at all from a file
// that is missing or does not hold a whole state.
#include "platform/replacing_file.h"
#include "platform/window_state.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/write_faults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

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

// A place that cannot be written whole (the disk full, the folder gone) leaves the one kept
// before as it was, and nothing beside it.
TEST(WindowState, APlaceNotWrittenWholeKeepsTheEarlierOne) {
    const WindowState later{-8, 0, 1280, 1000, true};
    for (const bool folderGone : {false, true}) {
        SCOPED_TRACE(folderGone ? "folder gone" : "disk full");
        // A disk of one page, which the earlier place fills. Where no disk can be made, a limit
        // of each file's size would not stop a file as small as a place: only the folder goes.
        tavelon::test::FolderShortOfRoom room(4096);
        if (!folderGone && !room.mounted())
            continue;
        const auto folder = room / "config";
        std::filesystem::create_directory(folder);
        const auto file = folder / "main_window";
        std::ofstream(file) << "x=10\ny=20\nwidth=1024\nheight=700\nmaximized=0\n"
                            << std::string(4000, '#') << "\n";
        const std::string before = tavelon::test::bytesOf(file);
        if (folderGone)
            std::filesystem::remove_all(folder);
        // The reason comes back for the log, in the system's words.
        int reason = 0;
        EXPECT_FALSE(writeWindowState(file, later, &reason));
        EXPECT_EQ(reason, folderGone ? ENOENT : ENOSPC);
        EXPECT_EQ(tavelon::platform::writeFailureText(reason), std::strerror(reason));
        if (folderGone)
            continue;
        EXPECT_EQ(tavelon::test::bytesOf(file), before);
        EXPECT_EQ(readWindowState(file), (WindowState{10, 20, 1024, 700, false}));
        EXPECT_EQ(tavelon::test::namesIn(folder), std::set<std::string>{"main_window"});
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
