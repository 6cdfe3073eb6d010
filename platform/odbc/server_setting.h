#pragma once

// One setting of the server's session changed for a while and put back after, so that one
// statement is planned or run differently without touching the rest of the session.

#include "platform/odbc/connection.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavelon::odbc {

// While it lives, the session's settings have the values given (PostgreSQL's set_config); the
// values the session had are put back when it ends. All are read and set in one statement and
// put back in another, each read whole: one round trip each way, whatever their number. The
// constructor raises odbc::Error when a setting cannot be read or set, and then sets none. A
// failure to put them back is handed to the note given (the session is gone with its settings
// then, or its next statement fails by itself).
class ScopedServerSetting {
public:
    using FailureNote = std::function<void(const Error&)>;
    // A setting's name and the value it takes.
    using Values = std::vector<std::pair<std::string, std::string>>;

    ScopedServerSetting(Connection& connection, std::string name, const std::string& value,
                        FailureNote note = {});
    ScopedServerSetting(Connection& connection, const Values& values, FailureNote note = {});
    ~ScopedServerSetting();
    ScopedServerSetting(const ScopedServerSetting&) = delete;
    ScopedServerSetting& operator=(const ScopedServerSetting&) = delete;

private:
    Connection& connection_;
    // Each setting's name and the value it had.
    Values previous_;
    FailureNote note_;
};

// While it lives, on PostgreSQL, the session is set for a read of every row of a large result:
// the driver reads through a cursor, which the server otherwise plans for its first tenth, and
// compiling the read's expressions takes longer than it saves. The session's own values are put
// back when it ends; nothing changes on another server.
class WholeReadSettings {
public:
    explicit WholeReadSettings(Connection& connection,
                               const ScopedServerSetting::FailureNote& note = {});

private:
    std::optional<ScopedServerSetting> settings_;
};

} // namespace tavelon::odbc
