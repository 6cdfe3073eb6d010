#pragma once

// Internal to the ODBC layer: the only header that includes the ODBC API.

#include "platform/odbc/odbc_error.h"

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <mutex>
#include <vector>

namespace tavelon::odbc::detail {

inline bool succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Every diagnostic record of the handle, in the driver's order.
std::vector<Diagnostic> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// The error of a failed call, from the handle's diagnostic records.
Error diagnose(SQLSMALLINT handleType, SQLHANDLE handle, const char* what);

// Throws the handle's diagnostics unless the result is a success.
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what);

// What a connection shares with the statements made on it. Disconnecting frees the
// statements with the connection; they see `open` false and leave their handles alone. The
// lock is held while a handle is freed and while a statement is cancelled from another
// thread, so a cancel never reaches a freed handle.
struct ConnectionLink {
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool open = false;
    // The server ended the session: still open (its handles are valid) but of no more use.
    bool lost = false;
    // Counts connects, so that a statement of an earlier session stays dead after a reconnect.
    unsigned session = 0;
    // The statement whose call to the driver runs now (an execution, a block fetched), for a
    // cancel from another thread; null between calls.
    SQLHSTMT running = SQL_NULL_HSTMT;
    std::mutex lock;

    // Marks the session lost when the failure of a call in that session says it is over.
    // Callers do not hold the lock.
    void noteFailure(const Error& error, unsigned failedSession);
    // check() on the connection handle, noting the failure.
    void check(SQLRETURN rc, const char* what);
};

// One statement handle, shared by the statement, its cursor and its cancellers.
struct StatementHandle {
    explicit StatementHandle(std::shared_ptr<ConnectionLink> link);
    ~StatementHandle();

    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;

    // The handle for a call; raises the "connection gone" error when it is not usable.
    SQLHSTMT get() const {
        if (!usable())
            throwGone();
        return stmt;
    }
    bool usable() const { return link->open && link->session == session && stmt != SQL_NULL_HSTMT; }
    [[noreturn]] static void throwGone();
    // The statement's diagnostics as an error, and check() on it; a failure that ends the
    // session marks the connection lost.
    Error diagnose(const char* what) const;
    void check(SQLRETURN rc, const char* what) const;

    const std::shared_ptr<ConnectionLink> link;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    unsigned session = 0;
};

// The statement is its connection's running one for the life of a call to the driver.
class RunningCall {
public:
    explicit RunningCall(const StatementHandle& handle)
        : link_(*handle.link) {
        std::lock_guard guard(link_.lock);
        link_.running = handle.stmt;
    }
    ~RunningCall() {
        std::lock_guard guard(link_.lock);
        link_.running = SQL_NULL_HSTMT;
    }
    RunningCall(const RunningCall&) = delete;
    RunningCall& operator=(const RunningCall&) = delete;

private:
    ConnectionLink& link_;
};

} // namespace tavelon::odbc::detail
