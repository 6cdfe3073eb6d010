#pragma once

// Where the driver manager reads the data sources from. A workstation keeps the data source
// TAVELON in the user's own file, ~/.config/tavelon/odbc.ini (under $XDG_CONFIG_HOME when that
// is set): the program points the driver manager at it however it was started, unless ODBCINI
// names another file. Without either, the driver manager's usual files (~/.odbc.ini,
// /etc/odbc.ini) hold.

#include <filesystem>

namespace tavelon::odbc {

// The user's own data source file, whether or not it is there.
std::filesystem::path ownDataSourceFile();

// Sets ODBCINI to the own file when ODBCINI is not set and the file is there, and ODBCSYSINI to
// its folder when that is not set either and holds an odbcinst.ini (scripts/run writes one).
// Once per process, before the first environment is made (the driver manager reads its files
// once); every later call does nothing.
void chooseDataSourceFile();

// The file the data sources are looked for in, as a user should be told: the one ODBCINI names,
// else the own file.
std::filesystem::path dataSourceFileShown();

} // namespace tavelon::odbc
