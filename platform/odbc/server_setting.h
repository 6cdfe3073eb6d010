#pragma once

// One setting of the server's session changed for a while and put back after, so that one
// statement is planned or run differently without touching the rest of the session.

#include "platform/odbc/connection.h"

#include <functional>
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

} // namespace tavelon::odbc
