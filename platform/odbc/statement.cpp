#include "platform/odbc/statement.h"

#include "platform/odbc/connection.h"
#include "platform/odbc/handles.h"
#include "platform/odbc/parameters.h"

#include <algorithm>
#include <optional>

namespace tavelon::odbc {

using detail::check;
using detail::succeeded;

namespace {

SQLCHAR* text(const std::string& sql) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str()));
}

void setAttribute(SQLHSTMT stmt, SQLINTEGER attribute, SQLULEN value) {
    check(SQLSetStmtAttr(stmt, attribute, reinterpret_cast<SQLPOINTER>(value), SQL_IS_UINTEGER),
          SQL_HANDLE_STMT, stmt, "SQLSetStmtAttr");
}

void setPointer(SQLHSTMT stmt, SQLINTEGER attribute, SQLPOINTER pointer) {
    check(SQLSetStmtAttr(stmt, attribute, pointer, SQL_IS_POINTER), SQL_HANDLE_STMT, stmt,
          "SQLSetStmtAttr");
}

bool inTransaction(SQLHDBC dbc) {
    SQLULEN value = SQL_AUTOCOMMIT_ON;
    return succeeded(
               SQLGetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, &value, SQL_IS_UINTEGER, nullptr)) &&
           value == SQL_AUTOCOMMIT_OFF;
}

// The PostgreSQL driver's own connection attribute (SQL_ATTR_PGOPT_USE_DECLAREFETCH in its
// header): whether a SELECT is read through a cursor on the server (DECLARE and FETCH). A server
// never plans a cursor's statement in parallel.
constexpr SQLINTEGER kDeclareFetch = 65539;

// For its life, a SELECT on the connection is read whole as it runs; then the connection
// reads as it did before. A driver that refuses the attribute is left as it is.
class WholeResultRead {
public:
    explicit WholeResultRead(SQLHDBC dbc)
        : dbc_(dbc) {
        SQLINTEGER value = 0;
        if (succeeded(SQLGetConnectAttr(dbc, kDeclareFetch, &value, SQL_IS_INTEGER, nullptr)) &&
            value != 0 && set(0))
            restore_ = value;
    }
    ~WholeResultRead() {
        if (restore_ != 0)
            set(restore_);
    }
    WholeResultRead(const WholeResultRead&) = delete;
    WholeResultRead& operator=(const WholeResultRead&) = delete;

private:
    bool set(SQLINTEGER value) const {
        return succeeded(SQLSetConnectAttr(dbc_, kDeclareFetch,
                                           reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(value)),
                                           SQL_IS_INTEGER));
    }

    SQLHDBC dbc_;
    SQLINTEGER restore_ = 0;
};

} // namespace

bool Canceller::cancel() const {
    std::shared_ptr<detail::StatementHandle> handle = handle_.lock();
    if (!handle)
        return false;
    std::lock_guard guard(handle->link->lock);
    // Only inside a call to the driver: between calls the driver takes a cancel as closing the
    // statement, under the thread about to run it, whose call then fails with no word why.
    return handle->usable() && handle->link->running == handle->stmt &&
           succeeded(SQLCancel(handle->stmt));
}

Statement::Statement(Connection& connection)
    : handle_(std::make_shared<detail::StatementHandle>(connection.link_))
    , parameters_(std::make_unique<detail::ParameterBuffers>()) {}

Statement::~Statement() = default;

Canceller Statement::canceller() const {
    return Canceller(handle_);
}

void Statement::reset() {
    SQLHSTMT stmt = handle_->get();
    SQLFreeStmt(stmt, SQL_CLOSE);
    SQLFreeStmt(stmt, SQL_UNBIND);
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    affected_ = -1;
    outcome_ = Outcome::Success;
    warnings_.clear();
}

void Statement::setScrollable(bool scrollable) {
    SQLHSTMT stmt = handle_->get();
    setAttribute(stmt, SQL_ATTR_CURSOR_TYPE,
                 scrollable ? SQL_CURSOR_STATIC : SQL_CURSOR_FORWARD_ONLY);
    scrollable_ = scrollable;
}

