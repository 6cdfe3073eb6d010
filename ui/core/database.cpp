#include "ui/core/database.h"

#include "platform/odbc/connection.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/record_cursor.h"
#include "platform/odbc/statement.h"
#include "platform/odbc/value.h"
#include "platform/wx/connect_failure_text.h"
#include "ui/core/cell_values.h"
#include "ui/core/shared_connection.h"
#include "ui/core/sql_literals.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/version.h"
#include "ui/core/wx_utf8.h"

#include <exception>
#include <wx/log.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavelon::ui {

namespace {

wxString fromDriver(const std::string& text) {
    wxString result = fromUtf8(text);
    // Never drop a driver's message over its encoding.
    if (result.empty() && !text.empty())
        result = wxString::From8BitData(text.data(), text.size());
    return result;
}

// One entry of the error history, in the form the library has always shown.
wxString diagnosticEntry(const wxString& state, long nativeCode, const wxString& message) {
    return wxString::Format("SQL State = %s\nNative Error Code = %ld\nError Message = %s", state,
                            nativeCode, message);
}

// A password as a connection-string value: braced, inner "}" doubled, so that ";" in it stays
// data.
std::string bracedValue(const wxString& value) {
    std::string braced = "{";
    for (char c : value.utf8_string()) {
        braced += c;
        if (c == '}')
            braced += '}';
    }
    return braced + "}";
}

// Whether a value can stand unbraced in a connection string (the driver takes braces around a
// user name literally).
bool plainValue(const wxString& value) {
    return value.find_first_of(";{}") == wxString::npos;
}

// The value of one attribute ("DSN") of a connection string, or "".
wxString attributeValue(const wxString& connectionString, const wxString& key) {
    for (const wxString& part : wxSplit(connectionString, ';', '\0')) {
        const wxString name = part.BeforeFirst('=').Strip(wxString::both);
        if (part.Contains("=") && name.IsSameAs(key, false))
            return part.AfterFirst('=').Strip(wxString::both);
    }
    return wxString();
}

long toLong(const wxVariant& value) {
    if (value.IsNull())
        return 0;
    if (value.GetType() == "long")
        return value.GetLong();
    if (value.GetType() == "double")
        return static_cast<long>(value.GetDouble());
    long number = 0;
    return value.GetString().ToLong(&number) ? number : 0;
}

// An error the platform layer raised, whose statement handle is gone already.
void recordError(detail::SharedConnection& session, const odbc::Error& e) {
    session.record(
        diagnosticEntry(fromUtf8(e.sqlstate()), e.nativeCode(), fromUtf8(e.driverMessage())));
}

// The message part of an entry of the history.
wxString entryMessage(const wxString& entry) {
    const wxString label = "Error Message = ";
    const std::size_t at = entry.find(label);
    return at == wxString::npos ? entry : entry.substr(at + label.length());
}

// The connection for statements, made anew when the server ended the session outside a
// transaction; nothing, the reason recorded, when no statement may run (never connected, a lost
// transaction not ended yet, the server still away). Callers hold the lock.
std::optional<odbc::Session::Use>
useSession(detail::SharedConnection& session,
           odbc::Session::Intent intent = odbc::Session::Intent::Any) {
    if (!session.made())
        return std::nullopt;
    try {
        return session.owner->use(intent);
    } catch (const odbc::Error& e) {
        session.noteFailure(e, session.owner->transactionLost()
                                   ? odbc::SessionFailure::Ended
                                   : odbc::SessionFailure::Unreachable);
        return std::nullopt;
    }
}

wxDateTime toDateTime(const wxVariant& value) {
    if (value.IsNull() || value.GetType() != "datetime")
        return wxDateTime();
    return value.GetDateTime();
}

} // namespace

void detail::SharedConnection::record(const wxString& entry) {
    ++recorded;
    errors.push_back(entry);
    while (errors.size() > historySize)
        errors.pop_front();
    wxLogGeneric(wxLOG_Debug, "%s", entry);
}

