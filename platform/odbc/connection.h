#pragma once

#include "platform/odbc/cursor.h"
#include "platform/odbc/environment.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/result_set.h"
#include "platform/odbc/value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavelon::odbc {

namespace detail {
struct ConnectionLink;
}

enum class Isolation { ReadUncommitted, ReadCommitted, RepeatableRead, Serializable };

struct ColumnInfo {
    std::string name;
    int sqlType = 0;      // the ODBC SQL type code
    std::string typeName; // as the driver names it ("int4", "varchar", …)
    std::int64_t size = 0;
    int decimals = 0;
    bool nullable = true;
    int position = 0; // 1-based
};

// Cancels, from another thread, the statement of a connection that is in a call to the driver
// now (running, or a block of its rows being fetched); does nothing between calls and once the
// connection is gone. The call cancelled fails with the driver's error.
class RunningCanceller {
public:
    RunningCanceller() = default;
    // True when a call was running and the driver took the request.
    bool cancel() const;

private:
    friend class Connection;
    explicit RunningCanceller(std::weak_ptr<detail::ConnectionLink> link)
        : link_(std::move(link)) {}
    std::weak_ptr<detail::ConnectionLink> link_;
};

// One connection to a data source. A connection is used by one thread at a time: threads that
// work at once each open their own. Only cancelling a statement may come from another thread
// (Statement::canceller). The ODBC cursor library is never used.
class Connection {
public:
    explicit Connection(std::shared_ptr<Environment> env);
    ~Connection();

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects by connection string; a data source name alone ("TAVELON") is read as
    // "DSN=TAVELON". The driver's completed string repeats the password and is not kept.
    // A PostgreSQL session gets standard_conforming_strings on (a backslash in a literal is an
    // ordinary character) or the connection is refused with SQLSTATE 08004. A statement that
    // turns it off again later is not watched for. A data source whose password lies in a file
    // others can read is refused before the driver is asked (kPasswordOpenToOthersState).
    void connect(const std::string& connectionString);
    // Statements and cursors made on the connection find it gone from now on.
    void disconnect();
    // False also once a call found the session with the server over (Error::connectionEnded):
    // the connection is then lost, and refuses new statements, commits and rollbacks
    // (connectionLost()) until connect() makes a new session.
    bool connected() const;

    const std::shared_ptr<Environment>& environment() const { return env_; }

    std::string dbmsName() const;
    std::string dbmsVersion() const;
    std::string driverName() const;
    std::string driverVersion() const;
    // The escape character of catalogue search patterns; empty when the driver has none.
    std::string searchPatternEscape() const;
    bool usesCursorLibrary() const;

    void setAutoCommit(bool on);
    bool autoCommit() const;
    void commit();
    void rollback();
    void setIsolation(Isolation level);
    Isolation isolation() const;

    // Direct execution; the affected-row count of an INSERT, UPDATE or DELETE (0 when nothing
    // matched), -1 when the driver gives none.
    std::int64_t execute(const std::string& sql, const std::vector<Value>& params = {});
    // As execute, for a statement whose result is a row or two: read whole as it runs, one
    // round trip, where a data source that reads through a server cursor would spend two.
    std::int64_t executeWhole(const std::string& sql);
    // Runs a statement and fetches its whole first result set.
    ResultSet query(const std::string& sql, const std::vector<Value>& params = {});
    // As query, for a result of a few rows: read whole as it runs, one round trip, where a data
    // source that reads through a server cursor would spend two (the second to close it).
    ResultSet queryWhole(const std::string& sql, const std::vector<Value>& params = {});
    // Runs a statement and opens its result for reading in blocks.
    Cursor openCursor(const std::string& sql, const std::vector<Value>& params = {},
                      CursorOptions options = {});

    // The diagnostics of the connection's last call (a connect, commit, …); the next call on
    // the connection replaces them.
    std::vector<Diagnostic> lastDiagnostics() const;

    // Reaches whatever statement of this connection runs, across connects and reconnects.
    RunningCanceller runningCanceller() const { return RunningCanceller(link_); }

    // Catalogue of the current schema.
    std::vector<std::string> tables(const std::string& types = "TABLE");
    // The columns of exactly this table, in the driver's order; pattern characters in the
    // name are escaped, so "A_B" never lists the columns of "AxB".
    std::vector<ColumnInfo> columns(const std::string& table);
    // The columns of every table and view of the current schema by table, in one question of
    // the catalogue where columns() asks one per table.
    std::map<std::string, std::vector<ColumnInfo>> columnsOfEveryTable();
    // The schema that unqualified names resolve to; empty for servers without schemas.
    std::string currentSchema();

    // A name escaped for a catalogue search-pattern argument.
    std::string escapePattern(const std::string& name) const;

private:
    friend class Statement;
    std::string info(unsigned short infoType) const;
    void keepBackslashesLiteral();

    std::shared_ptr<Environment> env_;
    std::shared_ptr<detail::ConnectionLink> link_;
    std::optional<std::string> schema_;
};

// Switches auto-commit off for its life; rolls back unless committed, whatever happens.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();

    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();

private:
    void finish(bool commit);

    Connection& connection_;
    bool wasAutoCommit_;
    bool open_ = true;
};

} // namespace tavelon::odbc
