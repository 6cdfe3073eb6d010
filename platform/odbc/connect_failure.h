#pragma once

// Why a connection could not be made, told apart from the driver's diagnostics, and where the
// data source points: what a failed start tells the user.

#include "platform/odbc/odbc_error.h"

#include <optional>
#include <string>
#include <vector>

namespace tavelon::odbc {

enum class ConnectFailure {
    LoginRefused,          // the user name or the password
    HostRuleRefused,       // no line of the server's pg_hba.conf admits this user to this
                           // database from this host
    CertificateNotTrusted, // no CA certificate to check it with, or it does not check out
    NoAnswer,              // port closed, no route, time-out, no socket
    UnknownName,           // the server's name does not resolve
    NoDatabase,            // the database the data source names is not on the server
    NoDataSource,          // the driver manager knows no data source of that name
    Other,
};

// The reason the records of a failed connect give; the first record that tells wins.
ConnectFailure connectFailure(const std::vector<Diagnostic>& records);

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
