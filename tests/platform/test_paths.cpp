#include "platform/paths.h"
#include "tests/support/session_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using tavelon::platform::programFileName;
using tavelon::platform::programFolder;
using tavelon::platform::runtimeFolder;

namespace {

class RuntimeFolderTest : public tavelon::test::SessionFolderTest {
protected:
    static unsigned mode(const fs::path& p) {
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
};

TEST_F(RuntimeFolderTest, IsCreatedPrivateInsideTheSessionFolder) {
    fs::path folder = runtimeFolder();
    EXPECT_EQ(folder, base_ / "tavelon");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(mode(folder), 0700u);
    // A second call finds the same folder.
    EXPECT_EQ(runtimeFolder(), folder);
}

TEST_F(RuntimeFolderTest, OpenFolderIsMadePrivate) {
    fs::create_directory(base_ / "tavelon");
    ::chmod((base_ / "tavelon").c_str(), 0777);
    runtimeFolder();
    EXPECT_EQ(mode(base_ / "tavelon"), 0700u);
}

TEST_F(RuntimeFolderTest, LinkInPlaceOfTheFolderIsRefused) {
    fs::create_directory(base_ / "elsewhere");
    fs::create_directory_symlink(base_ / "elsewhere", base_ / "tavelon");
    EXPECT_THROW(runtimeFolder(), std::runtime_error);
}

TEST_F(RuntimeFolderTest, WithoutSessionFolderUsesPerUserTmpFolder) {
    ::unsetenv("XDG_RUNTIME_DIR");
    fs::path folder = runtimeFolder();
    EXPECT_EQ(folder, fs::path("/tmp") / ("tavelon-" + std::to_string(::geteuid())));
    EXPECT_EQ(mode(folder), 0700u);
}

TEST(ProgramFolder, IsTheFolderOfTheRunningExecutable) {
    EXPECT_TRUE(fs::exists(programFolder() / programFileName()));
    EXPECT_EQ(programFileName(), "platform_tests");
}

} // namespace
