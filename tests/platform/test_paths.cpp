#include "platform/paths.h"
#include "tests/support/session_folder.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using tavelon::platform::programFileName;
using tavelon::platform::programFolder;
using tavelon::platform::resourceFile;
using tavelon::platform::runtimeFolder;
using tavelon::platform::shippedFileIn;
using tavelon::platform::userDataFolder;
using tavelon::platform::userStateFolder;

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

// The data folder's named folder under $XDG_DATA_HOME, else under $HOME/.local/share: made
// private, a link or another's folder refused; the program's folder above it is left as it is.
class UserDataFolderTest : public RuntimeFolderTest {
protected:
    void SetUp() override {
        RuntimeFolderTest::SetUp();
        for (const char* name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "HOME"})
            if (const char* old = std::getenv(name))
                saved_.emplace_back(name, old);
    }
    void TearDown() override {
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_STATE_HOME");
        for (const auto& [name, value] : saved_)
            ::setenv(name.c_str(), value.c_str(), 1);
        RuntimeFolderTest::TearDown();
    }
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(UserDataFolderTest, IsMadePrivateUnderTheDataHomeOrTheHomeFolder) {
    ::setenv("XDG_DATA_HOME", (base_ / "data").c_str(), 1);
    const fs::path folder = userDataFolder("odebrane");
    EXPECT_EQ(folder, base_ / "data" / "tavelon" / "odebrane");
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(folder.parent_path()), 0700u);

    // A relative data home does not count; the home folder's share folder is used.
    ::setenv("XDG_DATA_HOME", "relative", 1);
    ::setenv("HOME", (base_ / "home").c_str(), 1);
    fs::create_directories(base_ / "home" / ".local" / "share" / "tavelon");
    ::chmod((base_ / "home" / ".local" / "share" / "tavelon").c_str(), 0755);
    EXPECT_EQ(userDataFolder("odebrane"),
              base_ / "home" / ".local" / "share" / "tavelon" / "odebrane");
    EXPECT_EQ(mode(base_ / "home" / ".local" / "share" / "tavelon"), 0755u);
}

TEST_F(UserDataFolderTest, AnOpenFolderIsMadePrivateAndALinkRefused) {
    ::setenv("XDG_DATA_HOME", base_.c_str(), 1);
    fs::create_directories(base_ / "tavelon" / "odebrane");
    ::chmod((base_ / "tavelon" / "odebrane").c_str(), 0777);
    userDataFolder("odebrane");
    EXPECT_EQ(mode(base_ / "tavelon" / "odebrane"), 0700u);

    fs::create_directory(base_ / "elsewhere");
    fs::create_directory_symlink(base_ / "elsewhere", base_ / "tavelon" / "linked");
    EXPECT_THROW(userDataFolder("linked"), std::runtime_error);
}

// The state folder, where the debug logs outlive a logout: under $XDG_STATE_HOME, else under
// $HOME/.local/state, private, and never through a link or into another's folder.
TEST_F(UserDataFolderTest, StateFolderIsMadePrivateUnderTheStateHomeOrTheHomeFolder) {
    ::setenv("XDG_STATE_HOME", (base_ / "state").c_str(), 1);
    EXPECT_EQ(userStateFolder(), base_ / "state" / "tavelon");
    EXPECT_EQ(mode(base_ / "state" / "tavelon"), 0700u);

    ::unsetenv("XDG_STATE_HOME");
    ::setenv("HOME", (base_ / "home").c_str(), 1);
    EXPECT_EQ(userStateFolder(), base_ / "home" / ".local" / "state" / "tavelon");
    EXPECT_EQ(mode(base_ / "home" / ".local" / "state" / "tavelon"), 0700u);
    // A relative state home does not count either.
    ::setenv("XDG_STATE_HOME", "relative", 1);
    EXPECT_EQ(userStateFolder(), base_ / "home" / ".local" / "state" / "tavelon");

    ::setenv("XDG_STATE_HOME", (base_ / "open").c_str(), 1);
    fs::create_directories(base_ / "open" / "tavelon");
    ::chmod((base_ / "open" / "tavelon").c_str(), 0755);
    userStateFolder();
    EXPECT_EQ(mode(base_ / "open" / "tavelon"), 0700u);

    ::setenv("XDG_STATE_HOME", (base_ / "linked").c_str(), 1);
    fs::create_directories(base_ / "linked");
    fs::create_directory_symlink(base_ / "elsewhere", base_ / "linked" / "tavelon");
    fs::create_directory(base_ / "elsewhere");
    EXPECT_THROW(userStateFolder(), std::runtime_error);
}

TEST(ProgramFolder, IsTheFolderOfTheRunningExecutable) {
    EXPECT_TRUE(fs::exists(programFolder() / programFileName()));
    EXPECT_EQ(programFileName(), "platform_tests");
}

TEST(ShippedFile, IsInTheGivenFolderOrNowhere) {
    struct Case {
        const char* name;
        const char* expected; // "" for refused
    };
    const Case cases[] = {
        {"resources/gus.xml", "/opt/t/resources/gus.xml"},
        {"labels/item/A.lbl", "/opt/t/labels/item/A.lbl"},
        {"resources/./gus.xml", "/opt/t/resources/./gus.xml"},
        {"../etc/passwd", ""},
        {"labels/../../etc/passwd", ""},
        {"labels/item/..", ""},
        {"/etc/passwd", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shippedFileIn("/opt/t", c.name), fs::path(c.expected)) << c.name;
    EXPECT_EQ(shippedFileIn("", "resources/gus.xml"), fs::path());
}

TEST(ShippedFile, ResourcesAreBesideTheProgramNeverInTheWorkingFolder) {
    EXPECT_EQ(resourceFile("images"), programFolder() / "resources" / "images");
    // A file planted in the working folder is not the program's, whether or not the program's
    // own copy exists.
    tavelon::test::TemporaryFolder planted("tavelon-planted");
    fs::create_directories(planted.path() / "resources");
    std::ofstream(planted.path() / "resources" / "nie_ma_takiego.txt") << "planted";
    const fs::path previous = fs::current_path();
    fs::current_path(planted.path());
    const fs::path found = resourceFile("nie_ma_takiego.txt");
    fs::current_path(previous);
    EXPECT_EQ(found, programFolder() / "resources" / "nie_ma_takiego.txt");
    EXPECT_FALSE(fs::exists(found));
}

} // namespace
