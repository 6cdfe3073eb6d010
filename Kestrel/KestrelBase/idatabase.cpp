#include "idatabase.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "platform/logged_statement.h"
#include "platform/odbc/odbc_error.h"
#include "platform/server_away.h"

#include <cctype>
#include <exception>

namespace tavelon::kestrel {

namespace {

IDatabase* globalDatabase = nullptr;

bool wordCharacter(unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80;
}

std::string upperAscii(std::string_view word) {
    std::string out(word);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Where the main FROM of a SELECT starts, or npos when the statement cannot be counted by
// putting "SELECT COUNT(*)" in front of it: no FROM, a first FROM inside parentheses (a
// sub-select in the select list), or a clause that changes the number of rows. Words count
// in any letter case, and never inside quotes or comments.
std::size_t countableFrom(const std::string& sql) {
    static const char* const blocking[] = {"GROUP",  "UNION", "ORDER",     "DISTINCT", "HAVING",
                                           "EXCEPT", "LIMIT", "INTERSECT", "OFFSET"};
    std::size_t from = std::string::npos;
    int depth = 0;
    std::size_t i = 0;
    const std::size_t n = sql.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        if (c == '\'' || c == '"') {
            // A doubled quote inside reads as the end and the start of two quoted pieces.
            const std::size_t close = sql.find(static_cast<char>(c), i + 1);
            i = close == std::string::npos ? n : close + 1;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const std::size_t end = sql.find('\n', i);
            i = end == std::string::npos ? n : end + 1;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const std::size_t end = sql.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else if (c == '(') {
            ++depth;
            ++i;
        } else if (c == ')') {
            --depth;
            ++i;
        } else if (wordCharacter(c)) {
            const std::size_t start = i;
            while (i < n && wordCharacter(static_cast<unsigned char>(sql[i])))
                ++i;
            const std::string word = upperAscii(std::string_view(sql).substr(start, i - start));
            if (word == "FROM" && from == std::string::npos) {
                if (depth != 0)
                    return std::string::npos;
                from = start;
            }
            for (const char* b : blocking)
                if (word == b)
                    return std::string::npos;
        } else {
            ++i;
        }
    }
    return from;
}

} // namespace

IDatabase::IDatabase(TComponent* owner)
    : TmDataBase(owner) {
    KESTREL_LOG("Creating Database Component");
    if (!globalDatabase)
        globalDatabase = this;
}

IDatabase::~IDatabase() {
    spares_.clear();
    execQuery_.reset();
    sqlUnifier_.reset();
    if (globalDatabase == this)
        globalDatabase = nullptr;
}

IDatabase* IDatabase::global() {
    return globalDatabase;
}

namespace {

// Enough for the windows a user has open over the register at once.
constexpr std::size_t keptSpares = 2;

} // namespace

void IDatabase::keepSpareConnection(SpareConnection spare) {
    if (!spare.database || !spare.database->Connected() || spare.database->InTransaction() ||
        spare.database->DataBaseName() != DataBaseName())
        return;
    std::lock_guard guard(sparesLock_);
    if (spares_.size() < keptSpares)
        spares_.push_back(std::move(spare));
}

std::optional<IDatabase::SpareConnection> IDatabase::takeSpareConnection() {
    std::lock_guard guard(sparesLock_);
    while (!spares_.empty()) {
        SpareConnection spare = std::move(spares_.back());
        spares_.pop_back();
        if (spare.database->Connected())
            return spare;
    }
    return std::nullopt;
}

void IDatabase::connect() {
    KESTREL_LOG("Starting Database Connection Routine");
    sqlUnifier_.reset();

    KESTREL_LOG("Creating SqlUnifier");
    const std::string description = Session()->dataSourceDescription(DataBaseName());
    sqlUnifier_ = std::make_unique<ISqlUnifier>(description);

    KESTREL_LOG("Setting OdbcCursors type");
    if (sqlUnifier_->useODBCCursors())
        setOdbcCursors(ocUSE_ODBC);

    KESTREL_LOG("Setting TransactionIsolation type");
    setTransIsolation(TxnReadCommitted);

    KESTREL_LOG("Connecting to Database");
    Open();

    if (!ISqlUnifier::namesKnownServer(description)) {
        // A driver given by its file path names no server: the server names itself.
        try {
            sqlUnifier_ = std::make_unique<ISqlUnifier>(description, connection()->dbmsName());
        } catch (const odbc::Error&) {
            // Without the name the description's dialect stays.
        } catch (const ESQLerror&) {
            // A transaction lost with the connection is still to be ended: the same.
        }
    }
}

std::unique_ptr<TmQuery>
IDatabase::openQuery(const std::string& sql, std::unique_ptr<TmQuery> query, std::string* failure) {
    return open(sql, std::move(query), failure, false);
}

std::unique_ptr<TmQuery> IDatabase::openRowQuery(const std::string& sql,
                                                 std::unique_ptr<TmQuery> query,
                                                 std::string* failure) {
    return open(sql, std::move(query), failure, true);
}

std::unique_ptr<TmQuery> IDatabase::open(const std::string& sql, std::unique_ptr<TmQuery> query,
                                         std::string* failure, bool small) {
    KESTREL_LOG("Open query requested");
    lastFailure_.clear();
    lastSession_ = odbc::SessionFailure::None;
    if (!query) {
        KESTREL_LOG("Creating new query object");
        query = std::make_unique<TmQuery>();
    }
    try {
        query->setSmallResult(small);
        query->setDataBase(this);
        query->setSQL(sql);
        KESTREL_LOG("Opening query " + platform::statementForLog(sql));
        query->Open();
    } catch (const ESQLerror& e) {
        KESTREL_LOG("Query failed: " + e.Message());
        lastFailure_ = e.Message();
        lastSession_ = e.sessionFailure();
        if (failure)
            *failure = e.Message();
        return nullptr;
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("Query failed: ") + e.what());
        lastFailure_ = e.what();
        if (failure)
            *failure = e.what();
        return nullptr;
    }
    KESTREL_LOG("Query successful.");
    return query;
}

bool IDatabase::execQuery(const std::string& sql, std::int64_t* rowsAffected) {
    if (rowsAffected)
        *rowsAffected = -1;
    lastFailure_.clear();
    lastSession_ = odbc::SessionFailure::None;
    if (!execQuery_) {
        KESTREL_LOG("Creating exec query object");
        execQuery_ = std::make_unique<TmQuery>();
        execQuery_->setDataBase(this);
        execQuery_->setParamCheck(false);
    }
    execQuery_->setSQL(sql);
    KESTREL_LOG("Executing query " + platform::statementForLog(sql));
    try {
        execQuery_->ExecSQL();
    } catch (const ESQLerror& e) {
        const std::string message = e.Message();
        const bool accepted = message == "SQL_SUCCESS_WITH_INFO" || message == "SQL_NO_DATA" ||
                              message.find("NOTICE:") != std::string::npos;
        // Only a statement that ran can end in a notice: an error whose text merely contains
        // "NOTICE:" (a duplicate key holding that word, say) is still an error.
        if (!accepted || !e.statementRan()) {
            KESTREL_LOG("Query failed: " + message);
            lastFailure_ = message;
            lastSession_ = e.sessionFailure();
            return false;
        }
        KESTREL_LOG("Query notice: " + message);
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("Query failed: ") + e.what());
        lastFailure_ = e.what();
        return false;
    }
    KESTREL_LOG("Query successful.");
    if (rowsAffected)
        *rowsAffected = execQuery_->RowsAffected();
    return true;
}

