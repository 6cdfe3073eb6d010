#include "platform/odbc/session.h"

#include <algorithm>
#include <cctype>

namespace tavelon::odbc {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Whether the word stands in the text on its own (letter case ignored).
bool hasWord(const std::string& text, const std::string& word) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool before = at == 0 || !isWordChar(text[at - 1]);
        const bool after = at + word.size() >= text.size() || !isWordChar(text[at + word.size()]);
        if (before && after)
            return true;
    }
    return false;
}

// The statement with its quoted texts and names blanked: a word inside them, as in
// privilege_type = 'INSERT' or a column "Update", is no command.
std::string withoutQuoted(std::string text) {
    char quote = 0;
    for (char& c : text) {
        if (quote) {
            // A doubled quote closes and opens again: the text stays quoted.
            if (c == quote)
                quote = 0;
            c = ' ';
        } else if (c == '\'' || c == '"') {
            quote = c;
            c = ' ';
        }
    }
    return text;
}

} // namespace

std::string connectionAttribute(std::string_view connectionString, std::string_view key) {
    std::size_t start = 0;
    while (start <= connectionString.size()) {
        std::size_t end = connectionString.find(';', start);
        if (end == std::string_view::npos)
            end = connectionString.size();
        const std::string_view part = connectionString.substr(start, end - start);
        const std::size_t equals = part.find('=');
        if (equals != std::string_view::npos) {
            std::string name(part.substr(0, equals));
            name.erase(0, name.find_first_not_of(' '));
            name.erase(name.find_last_not_of(' ') + 1);
            if (lowered(name) == lowered(key)) {
                std::string value(part.substr(equals + 1));
                value.erase(0, value.find_first_not_of(' '));
                value.erase(value.find_last_not_of(' ') + 1);
                return value;
            }
        }
        start = end + 1;
    }
    return {};
}

std::string dataSourceName(std::string_view connectionString) {
    if (connectionString.find('=') == std::string_view::npos)
        return std::string(connectionString);
    std::string name = connectionAttribute(connectionString, "DSN");
    if (name.empty())
        name = connectionAttribute(connectionString, "Driver");
    return name;
}

bool isPlainRead(std::string_view sql) {
    const std::string text = withoutQuoted(lowered(sql));
    const std::size_t first = text.find_first_not_of(" \t\r\n(");
    // A plan asked for runs nothing of its statement, whatever that statement would do; only
    // EXPLAIN ANALYZE runs it.
    if (first != std::string::npos && text.compare(first, 7, "explain") == 0 &&
        (first + 7 == text.size() || !isWordChar(text[first + 7])))
        return !hasWord(text, "analyze") && !hasWord(text, "analyse");
    if (first == std::string::npos || text.compare(first, 6, "select") != 0 ||
        (first + 6 < text.size() && isWordChar(text[first + 6])))
        return false;
    for (const char* word : {"into", "for", "nextval", "setval", "insert", "update", "delete"})
        if (hasWord(text, word))
            return false;
    return true;
}

Session::Session(std::shared_ptr<Environment> env, std::string connectionString,
                 std::optional<Isolation> isolation)
    : env_(std::move(env))
    , connectionString_(std::move(connectionString))
    , isolation_(isolation)
    , connection_(std::make_unique<Connection>(env_)) {}

Session::~Session() {
    std::fill(connectionString_.begin(), connectionString_.end(), '\0');
}

void Session::connect() {
    std::lock_guard guard(lock_);
    // Connected before and lost since: this connect ends an outage.
    const bool again = wanted_ && !connection_->connected();
    // A transaction open on the session before went with it.
    if (transaction_)
        transactionLost_ = true;
    transaction_ = false;
    connectNow();
    wanted_ = true;
    if (again && reconnected_)
        reconnected_();
}

