#pragma once

#include "platform/lock_wait.h"
#include "platform/odbc/odbc_error.h"
#include "platform/progress.h"
#include "ui/core/binary_string.h"
#include "ui/core/field_type.h"
#include "ui/core/global_object.h"
#include "ui/core/hidden_implementation.h"
#include "ui/core/query.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>
#include <wx/variant.h>

#include <cfloat>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tavelon::odbc {
class Connection;
}

namespace tavelon::ui {

class SqlUnifier;

namespace detail {
struct SharedConnection;
}

// The library's connection to one ODBC data source. The first Database constructed is the
// library's global one (GlobalObject<Database>::get()).
//
// Every call on one Database, and on the Query objects it made, is serialised by the
// Database's lock, so the grid's worker thread and the user-interface thread may share it.
// Failures are reported by results, never by exceptions; the ODBC diagnostics of failed calls
// go into a five-entry error history and into the toolkit's log at debug level (statement
// texts are never logged).
class Database : public GlobalObject<Database> {
public:
    // One bound statement parameter. Text is sent as its UTF-8 bytes; binary data holds one
    // character per byte (see binaryString()). An empty text or binary value is sent as such,
    // never as NULL.
    struct QueryParam {
        QueryParam(const wxString& value, bool binary = false)
            : value(value)
            , binary(binary) {}
        // A value as a Query reads it: a null variant is sent as NULL, any other as its text.
        static QueryParam fromVariant(const wxVariant& value, bool binary = false) {
            QueryParam param(value.IsNull() ? wxString() : value.MakeString(), binary);
            param.null = value.IsNull();
            return param;
        }
        wxString value;
        bool binary;
        bool null = false;
    };

    // One column of a table as the ODBC catalogue reports it.
    struct Column {
        wxString name;
        FieldType type = ftNone;
    };

    // One column of a table to create, with what its column-description table says of it.
    // min and max at their defaults mean "no limit" and are not written.
    struct ColumnDef {
        ColumnDef(const wxString& name, FieldType type, int size)
            : name(name)
            , type(type)
            , size(size) {}

        wxString name;
        FieldType type;
        int size;
        wxString typeText;
        bool primaryKeyFlag = false;
        wxString alias;
        wxString charRestr;
        bool required = false;
        wxString attributes;
        float min = FLT_MIN;
        float max = FLT_MAX;
        int precision = 2;
        wxString defaultValue;
        wxString lookupTable;
        wxString lookupTableSuffixField;
        wxString lookupFallbackTable;
        bool calculated = false;
        wxString chooseDllFile;
        wxString chooseDllFunc;
        wxString verifyDllFile;
        wxString verifyDllFunc;
        wxString condEnblField;
        wxString condEnblVal;
        wxString condReqField;
        wxString condReqVal;
    };

    // A table to create. primaryKey is SQL text naming the key columns, each quoted
    // ("\"Section\", \"Key\""); empty for a table without a primary key.
    struct TableDef {
        wxString name;
        wxString primaryKey;
        wxString historyTable;
        bool editable = true;
        std::list<ColumnDef> columns;
    };

    // The data source name ("TAVELON"), or a whole ODBC connection string
    // ("DSN=TAVELON;Database=…") when the text holds "=".
    explicit Database(const wxString& dataSource);
    ~Database();

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the connection once; true when it is open. Empty user and password leave the data
    // source's own settings in force. A connection whose session the server ended (a failure
    // of SQLSTATE class 08 or the like) is no longer open, and connect() makes a new one.
    bool connect(const wxString& user, const wxString& password);
    // Connects again as the last successful connect() did, once the server has ended the
    // session; true when open. Nothing is done for a Database never connected.
    bool reconnect();
    bool isOpen() const;
    wxString aliasName() const;
    // The connection's dialect; null before connect(). Read without waiting for a statement
    // another thread runs; it lives as long as this Database.
    SqlUnifier* sqlUnifier() const;

    // Auto-commit off.
    bool beginTransaction();
    // End the transaction; auto-commit is back on whatever the outcome.
    bool commitTransaction();
    bool rollbackTransaction();
    // Begun by beginTransaction and not ended yet, also when lost since.
    bool inTransaction() const;
    // A transaction open when the connection was lost was rolled back by the server: both
    // answer false, and until one of them ends it, beginTransaction and every statement fail,
    // also on a new connection.

