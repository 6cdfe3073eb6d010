/*
 * Calls machineIdentifier on temporary folders and checks what it returns against the machine_id
 * file that it keeps there. Most tests pass the folder; the last one lets it find the user's
 * configuration folder through the environment, which is changed for that time and put back.
 */
#include "ui/dialogs/machine_id.h"

#include "platform/paths.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sys/stat.h>

using namespace tavelon::ui;
using tavelon::test::TemporaryFolder;

namespace {

// The mask drops the file type and keeps the permission bits: 0100600 becomes 0600.
unsigned mode(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

TEST(MachineIdentifier, IsMadeOnceAsPrivateRandomHexadecimal) {
    const TemporaryFolder a("tavelon-id"), b("tavelon-id");
    const std::string first = machineIdentifier(a.path());
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}"))) << first;
    EXPECT_EQ(mode(a / "machine_id"), 0600u);
    // The second call must return the stored identifier, not make another.
    EXPECT_EQ(machineIdentifier(a.path()), first);
    EXPECT_NE(machineIdentifier(b.path()), first);
}

TEST(MachineIdentifier, AStoredLineIsTakenAsItIsAndAnEmptyOneTurnsTheCheckOff) {
    struct Case {
        const char* stored;
        const char* identifier;
    };
    for (const Case c : {Case{"  abc \nrest\n", "abc"}, Case{"", ""}, Case{"\n", ""}}) {
        SCOPED_TRACE(c.stored);
        const TemporaryFolder folder("tavelon-id");
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before it is read.
        std::ofstream(folder / "machine_id") << c.stored;
        EXPECT_EQ(machineIdentifier(folder.path()), c.identifier);
        // Asked twice to show that an empty file stays empty and is not filled with a new
        // identifier.
        EXPECT_EQ(machineIdentifier(folder.path()), c.identifier);
    }
}

TEST(MachineIdentifier, AFolderThatCannotBeWrittenGivesNoIdentifier) {
    EXPECT_EQ(machineIdentifier("/nonexistent/tavelon"), "");
}

TEST(MachineIdentifier, LivesInAPrivateFolderOfTheUsersConfiguration) {
    const TemporaryFolder home("tavelon-config");
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    const std::filesystem::path folder = tavelon::platform::userConfigFolder();
    // Both calls must come before the variable is restored, as they look up the folder through it.
    const std::string identifier = machineIdentifier();
    if (saved)
        ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(folder, home / "config" / "tavelon");
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(identifier.size(), 32u);
    EXPECT_EQ(machineIdentifier(folder), identifier);
}

} // namespace