void detail::SharedConnection::noteFailure(const odbc::Error& e, odbc::SessionFailure ending) {
    reportDiagnostics(e.records());
    failure = e.connectionEnded() ? ending : odbc::SessionFailure::None;
}

void detail::SharedConnection::reportDiagnostics(const std::vector<odbc::Diagnostic>& records) {
    for (const odbc::Diagnostic& diagnostic : records)
        record(diagnosticEntry(fromUtf8(diagnostic.sqlstate),
                               static_cast<long>(diagnostic.nativeCode),
                               fromDriver(diagnostic.message)));
}

namespace detail {

// The statement being executed, for cancelRunningStatement; guarded by its own lock, not by the
// session's, which the execution holds.
struct RunningSlot {
    std::mutex lock;
    odbc::Canceller canceller;
    std::thread::id thread;
};

} // namespace detail

namespace {

using detail::RunningSlot;

// Marks a statement as the one being executed while it lives.
class RunningStatement {
public:
    RunningStatement(RunningSlot& slot, const odbc::Statement& statement)
        : slot_(slot) {
        std::lock_guard guard(slot_.lock);
        slot_.canceller = statement.canceller();
        slot_.thread = std::this_thread::get_id();
    }
    // Waits for a cancel under way, so that none reaches the statement while its rows are read.
    ~RunningStatement() {
        std::lock_guard guard(slot_.lock);
        slot_.canceller = odbc::Canceller();
        slot_.thread = std::thread::id();
    }
    RunningStatement(const RunningStatement&) = delete;
    RunningStatement& operator=(const RunningStatement&) = delete;

private:
    RunningSlot& slot_;
};

} // namespace

struct Database::Implementation {
    wxString dataSource;
    std::shared_ptr<detail::SharedConnection> session =
        std::make_shared<detail::SharedConnection>();
    // What the last successful connect() used, for reconnect(); kept in memory only.
    bool connectedOnce = false;
    wxString user;
    wxString password;
    // The session's dialect, read without the session's lock: the user-interface thread builds
    // statements while another thread's statement holds it. A dialect replaced by a later
    // connect stays allocated until the Database goes, so a pointer handed out never dangles.
    std::atomic<SqlUnifier*> dialect = nullptr;
    std::vector<std::unique_ptr<SqlUnifier>> replacedDialects;
    detail::RunningSlot running;
    // The diagnostics of the last connect() that failed; empty after one that succeeded.
    std::vector<odbc::Diagnostic> connectFailure;
};

Database::Database(const wxString& dataSource) {
    d_.create();
    d_->dataSource = dataSource;
    d_->session->database = this;
}

std::shared_ptr<detail::SharedConnection> Database::sharedConnection() const {
    return d_->session;
}

Database::~Database() {
    auto& session = *d_->session;
    std::lock_guard guard(session.lock);
    d_->dialect = nullptr;
    session.unifier.reset();
    // Closing frees the statements of results still held elsewhere; they see the connection
    // gone and leave their handles alone.
    session.owner.reset();
    session.environment.reset();
    session.errors.clear();
    session.database = nullptr;
}

