/*
 * Checks the per-user temporary folder, the joining of folder and file names, and the program's
 * own folders. Folder results end in a slash, so a file name can be appended directly. The
 * temporary folder follows XDG_RUNTIME_DIR as it stands at the call, and a folder that fails the
 * checks ends in an exception.
 */
#include "Kestrel/KestrelBase/ifileutils.h"
#include "platform/paths.h"
#include "tavelon/test/session_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tavelon::kestrel;

namespace {

using TempFolder = tavelon::test::SessionFolderTest;

TEST_F(TempFolder, IsThePrivateRuntimeFolderWithATrailingSeparator) {
    EXPECT_EQ(tempFolder(), (base_ / "tavelon").string() + "/");
    EXPECT_EQ(fs::status(base_ / "tavelon").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(tempFilePath("tavelon.log"), (base_ / "tavelon" / "tavelon.log").string());
}

TEST_F(TempFolder, LongerThanAnyFixedBufferWorks) {
    // About 400 characters, well past the 300 the old buffer held.
    fs::path deep = base_;
    // Four parts of 90 characters and a slash add 364 to base_, while each name stays below the
    // usual 255-byte limit.
    for (int i = 0; i < 4; ++i)
        deep /= std::string(90, static_cast<char>('a' + i));
    fs::create_directories(deep);
    ::setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);

    const std::string folder = tempFolder();
    EXPECT_GT(folder.size(), 360u);
    EXPECT_EQ(folder, (deep / "tavelon").string() + "/");
    // Only the parent folders were made above, so tempFolder() itself has to create the last one.
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(tempFilePath("x.log"), folder + "x.log");
}

TEST_F(TempFolder, UnsafeFolderIsAnErrorNotAPath) {
    fs::create_directory(base_ / "cudzy");
    // The link leads to a real directory, so a check that follows links would accept it.
    fs::create_directory_symlink(base_ / "cudzy", base_ / "tavelon");
    EXPECT_THROW(tempFolder(), std::runtime_error);
    EXPECT_THROW(tempFilePath("tavelon.log"), std::runtime_error);
}

TEST(FilePathIn, AddsASeparatorOnlyWhenTheFolderHasNone) {
    struct Case {
        const char* folder;
        const char* file;
        const char* expected;
    };
    const Case cases[] = {
        {"/run/user/1000/tavelon", "tavelon.log", "/run/user/1000/tavelon/tavelon.log"},
        {"/run/user/1000/tavelon/", "tavelon.log", "/run/user/1000/tavelon/tavelon.log"},
        {"/", "tavelon.log", "/tavelon.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(filePathIn(c.folder, c.file), c.expected);
    }
}

TEST(ProgramFolder, IsTheExecutablesFolderWithATrailingSeparator) {
    const std::string folder = programFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // Looking for the running binary there proves the folder without a fixed build path.
    EXPECT_TRUE(fs::exists(folder + tavelon::platform::programFileName()));
    EXPECT_EQ(imagesFolder(), folder + "resources/images/");
}

} // namespace
