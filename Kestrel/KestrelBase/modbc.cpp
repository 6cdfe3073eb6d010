#include "modbc.h"

#include "platform/odbc/odbc_error.h"
#include "platform/odbc/statement.h"
#include "platform/sql_text.h"

#include <charconv>
#include <cmath>
#include <limits>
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
    return ESQLerror(oneLine(error.what()), error.sqlstate(), SQL_ERROR);
}

TDateTime fromDate(const odbc::Date& d) {
    return TDateTime::fromDate(d.year, d.month, d.day);
}

TDateTime fromTime(const odbc::Time& t, int millisecond = 0) {
    return TDateTime::fromTime(t.hour, t.minute, t.second, millisecond);
}

std::int64_t wholeNumber(const std::string& text) {
    std::size_t start = text.find_first_not_of(' ');
    std::size_t end = text.find_last_not_of(' ');
    std::int64_t value = 0;
    if (start != std::string::npos) {
        const char* first = text.data() + start;
        if (*first == '+')
            ++first;
        const char* last = text.data() + end + 1;
        auto [ptr, error] = std::from_chars(first, last, value);
        if (error == std::errc() && ptr == last)
            return value;
    }
    throw EConvertError("'" + text + "' is not a valid integer value");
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
        inTransaction_ = false;
    } catch (const odbc::Error& e) {
        throw sqlError(e);
    }
}

void TmDataBase::Close() {
    if (!connection_)
        return;
    inTransaction_ = false;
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
    return *connection_;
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

// --- TField ---

const odbc::Value& TField::value() const {
    static const odbc::Value null;
    const odbc::ResultSet& rs = query_->result_;
    if (!query_->active_ || rs.rowCount() == 0)
        return null;
    return rs.at(static_cast<std::size_t>(query_->row_), static_cast<std::size_t>(index_));
}

std::string TField::AsString() const {
    return value().toString();
}

std::int64_t TField::AsLargeInt() const {
    const odbc::Value& v = value();
    switch (v.type()) {
    case odbc::CellType::Null:
        return 0;
    case odbc::CellType::Integer:
        return v.integer();
    case odbc::CellType::Text:
    case odbc::CellType::Decimal:
        return wholeNumber(v.toString());
    default:
        throw EConvertError("'" + v.toString() + "' is not a valid integer value");
    }
}

int TField::AsInteger() const {
    const std::int64_t v = AsLargeInt();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EConvertError(std::to_string(v) + " is not a valid integer value");
    return static_cast<int>(v);
}

double TField::AsFloat() const {
    const odbc::Value& v = value();
    switch (v.type()) {
    case odbc::CellType::Null:
        return 0.0;
    case odbc::CellType::Integer:
        return static_cast<double>(v.integer());
    case odbc::CellType::Double:
        return v.real();
    case odbc::CellType::Date:
    case odbc::CellType::Time:
    case odbc::CellType::Timestamp:
        return AsDateTime().serial();
    default:
        if (auto number = platform::readNumber(v.toString()))
            return *number;
        throw EConvertError("'" + v.toString() + "' is not a valid floating point value");
    }
}

TDateTime TField::AsDateTime() const {
    const odbc::Value& v = value();
    switch (v.type()) {
    case odbc::CellType::Null:
        return {};
    case odbc::CellType::Date:
        return fromDate(v.date());
    case odbc::CellType::Time:
        return fromTime(v.time());
    case odbc::CellType::Timestamp: {
        const odbc::Timestamp& ts = v.timestamp();
        const TDateTime date = fromDate(ts.date);
        const TDateTime time = fromTime(ts.time, static_cast<int>(ts.nanoseconds / 1000000));
        return date.isValid() && time.isValid() ? TDateTime(date.serial() + time.serial())
                                                : TDateTime();
    }
    default:
        throw EConvertError("'" + v.toString() + "' is not a valid date and time");
    }
}

// --- TmQuery ---

TmQuery::TmQuery(TComponent* owner)
    : TComponent(owner) {}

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
        statement.executeDirect(sql_);
        if (!statement.hasResultSet())
            throw ESQLerror("TmQuery: the statement returned no result set");
        result_ = statement.fetchAll();
    } catch (const odbc::Error& e) {
        throw sqlError(e);
    }
    fields_.clear();
    for (std::size_t c = 0; c < result_.columnCount(); ++c)
        fields_.push_back(TField(*this, static_cast<int>(c), result_.columns()[c].name));
    active_ = true;
    First();
}

void TmQuery::Close() {
    active_ = false;
    fields_.clear();
    result_ = odbc::ResultSet();
    row_ = 0;
    eof_ = bof_ = true;
}

void TmQuery::ExecSQL() {
    Close();
    rowsAffected_ = -1;
    odbc::Connection& connection = openConnection();
    try {
        odbc::Statement statement(connection);
        const SQLRETURN rc =
            SQLExecDirect(statement.handle(),
                          reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql_.c_str())), SQL_NTS);
        if (rc == SQL_NO_DATA) {
            rowsAffected_ = 0;
            throw ESQLerror("SQL_NO_DATA", "", SQL_NO_DATA);
        }
        // Read the diagnostics before anything else is asked of the handle: any call clears them.
        if (!odbc::succeeded(rc))
            throw sqlError(odbc::diagnose(SQL_HANDLE_STMT, statement.handle(), "SQLExecDirect"));
        std::optional<odbc::Error> info;
        if (rc == SQL_SUCCESS_WITH_INFO)
            info = odbc::diagnose(SQL_HANDLE_STMT, statement.handle(), "SQLExecDirect");
        SQLLEN count = -1;
        if (odbc::succeeded(SQLRowCount(statement.handle(), &count)))
            rowsAffected_ = count;
        if (info) {
            // A server notice is passed on as the server wrote it; other warnings by the code.
            const std::string text = oneLine(info->driverMessage());
            throw ESQLerror(text.find("NOTICE:") != std::string::npos ? text
                                                                      : "SQL_SUCCESS_WITH_INFO",
                            info->sqlstate(), SQL_SUCCESS_WITH_INFO);
        }
    } catch (const odbc::Error& e) {
        throw sqlError(e);
    }
}

void TmQuery::First() {
    row_ = 0;
    bof_ = true;
    eof_ = IsEmpty();
}

void TmQuery::Next() {
    if (row_ + 1 < RecordCount()) {
        ++row_;
        bof_ = false;
    } else {
        eof_ = true;
    }
}

void TmQuery::Prior() {
    if (row_ > 0) {
        --row_;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

void TmQuery::Last() {
    row_ = IsEmpty() ? 0 : RecordCount() - 1;
    eof_ = true;
    bof_ = IsEmpty();
}

const TField* TmQuery::FindField(const std::string& name) const {
    for (const TField& field : fields_)
        if (SameText(field.FieldName(), name))
            return &field;
    return nullptr;
}

const TField& TmQuery::FieldByName(const std::string& name) const {
    if (const TField* field = FindField(name))
        return *field;
    throw EDatabaseError("Field '" + name + "' not found");
}

} // namespace tavelon::kestrel