IDatabase::LockResult IDatabase::takeLock(const platform::LockWait& wait,
                                          platform::ProgressSink& sink) {
    lastFailure_.clear();
    lastSession_ = odbc::SessionFailure::None;
    // Logged as every statement is, though it runs through the wait.
    KESTREL_LOG("Executing query " + platform::statementForLog(wait.statement));
    try {
        const platform::LockOutcome outcome = platform::takeLock(
            [this](const platform::ConnectionWork& work) {
                const odbc::Session::Use use = session().use();
                work(use.connection());
            },
            wait, sink);
        if (outcome == platform::LockOutcome::cancelled) {
            KESTREL_LOG("The wait for another user's lock was cancelled");
            return LockResult::cancelled;
        }
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("Query failed: ") + e.what());
        noteFailure(e);
        return LockResult::failed;
    }
    KESTREL_LOG("Query successful.");
    return LockResult::taken;
}

namespace {

std::string awayMessage(odbc::SessionFailure session, const std::string& dataSource,
                        const std::string& notSaved, const std::string& detail) {
    const std::string source = dataSource.empty() ? std::string("TAVELON") : dataSource;
    if (session == odbc::SessionFailure::Unreachable)
        return platform::serverUnreachableMessage(source, notSaved, detail);
    return platform::lostConnectionMessage(source, notSaved, detail);
}

} // namespace