void Statement::prepare(const std::string& sql) {
    reset();
    SQLHSTMT stmt = handle_->get();
    const detail::RunningCall running(*handle_);
    handle_->check(SQLPrepare(stmt, text(sql), SQL_NTS), "SQLPrepare");
}

std::int64_t Statement::execute(const std::vector<Value>& params) {
    reset();
    SQLHSTMT stmt = handle_->get();
    // The one row is bound where it stands, not copied.
    parameters_->bind(stmt, std::span(&params, 1), 0, 1);
    std::optional<WholeResultRead> whole;
    if (wholeResult_)
        whole.emplace(handle_->link->dbc);
    SQLRETURN rc = SQL_ERROR;
    {
        const detail::RunningCall running(*handle_);
        rc = SQLExecute(stmt);
    }
    return finishExecution(rc, "SQLExecute");
}

std::int64_t Statement::executeDirect(const std::string& sql, const std::vector<Value>& params) {
    reset();
    SQLHSTMT stmt = handle_->get();
    parameters_->bind(stmt, std::span(&params, 1), 0, 1);
    std::optional<WholeResultRead> whole;
    if (wholeResult_)
        whole.emplace(handle_->link->dbc);
    SQLRETURN rc = SQL_ERROR;
    {
        const detail::RunningCall running(*handle_);
        rc = SQLExecDirect(stmt, text(sql), SQL_NTS);
    }
    return finishExecution(rc, "SQLExecDirect");
}

std::int64_t Statement::finishExecution(short rc, const char* what) {
    SQLHSTMT stmt = handle_->get();
    warnings_.clear();
    // An UPDATE or DELETE that matches no row answers SQL_NO_DATA: a success with no rows.
    if (rc == SQL_NO_DATA) {
        outcome_ = Outcome::NoData;
        affected_ = 0;
        return 0;
    }
    handle_->check(rc, what);
    // Read the driver's words before anything else is asked of the handle: any call clears them.
    if (rc == SQL_SUCCESS_WITH_INFO)
        warnings_ = detail::diagnostics(SQL_HANDLE_STMT, stmt);
    outcome_ = rc == SQL_SUCCESS_WITH_INFO ? Outcome::SuccessWithInfo : Outcome::Success;
    SQLLEN count = -1;
    if (!succeeded(SQLRowCount(stmt, &count)))
        count = -1;
    affected_ = count;
    return affected_;
}

std::size_t Statement::executeBatch(const std::vector<std::vector<Value>>& rows,
                                    std::size_t chunkRows) {
    chunkRows = std::max<std::size_t>(chunkRows, 1);
    std::size_t done = 0;
    while (done < rows.size()) {
        const std::size_t count = std::min(chunkRows, rows.size() - done);
        done += runChunk(rows, done, count);
    }
    return done;
}

