/*
 * Checks where the user's own folders and the shipped files are looked for, and who may enter the
 * folders. The folder tests steer the lookup through environment variables and then read the mode
 * with lstat; the fixtures build on one another, the later one saving and restoring the variables.
 * Two policies are told apart: below the session or home folders an open folder is closed to
 * others, while in a folder everyone can write it is refused untouched. A link in place of the
 * folder is refused under both. The shipped file tests compare paths and mostly need no file to
 * exist.
 */
#include "platform/paths.h"
#include "tavelon/test/session_folder.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using tavelon::platform::PrivateFolderError;
using tavelon::platform::programFileName;
using tavelon::platform::programFolder;
using tavelon::platform::resourceFile;
using tavelon::platform::runtimeFolder;
using tavelon::platform::sharedFolderOwnFolder;
using tavelon::platform::shippedFileIn;
using tavelon::platform::userConfigFolder;
using tavelon::platform::userDataFolder;
using tavelon::platform::userStateFolder;

namespace {

class RuntimeFolderTest : public tavelon::test::SessionFolderTest {
protected:
    // Uses lstat, so a link answers for itself and not for its target. The mask keeps the setuid,
    // setgid and sticky bits as well, so a mode equal to 0700 rules those out too. For a missing
    // path the zeroed structure gives 0, which fails the comparison.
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
    // The folder's parent is the session folder, so an open mode is repaired here;
    // sharedFolderOwnFolder refuses the same mode.
    runtimeFolder();
    EXPECT_EQ(mode(base_ / "tavelon"), 0700u);
}

TEST_F(RuntimeFolderTest, LinkInPlaceOfTheFolderIsRefused) {
    // The target is a real folder of the same user, which leaves the link itself as the reason for
    // the refusal.
    fs::create_directory(base_ / "elsewhere");
    fs::create_directory_symlink(base_ / "elsewhere", base_ / "tavelon");
    EXPECT_THROW(runtimeFolder(), std::runtime_error);
}

TEST_F(RuntimeFolderTest, WithoutSessionFolderUsesPerUserTmpFolder) {
    ::unsetenv("XDG_RUNTIME_DIR");
    // This goes to the real /tmp, not to the fixture's folder: for user id 1000 the path is
    // /tmp/tavelon-1000.
    fs::path folder = runtimeFolder();
    EXPECT_EQ(folder, fs::path("/tmp") / ("tavelon-" + std::to_string(::geteuid())));
    EXPECT_EQ(mode(folder), 0700u);
}

// The mode is set by a separate chmod because the umask takes bits away from the mode of a newly
// created folder, but not from chmod.
void makeFolder(const fs::path& path, unsigned mode) {
    fs::create_directory(path);
    ::chmod(path.c_str(), mode);
}

// The own folder in a folder everyone writes (what /tmp is to the runtime folder without a
// session folder): anyone may have made the name first, so whatever stands there is used only
// when it is the user's own folder of mode 0700, and nothing is repaired.
TEST(SharedFolderOwnFolder, IsMadePrivateOrRefusedWhenAnyoneElseCouldHaveBeenThere) {
    using Reason = PrivateFolderError::Reason;
    // plant puts something at the name before the call; an empty refused means that the folder
    // must be accepted and used.
    struct Case {
        const char* what;
        std::function<void(const fs::path& name)> plant;
        std::optional<Reason> refused;
    };
    // Only root can give a folder to another user, so the last case has two forms, with a
    // different reason expected for each.
    const bool root = ::geteuid() == 0;
    const std::vector<Case> cases = {
        {"missing", [](const fs::path&) {}, std::nullopt},
        {"own and private", [](const fs::path& p) { makeFolder(p, 0700); }, std::nullopt},
        {"a link to a private folder",
         [](const fs::path& p) {
             // The target is private and the user's own, so nothing but the link can cause the
             // refusal.
             makeFolder(p.string() + "-elsewhere", 0700);
             fs::create_directory_symlink(p.string() + "-elsewhere", p);
         },
         Reason::Link},
        {"a dangling link",
         [](const fs::path& p) { fs::create_directory_symlink(p.string() + "-nowhere", p); },
         Reason::Link},
        {"a file", [](const fs::path& p) { std::ofstream(p) << "planted"; }, Reason::NotAFolder},
        {"open to the group", [](const fs::path& p) { makeFolder(p, 0750); }, Reason::OpenToOthers},
        {"open to everyone", [](const fs::path& p) { makeFolder(p, 0777); }, Reason::OpenToOthers},
        // Without the right to give a folder away, an open mode stands for another user's.
        {"another user's",
         [root](const fs::path& p) {
             // As root the mode stays 0700 and only the owner differs, so the owner must be what
             // is reported.
             makeFolder(p, 0700);
             if (root)
                 EXPECT_EQ(::chown(p.c_str(), 65534, 65534), 0);
             else
                 ::chmod(p.c_str(), 0755);
         },
         root ? Reason::OtherOwner : Reason::OpenToOthers},
    };
    tavelon::test::TemporaryFolder shared("tavelon-shared");
    ::chmod(shared.path().c_str(), 01777);
    const std::string name = "tavelon-" + std::to_string(::geteuid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path own = shared / name;
        std::error_code ignored;
        // Clears what the case before left under the same name. For a link this removes the link
        // and leaves its target, which stands beside it under a longer name.
        fs::remove_all(own, ignored);
        c.plant(own);
        // The state before the call, compared at the end of the refused cases. In the "missing"
        // case lstat finds nothing and the zeroes stay, but that case is accepted and never gets
        // to the comparison.
        struct stat before {};
        ::lstat(own.c_str(), &before);
        if (!c.refused) {
            EXPECT_EQ(sharedFolderOwnFolder(shared.path(), name), own);
            // symlink_status does not follow links, so a link to a folder would not pass for one.
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(own)));
            struct stat st {};
            ASSERT_EQ(::lstat(own.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
            EXPECT_EQ(st.st_uid, ::geteuid());
            continue;
        }
        // Caught by hand instead of with EXPECT_THROW, because the reason and the folder in the
        // exception are checked too.
        try {
            sharedFolderOwnFolder(shared.path(), name);
            ADD_FAILURE() << "used";
        } catch (const PrivateFolderError& e) {
            EXPECT_EQ(e.reason(), *c.refused) << e.what();
            EXPECT_EQ(e.folder(), own);
        }
        // Left as it was found: no mode changed, nothing made through a link.
        struct stat after {};
        ::lstat(own.c_str(), &after);
        // st_mode holds the kind of file along with its permissions, so a link or a file replaced
        // by a folder would show here as well.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_FALSE(fs::exists(shared / (name + "-nowhere")));
    }
}

TEST(SharedFolderOwnFolder, TheRefusalSaysWhatStandsThere) {
    tavelon::test::TemporaryFolder shared("tavelon-shared");
    fs::create_directory(shared / "open");
    ::chmod((shared / "open").c_str(), 0757);
    try {
        sharedFolderOwnFolder(shared.path(), "open");
        ADD_FAILURE() << "used";
    } catch (const PrivateFolderError& e) {
        // 0757 lets the group read and everyone else write. The exception carries the mode as
        // found, and its text prints it in octal with the leading zero.
        EXPECT_EQ(e.mode(), 0757u);
        EXPECT_EQ(std::string(e.what()),
                  (shared / "open").string() + " is open to other users (mode 0757)");
    }
}

// The data folder's named folder under $XDG_DATA_HOME, else under $HOME/.local/share: made
// private, a link or another's folder refused; the program's folder above it is left as it is.
class UserDataFolderTest : public RuntimeFolderTest {
protected:
    void SetUp() override {
        RuntimeFolderTest::SetUp();
        // Only variables that are set are saved; one that is missing from saved_ was not set
        // before the test.
        for (const char* name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "HOME"})
            if (const char* old = std::getenv(name))
                saved_.emplace_back(name, old);
    }
    // The two XDG variables are unset first, so that one which was not set before does not keep
    // the test's value; the saved ones are then put back.
    void TearDown() override {
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_STATE_HOME");
        for (const auto& [name, value] : saved_)
            ::setenv(name.c_str(), value.c_str(), 1);
        RuntimeFolderTest::TearDown();
    }
    // Names and values as copies, since the pointer from getenv may not outlive a later setenv.
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(UserDataFolderTest, IsMadePrivateUnderTheDataHomeOrTheHomeFolder) {
    ::setenv("XDG_DATA_HOME", (base_ / "data").c_str(), 1);
    const fs::path folder = userDataFolder("odebrane");
    EXPECT_EQ(folder, base_ / "data" / "tavelon" / "odebrane");
    EXPECT_EQ(mode(folder), 0700u);
    // The test made neither level itself, so the call creates the program's folder too, and
    // privately. Further down the same folder already exists with 0755 and keeps that mode.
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
    // The return value is not needed; the call is made for its effect on the mode.
    userDataFolder("odebrane");
    EXPECT_EQ(mode(base_ / "tavelon" / "odebrane"), 0700u);

    fs::create_directory(base_ / "elsewhere");
    fs::create_directory_symlink(base_ / "elsewhere", base_ / "tavelon" / "linked");
    EXPECT_THROW(userDataFolder("linked"), std::runtime_error);
}

// The configuration folder holds the data source and its password: made private, and one the
// user made by hand with the usual umask is closed to others at the next start.
TEST_F(UserDataFolderTest, ConfigFolderIsMadeAndKeptPrivate) {
    // SetUp does not save this variable, so the test adds it to saved_ and TearDown puts it back.
    // The unsetenv at the end covers the case where it was not set before.
    if (const char* old = std::getenv("XDG_CONFIG_HOME"))
        saved_.emplace_back("XDG_CONFIG_HOME", old);
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", (base_ / "home").c_str(), 1);
    EXPECT_EQ(userConfigFolder(), base_ / "home" / ".config" / "tavelon");
    EXPECT_EQ(mode(base_ / "home" / ".config" / "tavelon"), 0700u);

    ::setenv("XDG_CONFIG_HOME", (base_ / "config").c_str(), 1);
    fs::create_directories(base_ / "config" / "tavelon");
    ::chmod((base_ / "config" / "tavelon").c_str(), 0755);
    // Here the program's folder is itself the one asked for, so its 0755 is closed to 0700, unlike
    // the folder above a named data folder.
    EXPECT_EQ(userConfigFolder(), base_ / "config" / "tavelon");
    EXPECT_EQ(mode(base_ / "config" / "tavelon"), 0700u);
    ::unsetenv("XDG_CONFIG_HOME");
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
    // HOME still points into the fixture's folder from the step before, so the fallback never
    // reaches the user's real home.
    EXPECT_EQ(userStateFolder(), base_ / "home" / ".local" / "state" / "tavelon");

    ::setenv("XDG_STATE_HOME", (base_ / "open").c_str(), 1);
    fs::create_directories(base_ / "open" / "tavelon");
    ::chmod((base_ / "open" / "tavelon").c_str(), 0755);
    userStateFolder();
    EXPECT_EQ(mode(base_ / "open" / "tavelon"), 0700u);

    ::setenv("XDG_STATE_HOME", (base_ / "linked").c_str(), 1);
    fs::create_directories(base_ / "linked");
    // A link can be made before its target. The target follows on the next line, so by the time of
    // the call the link leads to a real folder and is refused for being a link.
    fs::create_directory_symlink(base_ / "elsewhere", base_ / "linked" / "tavelon");
    fs::create_directory(base_ / "elsewhere");
    EXPECT_THROW(userStateFolder(), std::runtime_error);
}

TEST(ProgramFolder, IsTheFolderOfTheRunningExecutable) {
    EXPECT_TRUE(fs::exists(programFolder() / programFileName()));
    // The name of this test executable; renaming it in the build means changing it here.
    EXPECT_EQ(programFileName(), "platform_tests");
}

TEST(ShippedFile, IsInTheGivenFolderOrNowhere) {
    struct Case {
        const char* name;
        const char* expected; // "" for refused
    };
    // The check works on the parts of the name, not on the place it leads to: "labels/item/.."
    // would stay inside the folder and is refused all the same, while a "." passes and is kept in
    // the result.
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
    // Joined to an empty folder, the name would become a relative path and be looked up in the
    // working folder; the answer is an empty path instead.
    EXPECT_EQ(shippedFileIn("", "resources/gus.xml"), fs::path());
}

TEST(ShippedFile, ResourcesAreBesideTheProgramNeverInTheWorkingFolder) {
    EXPECT_EQ(resourceFile("images"), programFolder() / "resources" / "images");
    // A file planted in the working folder is not the program's, whether or not the program's
    // own copy exists.
    tavelon::test::TemporaryFolder planted("tavelon-planted");
    fs::create_directories(planted.path() / "resources");
    std::ofstream(planted.path() / "resources" / "nie_ma_takiego.txt") << "planted";
    // The working folder belongs to the whole process. It is put back before the checks and before
    // the planted folder goes away.
    const fs::path previous = fs::current_path();
    fs::current_path(planted.path());
    const fs::path found = resourceFile("nie_ma_takiego.txt");
    fs::current_path(previous);
    EXPECT_EQ(found, programFolder() / "resources" / "nie_ma_takiego.txt");
    // The path comes back even though no such file exists, so finding out whether it is there is
    // left to the caller.
    EXPECT_FALSE(fs::exists(found));
}

} // namespace
