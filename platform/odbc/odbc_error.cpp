/*
 * Turns the driver's diagnostic records into Error objects and decides from their SQLSTATEs
 * whether a session is over. A failed call goes through check, diagnose and diagnostics, and the
 * records are filtered for showing when the Error is built from them. Calls on a connection or
 * statement handle also pass the error to noteFailure, which marks the shared link lost under its
 * lock. Statement handles take that same lock while they are allocated and freed.
 */
#include "platform/odbc/odbc_error.h"

#include "platform/logged_statement.h"
#include "platform/odbc/handles.h"

#include <algorithm>

namespace tavelon::odbc {

namespace {

std::string joinedMessages(const std::vector<Diagnostic>& records) {
    std::string messages;
    for (const Diagnostic& record : records) {
        if (!messages.empty())
            messages += "\n";
        messages += record.message;
    }
    return messages;
}

// The records as they may be shown and logged: a detail that may echo a password left out.
std::vector<Diagnostic> shownRecords(std::vector<Diagnostic> records) {
    // Joined before any record is rewritten, so each message is filtered against the unfiltered
    // text of them all.
    const std::string whole = joinedMessages(records);
    for (Diagnostic& record : records)
        record.message = platform::serverMessageForShow(record.message, whole);
    return records;
}

} // namespace

Error::Error(std::string sqlstate, int nativeCode, std::string driverMessage)
    : Error(std::vector<Diagnostic>{{std::move(sqlstate), nativeCode, std::move(driverMessage)}}) {}

Error::Error(std::vector<Diagnostic> records)
    : Error(shownRecords(std::move(records)), 0) {}

// The unnamed int only tells this constructor from the one above, which filters the records first;
// here they are taken as they come. No records give "HY000", native code 0 and an empty message.
// Members are initialised in the order the class declares them, so records_, which moves the
// vector away, must stay declared after those that read it.
Error::Error(std::vector<Diagnostic> records, int)
    : std::runtime_error("[" + (records.empty() ? std::string("HY000") : records[0].sqlstate) +
                         "] " + joinedMessages(records))
    , sqlstate_(records.empty() ? "HY000" : records[0].sqlstate)
    , native_(records.empty() ? 0 : records[0].nativeCode)
    , message_(joinedMessages(records))
    , records_(std::move(records)) {}

SessionFailure sessionFailureOf(std::string_view sqlstate) {
    // Tested before the "08" prefix, which would otherwise report it as Ended. "08S01" and "57P01"
    // give Ended, while "57014" gives None.
    if (sqlstate == "08001")
        return SessionFailure::Unreachable;
    if (sqlstate.starts_with("08") || sqlstate.starts_with("57P") || sqlstate == "25P03")
        return SessionFailure::Ended;
    return SessionFailure::None;
}

SessionFailure Error::sessionFailure() const {
    // The first record with a verdict decides: "HY000" followed by "08S01" gives Ended.
    for (const Diagnostic& record : records_)
        if (const SessionFailure kind = sessionFailureOf(record.sqlstate);
            kind != SessionFailure::None)
            return kind;
    return SessionFailure::None;
}

BatchError::BatchError(const Error& cause, std::size_t row)
    : Error([&] {
        std::vector<Diagnostic> records = cause.records();
        if (records.empty())
            records.push_back({"HY000", 0, "the batch failed"});
        // Only the first message gains the row, as in "parameter row 3: ..."; the SQLSTATEs stay,
        // so sessionFailure() answers as it does for the cause.
        records[0].message = "parameter row " + std::to_string(row) + ": " + records[0].message;
        return records;
    }())
    , row_(row) {}

Error connectionGone() {
    return Error("08003", 0, "the connection is closed");
}

Error connectionLost() {
    return Error("08S01", 0, "the connection to the server was lost");
}

namespace detail {

std::vector<Diagnostic> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::vector<Diagnostic> records;
    if (handle == SQL_NULL_HANDLE)
        return records;
    for (SQLSMALLINT record = 1;; ++record) {
        // One call per record with a roomy buffer: asking for the length first makes some
        // drivers hand out the message again as an empty record of its own.
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        std::string text(4096, '\0');
        if (!succeeded(SQLGetDiagRec(handleType, handle, record, state, &native,
                                     reinterpret_cast<SQLCHAR*>(text.data()),
                                     static_cast<SQLSMALLINT>(text.size()), &length)))
            break;
        // The length reported is that of the whole message, even when the buffer cut it short:
        // 5000 becomes 4095, leaving out the terminator, and a negative length becomes 0.
        text.resize(std::min<std::size_t>(
            static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), text.size() - 1));
        text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        records.push_back({reinterpret_cast<const char*>(state), static_cast<int>(native), text});
    }
    return records;
}

Error diagnose(SQLSMALLINT handleType, SQLHANDLE handle, const char* what) {
    std::vector<Diagnostic> records = diagnostics(handleType, handle);
    // A driver may fail without a record; keep the call's name so the error still says where.
    if (records.empty())
        records.push_back({"HY000", 0, std::string(what) + " failed without diagnostics"});
    return Error(std::move(records));
}

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what) {
    if (!succeeded(rc))
        throw diagnose(handleType, handle, what);
}

void ConnectionLink::noteFailure(const Error& error, unsigned failedSession) {
    if (!error.connectionEnded())
        return;
    // The mutex is not recursive, so a caller already holding it would deadlock here.
    std::lock_guard guard(lock);
    // A statement of an earlier session says nothing about the current one.
    if (open && session == failedSession)
        lost = true;
}

void ConnectionLink::check(SQLRETURN rc, const char* what) {
    if (succeeded(rc))
        return;
    Error error = diagnose(SQL_HANDLE_DBC, dbc, what);
    noteFailure(error, session);
    throw error;
}

StatementHandle::StatementHandle(std::shared_ptr<ConnectionLink> connection)
    : link(std::move(connection)) {
    // Held from the test of open through the allocation, so the link cannot be closed under this
    // lock in between.
    std::lock_guard guard(link->lock);
    if (!link->open)
        throw connectionGone();
    if (link->lost)
        throw connectionLost();
    // The free function rather than link->check(), whose noteFailure would lock the mutex already
    // held here.
    detail::check(SQLAllocHandle(SQL_HANDLE_STMT, link->dbc, &stmt), SQL_HANDLE_DBC, link->dbc,
                  "SQLAllocHandle");
    session = link->session;
}

StatementHandle::~StatementHandle() {
    // The guard is released at the end of this body, before the link member, so the mutex outlives
    // it even when this is the last owner.
    std::lock_guard guard(link->lock);
    // Without the connection the driver manager has freed the statement with it.
    if (usable())
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

void StatementHandle::throwGone() {
    throw connectionGone();
}

Error StatementHandle::diagnose(const char* what) const {
    // Qualified because the member of the same name hides the free function. The lock is taken
    // only afterwards, inside noteFailure.
    Error error = detail::diagnose(SQL_HANDLE_STMT, stmt, what);
    link->noteFailure(error, session);
    return error;
}

void StatementHandle::check(SQLRETURN rc, const char* what) const {
    if (!succeeded(rc))
        throw diagnose(what);
}

} // namespace detail
} // namespace tavelon::odbc