    // Runs one statement with its parameters bound to the markers "?" in order. A statement
    // that fails gives a Query that is not valid; an INSERT, UPDATE or DELETE that touches no
    // row is a valid Query with affectedRows() 0.
    Query openQuery(const wxString& sql, const std::vector<QueryParam>& params = {});
    // Runs one statement and reads its whole result before returning, so that the Query moves
    // and reads in memory without this lock (the grid's worker thread hands such results to
    // the user-interface thread). A statement that fails, or whose rows cannot be read, gives a
    // Query that is not valid, and its message goes to failure: lastError() may tell of another
    // thread's statement by the time the caller reads it. With chunks, the result is handed to
    // chunks->rowsRead from its first rows on and grows while this call reads the rest, holding
    // the lock until it returns; a later chunk that fails keeps the rows before it, the Query
    // staying valid with the message in failure.
    Query fetchQuery(const wxString& sql, const std::vector<QueryParam>& params = {},
                     wxString* failure = nullptr, const ChunkedFetch* chunks = nullptr);
    // fetchQuery for a statement whose result is small (its rows bounded by a LIMIT, or a table
    // its caller holds whole anyway): the driver reads it whole as it runs, not through a cursor
    // on the server, so that the server may plan it in parallel and no cursor is left to close.
    Query fetchPage(const wxString& sql, wxString* failure = nullptr);
    // A statement that gives a row or none (a row by its key, an aggregate, a value of the
    // server's): read whole as it runs, in one round trip, where a cursor on the server costs a
    // second to close. Its rows are read forwards, from next(), as fetchQuery's.
    Query openRowQuery(const wxString& sql, const std::vector<QueryParam>& params = {});
    // Asks the server to stop the statement this connection is running, from any thread and
    // without waiting for the lock that statement holds. With a thread, only a statement run by
    // that thread. True when the request went out. A statement not sent yet is not reached, so
    // a caller that must stop one asks again until it has ended.
    bool cancelRunningStatement(std::thread::id runBy = std::thread::id());

    // Runs a statement whose result is not read; the affected-row count goes to affectedRows
    // when given (-1 when the driver gives none).
    bool execQuery(const wxString& sql, const std::vector<QueryParam>& params = {},
                   long* affectedRows = nullptr);

    // Runs a statement that takes a lock another user may hold, in the open transaction: a
    // wait is shown on sink at once, with the holders' names and a Cancel that ends it on the
    // server (platform/lock_wait.h). failed: the statement failed, its reason in the error
    // history; cancelled: nothing of it stays, and the caller rolls back.
    enum class LockResult { taken, cancelled, failed };
    LockResult takeLock(const platform::LockWait& wait, platform::ProgressSink& sink);

    // The tables of the current schema in catalogue order, views left out; names beginning
    // with "_" (the program's service tables) only when asked for.
    wxArrayString tableNames(bool withUnderscored);
    // The columns of exactly this table of the current schema. Untouched while not open.
    void tableColumns(const wxString& table, std::vector<Column>& columns);

    // The driver manager's description of the data source (exact name), which names the
    // driver; "" when the data source is not listed.
    wxString driverName();
    wxString driverVersion();
    // The number part of the server's version text ("15.4"); "" when unknown.
    wxString serverVersion();
    wxDateTime serverDate();
    wxDateTime serverTime();

    // The version of the application the database structure was prepared for, as stored in
    // _SYSTEM ("" when the table or the row is missing).
    wxString appVersion();
    // True when the application may work on the database: the stored version equals the
    // running one, or it was older but not older than oldestUpgradable and the user let it be
    // raised to the running one.
    bool checkAppVersionAndUpdate(const wxString& runningVersion, const wxString& oldestUpgradable);

    // Creates _SYSTEM and _VIEWS and stores the version as the application version.
    bool createRequiredTables(const wxString& version);
    // Creates the table and its column-description table "_<name>D" with the described
    // members. A table that exists already fails before anything is written; nothing made
    // before a later failure is undone.
    bool createTable(const TableDef* def);

    long countTableRows(const wxString& table);
    // Rows of any SELECT the server accepts as a derived table.
    long countQueryRows(const wxString& sql);

    // Why the last connect() failed, as the start's box tells it: the data source, the server's
    // address, the reason and what to check, the driver's text below; "" after a connect that
    // succeeded.
    wxString connectFailureText() const;
    // The newest entry of the error history; "" when there is none or before a connection was
    // made (one lost since still keeps its history).
    wxString lastError() const;
    // Why the last statement failed, when the server was the reason: it ended the session while
    // the statement ran or with a transaction open in it (Ended), or it could not be reached to
    // make a new one (Unreachable). None after a statement that ran, or one that failed itself.
    odbc::SessionFailure sessionFailure() const;
    // The error history, oldest first, at most five entries.
    wxArrayString errorHistory() const;
    // Collects the pending diagnostics of the connection into the history and the log. The
    // argument once named a statement whose diagnostics were collected instead; statements are
    // no longer handed out, so it adds nothing. Always false.
    bool dispAllErrors(void* statement);

    // The platform connection under this Database, for reading its attributes; null while not
    // open. Statements must go through the Database, which serialises them.
    const odbc::Connection* connection() const;
    // Runs work on the open connection while holding the Database's lock, for work that reads
    // a result in blocks or writes rows in batches on the connection itself. An odbc::Error
    // that work raises goes into the error history and the answer is false; so is a connection
    // that is not open or whose transaction was lost.
    bool useConnection(const std::function<void(odbc::Connection&)>& work);

private:
    friend class Query;
    std::shared_ptr<detail::SharedConnection> sharedConnection() const;
    Query run(const wxString& sql, const std::vector<QueryParam>& params, bool fetch,
              wxString* failure, const ChunkedFetch* chunks, bool whole = false);

    struct Implementation;
    HiddenImplementation<Database, Implementation> d_;
};

// The number part of a server's version text: from its first decimal digit to the next blank
// ("PostgreSQL 8.4.2 on i686" gives "8.4.2"); without a digit, the text before its first blank.
wxString versionNumber(const wxString& versionText);

} // namespace tavelon::ui