std::size_t Statement::runChunk(const std::vector<std::vector<Value>>& rows, std::size_t first,
                                std::size_t count) {
    SQLHSTMT stmt = handle_->get();
    SQLFreeStmt(stmt, SQL_CLOSE);
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    std::vector<SQLUSMALLINT> status(count, SQL_PARAM_UNUSED);
    SQLULEN processed = 0;
    setAttribute(stmt, SQL_ATTR_PARAM_BIND_TYPE, SQL_PARAM_BIND_BY_COLUMN);
    setAttribute(stmt, SQL_ATTR_PARAMSET_SIZE, count);
    setPointer(stmt, SQL_ATTR_PARAM_STATUS_PTR, status.data());
    setPointer(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed);
    // Back to one row per execution whatever happens: the arrays die with this call.
    struct SingleRowAgain {
        SQLHSTMT stmt;
        ~SingleRowAgain() {
            SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
            SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
            SQLSetStmtAttr(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
            SQLFreeStmt(stmt, SQL_RESET_PARAMS);
        }
    } again{stmt};

    parameters_->bind(stmt, rows, first, count);
    SQLRETURN rc = SQL_ERROR;
    {
        const detail::RunningCall running(*handle_);
        rc = SQLExecute(stmt);
    }
    if (rc == SQL_NO_DATA || succeeded(rc)) {
        outcome_ = rc == SQL_SUCCESS_WITH_INFO ? Outcome::SuccessWithInfo : Outcome::Success;
        warnings_ = rc == SQL_SUCCESS_WITH_INFO ? detail::diagnostics(SQL_HANDLE_STMT, stmt)
                                                : std::vector<Diagnostic>{};
        affected_ = -1;
        return count;
    }
    const Error cause = handle_->diagnose("SQLExecute");
    // The driver may send rows in groups and mark a whole group failed: the failing row is in
    // the first failed group.
    std::size_t groupStart = count;
    std::size_t groupEnd = count;
    for (std::size_t i = 0; i < count; ++i) {
        if (status[i] == SQL_PARAM_ERROR || status[i] == SQL_PARAM_DIAG_UNAVAILABLE) {
            if (groupStart == count)
                groupStart = i;
            groupEnd = i + 1;
        } else if (groupStart != count) {
            break;
        }
    }
    if (groupStart == count) {
        // No status at all: the row cannot be told, the chunk's first stands for it.
        throw BatchError(cause, first);
    }
    if (groupEnd - groupStart > 1 && inTransaction(handle_->link->dbc)) {
        // Inside a transaction the caller rolls back anyway: run the group's rows one by one
        // to find the one the server refuses. Outside one this would commit rows, so the
        // group's first row is reported.
        for (std::size_t i = groupStart; i < groupEnd; ++i) {
            SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
            SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
            SQLSetStmtAttr(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
            SQLFreeStmt(stmt, SQL_CLOSE);
            SQLFreeStmt(stmt, SQL_RESET_PARAMS);
            detail::ParameterBuffers single;
            single.bind(stmt, rows, first + i, 1);
            const SQLRETURN one = SQLExecute(stmt);
            if (one == SQL_NO_DATA || succeeded(one))
                continue;
            const Error refused = handle_->diagnose("SQLExecute");
            // A server that aborted the whole transaction refuses every later row alike.
            if (refused.sqlstate() == "25P02")
                break;
            throw BatchError(refused, first + i);
        }
    }
    throw BatchError(cause, first + groupStart);
}

bool Statement::hasResultSet() const {
    SQLSMALLINT count = 0;
    return handle_->usable() && succeeded(SQLNumResultCols(handle_->stmt, &count)) && count > 0;
}

bool Statement::nextResult() {
    SQLHSTMT stmt = handle_->get();
    SQLRETURN rc = SQL_ERROR;
    {
        const detail::RunningCall running(*handle_);
        rc = SQLMoreResults(stmt);
    }
    if (rc == SQL_NO_DATA)
        return false;
    handle_->check(rc, "SQLMoreResults");
    SQLLEN count = -1;
    if (!succeeded(SQLRowCount(stmt, &count)))
        count = -1;
    affected_ = count;
    return true;
}

Cursor Statement::cursor(std::size_t blockRows) {
    // The parameters were read at execution; the cursor may outlive their buffers.
    SQLFreeStmt(handle_->get(), SQL_RESET_PARAMS);
    return Cursor(handle_, CursorOptions{std::max<std::size_t>(blockRows, 1), scrollable_});
}

ResultSet Statement::fetchAll() {
    Cursor rows = cursor(kLargeReadBlockRows);
    ResultSet result = ResultSet::readAll(rows);
    rows.close();
    return result;
}

void Statement::catalogTables(const char* schemaPattern, const char* tablePattern,
                              const char* types) {
    reset();
    SQLHSTMT stmt = handle_->get();
    auto arg = [](const char* s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s)); };
    handle_->check(SQLTables(stmt, nullptr, 0, arg(schemaPattern), schemaPattern ? SQL_NTS : 0,
                             arg(tablePattern), tablePattern ? SQL_NTS : 0, arg(types),
                             types ? SQL_NTS : 0),
                   "SQLTables");
}

void Statement::catalogColumns(const char* schemaPattern, const char* tablePattern) {
    reset();
    SQLHSTMT stmt = handle_->get();
    auto arg = [](const char* s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s)); };
    handle_->check(SQLColumns(stmt, nullptr, 0, arg(schemaPattern), schemaPattern ? SQL_NTS : 0,
                              arg(tablePattern), tablePattern ? SQL_NTS : 0, nullptr, 0),
                   "SQLColumns");
}

} // namespace tavelon::odbc
