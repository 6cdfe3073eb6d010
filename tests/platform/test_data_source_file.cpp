// Which data source file the driver manager is pointed at: the one ODBCINI names, else the
// user's own under $XDG_CONFIG_HOME or ~/.config, else the driver manager's usual files.

#include "platform/odbc/data_source_file.h"
#include "platform/paths.h"
#include "tavelon/test/environment_variable.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using tavelon::odbc::DataSourceChoice;
using tavelon::test::EnvironmentVariable;

namespace {

// A user's folders in a temporary one: home/ and config/ (for XDG_CONFIG_HOME).
class DataSourceFile : public ::testing::Test {
protected:
    fs::path home() const { return folder_ / "home"; }
    fs::path config() const { return folder_ / "config"; }

    // Every file gets the same text, the driver list included, so the cases differ only in which
    // files exist, not in what they hold.
    static void place(const fs::path& file) {
        // An output stream creates no folders, and each round of the test starts with home/ and
        // config/ removed.
        fs::create_directories(file.parent_path());
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before a choice is made.
        std::ofstream(file) << "[TAVELON]\nDriver = x\n";
    }

    tavelon::test::TemporaryFolder folder_{"tavelon-odbc-ini"};
};

TEST_F(DataSourceFile, TheFileNamedTheOwnOneOrNone) {
    const fs::path named = folder_ / "named.ini";
    const fs::path underConfig = config() / "tavelon" / "odbc.ini";
    const fs::path underHome = home() / ".config" / "tavelon" / "odbc.ini";
    const struct {
        const char* what;
        std::string odbcIni;
        std::string odbcSysIni;
        std::string xdgConfigHome;
        // The files that exist in this round; those of the round before are removed first.
        std::vector<fs::path> files;
        // The data source file, then the folder that holds odbcinst.ini, not that file itself.
        // Both stay empty when ODBCINI names a file and when no own file is found.
        DataSourceChoice chosen;
        // Not the same as the chosen file: with only underHome placed and XDG_CONFIG_HOME set,
        // nothing is chosen, yet underConfig is shown though it does not exist.
        fs::path shown;
    } cases[] = {
        {"ODBCINI names one: it holds, the own file is never looked at",
         named.string(),
         "",
         config().string(),
         {named, underConfig, underConfig.parent_path() / "odbcinst.ini"},
         {},
         named},
        {"the own file under XDG_CONFIG_HOME, with the driver list beside it",
         "",
         "",
         config().string(),
         {underConfig, underConfig.parent_path() / "odbcinst.ini", underHome},
         {underConfig, underConfig.parent_path()},
         underConfig},
        {"the driver list beside it, but ODBCSYSINI names a folder",
         "",
         "/etc",
         config().string(),
         {underConfig, underConfig.parent_path() / "odbcinst.ini"},
         {underConfig, {}},
         underConfig},
        {"the own file alone",
         "",
         "",
         config().string(),
         {underConfig},
         {underConfig, {}},
         underConfig},
        {"no XDG_CONFIG_HOME: under the home folder",
         "",
         "",
         "",
         {underHome},
         {underHome, {}},
         underHome},
        {"a relative XDG_CONFIG_HOME counts for none",
         "",
         "",
         "config",
         {underHome},
         {underHome, {}},
         underHome},
        {"none: the driver manager's usual files, the own file still the one to tell of",
         "",
         "",
         config().string(),
         {underHome},
         {},
         underConfig},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home());
        fs::remove_all(config());
        // This one lies outside both folders, so removing them leaves it. A file already missing
        // is no error here.
        fs::remove(named);
        for (const fs::path& file : c.files)
            place(file);
        // The four variables must be set before the folder is asked for and live to the end of the
        // round, since ODBCINI and ODBCSYSINI are not handed to the calls below.
        const EnvironmentVariable homeVariable("HOME", home().string());
        const EnvironmentVariable xdg("XDG_CONFIG_HOME", c.xdgConfigHome);
        const EnvironmentVariable odbcIni("ODBCINI", c.odbcIni);
        const EnvironmentVariable odbcSysIni("ODBCSYSINI", c.odbcSysIni);
        // What each start hands in.
        const fs::path folder = tavelon::platform::userConfigPath();
        const DataSourceChoice chosen = tavelon::odbc::dataSourceChoice(folder);
        EXPECT_EQ(chosen.dataSources, c.chosen.dataSources);
        EXPECT_EQ(chosen.drivers, c.chosen.drivers);
        EXPECT_EQ(tavelon::odbc::dataSourceFileShown(folder), c.shown);
    }
}

// A user without a home folder has no own file: the driver manager's usual files hold, and
// there is no file of the program's to tell of.
TEST_F(DataSourceFile, NoConfigurationFolderNoOwnFile) {
    // Keeps a value from the environment the tests run in from deciding the outcome.
    const EnvironmentVariable odbcIni("ODBCINI", "");
    EXPECT_EQ(tavelon::odbc::dataSourceChoice({}), DataSourceChoice{});
    EXPECT_EQ(tavelon::odbc::dataSourceFileShown({}), fs::path());
    // Joining names to an empty path would give a relative one, looked up in the working
    // directory; the result must be empty instead.
    EXPECT_EQ(tavelon::odbc::ownDataSourceFile({}), fs::path());
}

} // namespace
