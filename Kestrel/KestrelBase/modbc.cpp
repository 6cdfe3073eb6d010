/*
 * Runs SQL through the platform's ODBC classes and turns their failures into ESQLerror, so that
 * callers handle one exception type. A database object owns the session that Open makes; queries
 * and chunk readers borrow its connection as a Use, build a statement on it and register the
 * statement's canceller, through which another thread can stop it. A query stores its whole
 * result, while a chunk reader keeps statement and cursor open and hands the rows out in pieces.
 * Open has to come before any statement or transaction.
 */
#include "modbc.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/statement.h"

#include <optional>

namespace tavelon::kestrel {

namespace {

// The driver's text on one line: the debug log takes one line per message.
std::string oneLine(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\n' || c == '\r' ? ' ' : c;
    // Line ends have become blanks by now, so "abc\r\n" has two at its end: the last other
    // character is at 2 and the text is erased from 3. A text of blanks alone gives npos and is
    // erased from 0.
    const auto end = out.find_last_not_of(' ');
    out.erase(end == std::string::npos ? 0 : end + 1);
    return out;
}

// The return code is kSqlError, so statementRan() is false for errors converted here. The session
// failure goes along so that a caller can tell a lost connection from a rejected statement.
ESQLerror sqlError(const odbc::Error& error) {
    return ESQLerror(oneLine(error.what()), error.sqlstate(), kSqlError, error.sessionFailure());
}

} // namespace

ESQLerror::ESQLerror(const std::string& message, std::string sqlState, int returnCode,
                     odbc::SessionFailure session)
    : EDatabaseError(message)
    , sqlState_(std::move(sqlState))
    , returnCode_(returnCode)
    , session_(session) {}

// --- TmSession ---

TmSession::TmSession(TComponent* owner)
    : TComponent(owner) {}

// A failed creation leaves environment_ null, so the next call tries again.
const std::shared_ptr<odbc::Environment>& TmSession::environment() {
    if (!environment_) {
        try {
            environment_ = odbc::Environment::create();
        } catch (const odbc::Error& e) {
            throw sqlError(e);
        }
    }
    return environment_;
}

std::string TmSession::dataSourceDescription(const std::string& name) {
    try {
        for (const auto& source : environment()->dataSources())
            if (source.name == name)
                return source.description;
    } catch (const odbc::Error& e) {
        throw sqlError(e);
    }
    return {};
}

TmSession& TmSession::defaultSession() {
    static TmSession session;
    return session;
}

// --- TmDataBase ---

TmDataBase::TmDataBase(TComponent* owner)
    : TComponent(owner) {}

TmDataBase::~TmDataBase() {
    // Close can throw, and an exception that left a destructor would end the program.
    try {
        Close();
    } catch (...) {
        // The connection handle is freed either way.
    }
}

TmSession* TmDataBase::Session() const {
    return session_ ? session_ : &TmSession::defaultSession();
}

// Empty lines are skipped so that no stray separator arises: "DSN=a", "" and "UID=b" give
// "DSN=a;UID=b".
std::string TmDataBase::connectionString() const {
    std::string text;
    for (int i = 0; i < params_.Count(); ++i) {
        if (params_[i].empty())
            continue;
        if (!text.empty())
            text += ";";
        text += params_[i];
    }
    return text;
}

std::optional<odbc::Isolation> TmDataBase::isolation() const {
    switch (transIsolation_) {
    case TxnDefault:
        return std::nullopt;
    case TxnDirtyRead:
        return odbc::Isolation::ReadUncommitted;
    case TxnReadCommitted:
        return odbc::Isolation::ReadCommitted;
    case TxnRepeatableRead:
        return odbc::Isolation::RepeatableRead;
    case TxnSerializable:
        return odbc::Isolation::Serializable;
    }
    // Reached only by a value outside the enumeration, which is treated like TxnDefault.
    return std::nullopt;
}

void TmDataBase::Open() {
    if (Connected())
        return;
    openFailure_.clear();
    try {
        // A session made before keeps what it knows, a transaction lost with it among them.
        // The cursor setting is not applied (see OdbcCursors), and the driver never prompts.
        if (!Opened()) {
            // The connection string and the isolation are read only here. Parameters changed while
            // the database counts as opened, even with its connection lost, take effect after
            // Close and a new Open.
            owner_ = std::make_unique<odbc::Session>(Session()->environment(), connectionString(),
                                                     isolation());
            // The callback holds its own copy of the data source name, so it needs nothing from
            // this object when it runs.
            owner_->setReconnected([source = owner_->dataSource()] {
                KESTREL_LOG("The connection to the database server is back (data source " + source +
                            ")");
            });
        }
        owner_->connect();
    } catch (const odbc::Error& e) {
        // The full records are kept here because the ESQLerror carries only a message, one
        // SQLSTATE and the session failure.
        openFailure_ = e.records();
        throw sqlError(e);
    }
}

void TmDataBase::Close() {
    if (!owner_)
        return;
    // Freed even when the driver complains about the disconnection.
    std::unique_ptr<odbc::Session> owner = std::move(owner_);
    // owner_ is null from here on, so Connected() and Opened() are false even if the disconnection
    // throws, and a second Close returns at once.
    try {
        owner->disconnect();
    } catch (const odbc::Error& e) {
        throw sqlError(e);
    }
}

odbc::Session& TmDataBase::session() {
    if (!owner_)
        throw ESQLerror("TmDataBase: database " + DataBaseName() + " is not connected");
    return *owner_;
}

odbc::Session::Use TmDataBase::connection(odbc::Session::Intent intent) {
    odbc::Session& owner = session();
    try {
        return owner.use(intent);
    } catch (const odbc::Error& e) {
        throw sqlError(e);
    }
}

void TmDataBase::addSessionSetting(const std::string& sql) {
    try {
        session().addSetting(sql);
    } catch (const odbc::Error& e) {
        throw sqlError(e);
    }
}

bool TmDataBase::CancelRunningStatement() const {
    // Held through cancel(), so that ~Running has to wait and the statement cannot be freed while
    // the request is being made.
    std::lock_guard<std::mutex> guard(running_->lock);
    return running_->canceller.cancel();
}

TmDataBase::Running::Running(TmDataBase& database, odbc::Canceller canceller)
    : running_(*database.running_) {
    std::lock_guard<std::mutex> guard(running_.lock);
    running_.canceller = std::move(canceller);
}

// Must run before the statement is freed. The users of this class therefore declare it after their
// statement, since destruction goes in reverse order.
TmDataBase::Running::~Running() {
    std::lock_guard<std::mutex> guard(running_.lock);
    running_.canceller = odbc::Canceller();
}

void TmDataBase::StartTransaction() {
    // The Use ends with this method, but the transaction lives on in the session, where Commit and
    // Rollback find it.
    odbc::Session::Use use = connection();
    try {
        use.beginTransaction();
    } catch (const odbc::Error& e) {
        throw sqlError(e);
    }
}

void TmDataBase::Commit() {
    try {
        session().commit();
    } catch (const odbc::Error& e) {
        throw sqlError(e);
    }
}

void TmDataBase::Rollback() {
    try {
        session().rollback();
    } catch (const odbc::Error& e) {
        throw sqlError(e);
    }
}

// --- TmQuery ---

TmQuery::TmQuery(TComponent* owner)
    : TDataSet(owner) {}

odbc::Session::Use TmQuery::openConnection(odbc::Session::Intent intent) {
    if (!database_)
        throw ESQLerror("TmQuery: no database");
    return database_->connection(intent);
}

void TmQuery::Open() {
    // The old rows go first, so a statement that fails leaves the query empty and not with the
    // previous result.
    Close();
    const bool read = odbc::isPlainRead(sql_);
    odbc::Session::Use use =
        openConnection(read ? odbc::Session::Intent::Read : odbc::Session::Intent::Any);
    // Builds everything from the connection it is handed, so that a read can be repeated from the
    // start on a new one.
    auto run = [&](odbc::Connection& connection) {
        odbc::Statement statement(connection);
        statement.setWholeResult(smallResult_);
        const TmDataBase::Running running(*database_, statement.canceller());
        statement.executeDirect(sql_, params_);
        if (!statement.hasResultSet())
            throw ESQLerror("TmQuery: the statement returned no result set");
        return statement.fetchAll();
    };
    try {
        // A read may run again on a new connection; a write never.
        setResult(read ? use.read(run) : run(use.connection()));
    } catch (const odbc::Error& e) {
        throw sqlError(e);
    }
}

void TmQuery::Close() {
    clearResult();
}

void TmQuery::setRows(odbc::ResultSet rows) {
    setResult(std::move(rows));
}

void TmQuery::appendRows(const odbc::ResultSet& more) {
    appendResult(more);
}

void TmQuery::rowsComplete() {
    shrinkResult();
}

void TmQuery::ExecSQL() {
    Close();
    // Stays -1 when the statement fails, which sets that case apart from the 0 of a statement that
    // touched no row.
    rowsAffected_ = -1;
    odbc::Session::Use use = openConnection(odbc::Session::Intent::Any);
    try {
        odbc::Statement statement(use.connection());
        const TmDataBase::Running running(*database_, statement.canceller());
        const std::int64_t count = statement.executeDirect(sql_);
        if (statement.outcome() == odbc::Outcome::NoData) {
            rowsAffected_ = 0;
            throw ESQLerror("SQL_NO_DATA", "", kSqlNoData);
        }
        // Set before the warnings are looked at, so a caller that catches the notice below can
        // still read the count.
        rowsAffected_ = count;
        if (statement.outcome() == odbc::Outcome::SuccessWithInfo) {
            // A server notice is passed on as the server wrote it; other warnings by the code.
            const odbc::Error info(statement.warnings());
            const std::string text = oneLine(info.driverMessage());
            // A text such as "NOTICE: table exists" is passed on whole, while one without
            // "NOTICE:" is replaced by the fixed code. Either way statementRan() is true, which
            // tells the caller that the work was done.
            throw ESQLerror(text.find("NOTICE:") != std::string::npos ? text
                                                                      : "SQL_SUCCESS_WITH_INFO",
                            info.sqlstate(), kSqlSuccessWithInfo);
        }
    } catch (const odbc::Error& e) {
        throw sqlError(e);
    }
}

// --- TmChunkReader ---

TmChunkReader::TmChunkReader(TmDataBase& database, const std::string& sql, Read read)
    : use_(database.connection(odbc::isPlainRead(sql) ? odbc::Session::Intent::Read
                                                      : odbc::Session::Intent::Any)) {
    auto run = [&](odbc::Connection& connection) {
        // On a second run the old canceller has to go before the assignment below frees the
        // statement it belongs to.
        running_.reset();
        statement_ = std::make_unique<odbc::Statement>(connection);
        statement_->setWholeResult(read == Read::Whole);
        running_ = std::make_unique<TmDataBase::Running>(database, statement_->canceller());
        statement_->executeDirect(sql);
        if (!statement_->hasResultSet())
            throw ESQLerror("TmQuery: the statement returned no result set");
        cursor_ = statement_->cursor(odbc::kLargeReadBlockRows);
        return 0;
    };
    try {
        // Nothing was read yet: a read may run again on a new connection; a write never.
        if (odbc::isPlainRead(sql))
            use_.read(run);
        else
            run(use_.connection());
    } catch (const odbc::Error& e) {
        throw sqlError(e);
    }
}

TmChunkReader::~TmChunkReader() {
    try {
        // Closed by hand so that a failure can be caught here. The members then go in reverse
        // order: canceller before statement, and the Use last, so the connection is held until the
        // statement is freed.
        cursor_.close();
    } catch (...) {
        // The statement is freed either way.
    }
}

odbc::ResultSet TmChunkReader::next(std::size_t rows) {
    if (done_)
        return {};
    try {
        odbc::ResultSet chunk = odbc::ResultSet::readAll(cursor_, rows);
        rowsRead_ += chunk.rowCount();
        // Fewer rows than asked for mean the end: 60 for a request of 100 sets done_. Exactly 100
        // leaves it false, and if nothing is left the next call returns no rows and sets it.
        done_ = chunk.rowCount() < rows;
        return chunk;
    } catch (const odbc::Error& e) {
        // After a failure the reader counts as finished, so later calls return no rows and leave
        // the cursor alone. done() alone does not prove that the result was read completely.
        done_ = true;
        throw sqlError(e);
    }
}

} // namespace tavelon::kestrel
