#pragma once

// One setting of the server's session changed for a while and put back after, so that one
// statement is planned or run differently without touching the rest of the session.

#include "platform/odbc/connection.h"

#include <functional>
#include <optional>
#include <string>

namespace tavelon::odbc {

// While it lives, the session's setting has the value given (PostgreSQL's set_config); the
// value the session had is put back when it ends. The constructor raises odbc::Error when the
// setting cannot be read or set. A failure to put it back is handed to the note given (the
// session is gone with its setting then, or its next statement fails by itself).
class ScopedServerSetting {
public:
    using FailureNote = std::function<void(const Error&)>;

    ScopedServerSetting(Connection& connection, std::string name, const std::string& value,
                        FailureNote note = {});
    ~ScopedServerSetting();
    ScopedServerSetting(const ScopedServerSetting&) = delete;
    ScopedServerSetting& operator=(const ScopedServerSetting&) = delete;

private:
    Connection& connection_;
    std::string name_;
    std::string previous_;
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
    std::optional<ScopedServerSetting> planned_;
    std::optional<ScopedServerSetting> compiled_;
};

} // namespace tavelon::odbc
