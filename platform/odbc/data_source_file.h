#pragma once

// Where the driver manager reads the data sources from. A workstation keeps the data source
// TAVELON in the user's own file, odbc.ini in the program's configuration folder
// (~/.config/tavelon, or under $XDG_CONFIG_HOME: platform::userConfigPath, which each start
// hands in): the program points the driver manager at it however it was started, unless
// ODBCINI names another file. Without either, the driver manager's usual files (~/.odbc.ini,
// /etc/odbc.ini) hold.

#include <filesystem>
#include <optional>
#include <string>

namespace tavelon::odbc {

// The user's own data source file in the configuration folder, whether or not it is there;
// none without a folder (a user without a home folder).
std::filesystem::path ownDataSourceFile(const std::filesystem::path& configurationFolder);

// What chooseDataSourceFile sets, each empty where the variable is left as it is: ODBCINI to
// the own file when ODBCINI is not set and the file is there, and ODBCSYSINI to its folder when
// that is not set either and holds an odbcinst.ini (scripts/run writes one).
struct DataSourceChoice {
    std::filesystem::path dataSources;
    std::filesystem::path drivers;

    bool operator==(const DataSourceChoice&) const = default;
};
DataSourceChoice dataSourceChoice(const std::filesystem::path& configurationFolder);

// Sets the variables as dataSourceChoice says. Once per process, by each start before the
// first environment is made (the driver manager reads its files once); every later call does
// nothing.
void chooseDataSourceFile(const std::filesystem::path& configurationFolder);

// The file the data sources are looked for in, as a user should be told: the one ODBCINI names,
// else the own file.
std::filesystem::path dataSourceFileShown(const std::filesystem::path& configurationFolder);

// A file the driver manager reads the data source's password from (the user's data source
// file, else the system's) while others may read it too (any group or other permission, as
// the client library refuses ~/.pgpass); nothing when the password is kept private or is in no
// file. The data source by name, or a connection string naming it.
std::optional<std::filesystem::path> passwordOpenToOthers(const std::string& connectionString);

} // namespace tavelon::odbc
