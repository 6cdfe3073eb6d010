#include "platform/odbc/data_source_file.h"

#include "platform/paths.h"

#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace tavelon::odbc {

std::filesystem::path ownDataSourceFile() {
    try {
        return platform::userConfigPath() / "odbc.ini";
    } catch (const std::runtime_error&) {
        // No home folder: only the driver manager's system files remain.
        return {};
    }
}

void chooseDataSourceFile() {
    static std::once_flag chosen;
    std::call_once(chosen, [] {
        if (const char* named = std::getenv("ODBCINI"); named && *named)
            return;
        const std::filesystem::path own = ownDataSourceFile();
        std::error_code ec;
        if (own.empty() || !std::filesystem::is_regular_file(own, ec))
            return;
        ::setenv("ODBCINI", own.c_str(), 0);
        // The driver list scripts/run writes beside it, read as scripts/run has it read.
        const std::filesystem::path drivers = own.parent_path() / "odbcinst.ini";
        const char* system = std::getenv("ODBCSYSINI");
        if ((!system || !*system) && std::filesystem::is_regular_file(drivers, ec))
            ::setenv("ODBCSYSINI", own.parent_path().c_str(), 0);
    });
}

std::filesystem::path dataSourceFileShown() {
    if (const char* named = std::getenv("ODBCINI"); named && *named)
        return named;
    return ownDataSourceFile();
}

} // namespace tavelon::odbc