void Session::connectNow() {
    // The same object connects again: a Connection& a caller holds within its Use stays valid,
    // and statements of the old session find it gone.
    connection_->connect(connectionString_);
    try {
        // A connection lost inside a transaction may have kept auto-commit off.
        connection_->setAutoCommit(true);
        if (isolation_)
            connection_->setIsolation(*isolation_);
        for (const std::string& setting : settings_)
            connection_->execute(setting);
        const std::string dbms = lowered(connection_->dbmsName());
        ping_ = dbms.find("oracle") != std::string::npos     ? "SELECT 1 FROM DUAL"
                : dbms.find("firebird") != std::string::npos ? "SELECT 1 FROM RDB$DATABASE"
                : dbms.find("postgresql") != std::string::npos ||
                        dbms.find("sql server") != std::string::npos
                    ? "SELECT 1"
                    : "";
    } catch (...) {
        try {
            connection_->disconnect();
        } catch (const Error&) {
        }
        throw;
    }
}

void Session::addSetting(const std::string& sql) {
    std::lock_guard guard(lock_);
    connection_->execute(sql);
    settings_.push_back(sql);
}

void Session::disconnect() {
    std::lock_guard guard(lock_);
    wanted_ = false;
    transaction_ = false;
    transactionLost_ = false;
    connection_->disconnect();
}

bool Session::connected() const {
    return connection_->connected();
}

bool Session::made() const {
    std::lock_guard guard(lock_);
    return wanted_;
}

bool Session::transactionLost() const {
    std::lock_guard guard(lock_);
    return transactionLost_;
}

bool Session::inTransaction() const {
    std::lock_guard guard(lock_);
    return transaction_ || transactionLost_;
}

std::string Session::dataSource() const {
    return dataSourceName(connectionString_);
}

Error Session::lostTransaction() const {
    return Error("08S01", 0,
                 "the connection to data source " + dataSource() +
                     " was lost during a transaction, which the server rolled back");
}

Session::Use Session::use(Intent intent) {
    Use use(*this);
    if (use.outermost_)
        prepare(intent);
    return use;
}

void Session::prepare(Intent intent) {
    if (transactionLost_)
        throw lostTransaction();
    if (connection_->connected() && (transaction_ || intent == Intent::Read || answers()))
        return;
    if (!wanted_)
        throw connectionGone();
    if (transaction_) {
        // The server rolled the transaction back with the session: nothing may run as if it
        // were still open, also not on a new connection.
        transactionLost_ = true;
        throw lostTransaction();
    }
    reconnect();
}

// Whether the session still lives; a server without a known question is taken at its word.
bool Session::answers() {
    if (ping_.empty())
        return true;
    try {
        connection_->executeWhole(ping_);
        return true;
    } catch (const Error& e) {
        if (!e.connectionEnded())
            throw;
        return false;
    }
}

void Session::reconnect() {
    try {
        connectNow();
    } catch (const Error& e) {
        std::vector<Diagnostic> records = e.records();
        records.insert(records.begin(), {records.empty() ? "08001" : records.front().sqlstate, 0,
                                         "cannot connect to data source " + dataSource()});
        throw Error(std::move(records));
    }
    if (reconnected_)
        reconnected_();
}

Session::Use::Use(Session& session)
    : session_(&session)
    , lock_(session.lock_) {
    outermost_ = session_->depth_++ == 0;
}

Session::Use::Use(Use&& other) noexcept
    : session_(other.session_)
    , lock_(std::move(other.lock_))
    , outermost_(other.outermost_) {
    other.session_ = nullptr;
}

Session::Use::~Use() {
    if (session_)
        --session_->depth_;
}

bool Session::Use::retryable() const {
    if (!outermost_ || session_->transaction_)
        return false;
    try {
        return connection().autoCommit();
    } catch (const Error&) {
        return false;
    }
}

void Session::Use::beginTransaction() {
    connection().setAutoCommit(false);
    session_->transaction_ = true;
}

void Session::commit() {
    endTransaction(true);
}

void Session::rollback() {
    endTransaction(false);
}

void Session::endTransaction(bool commit) {
    std::lock_guard guard(lock_);
    transaction_ = false;
    if (transactionLost_) {
        // Neither a commit nor a rollback can reach it: the transaction just ends, reported.
        transactionLost_ = false;
        throw lostTransaction();
    }
    std::optional<Error> failure;
    try {
        if (commit)
            connection_->commit();
        else
            connection_->rollback();
    } catch (const Error& e) {
        failure = e;
    }
    try {
        connection_->setAutoCommit(true);
    } catch (const Error& e) {
        if (!failure)
            failure = e;
    }
    if (failure)
        throw *failure;
}

} // namespace tavelon::odbc