bool Database::connect(const wxString& user, const wxString& password) {
    auto& session = *d_->session;
    std::lock_guard guard(session.lock);
    if (session.open())
        return true;
    session.errors.clear();
    d_->connectFailure.clear();

    if (!plainValue(user)) {
        // Such a name would add attributes of its own to the connection string.
        const std::string why = "the user name holds \";\", \"{\" or \"}\"";
        session.record(diagnosticEntry("IM008", 0, why));
        d_->connectFailure = {{"IM008", 0, why}};
        return false;
    }
    std::string connectionString = d_->dataSource.Contains("=")
                                       ? d_->dataSource.utf8_string()
                                       : "DSN=" + d_->dataSource.utf8_string();
    if (!user.empty())
        connectionString += ";UID=" + user.utf8_string();
    if (!password.empty())
        connectionString += ";PWD=" + bracedValue(password);
    try {
        // A session made before connects again and keeps a transaction lost with it, to be
        // ended by its owner.
        if (!session.made() || !session.owner->connectsWith(connectionString)) {
            session.owner.reset();
            // ODBC 3 behaviour is set on the environment before any connection is made on it.
            session.environment = odbc::Environment::create();
            session.owner = std::make_unique<odbc::Session>(session.environment, connectionString);
            session.owner->setReconnected([source = session.owner->dataSource()] {
                wxLogGeneric(wxLOG_Debug,
                             "The connection to the database server is back (data source %s)",
                             wxString::FromUTF8(source));
            });
        }
        std::fill(connectionString.begin(), connectionString.end(), '\0');
        session.owner->connect();
    } catch (const odbc::Error& e) {
        session.noteFailure(e, odbc::SessionFailure::Unreachable);
        d_->connectFailure = e.records();
        session.owner.reset();
        session.environment.reset();
        return false;
    }

    const wxString description = driverName();
    wxString dbmsName;
    if (!SqlUnifier::namesKnownServer(description)) {
        try {
            dbmsName = fromUtf8(session.owner->inspect().dbmsName());
        } catch (const odbc::Error&) {
            // The description alone decides.
        }
    }
    // Each result scrolls by a cursor of its own (openQuery): the connection sets no cursor type.
    auto unifier = std::make_unique<SqlUnifier>(description, dbmsName);
    // A reconnect keeps the dialect object it had: another thread may be reading it.
    if (!session.unifier || session.unifier->dialect() != unifier->dialect() ||
        session.unifier->driverKnownByLibraryFile() != unifier->driverKnownByLibraryFile()) {
        if (session.unifier)
            d_->replacedDialects.push_back(std::move(session.unifier));
        session.unifier = std::move(unifier);
        d_->dialect = session.unifier.get();
    }
    if (session.owner->transactionLost())
        recordError(session, odbc::Error("08S01", 0,
                                         "the connection was lost during a transaction, which "
                                         "the server rolled back; end the transaction before "
                                         "going on"));
    d_->connectedOnce = true;
    d_->user = user;
    d_->password = password;
    return true;
}

bool Database::reconnect() {
    std::lock_guard guard(d_->session->lock);
    if (d_->session->open())
        return true;
    if (!d_->connectedOnce)
        return false;
    return connect(d_->user, d_->password);
}

bool Database::isOpen() const {
    std::lock_guard guard(d_->session->lock);
    return d_->session->open();
}

wxString Database::connectFailureText() const {
    std::lock_guard guard(d_->session->lock);
    if (d_->connectFailure.empty())
        return wxString();
    return fromUtf8(platform::connectFailureText(d_->dataSource.utf8_string(), d_->connectFailure));
}

wxString Database::aliasName() const {
    return d_->dataSource;
}

SqlUnifier* Database::sqlUnifier() const {
    return d_->dialect;
}

const odbc::Connection* Database::connection() const {
    std::lock_guard guard(d_->session->lock);
    return d_->session->open() ? &d_->session->owner->inspect() : nullptr;
}

bool Database::useConnection(const std::function<void(odbc::Connection&)>& work) {
    auto& session = *d_->session;
    std::lock_guard guard(session.lock);
    std::optional<odbc::Session::Use> use = useSession(session);
    if (!use)
        return false;
    try {
        work(use->connection());
    } catch (const odbc::Error& e) {
        session.noteFailure(e, odbc::SessionFailure::Ended);
        return false;
    }
    session.failure = odbc::SessionFailure::None;
    return true;
}

Database::LockResult Database::takeLock(const platform::LockWait& wait,
                                        platform::ProgressSink& sink) {
    try {
        const platform::LockOutcome outcome = platform::takeLock(
            [this](const platform::ConnectionWork& work) {
                // The failure is kept in the history by useConnection, and passed on here for
                // the wait to tell a lock not had from the rest.
                std::exception_ptr failure;
                const bool ran = useConnection([&](odbc::Connection& connection) {
                    try {
                        work(connection);
                    } catch (const odbc::Error&) {
                        failure = std::current_exception();
                        throw;
                    }
                });
                if (failure)
                    std::rethrow_exception(failure);
                if (!ran)
                    throw odbc::connectionGone();
            },
            wait, sink);
        return outcome == platform::LockOutcome::taken ? LockResult::taken : LockResult::cancelled;
    } catch (const odbc::Error&) {
        return LockResult::failed;
    }
}

