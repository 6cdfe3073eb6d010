// The port paths the library installs: "/Ports/<name>" of _SETTINGS, else the machine's default,
// never written back.
#include "tests/ui/core/library_database_fixture.h"
#include "ui/ports/port_paths.h"

#include <gtest/gtest.h>

using tavelon::test::LibraryDatabaseTest;
using tavelon::ui::Database;
using tavelon::ui::PortPaths;
using tavelon::ui::ScopedPortPaths;
using tavelon::ui::SettingsPortPaths;

namespace {

// Starts each test with no stored port paths, so the rows counted by portRows() are the ones the
// test put in, plus any that a lookup wrote by mistake.
class SettingsPortPathsTest : public LibraryDatabaseTest {
protected:
    void SetUp() override {
        LibraryDatabaseTest::SetUp();
        db().execute("DELETE FROM \"_SETTINGS\" WHERE \"Section\" = 'Ports'");
    }
    long portRows() {
        return static_cast<long>(
            db().query("SELECT COUNT(*) FROM \"_SETTINGS\" WHERE \"Section\" = 'Ports'")
                .at(0, 0)
                .integer());
    }
};

TEST_F(SettingsPortPathsTest, StoredPathsWinAndMissingOnesReadAsTheirDefaults) {
    // COM3 is stored with an empty path, which must read like a missing row and give the default
    // /dev/ttyS2.
    db().execute("INSERT INTO \"_SETTINGS\" VALUES ('Ports', 'COM2', '/dev/ttyUSB0'), "
                 "('Ports', 'LPT1', '/dev/usb/lp0'), ('Ports', 'COM3', '')");
    const auto database = openDatabase();
    // SettingsPortPaths is handed no database, so the one just opened must be the one that
    // Database::get() returns.
    ASSERT_EQ(Database::get(), database.get());
    const SettingsPortPaths paths;
    const struct {
        const char* port;
        const char* path;
    } cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"COM2", "/dev/ttyUSB0"},
        {"COM3", "/dev/ttyS2"},
        {"COM4", "/dev/ttyS3"},
        {"LPT1", "/dev/usb/lp0"},
        {"LPT2", "/dev/lp1"},
        // Only the six names are ports; nothing else reaches the settings.
        {"", ""},
        {"COM5", ""},
        {"com1", ""},
        {"COM1/../x", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths.devicePath(c.port), c.path) << c.port;
    // Ten lookups later there are still the three rows inserted above: neither a default nor an
    // unknown name was stored.
    EXPECT_EQ(portRows(), 3);
}

TEST_F(SettingsPortPathsTest, WithoutTheLibrarysDatabaseTheDefaultsHold) {
    const SettingsPortPaths paths;
    // No test database is opened here, so the lookups below have only the defaults to go by.
    ASSERT_EQ(Database::get(), nullptr);
    EXPECT_EQ(paths.devicePath("COM4"), "/dev/ttyS3");
    EXPECT_EQ(paths.devicePath("LPT2"), "/dev/lp1");
}

TEST_F(SettingsPortPathsTest, TheLibrarysStartInstallsTheSettingsPaths) {
    db().execute("INSERT INTO \"_SETTINGS\" VALUES ('Ports', 'COM1', '/dev/ttyACM0')");
    const auto database = openDatabase();
    // Opening the database changes nothing yet: the stored path counts only once the library's
    // paths are installed.
    EXPECT_EQ(PortPaths::current().devicePath("COM1"), "/dev/ttyS0");
    tavelon::ui::installLibraryPortPaths();
    EXPECT_EQ(PortPaths::current().devicePath("COM1"), "/dev/ttyACM0");
    // Runs while the database is still open and puts the default back, so the installed paths do
    // not outlast the test.
    tavelon::ui::removeLibraryPortPaths();
    EXPECT_EQ(PortPaths::current().devicePath("COM1"), "/dev/ttyS0");
}

} // namespace
