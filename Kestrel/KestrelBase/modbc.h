#pragma once

// The data-access components the main program's connection stands on: a session (the ODBC
// environment), a database (one connection made from "key=value" parameters) and a query (a
// statement with its whole result, a data set read row by row through its fields). Failures raise
// ESQLerror.

#include "Kestrel/KestrelBase/tcomponent.h"
#include "Kestrel/KestrelBase/tdataset.h"
#include "Kestrel/KestrelBase/tdatetime.h"
#include "Kestrel/KestrelBase/texception.h"
#include "Kestrel/KestrelBase/tstrings.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/result_set.h"
#include "platform/odbc/session.h"
#include "platform/odbc/statement.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavelon::kestrel {

// The values of the ODBC cursor-library attribute.
enum TOdbcCursors { ocUSE_IF_NEEDED = 0, ocUSE_ODBC = 1, ocUSE_DRIVER = 2 };

enum TTransIsolation {
    TxnDefault,
    TxnDirtyRead,
    TxnReadCommitted,
    TxnRepeatableRead,
    TxnSerializable
};

enum TDriverCompletion { sdPrompt, sdComplete, sdCompleteReq, sdNoPrompt };

// The ODBC return codes an ESQLerror carries.
constexpr int kSqlError = -1;
constexpr int kSqlSuccessWithInfo = 1;
constexpr int kSqlNoData = 100;

// A failed ODBC call, or a statement that ran but reports a warning the caller has to judge.
class ESQLerror : public EDatabaseError {
public:
    // returnCode: kSqlError for a failure; kSqlSuccessWithInfo or kSqlNoData when the
    // statement ran.
    explicit ESQLerror(const std::string& message, std::string sqlState = {},
                       int returnCode = kSqlError,
                       odbc::SessionFailure session = odbc::SessionFailure::None);

    const std::string& SqlState() const { return sqlState_; }
    // What the failure says of the session with the server, from every record of the driver.
    odbc::SessionFailure sessionFailure() const { return session_; }
    int ReturnCode() const { return returnCode_; }
    // The statement ran; the exception only carries what the driver had to say about it.
    bool statementRan() const { return returnCode_ != kSqlError; }

private:
    std::string sqlState_;
    int returnCode_;
    odbc::SessionFailure session_;
};

// One ODBC environment. Each thread that works with the database at the same time as another
// uses a session of its own.
class TmSession : public TComponent {
public:
    explicit TmSession(TComponent* owner = nullptr);

    // Made at first use.
    const std::shared_ptr<odbc::Environment>& environment();
    // The description that the driver manager lists for the data source of exactly this name
    // (letter case counts), or "" when it lists none.
    std::string dataSourceDescription(const std::string& name);

    // The session of every database that is given none.
    static TmSession& defaultSession();

private:
    std::shared_ptr<odbc::Environment> environment_;
};

class TmDataBase : public TComponent {
public:
    explicit TmDataBase(TComponent* owner = nullptr);
    ~TmDataBase() override;

    // The data source name, kept as the "DSN" line of Params.
    std::string DataBaseName() const { return params_.Values("DSN"); }
    void setDataBaseName(const std::string& name) { params_.SetValue("DSN", name); }
    // "key=value" lines, joined with ";" into the connection string.
    TStringList& Params() { return params_; }
    const TStringList& Params() const { return params_; }

    // Kept and copied, but no cursor library is ever switched on: it breaks scrolling with
    // the real drivers, and every result is fetched whole anyway.
    TOdbcCursors OdbcCursors() const { return odbcCursors_; }
    void setOdbcCursors(TOdbcCursors cursors) { odbcCursors_ = cursors; }
    // Set on the connection after it is made; nothing for TxnDefault.
    TTransIsolation TransIsolation() const { return transIsolation_; }
    void setTransIsolation(TTransIsolation isolation) { transIsolation_ = isolation; }
    // Kept only: there is no window to prompt in, so the driver is never asked to prompt.
    TDriverCompletion DriverCompletion() const { return driverCompletion_; }
    void setDriverCompletion(TDriverCompletion completion) { driverCompletion_ = completion; }

    // The default session unless one was given.
    TmSession* Session() const;
    void setSession(TmSession* session) { session_ = session; }

    // Nothing when already connected; raises ESQLerror when the connection fails. A
    // connection whose session the server ended (a failure of SQLSTATE class 08 or the like)
    // is not connected any more, and Open makes a new one; so does the next statement outside
    // a transaction.
    void Open();
    // The driver's diagnostics of the last Open that failed; empty after one that succeeded.
    const std::vector<odbc::Diagnostic>& openFailure() const { return openFailure_; }
    void Close();
    bool Connected() const { return owner_ && owner_->connected(); }
    // Open succeeded and Close did not follow: statements reach the server, connecting anew
    // when it ended the session.
    bool Opened() const { return owner_ && owner_->made(); }

    // Automatic commit is off from the start to the commit or the rollback, which switch it
    // on again whatever their outcome.
    void StartTransaction();
    void Commit();
    void Rollback();
    // A transaction open when the connection was lost was rolled back by the server: Commit
    // and Rollback raise ESQLerror (08S01) for it, and until one of them ends it, it stays
    // InTransaction and every statement raises the same, also on a new connection.
    bool InTransaction() const { return owner_ && owner_->inTransaction(); }

    // The open connection, held for the Use's life; raises ESQLerror when there is none, when a
    // lost one cannot be made again, or while a transaction lost with an earlier connection is
    // not ended.
    odbc::Session::Use connection(odbc::Session::Intent intent = odbc::Session::Intent::Any);
    // The session that owns the connection, for a thread that shares it; raises ESQLerror
    // before Open.
    odbc::Session& session();
    // A statement each connection runs first (SET …): run now, and again on every new
    // connection. Raises ESQLerror when it fails.
    void addSessionSetting(const std::string& sql);

