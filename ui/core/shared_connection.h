#pragma once

// Internal to Database and Query.

#include "platform/odbc/connection.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/session.h"
#include "platform/odbc/value.h"
#include "ui/core/field_type.h"
#include "ui/core/sql_unifier.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace tavelon::ui {

class Database;

namespace detail {

// What a Database shares with the results it made: the lock that serialises every call on the
// connection and every change of a result's state, and the connection itself. Results hold it
// by shared ownership, so a result that outlives its Database finds the connection gone
// instead of a dangling pointer.
struct SharedConnection {
    static constexpr std::size_t historySize = 5;

    std::recursive_mutex lock;
    Database* database = nullptr; // cleared when the Database is destroyed
    std::shared_ptr<odbc::Environment> environment;
    // The owner of the connection: statements reach it through a Use, which connects anew
    // after the server ended the session, unless a transaction was open in it.
    std::unique_ptr<odbc::Session> owner;
    std::unique_ptr<SqlUnifier> unifier;
    std::deque<wxString> errors; // oldest first
    // Why the last statement failed, when the server was the reason (Database::sessionFailure).
    odbc::SessionFailure failure = odbc::SessionFailure::None;
    // Entries recorded since the session began, also those the history has let go.
    std::size_t recorded = 0;
    // Callers hold the lock.
    bool open() const { return database && owner && owner->connected(); }
    // Made by connect(), also when the server has ended its session since.
    bool made() const { return database && owner; }
    int dialect() const { return unifier ? unifier->dialect() : -1; }

    // Each diagnostic record becomes one entry of the history and of the log.
    void reportDiagnostics(const std::vector<odbc::Diagnostic>& records);
    // One entry of our own, for a failure the driver never saw.
    void record(const wxString& entry);
    // A failure of work on the connection, recorded with what it says of the session: None
    // when the session lives, else ending, which the caller knows from where it met the
    // failure (a connect or a new session could not be made: Unreachable; the session ended
    // under a statement or with its transaction: Ended).
    void noteFailure(const odbc::Error& e, odbc::SessionFailure ending);
};

} // namespace detail
} // namespace tavelon::ui