namespace {

// Ends the transaction begun by beginTransaction. A completion that succeeded with information
// (left on the connection as its diagnostics) counts as failed, as it always has here, and the
// information is reported.
bool endTransaction(detail::SharedConnection& session, bool commit) {
    std::lock_guard guard(session.lock);
    if (!session.made())
        return false;
    try {
        if (commit)
            session.owner->commit();
        else
            session.owner->rollback();
    } catch (const odbc::Error& e) {
        session.reportDiagnostics(e.records());
        return false;
    }
    const std::vector<odbc::Diagnostic> said = session.owner->inspect().lastDiagnostics();
    session.reportDiagnostics(said);
    return said.empty();
}

} // namespace

bool Database::beginTransaction() {
    auto& session = *d_->session;
    std::lock_guard guard(session.lock);
    std::optional<odbc::Session::Use> use = useSession(session);
    if (!use)
        return false;
    try {
        use->beginTransaction();
    } catch (const odbc::Error& e) {
        session.reportDiagnostics(e.records());
        return false;
    }
    const std::vector<odbc::Diagnostic> said = use->connection().lastDiagnostics();
    session.reportDiagnostics(said);
    if (!said.empty()) {
        endTransaction(session, false);
        return false;
    }
    return true;
}

bool Database::commitTransaction() {
    return endTransaction(*d_->session, true);
}

bool Database::rollbackTransaction() {
    return endTransaction(*d_->session, false);
}

bool Database::inTransaction() const {
    std::lock_guard guard(d_->session->lock);
    return d_->session->made() && d_->session->owner->inTransaction();
}

Query Database::openQuery(const wxString& sql, const std::vector<QueryParam>& params) {
    return run(sql, params, false, nullptr, nullptr);
}

Query Database::fetchQuery(const wxString& sql, const std::vector<QueryParam>& params,
                           wxString* failure, const ChunkedFetch* chunks) {
    return run(sql, params, true, failure, chunks);
}

Query Database::fetchPage(const wxString& sql, wxString* failure) {
    return run(sql, {}, true, failure, nullptr, true);
}

Query Database::openRowQuery(const wxString& sql, const std::vector<QueryParam>& params) {
    return run(sql, params, true, nullptr, nullptr, true);
}

bool Database::cancelRunningStatement(std::thread::id runBy) {
    RunningSlot& running = d_->running;
    // Held while the request goes out: the statement stays the one being executed meanwhile.
    std::lock_guard guard(running.lock);
    if (running.thread == std::thread::id() ||
        (runBy != std::thread::id() && running.thread != runBy))
        return false;
    return running.canceller.cancel();
}

