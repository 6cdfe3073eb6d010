#pragma once

// Why a connection could not be made, told apart from the driver's diagnostics, and where the
// data source points: what a failed start tells the user.

#include "platform/odbc/odbc_error.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::odbc {

// The state of the program's own refusal of a data source whose password others can read
// (class 28, invalid authorization, with a subclass of the program's own).
inline constexpr const char* kPasswordOpenToOthersState = "28T01";

enum class ConnectFailure {
    PasswordOpenToOthers,  // the data source file with the password is readable by others
    LoginRefused,          // the user name or the password
    HostRuleRefused,       // no line of the server's pg_hba.conf admits this user to this
                           // database from this host
    InvalidPort,           // the data source's port is no port number (1 to 65535)
    CertificateNotTrusted, // no CA certificate to check it with, or it does not check out
    NoAnswer,              // port closed, no route, time-out, no socket
    UnknownName,           // the server's name does not resolve
    NoDatabase,            // the database the data source names is not on the server
    NoDataSource,          // the driver manager knows no data source of that name
    Other,
};

// The reason the records of a failed connect give; the first record that tells wins.
ConnectFailure connectFailure(const std::vector<Diagnostic>& records);

// The client library's password file (PGPASSFILE, else ~/.pgpass) when it is there but was
// ignored for being open to others (any group or other permission, as the library checks).
std::optional<std::filesystem::path> ignoredPasswordFile();

// Whether the text is a port number, 1 to 65535.
bool validPort(std::string_view port);

// The driver's words for the user, without its advice to turn the check of the server's
// certificate off, which the program never gives.
std::string withoutUnsafeAdvice(std::string message);

// Where a PostgreSQL data source connects: a host and port, or a Unix socket.
struct ServerAddress {
    std::string host; // empty for a socket
    std::string port;
    std::string socket; // the socket file, for a local server
};

// The address of a data source name or connection string, as its attributes and the data
// source's entry in the driver manager's files give it; nothing for a data source the driver
// manager does not know. Only the address is read: no user name or password.
std::optional<ServerAddress> dataSourceAddress(const std::string& connectionString);

} // namespace tavelon::odbc