odbc::SessionFailure sessionFailureOf(const std::exception& failure) {
    if (const auto* error = dynamic_cast<const ESQLerror*>(&failure))
        return error->sessionFailure();
    if (const auto* error = dynamic_cast<const odbc::Error*>(&failure))
        return error->sessionFailure();
    return odbc::SessionFailure::None;
}

std::string serverAwayText(odbc::SessionFailure session, const std::string& failure,
                           const std::string& dataSource, const std::string& notSaved) {
    if (session == odbc::SessionFailure::None)
        return {};
    return awayMessage(session, dataSource, notSaved, failure);
}

bool IDatabase::serverAway() const {
    return lastSession_ != odbc::SessionFailure::None;
}

std::string IDatabase::serverAwayMessage(const std::string& notSaved) const {
    return awayMessage(lastSession_, DataBaseName(), notSaved, lastFailure_);
}

void IDatabase::noteFailure(const std::exception& failure) {
    lastFailure_ = failure.what();
    if (const auto* error = dynamic_cast<const ESQLerror*>(&failure))
        lastFailure_ = error->Message();
    lastSession_ = sessionFailureOf(failure);
}

TDateTime IDatabase::serverValue(const std::string& expression, const char* what) {
    // One row: read whole, no cursor to close.
    std::unique_ptr<TmQuery> query = openRowQuery("SELECT " + expression + sqlUnifier_->noTable());
    TDateTime value;
    if (query && !query->Eof() && query->FieldCount() > 0) {
        try {
            value = query->Fields(0).AsDateTime();
        } catch (const std::exception&) {
            value = TDateTime();
        }
    }
    if (!value.isValid())
        KESTREL_LOG(std::string(what) + ": the server gave no value");
    return value;
}

TDateTime IDatabase::serverDate() {
    if (!sqlUnifier_)
        assertionFailed(__FILE__, __LINE__, "SqlUnifier!=NULL");
    return serverValue(sqlUnifier_->currDate(), "IDatabase::serverDate").datePart();
}

TDateTime IDatabase::serverTime() {
    if (!sqlUnifier_)
        assertionFailed(__FILE__, __LINE__, "SqlUnifier!=NULL");
    return serverValue(sqlUnifier_->currTime(), "IDatabase::serverTime").timePart();
}

TDateTime IDatabase::serverNow() {
    if (!sqlUnifier_)
        assertionFailed(__FILE__, __LINE__, "SqlUnifier!=NULL");
    return serverValue(sqlUnifier_->currTimestamp(), "IDatabase::serverNow");
}

std::vector<odbc::ColumnInfo> IDatabase::tableColumns(const std::string& table) {
    if (!columnsAtOnce_)
        return connection(odbc::Session::Intent::Read).read([&](odbc::Connection& c) {
            return c.columns(table);
        });
    if (!everyTableColumns_)
        everyTableColumns_ = connection(odbc::Session::Intent::Read).read([](odbc::Connection& c) {
            return c.columnsOfEveryTable();
        });
    const auto found = everyTableColumns_->find(table);
    return found == everyTableColumns_->end() ? std::vector<odbc::ColumnInfo>{} : found->second;
}

IDatabase::ColumnsAtOnce::ColumnsAtOnce(IDatabase& database)
    : database_(database) {
    database_.columnsAtOnce_ = true;
}

IDatabase::ColumnsAtOnce::~ColumnsAtOnce() {
    // Read again at the next need: the tables may change after.
    database_.columnsAtOnce_ = false;
    database_.everyTableColumns_.reset();
}

int IDatabase::countQueryRows(const std::string& sql) {
    const std::size_t from = countableFrom(sql);
    if (from == std::string::npos) {
        KESTREL_LOG("Cannot count rows of query " + platform::statementForLog(sql));
        return -1;
    }
    std::unique_ptr<TmQuery> query = openRowQuery("SELECT COUNT(*) FROM" + sql.substr(from + 4));
    if (!query || query->Eof() || query->FieldCount() == 0)
        return -1;
    try {
        return query->Fields(0).AsInteger();
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace tavelon::kestrel