Query Database::run(const wxString& sql, const std::vector<QueryParam>& params, bool fetch,
                    wxString* failure, const ChunkedFetch* chunks, bool whole) {
    auto& session = *d_->session;
    std::lock_guard guard(session.lock);
    // The result of this call; one read whole tells of a failure to read its rows.
    std::unique_ptr<odbc::RecordCursor> records;
    auto result = [&](std::unique_ptr<odbc::Statement> statement, bool valid) {
        return fetch ? Query::fetched(d_->session, std::move(statement), valid,
                                      valid ? failure : nullptr, valid ? chunks : nullptr,
                                      std::move(records))
                     : Query(d_->session, std::move(statement), valid);
    };
    // The message of this call's failure, taken before another statement adds its own: an
    // entry this call recorded, never one an earlier statement left in the history.
    const std::size_t recordedBefore = session.recorded;
    auto failed = [&](std::unique_ptr<odbc::Statement> statement) {
        if (failure)
            *failure = session.recorded == recordedBefore ? wxString("the connection is closed")
                                                          : entryMessage(session.errors.back());
        return result(std::move(statement), false);
    };
    if (failure)
        failure->clear();
    // Never run outside the transaction the caller believes open.
    const std::string text = toUtf8(sql);
    const bool read = odbc::isPlainRead(text);
    std::optional<odbc::Session::Use> use =
        useSession(session, read ? odbc::Session::Intent::Read : odbc::Session::Intent::Any);
    if (!use)
        return failed(nullptr);

    std::vector<odbc::Value> values;
    values.reserve(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        const QueryParam& param = params[i];
        if (param.null) {
            values.emplace_back();
            continue;
        }
        if (!param.binary) {
            values.emplace_back(toUtf8(param.value));
            continue;
        }
        std::string bytes;
        if (!binaryBytes(param.value, bytes)) {
            session.record(diagnosticEntry(
                "HY000", 0,
                wxString::Format("parameter %zu: binary data holds a character above U+00FF",
                                 i + 1)));
            return failed(nullptr);
        }
        values.emplace_back(odbc::Bytes(bytes.begin(), bytes.end()));
    }

    std::unique_ptr<odbc::Statement> statement;
    auto execute = [&](odbc::Connection& connection) {
        statement = std::make_unique<odbc::Statement>(connection);
        // Results move to absolute rows and back (Query::gotoRow, Query::prev); a result read
        // whole needs one pass only.
        statement->setScrollable(!fetch);
        statement->setWholeResult(whole);
        const RunningStatement running(d_->running, *statement);
        // A statement that touches no row (Outcome::NoData) is a success with 0 rows.
        statement->executeDirect(text, values);
    };
    // A large result read in chunks comes as one record text a row on PostgreSQL, which the
    // driver reads at a fraction of the cost of its values; the cells are the same.
    auto executeRecords = [&](odbc::Connection& connection) {
        odbc::RecordOptions options;
        options.execute = [&](odbc::Statement& running, const std::string& wrapped) {
            const RunningStatement marked(d_->running, running);
            running.executeDirect(wrapped);
        };
        options.cellType = [&](const odbc::ResultColumn& column) {
            return detail::cellTypeOf(session.unifier->type(fromUtf8(column.typeName)));
        };
        std::optional<odbc::RecordCursor> opened =
            odbc::RecordCursor::open(connection, text, odbc::kLargeReadBlockRows, options);
        if (opened)
            records = std::make_unique<odbc::RecordCursor>(std::move(*opened));
    };
    try {
        if (fetch && chunks && read && params.empty() && session.unifier &&
            session.unifier->dialect() == SqlUnifier::PostgreSql)
            use->read(executeRecords);
        // A read may run again on a new connection; a write never.
        if (!records && read)
            use->read(execute);
        else if (!records)
            execute(use->connection());
    } catch (const odbc::Error& e) {
        session.noteFailure(e, odbc::SessionFailure::Ended);
        if (failure)
            *failure = fromDriver(e.driverMessage());
        return result(std::move(statement), false);
    }
    session.failure = odbc::SessionFailure::None;
    return result(std::move(statement), true);
}

bool Database::execQuery(const wxString& sql, const std::vector<QueryParam>& params,
                         long* affectedRows) {
    Query query = openQuery(sql, params);
    const bool valid = query.isValid();
    if (affectedRows)
        *affectedRows = query.affectedRows();
    return valid;
}

wxArrayString Database::tableNames(bool withUnderscored) {
    auto& session = *d_->session;
    std::lock_guard guard(session.lock);
    wxArrayString names;
    std::optional<odbc::Session::Use> use = useSession(session, odbc::Session::Intent::Read);
    if (!use)
        return names;
    try {
        // Asking for the type "TABLE" leaves views and system tables out.
        for (const std::string& name :
             use->read([](odbc::Connection& c) { return c.tables("TABLE"); })) {
            const wxString table = fromUtf8(name);
            if (!withUnderscored && table.StartsWith("_"))
                continue;
            names.Add(table);
        }
    } catch (const odbc::Error& e) {
        recordError(session, e);
        names.Clear();
    }
    return names;
}

