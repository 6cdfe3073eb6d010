#include "modbc.h"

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
    const auto end = out.find_last_not_of(' ');
    out.erase(end == std::string::npos ? 0 : end + 1);
    return out;
}

ESQLerror sqlError(const odbc::Error& error) {
    return ESQLerror(oneLine(error.what()), error.sqlstate(), kSqlError);
}

} // namespace

ESQLerror::ESQLerror(const std::string& message, std::string sqlState, int returnCode)
    : EDatabaseError(message)
    , sqlState_(std::move(sqlState))
    , returnCode_(returnCode) {}

// --- TmSession ---

TmSession::TmSession(TComponent* owner)
    : TComponent(owner) {}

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
    try {
        Close();
    } catch (...) {
        // The connection handle is freed either way.
    }
}

TmSession* TmDataBase::Session() const {
    return session_ ? session_ : &TmSession::defaultSession();
}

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

void TmDataBase::Open() {
    if (Connected())
        return;
    if (connection_) {
        // The server ended the session, and a transaction open in it with it: the caller
        // hears of that before any further work.
        if (inTransaction_)
            transactionLost_ = true;
        connection_.reset();
    }
    try {
        auto connection = std::make_unique<odbc::Connection>(Session()->environment());
        // The cursor setting is not applied (see OdbcCursors), and the driver never prompts.
        connection->connect(connectionString());
        switch (transIsolation_) {
        case TxnDefault:
            break;
        case TxnDirtyRead:
            connection->setIsolation(odbc::Isolation::ReadUncommitted);
            break;
        case TxnReadCommitted:
            connection->setIsolation(odbc::Isolation::ReadCommitted);
            break;
        case TxnRepeatableRead:
            connection->setIsolation(odbc::Isolation::RepeatableRead);
            break;
        case TxnSerializable:
            connection->setIsolation(odbc::Isolation::Serializable);
            break;
        }
        connection_ = std::move(connection);
        inTransaction_ = transactionLost_;
    } catch (const odbc::Error& e) {
        throw sqlError(e);
    }
}

void TmDataBase::Close() {
    if (!connection_)
        return;
    inTransaction_ = false;
    transactionLost_ = false;
    // Freed even when the driver complains about the disconnection.
    std::unique_ptr<odbc::Connection> connection = std::move(connection_);
    try {
        connection->disconnect();
    } catch (const odbc::Error& e) {
        throw sqlError(e);
    }
}

odbc::Connection& TmDataBase::connection() {
    if (!connection_)
        throw ESQLerror("TmDataBase: database " + DataBaseName() + " is not connected");
    if (transactionLost_)
        throw lostTransaction();
    return *connection_;
}

bool TmDataBase::CancelRunningStatement() const {
    std::lock_guard<std::mutex> guard(running_->lock);
    return running_->canceller.cancel();
}

TmDataBase::Running::Running(TmDataBase& database, odbc::Canceller canceller)
    : running_(*database.running_) {
    std::lock_guard<std::mutex> guard(running_.lock);
    running_.canceller = std::move(canceller);
}

TmDataBase::Running::~Running() {
    std::lock_guard<std::mutex> guard(running_.lock);
    running_.canceller = odbc::Canceller();
}

ESQLerror TmDataBase::lostTransaction() const {
    return ESQLerror("TmDataBase: the connection to database " + DataBaseName() +
                         " was lost during a transaction, which the server rolled back",
                     "08S01");
}

void TmDataBase::StartTransaction() {
    odbc::Connection& c = connection();
    try {
        c.setAutoCommit(false);
    } catch (const odbc::Error& e) {
        throw sqlError(e);
    }
    inTransaction_ = true;
}

void TmDataBase::Commit() {
    endTransaction(true);
}

void TmDataBase::Rollback() {
    endTransaction(false);
}

void TmDataBase::endTransaction(bool commit) {
    if (transactionLost_) {
        // Neither a commit nor a rollback can reach it: the transaction just ends, reported.
        transactionLost_ = false;
        inTransaction_ = false;
        throw lostTransaction();
    }
    odbc::Connection& c = connection();
    inTransaction_ = false;
    std::optional<ESQLerror> failure;
    try {
        if (commit)
            c.commit();
        else
            c.rollback();
    } catch (const odbc::Error& e) {
        failure = sqlError(e);
    }
    try {
        c.setAutoCommit(true);
    } catch (const odbc::Error& e) {
        if (!failure)
            failure = sqlError(e);
    }
    if (failure)
        throw *failure;
}

// --- TmQuery ---

TmQuery::TmQuery(TComponent* owner)
    : TDataSet(owner) {}

odbc::Connection& TmQuery::openConnection() {
    if (!database_)
        throw ESQLerror("TmQuery: no database");
    return database_->connection();
}

void TmQuery::Open() {
    Close();
    odbc::Connection& connection = openConnection();
    try {
        odbc::Statement statement(connection);
        const TmDataBase::Running running(*database_, statement.canceller());
        statement.executeDirect(sql_);
        if (!statement.hasResultSet())
            throw ESQLerror("TmQuery: the statement returned no result set");
        setResult(statement.fetchAll());
    } catch (const odbc::Error& e) {
        throw sqlError(e);
    }
}

void TmQuery::Close() {
    clearResult();
}

void TmQuery::ExecSQL() {
    Close();
    rowsAffected_ = -1;
    odbc::Connection& connection = openConnection();
    try {
        odbc::Statement statement(connection);
        const TmDataBase::Running running(*database_, statement.canceller());
        const std::int64_t count = statement.executeDirect(sql_);
        if (statement.outcome() == odbc::Outcome::NoData) {
            rowsAffected_ = 0;
            throw ESQLerror("SQL_NO_DATA", "", kSqlNoData);
        }
        rowsAffected_ = count;
        if (statement.outcome() == odbc::Outcome::SuccessWithInfo) {
            // A server notice is passed on as the server wrote it; other warnings by the code.
            const odbc::Error info(statement.warnings());
            const std::string text = oneLine(info.driverMessage());
            throw ESQLerror(text.find("NOTICE:") != std::string::npos ? text
                                                                      : "SQL_SUCCESS_WITH_INFO",
                            info.sqlstate(), kSqlSuccessWithInfo);
        }
    } catch (const odbc::Error& e) {
        throw sqlError(e);
    }
}

} // namespace tavelon::kestrel
