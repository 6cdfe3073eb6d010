#include "platform/odbc/data_source_file.h"

#include "platform/odbc/session.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string_view>
#include <vector>

namespace tavelon::odbc {

std::filesystem::path ownDataSourceFile(const std::filesystem::path& configurationFolder) {
    // No folder: only the driver manager's system files remain.
    if (configurationFolder.empty())
        return {};
    return configurationFolder / "odbc.ini";
}

DataSourceChoice dataSourceChoice(const std::filesystem::path& configurationFolder) {
    DataSourceChoice choice;
    if (const char* named = std::getenv("ODBCINI"); named && *named)
        return choice;
    const std::filesystem::path own = ownDataSourceFile(configurationFolder);
    std::error_code ec;
    if (own.empty() || !std::filesystem::is_regular_file(own, ec))
        return choice;
    choice.dataSources = own;
    // The driver list scripts/run writes beside it, read as scripts/run has it read.
    const std::filesystem::path drivers = own.parent_path() / "odbcinst.ini";
    const char* system = std::getenv("ODBCSYSINI");
    if ((!system || !*system) && std::filesystem::is_regular_file(drivers, ec))
        choice.drivers = own.parent_path();
    return choice;
}

void chooseDataSourceFile(const std::filesystem::path& configurationFolder) {
    static std::once_flag chosen;
    std::call_once(chosen, [&configurationFolder] {
        const DataSourceChoice choice = dataSourceChoice(configurationFolder);
        if (!choice.dataSources.empty())
            ::setenv("ODBCINI", choice.dataSources.c_str(), 0);
        if (!choice.drivers.empty())
            ::setenv("ODBCSYSINI", choice.drivers.c_str(), 0);
    });
}

std::filesystem::path dataSourceFileShown(const std::filesystem::path& configurationFolder) {
    if (const char* named = std::getenv("ODBCINI"); named && *named)
        return named;
    return ownDataSourceFile(configurationFolder);
}

namespace {

std::string trimmed(std::string_view text) {
    const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && space(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && space(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

bool sameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Whether an entry of a data source gives the driver a password: its own keys, and a password
// among the client library's options the driver passes on (pqopt = "password=…").
bool carriesPassword(const std::string& key, const std::string& value) {
    if (value.empty())
        return false;
    if (sameNoCase(key, "Password") || sameNoCase(key, "PWD"))
        return true;
    if (!sameNoCase(key, "pqopt"))
        return false;
    std::string lower = value;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::size_t at = lower.find("password"); at != std::string::npos;
         at = lower.find("password", at + 1)) {
        // A keyword of its own ("passwordx" or "my_password" are none), its value after "=".
        if (at > 0 && !std::isspace(static_cast<unsigned char>(lower[at - 1])) &&
            lower[at - 1] != '{' && lower[at - 1] != ';')
            continue;
        std::size_t after = at + 8;
        while (after < lower.size() && std::isspace(static_cast<unsigned char>(lower[after])))
            ++after;
        if (after < lower.size() && lower[after] == '=')
            return true;
    }
    return false;
}

enum class Entry { Missing, WithoutPassword, WithPassword };

// What the file says of the data source, read as the driver manager reads its files.
Entry entryIn(const std::filesystem::path& file, const std::string& dataSource) {
    std::ifstream in(file);
    if (!in)
        return Entry::Missing;
    Entry found = Entry::Missing;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        const std::string text = trimmed(line);
        if (text.empty() || text.front() == '#' || text.front() == ';')
            continue;
        if (text.front() == '[') {
            inside = text.back() == ']' && sameNoCase(text.substr(1, text.size() - 2), dataSource);
            if (inside && found == Entry::Missing)
                found = Entry::WithoutPassword;
            continue;
        }
        const std::size_t equals = text.find('=');
        if (!inside || equals == std::string::npos)
            continue;
        const std::string key = trimmed(std::string_view(text).substr(0, equals));
        if (carriesPassword(key, trimmed(std::string_view(text).substr(equals + 1))))
            found = Entry::WithPassword;
    }
    return found;
}

// The driver manager's files in the order it looks a data source up: the user's, then the
// system's.
std::vector<std::filesystem::path> dataSourceFiles() {
    std::vector<std::filesystem::path> files;
    if (const char* named = std::getenv("ODBCINI"); named && *named)
        files.emplace_back(named);
    else if (const char* home = std::getenv("HOME"); home && *home)
        files.push_back(std::filesystem::path(home) / ".odbc.ini");
    const char* system = std::getenv("ODBCSYSINI");
    files.push_back(std::filesystem::path(system && *system ? system : "/etc") / "odbc.ini");
    return files;
}

} // namespace

std::optional<std::filesystem::path> passwordOpenToOthers(const std::string& connectionString) {
    // A password given in the connection string itself is in no file.
    if (!connectionAttribute(connectionString, "PWD").empty() ||
        !connectionAttribute(connectionString, "Password").empty())
        return std::nullopt;
    const std::string dataSource = connectionString.find('=') == std::string::npos
                                       ? connectionString
                                       : connectionAttribute(connectionString, "DSN");
    if (dataSource.empty())
        return std::nullopt;
    for (const std::filesystem::path& file : dataSourceFiles()) {
        const Entry entry = entryIn(file, dataSource);
        if (entry == Entry::Missing)
            continue;
        struct stat status {};
        if (entry == Entry::WithPassword && ::stat(file.c_str(), &status) == 0 &&
            (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
            return file;
        // The first file that defines the data source is the one the driver manager uses.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace tavelon::odbc