void Database::tableColumns(const wxString& table, std::vector<Column>& columns) {
    auto& session = *d_->session;
    std::lock_guard guard(session.lock);
    std::optional<odbc::Session::Use> use = useSession(session, odbc::Session::Intent::Read);
    if (!use)
        return;
    columns.clear();
    const std::string name = table.utf8_string();
    try {
        for (const odbc::ColumnInfo& info :
             use->read([&](odbc::Connection& c) { return c.columns(name); }))
            columns.push_back(
                {fromUtf8(info.name), session.unifier->type(fromUtf8(info.typeName))});
    } catch (const odbc::Error& e) {
        recordError(session, e);
        columns.clear();
    }
}

wxString Database::driverName() {
    auto& session = *d_->session;
    std::lock_guard guard(session.lock);
    if (!session.open())
        return wxString();
    const wxString name =
        d_->dataSource.Contains("=") ? attributeValue(d_->dataSource, "DSN") : d_->dataSource;
    try {
        for (const odbc::DataSource& source : session.environment->dataSources())
            if (fromUtf8(source.name) == name) // case counts
                return fromUtf8(source.description);
    } catch (const odbc::Error&) {
        // An unreadable list names no driver.
    }
    return wxString();
}

wxString Database::driverVersion() {
    auto& session = *d_->session;
    std::lock_guard guard(session.lock);
    if (!session.open())
        return wxString();
    try {
        return fromDriver(session.owner->inspect().driverVersion());
    } catch (const odbc::Error&) {
        return wxString();
    }
}

wxString versionNumber(const wxString& versionText) {
    std::size_t start = 0;
    while (start < versionText.length() && !wxIsdigit(versionText[start]))
        ++start;
    if (start == versionText.length())
        start = 0;
    const std::size_t end = versionText.find(' ', start);
    return versionText.substr(start, end == wxString::npos ? wxString::npos : end - start);
}

wxString Database::serverVersion() {
    auto& session = *d_->session;
    std::lock_guard guard(session.lock);
    if (!session.made() || session.unifier->serverVersionQuery().empty())
        return wxString();
    Query query = openRowQuery(session.unifier->serverVersionQuery());
    const wxVariant value = query[1];
    if (value.IsNull())
        return wxString();
    return versionNumber(value.GetString());
}

wxDateTime Database::serverDate() {
    auto& session = *d_->session;
    std::lock_guard guard(session.lock);
    if (!session.made())
        return wxDateTime();
    const SqlUnifier& u = *session.unifier;
    // One row, read whole: one round trip, no cursor.
    return toDateTime(fetchPage("SELECT " + u.currDate() + u.noTable())[1]);
}

wxDateTime Database::serverTime() {
    auto& session = *d_->session;
    std::lock_guard guard(session.lock);
    if (!session.made())
        return wxDateTime();
    const SqlUnifier& u = *session.unifier;
    return toDateTime(fetchPage("SELECT " + u.currTime() + u.noTable())[1]);
}

long Database::countTableRows(const wxString& table) {
    return toLong(openRowQuery("SELECT COUNT(*) FROM " + Literal(table))[1]);
}

long Database::countQueryRows(const wxString& sql) {
    return toLong(openRowQuery("SELECT COUNT(*) FROM (" + sql + ") t")[1]);
}

wxString Database::lastError() const {
    std::lock_guard guard(d_->session->lock);
    if (!d_->session->made() || d_->session->errors.empty())
        return wxString();
    return d_->session->errors.back();
}

odbc::SessionFailure Database::sessionFailure() const {
    std::lock_guard guard(d_->session->lock);
    return d_->session->failure;
}

wxArrayString Database::errorHistory() const {
    std::lock_guard guard(d_->session->lock);
    wxArrayString history;
    if (!d_->session->made())
        return history;
    for (const wxString& entry : d_->session->errors)
        history.Add(entry);
    return history;
}

bool Database::dispAllErrors(void* /*statement*/) {
    std::lock_guard guard(d_->session->lock);
    if (d_->session->open())
        d_->session->reportDiagnostics(d_->session->owner->inspect().lastDiagnostics());
    return false;
}

} // namespace tavelon::ui