    // Asks the server to stop the statement that a query of this database runs on another
    // thread; true when the driver took the request. May be called from any thread, also when
    // no statement runs (it then does nothing).
    bool CancelRunningStatement() const;

private:
    friend class TmQuery;
    friend class TmChunkReader;
    // The statement a query runs now, for CancelRunningStatement.
    struct RunningStatement {
        mutable std::mutex lock;
        odbc::Canceller canceller;
    };
    // Keeps the statement's canceller while a query runs it.
    class Running {
    public:
        Running(TmDataBase& database, odbc::Canceller canceller);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        RunningStatement& running_;
    };

    std::string connectionString() const;
    std::optional<odbc::Isolation> isolation() const;

    TStringList params_;
    TOdbcCursors odbcCursors_ = ocUSE_DRIVER;
    TTransIsolation transIsolation_ = TxnDefault;
    TDriverCompletion driverCompletion_ = sdCompleteReq;
    TmSession* session_ = nullptr;
    std::unique_ptr<odbc::Session> owner_;
    std::vector<odbc::Diagnostic> openFailure_;
    std::unique_ptr<RunningStatement> running_ = std::make_unique<RunningStatement>();
};

class TmQuery : public TDataSet {
public:
    explicit TmQuery(TComponent* owner = nullptr);

    TmDataBase* DataBase() const { return database_; }
    void setDataBase(TmDataBase* database) { database_ = database; }
    const std::string& SQL() const { return sql_; }
    void setSQL(std::string sql) { sql_ = std::move(sql); }
    // Kept only: statements are always sent as written, so a colon is never a parameter.
    bool ParamCheck() const { return paramCheck_; }
    void setParamCheck(bool on) { paramCheck_ = on; }

    // A result known to be a row or a few (a row by its key): the driver reads it whole as the
    // statement runs, without a cursor on the server, which would cost a round trip of its own
    // to close. Read in blocks otherwise.
    void setSmallResult(bool small) { smallResult_ = small; }
    // The values of the statement's parameters ("?" in order), bound as their types: never
    // written into the statement's text.
    void setParams(std::vector<odbc::Value> params) { params_ = std::move(params); }

    // Runs the statement and fetches its rows; raises ESQLerror when it fails or gives no
    // result set. The first row becomes current.
    void Open();
    void Close();

    // Runs a statement that returns no rows. Raises ESQLerror when it fails, and also when it
    // ran with a warning: "SQL_NO_DATA" (it touched no row), the server's notice, or
    // "SQL_SUCCESS_WITH_INFO"; RowsAffected is set in both of the latter cases.
    void ExecSQL();
    // Rows of the last ExecSQL; -1 when unknown or failed.
    std::int64_t RowsAffected() const { return rowsAffected_; }

    // For a statement read in chunks (TmChunkReader): the first rows become the query's result
    // as if Open had read them; the later ones are appended, the current row staying.
    void setRows(odbc::ResultSet rows);
    void appendRows(const odbc::ResultSet& more);
    // No more rows come: the stores give back what they hold beyond their cells.
    void rowsComplete();
    // Rows of a shown result brought up to date one by one (TDataSet::replaceResultRow …).
    void replaceRow(int row, const odbc::ResultSet& from, std::size_t fromRow) {
        replaceResultRow(row, from, fromRow);
    }
    void insertRow(int row, const odbc::ResultSet& from, std::size_t fromRow) {
        insertResultRow(row, from, fromRow);
    }
    void removeRow(int row) { removeResultRow(row); }
    void takeRows(odbc::ResultSet rows, const std::function<std::int64_t(int)>& place) {
        takeResultRows(std::move(rows), place);
    }

private:
    odbc::Session::Use openConnection(odbc::Session::Intent intent);

    TmDataBase* database_ = nullptr;
    std::string sql_;
    bool paramCheck_ = true;
    bool smallResult_ = false;
    std::vector<odbc::Value> params_;
    std::int64_t rowsAffected_ = -1;
};

// A statement's rows read in chunks, so that the first of a large result are shown while the
// rest are read. Made, used and destroyed on one thread: it holds the database's connection
// (its session's lock) for its life. Failures raise ESQLerror; a lost connection met by the
// statement itself is connected anew and the statement run once more, never after rows were
// read.
class TmChunkReader {
public:
    // How the driver reads the result: through a cursor on the server, a block at a time, or
    // whole as the statement runs (for a small result only: the server may then plan it in
    // parallel).
    enum class Read { InBlocks, Whole };

    // Runs the statement; raises ESQLerror when it fails or gives no result set.
    TmChunkReader(TmDataBase& database, const std::string& sql, Read read = Read::InBlocks);
    ~TmChunkReader();
    TmChunkReader(const TmChunkReader&) = delete;
    TmChunkReader& operator=(const TmChunkReader&) = delete;

    // The next rows, whole blocks of them until at least this many; none once all are read.
    odbc::ResultSet next(std::size_t rows);
    bool done() const { return done_; }
    std::size_t rowsRead() const { return rowsRead_; }

private:
    odbc::Session::Use use_;
    std::unique_ptr<odbc::Statement> statement_;
    std::unique_ptr<TmDataBase::Running> running_;
    odbc::Cursor cursor_;
    bool done_ = false;
    std::size_t rowsRead_ = 0;
};

} // namespace tavelon::kestrel
