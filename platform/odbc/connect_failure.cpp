#include "platform/odbc/connect_failure.h"

#include "platform/odbc/session.h"

#include <odbcinst.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace tavelon::odbc {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

struct Sign {
    const char* text; // lower case, as libpq and the server write it
    ConnectFailure reason;
};

// The client library's and the server's own words. The server's come before the client's:
// "connection to server … failed: FATAL: password authentication failed" is a refused login.
constexpr std::array signs{
    Sign{"password authentication failed", ConnectFailure::LoginRefused},
    Sign{"no password supplied", ConnectFailure::LoginRefused},
    Sign{"authentication failed", ConnectFailure::LoginRefused},
    Sign{"is not permitted to log in", ConnectFailure::LoginRefused},
    Sign{"permission denied for database", ConnectFailure::LoginRefused},
    Sign{"role \"", ConnectFailure::LoginRefused},   // … does not exist
    Sign{"database \"", ConnectFailure::NoDatabase}, // … does not exist
    Sign{"invalid port number", ConnectFailure::InvalidPort},
    Sign{"for connection option \"port\"", ConnectFailure::InvalidPort},
    Sign{"root certificate file", ConnectFailure::CertificateNotTrusted},
    Sign{"certificate verify failed", ConnectFailure::CertificateNotTrusted},
    Sign{"could not read root certificate", ConnectFailure::CertificateNotTrusted},
    Sign{"does not match host name", ConnectFailure::CertificateNotTrusted},
    Sign{"server certificate", ConnectFailure::CertificateNotTrusted},
    Sign{"could not translate host name", ConnectFailure::UnknownName},
    Sign{"connection refused", ConnectFailure::NoAnswer},
    Sign{"timeout expired", ConnectFailure::NoAnswer},
    Sign{"timed out", ConnectFailure::NoAnswer},
    Sign{"no route to host", ConnectFailure::NoAnswer},
    Sign{"network is unreachable", ConnectFailure::NoAnswer},
    Sign{"host is down", ConnectFailure::NoAnswer},
    Sign{"server closed the connection unexpectedly", ConnectFailure::NoAnswer},
    Sign{"no such file or directory", ConnectFailure::NoAnswer}, // no socket
    Sign{"could not connect to server", ConnectFailure::NoAnswer},
    // libpq's hint after any failed connect(), whose own reason the system gives in the
    // user's language.
    Sign{"is the server running", ConnectFailure::NoAnswer},
    Sign{"połączenie odrzucone", ConnectFailure::NoAnswer},
    Sign{"przekroczony czas oczekiwania", ConnectFailure::NoAnswer},
    Sign{"brak trasy do hosta", ConnectFailure::NoAnswer},
    Sign{"sieć jest niedostępna", ConnectFailure::NoAnswer},
    Sign{"nie ma takiego pliku ani katalogu", ConnectFailure::NoAnswer},
};

// "does not exist" must follow a role's or database's name for those two.
bool signMatches(const std::string& message, const Sign& sign) {
    const std::size_t at = message.find(sign.text);
    if (at == std::string::npos)
        return false;
    if (sign.reason == ConnectFailure::NoDatabase || std::string_view(sign.text) == "role \"")
        return message.find("does not exist", at) != std::string::npos;
    return true;
}

// One key of a data source's entry in the driver manager's files (user file first), or "".
std::string entryValue(const std::string& dataSource, const char* key) {
    char value[1024] = {};
    SQLGetPrivateProfileString(dataSource.c_str(), key, "", value, sizeof value, "odbc.ini");
    return value;
}

} // namespace

ConnectFailure connectFailure(const std::vector<Diagnostic>& records) {
    // The server refuses a database or host its rules do not list before it looks at the
    // password, under the same state as a wrong password: told apart by its own words.
    for (const Diagnostic& record : records)
        if (lower(record.message).find("no pg_hba.conf entry") != std::string::npos)
            return ConnectFailure::HostRuleRefused;
    for (const Diagnostic& record : records) {
        if (record.sqlstate == kPasswordOpenToOthersState)
            return ConnectFailure::PasswordOpenToOthers;
        if (record.sqlstate == "IM002")
            return ConnectFailure::NoDataSource;
        if (record.sqlstate == "28000" || record.sqlstate == "28P01")
            return ConnectFailure::LoginRefused;
        if (record.sqlstate == "3D000")
            return ConnectFailure::NoDatabase;
        const std::string message = lower(record.message);
        for (const Sign& sign : signs)
            if (signMatches(message, sign))
                return sign.reason;
    }
    return ConnectFailure::Other;
}

std::optional<std::filesystem::path> ignoredPasswordFile() {
    std::filesystem::path file;
    if (const char* named = std::getenv("PGPASSFILE"); named && *named)
        file = named;
    else if (const char* home = std::getenv("HOME"); home && *home)
        file = std::filesystem::path(home) / ".pgpass";
    else
        return std::nullopt;
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        (status.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return std::nullopt;
    return file;
}

bool validPort(std::string_view port) {
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int number = std::stoi(std::string(port));
    return number >= 1 && number <= 65535;
}

std::string withoutUnsafeAdvice(std::string message) {
    // libpq's: "Either provide the file or change sslmode to disable server certificate
    // verification.", in each of its forms: the line that says it goes.
    std::string kept;
    std::size_t from = 0;
    while (from <= message.size()) {
        std::size_t end = message.find('\n', from);
        if (end == std::string::npos)
            end = message.size();
        const std::string line = message.substr(from, end - from);
        if (lower(line).find("disable server certificate verification") == std::string::npos) {
            if (!kept.empty())
                kept += '\n';
            kept += line;
        }
        from = end + 1;
    }
    return kept;
}

std::optional<ServerAddress> dataSourceAddress(const std::string& connectionString) {
    const bool plainName = connectionString.find('=') == std::string::npos;
    const std::string dataSource =
        plainName ? connectionString : connectionAttribute(connectionString, "DSN");
    std::string host;
    std::string port;
    if (!dataSource.empty()) {
        // A data source without a driver is none the driver manager could use.
        if (entryValue(dataSource, "Driver").empty())
            return std::nullopt;
        host = entryValue(dataSource, "Servername");
        port = entryValue(dataSource, "Port");
    } else if (connectionAttribute(connectionString, "Driver").empty()) {
        return std::nullopt;
    }
    if (!plainName) {
        for (const char* key : {"Server", "Servername"})
            if (std::string value = connectionAttribute(connectionString, key); !value.empty())
                host = value;
        if (std::string value = connectionAttribute(connectionString, "Port"); !value.empty())
            port = value;
    }
    if (port.empty())
        port = "5432";
    if (host.empty())
        if (const char* fromEnvironment = std::getenv("PGHOST"))
            host = fromEnvironment;
    ServerAddress address;
    address.port = port;
    if (host.empty() || host.front() == '/')
        address.socket =
            (host.empty() ? std::string("/var/run/postgresql") : host) + "/.s.PGSQL." + port;
    else
        address.host = host;
    return address;
}

} // namespace tavelon::odbc
