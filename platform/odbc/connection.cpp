#include "platform/odbc/connection.h"

#include "platform/odbc/connect_failure.h"
#include "platform/odbc/data_source_file.h"
#include "platform/odbc/handles.h"
#include "platform/odbc/statement.h"

#include <algorithm>
#include <cctype>

namespace tavelon::odbc {

using detail::check;
using detail::succeeded;

namespace {

bool containsNoCase(const std::string& text, const std::string& part) {
    auto lower = [](std::string s) {
        for (auto& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    return lower(text).find(lower(part)) != std::string::npos;
}

// A server that takes the connection but never answers (hung, or behind a network that
// swallows the packets) is given up after this long, so that an action tells the user at once.
constexpr SQLULEN loginTimeoutSeconds = 5;

} // namespace

Connection::Connection(std::shared_ptr<Environment> env)
    : env_(std::move(env))
    , link_(std::make_shared<detail::ConnectionLink>()) {
    const SQLHENV henv = static_cast<SQLHENV>(env_->env_);
    check(SQLAllocHandle(SQL_HANDLE_DBC, henv, &link_->dbc), SQL_HANDLE_ENV, henv,
          "SQLAllocHandle");
    // Never the ODBC cursor library: it breaks scrolling with the real drivers, which scroll
    // by themselves.
    SQLSetConnectAttr(link_->dbc, SQL_ATTR_ODBC_CURSORS,
                      reinterpret_cast<SQLPOINTER>(SQL_CUR_USE_DRIVER), SQL_IS_UINTEGER);
}

Connection::~Connection() {
    if (link_->open) {
        // Work left open is not committed by closing: roll it back explicitly.
        SQLEndTran(SQL_HANDLE_DBC, link_->dbc, SQL_ROLLBACK);
        std::lock_guard guard(link_->lock);
        link_->open = false;
        SQLDisconnect(link_->dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, link_->dbc);
    link_->dbc = SQL_NULL_HDBC;
}

void Connection::connect(const std::string& connectionString) {
    if (link_->open)
        disconnect();
    // A password others can read is theirs too: not used until the file is the user's alone.
    if (const auto exposed = passwordOpenToOthers(connectionString))
        throw Error(kPasswordOpenToOthersState, 0,
                    "the data source file " + exposed->string() +
                        " holds the password and other users can read it");
    // The driver's logs off whatever its configuration says (Debian's odbcinst.ini turns the
    // communication log on): they would write every statement into a file others may read in
    // /tmp. The last value of a key is the one the driver takes.
    std::string in = (connectionString.find('=') == std::string::npos ? "DSN=" + connectionString
                                                                      : connectionString) +
                     ";CommLog=0;Debug=0";
    check(SQLSetConnectAttr(link_->dbc, SQL_ATTR_LOGIN_TIMEOUT,
                            reinterpret_cast<SQLPOINTER>(loginTimeoutSeconds), 0),
          SQL_HANDLE_DBC, link_->dbc, "SQLSetConnectAttr(SQL_ATTR_LOGIN_TIMEOUT)");
    SQLCHAR out[2048];
    SQLSMALLINT outLength = 0;
    SQLRETURN rc = SQLDriverConnect(link_->dbc, nullptr, reinterpret_cast<SQLCHAR*>(in.data()),
                                    SQL_NTS, out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
    // The completed string may hold the password: wipe it at once, and the one we built.
    std::fill(std::begin(out), std::end(out), SQLCHAR{0});
    std::fill(in.begin(), in.end(), '\0');
    check(rc, SQL_HANDLE_DBC, link_->dbc, "SQLDriverConnect");
    {
        std::lock_guard guard(link_->lock);
        link_->open = true;
        link_->lost = false;
        ++link_->session;
    }
    schema_.reset();
    try {
        keepBackslashesLiteral();
    } catch (...) {
        try {
            disconnect();
        } catch (const Error&) {
            // Refused either way; the reason below is the one that counts.
        }
        throw;
    }
}

void Connection::keepBackslashesLiteral() {
    if (!containsNoCase(dbmsName(), "PostgreSQL"))
        return;
    // Texts are quoted by doubling "'" only: with standard_conforming_strings off, a
    // backslash would end a literal early. A database or role setting may turn it off, so
    // every session turns it on, and one where it stays off is not used.
    std::vector<Diagnostic> why;
    try {
        // One row, read whole as it runs: no cursor on the server to close afterwards. The
        // session's schema comes in the same round trip, for the catalogue reads to come.
        Statement statement(*this);
        statement.setWholeResult(true);
        statement.executeDirect(
            "SELECT pg_catalog.set_config('standard_conforming_strings', 'on', false), "
            "current_schema()");
        const ResultSet rs = statement.fetchAll();
        if (rs.rowCount() == 1 && rs.at(0, 0).toString() == "on") {
            schema_ = rs.at(0, 1).toString();
            return;
        }
    } catch (const Error& e) {
        why = e.records();
    }
    why.insert(why.begin(), {"08004", 0,
                             "the server did not accept standard_conforming_strings = on, "
                             "without which quoted texts are not safe"});
    throw Error(std::move(why));
}

void Connection::disconnect() {
    if (!link_->open)
        return;
    SQLEndTran(SQL_HANDLE_DBC, link_->dbc, SQL_ROLLBACK);
    std::lock_guard guard(link_->lock);
    const bool lost = link_->lost;
    link_->open = false;
    link_->lost = false;
    schema_.reset();
    // The driver manager frees the statements with the connection. Leaving a lost session
    // cannot fail in any way that matters.
    const SQLRETURN rc = SQLDisconnect(link_->dbc);
    if (!lost)
        check(rc, SQL_HANDLE_DBC, link_->dbc, "SQLDisconnect");
}

bool Connection::connected() const {
    return link_->open && !link_->lost;
}

std::string Connection::info(unsigned short infoType) const {
    char buffer[512] = {};
    SQLSMALLINT length = 0;
    check(SQLGetInfo(link_->dbc, infoType, buffer, sizeof buffer, &length), SQL_HANDLE_DBC,
          link_->dbc, "SQLGetInfo");
    return buffer;
}

std::string Connection::dbmsName() const {
    return info(SQL_DBMS_NAME);
}
std::string Connection::dbmsVersion() const {
    return info(SQL_DBMS_VER);
}
std::string Connection::driverName() const {
    return info(SQL_DRIVER_NAME);
}
std::string Connection::driverVersion() const {
    return info(SQL_DRIVER_VER);
}
std::string Connection::searchPatternEscape() const {
    return info(SQL_SEARCH_PATTERN_ESCAPE);
}

bool Connection::usesCursorLibrary() const {
    SQLULEN value = SQL_CUR_USE_DRIVER;
    check(SQLGetConnectAttr(link_->dbc, SQL_ATTR_ODBC_CURSORS, &value, SQL_IS_UINTEGER, nullptr),
          SQL_HANDLE_DBC, link_->dbc, "SQLGetConnectAttr");
    return value != SQL_CUR_USE_DRIVER;
}

void Connection::setAutoCommit(bool on) {
    // Switching it on commits an open transaction: the server may be asked.
    link_->check(
        SQLSetConnectAttr(link_->dbc, SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF),
                          SQL_IS_UINTEGER),
        "SQLSetConnectAttr");
}

bool Connection::autoCommit() const {
    SQLULEN value = SQL_AUTOCOMMIT_ON;
    check(SQLGetConnectAttr(link_->dbc, SQL_ATTR_AUTOCOMMIT, &value, SQL_IS_UINTEGER, nullptr),
          SQL_HANDLE_DBC, link_->dbc, "SQLGetConnectAttr");
    return value == SQL_AUTOCOMMIT_ON;
}

void Connection::commit() {
    // The driver answers a commit on a lost session with success, as if the transaction had
    // been kept.
    if (link_->lost)
        throw Error("08S01", 0,
                    "the connection to the server was lost; the transaction cannot be committed");
    link_->check(SQLEndTran(SQL_HANDLE_DBC, link_->dbc, SQL_COMMIT), "SQLEndTran");
}

void Connection::rollback() {
    if (link_->lost)
        throw connectionLost();
    link_->check(SQLEndTran(SQL_HANDLE_DBC, link_->dbc, SQL_ROLLBACK), "SQLEndTran");
}

void Connection::setIsolation(Isolation level) {
    SQLULEN value = SQL_TXN_READ_COMMITTED;
    switch (level) {
    case Isolation::ReadUncommitted:
        value = SQL_TXN_READ_UNCOMMITTED;
        break;
    case Isolation::ReadCommitted:
        value = SQL_TXN_READ_COMMITTED;
        break;
    case Isolation::RepeatableRead:
        value = SQL_TXN_REPEATABLE_READ;
        break;
    case Isolation::Serializable:
        value = SQL_TXN_SERIALIZABLE;
        break;
    }
    check(SQLSetConnectAttr(link_->dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(value),
                            SQL_IS_UINTEGER),
          SQL_HANDLE_DBC, link_->dbc, "SQLSetConnectAttr");
}

Isolation Connection::isolation() const {
    SQLULEN value = SQL_TXN_READ_COMMITTED;
    check(SQLGetConnectAttr(link_->dbc, SQL_ATTR_TXN_ISOLATION, &value, SQL_IS_UINTEGER, nullptr),
          SQL_HANDLE_DBC, link_->dbc, "SQLGetConnectAttr");
    switch (value) {
    case SQL_TXN_READ_UNCOMMITTED:
        return Isolation::ReadUncommitted;
    case SQL_TXN_REPEATABLE_READ:
        return Isolation::RepeatableRead;
    case SQL_TXN_SERIALIZABLE:
        return Isolation::Serializable;
    default:
        return Isolation::ReadCommitted;
    }
}

bool RunningCanceller::cancel() const {
    const std::shared_ptr<detail::ConnectionLink> link = link_.lock();
    if (!link)
        return false;
    // Under the lock the running call's statement cannot be freed, nor its call end unseen.
    std::lock_guard guard(link->lock);
    return link->open && link->running != SQL_NULL_HSTMT &&
           detail::succeeded(SQLCancel(link->running));
}

std::vector<Diagnostic> Connection::lastDiagnostics() const {
    return detail::diagnostics(SQL_HANDLE_DBC, link_->dbc);
}

std::int64_t Connection::execute(const std::string& sql, const std::vector<Value>& params) {
    Statement statement(*this);
    return statement.executeDirect(sql, params);
}

std::int64_t Connection::executeWhole(const std::string& sql) {
    Statement statement(*this);
    statement.setWholeResult(true);
    return statement.executeDirect(sql);
}

ResultSet Connection::query(const std::string& sql, const std::vector<Value>& params) {
    Statement statement(*this);
    statement.executeDirect(sql, params);
    return statement.fetchAll();
}

ResultSet Connection::queryWhole(const std::string& sql, const std::vector<Value>& params) {
    Statement statement(*this);
    statement.setWholeResult(true);
    statement.executeDirect(sql, params);
    return statement.fetchAll();
}

Cursor Connection::openCursor(const std::string& sql, const std::vector<Value>& params,
                              CursorOptions options) {
    Statement statement(*this);
    statement.setScrollable(options.scrollable);
    statement.executeDirect(sql, params);
    return statement.cursor(options.blockRows);
}

std::string Connection::escapePattern(const std::string& name) const {
    std::string escape = searchPatternEscape();
    if (escape.empty())
        return name;
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        if (name.compare(i, escape.size(), escape) == 0) {
            out += escape + escape;
            i += escape.size();
            continue;
        }
        if (name[i] == '_' || name[i] == '%')
            out += escape;
        out += name[i++];
    }
    return out;
}

std::string Connection::currentSchema() {
    if (schema_)
        return *schema_;
    std::string dbms = dbmsName();
    std::string sql;
    if (containsNoCase(dbms, "PostgreSQL"))
        sql = "SELECT current_schema()";
    else if (containsNoCase(dbms, "SQL Server"))
        sql = "SELECT SCHEMA_NAME()";
    else if (containsNoCase(dbms, "Oracle"))
        sql = "SELECT SYS_CONTEXT('USERENV','CURRENT_SCHEMA') FROM DUAL";
    std::string schema;
    if (!sql.empty()) {
        // One row, read whole as it runs.
        Statement statement(*this);
        statement.setWholeResult(true);
        statement.executeDirect(sql);
        const ResultSet rs = statement.fetchAll();
        if (!rs.empty())
            schema = rs.at(0, 0).toString();
    }
    schema_ = schema;
    return schema;
}

std::vector<std::string> Connection::tables(const std::string& types) {
    std::string schema = currentSchema();
    std::string schemaPattern = escapePattern(schema);
    Statement statement(*this);
    statement.catalogTables(schema.empty() ? nullptr : schemaPattern.c_str(), "%", types.c_str());
    ResultSet rs = statement.fetchAll();
    std::vector<std::string> names;
    for (std::size_t r = 0; r < rs.rowCount(); ++r)
        names.push_back(rs.at(r, 2).toString());
    return names;
}

namespace {

// A row of the driver's answer to SQLColumns; readBefore counts the table's columns read so
// far, the position when the driver's own is not the table's (see columnsOfEveryTable).
ColumnInfo columnInfoAt(const ResultSet& rs, std::size_t r, std::size_t readBefore,
                        bool driversPosition) {
    ColumnInfo c;
    c.name = rs.at(r, 3).toString();
    c.sqlType = std::stoi(rs.at(r, 4).toString());
    c.typeName = rs.at(r, 5).toString();
    c.size = rs.at(r, 6).isNull() ? 0 : std::stoll(rs.at(r, 6).toString());
    c.decimals = rs.at(r, 8).isNull() ? 0 : std::stoi(rs.at(r, 8).toString());
    c.nullable = rs.at(r, 10).toString() != "0";
    c.position = driversPosition && rs.columnCount() > 16 && !rs.isNull(r, 16)
                     ? std::stoi(rs.at(r, 16).toString())
                     : static_cast<int>(readBefore + 1);
    return c;
}

} // namespace

std::vector<ColumnInfo> Connection::columns(const std::string& table) {
    std::string schema = currentSchema();
    std::string schemaPattern = escapePattern(schema);
    std::string tablePattern = escapePattern(table);
    Statement statement(*this);
    statement.catalogColumns(schema.empty() ? nullptr : schemaPattern.c_str(),
                             tablePattern.c_str());
    ResultSet rs = statement.fetchAll();
    std::vector<ColumnInfo> result;
    for (std::size_t r = 0; r < rs.rowCount(); ++r) {
        // A driver that ignores the escape still cannot hand us another table's columns.
        if (rs.at(r, 2).toString() != table)
            continue;
        if (!schema.empty() && rs.at(r, 1).toString() != schema)
            continue;
        result.push_back(columnInfoAt(rs, r, result.size(), true));
    }
    return result;
}

std::map<std::string, std::vector<ColumnInfo>> Connection::columnsOfEveryTable() {
    std::string schema = currentSchema();
    std::string schemaPattern = escapePattern(schema);
    Statement statement(*this);
    statement.catalogColumns(schema.empty() ? nullptr : schemaPattern.c_str(), "%");
    ResultSet rs = statement.fetchAll();
    std::map<std::string, std::vector<ColumnInfo>> result;
    for (std::size_t r = 0; r < rs.rowCount(); ++r) {
        if (!schema.empty() && rs.at(r, 1).toString() != schema)
            continue;
        // The PostgreSQL driver numbers the ordinal position through its whole answer: each
        // table's own order is the order its columns come in.
        std::vector<ColumnInfo>& table = result[rs.at(r, 2).toString()];
        table.push_back(columnInfoAt(rs, r, table.size(), false));
    }
    return result;
}

Transaction::Transaction(Connection& connection)
    : connection_(connection)
    , wasAutoCommit_(connection.autoCommit()) {
    if (wasAutoCommit_)
        connection_.setAutoCommit(false);
}

Transaction::~Transaction() {
    if (open_) {
        try {
            finish(false);
        } catch (...) {
            // A destructor must not throw; the server rolls back a broken connection anyway.
        }
    }
}

void Transaction::commit() {
    finish(true);
}
void Transaction::rollback() {
    finish(false);
}

void Transaction::finish(bool commit) {
    if (!open_)
        return;
    open_ = false;
    try {
        if (commit)
            connection_.commit();
        else
            connection_.rollback();
    } catch (...) {
        if (commit) {
            try {
                connection_.rollback();
            } catch (...) {
            }
        }
        if (wasAutoCommit_)
            connection_.setAutoCommit(true);
        throw;
    }
    if (wasAutoCommit_)
        connection_.setAutoCommit(true);
}

} // namespace tavelon::odbc
