#include "ui/core/query.h"

#include "ui/core/database.h"
#include "ui/core/database_session.h"
#include "ui/core/sql_unifier.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace tavelon::ui {

// The result shared by all handles of one statement. Every member is guarded by the session's
// lock, which also serialises the ODBC calls on the statement.
struct Query::State {
    State(std::shared_ptr<detail::DatabaseSession> session, SQLHSTMT statement, bool valid)
        : session(std::move(session))
        , statement(statement)
        , valid(valid) {}

    ~State() {
        std::lock_guard guard(session->lock);
        // Without the connection the driver has freed the statement with it.
        if (statement && session->open() &&
            !SQL_SUCCEEDED(SQLFreeHandle(SQL_HANDLE_STMT, statement)))
            session->reportDiagnostics(nullptr);
    }

    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // The members below are used with the session's lock held.
    bool isValid() const { return valid && statement && session->open(); }
    void report() { session->reportDiagnostics(statement); }

    void refresh();
    wxString columnName(unsigned column) const;
    FieldType columnType(unsigned column);
    unsigned columnNumber(const wxString& name) const;
    bool next();
    bool gotoRow(unsigned row);
    bool prev();
    wxVariant value(unsigned column);
    wxVariant readLong(unsigned column, FieldType type);

    const std::shared_ptr<detail::DatabaseSession> session;
    const SQLHSTMT statement;
    const bool valid;
    bool fetchPending = true;
    unsigned columnCount = 0;
    long nextRow = 1;
    long affectedRows = -1;
    std::vector<FieldType> columnTypes;
    std::map<unsigned, wxVariant> rowValues;
};

namespace {

wxString fromUtf8(const std::string& bytes) {
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    // Nothing is dropped over its encoding: bytes that are not UTF-8 are kept one per character.
    if (text.empty() && !bytes.empty())
        text = binaryString(bytes);
    return text;
}

// wxVariant shares its data under a count that is not thread-safe: a value handed out of the
// lock gets data of its own, so that its copies never touch the cached one's count.
wxVariant detached(const wxVariant& value) {
    if (value.IsNull())
        return wxVariant();
    const wxString type = value.GetType();
    if (type == "long")
        return wxVariant(value.GetLong());
    if (type == "double")
        return wxVariant(value.GetDouble());
    if (type == "datetime")
        return wxVariant(value.GetDateTime());
    return wxVariant(value.GetString());
}

} // namespace

void Query::State::refresh() {
    SQLSMALLINT count = 0;
    if (!isValid() || !SQL_SUCCEEDED(SQLNumResultCols(statement, &count)) || count < 0)
        count = 0;
    columnCount = static_cast<unsigned>(count);
    columnTypes.resize(columnCount, ftNone);
    rowValues.clear();
}

wxString Query::State::columnName(unsigned column) const {
    if (!isValid())
        return wxString();
    char buffer[256] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLColAttribute(statement, static_cast<SQLUSMALLINT>(column), SQL_DESC_NAME,
                                   buffer, sizeof buffer - 1, &length, nullptr);
    if (!SQL_SUCCEEDED(rc))
        return wxString();
    return fromUtf8(std::string(buffer, strnlen(buffer, sizeof buffer)));
}

FieldType Query::State::columnType(unsigned column) {
    if (column < 1 || column > columnCount || !isValid())
        return ftNone;
    if (columnTypes[column - 1] != ftNone)
        return columnTypes[column - 1];
    char buffer[256] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLColAttribute(statement, static_cast<SQLUSMALLINT>(column), SQL_DESC_TYPE_NAME,
                                   buffer, sizeof buffer - 1, &length, nullptr);
    if (!SQL_SUCCEEDED(rc) || !session->unifier)
        return ftNone;
    // A name the dialect does not know stays ftNone and is asked again next time.
    columnTypes[column - 1] =
        session->unifier->type(fromUtf8(std::string(buffer, strnlen(buffer, sizeof buffer))));
    return columnTypes[column - 1];
}

unsigned Query::State::columnNumber(const wxString& name) const {
    for (unsigned c = 1; c <= columnCount; ++c)
        if (columnName(c) == name)
            return c;
    return static_cast<unsigned>(-1);
}

bool Query::State::next() {
    rowValues.clear();
    if (!isValid())
        return false;
    const long row = nextRow++;
    SQLRETURN rc = SQLFetchScroll(statement, SQL_FETCH_ABSOLUTE, row);
    if (rc == SQL_SUCCESS) {
        fetchPending = false;
        return true;
    }
    if (rc != SQL_NO_DATA)
        report();
    return false;
}

bool Query::State::gotoRow(unsigned row) {
    rowValues.clear();
    if (!isValid())
        return false;
    SQLRETURN rc = SQLFetchScroll(statement, SQL_FETCH_ABSOLUTE, static_cast<SQLLEN>(row) + 1);
    if (rc == SQL_SUCCESS) {
        fetchPending = false;
        return true;
    }
    report();
    return false;
}

bool Query::State::prev() {
    rowValues.clear();
    if (!isValid())
        return false;
    // The current row is nextRow - 1: step onto it, then one back.
    const long row = --nextRow;
    SQLRETURN first = SQLFetchScroll(statement, SQL_FETCH_ABSOLUTE, row);
    SQLRETURN second = SQLFetchScroll(statement, SQL_FETCH_PRIOR, 0);
    if (second == SQL_SUCCESS)
        return true;
    if (first != SQL_NO_DATA)
        report();
    return false;
}

wxVariant Query::State::value(unsigned column) {
    if (auto cached = rowValues.find(column); cached != rowValues.end())
        return cached->second;
    if (column < 1 || column > columnCount || !isValid())
        return wxVariant();
    const FieldType type = columnType(column);
    if (fetchPending) {
        next();
        fetchPending = false;
    }

    wxVariant result;
    const auto column16 = static_cast<SQLUSMALLINT>(column);
    SQLLEN indicator = 0;
    auto read = [&](SQLSMALLINT cType, SQLPOINTER target, SQLLEN size) {
        SQLRETURN rc = SQLGetData(statement, column16, cType, target, size, &indicator);
        if (!SQL_SUCCEEDED(rc)) {
            report();
            return false;
        }
        return indicator != SQL_NULL_DATA;
    };
    switch (type) {
    case ftNone:
    case ftString:
    case ftFileName:
    case ftText:
    case ftBlob:
        result = readLong(column, type);
        break;
    case ftShort: {
        SQLSMALLINT v = 0;
        if (read(SQL_C_SSHORT, &v, sizeof v))
            result = wxVariant(static_cast<long>(v));
        break;
    }
    case ftInteger: {
        // A long holds 64 bits here: BIGINT values fit whole.
        std::int64_t v = 0;
        if (read(SQL_C_SBIGINT, &v, sizeof v))
            result = wxVariant(static_cast<long>(v));
        break;
    }
    case ftFloat:
    case ftCurrency: {
        // Always double precision: a single-precision read turns 1234567.89 into 1234567.875.
        double v = 0;
        if (read(SQL_C_DOUBLE, &v, sizeof v))
            result = wxVariant(v);
        break;
    }
    case ftDate: {
        SQL_TIMESTAMP_STRUCT v{};
        if (read(SQL_C_TYPE_TIMESTAMP, &v, sizeof v))
            result = wxVariant(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(v.day),
                                          static_cast<wxDateTime::Month>(v.month - 1), v.year,
                                          static_cast<wxDateTime::wxDateTime_t>(v.hour),
                                          static_cast<wxDateTime::wxDateTime_t>(v.minute),
                                          static_cast<wxDateTime::wxDateTime_t>(v.second), 0));
        break;
    }
    case ftTime: {
        SQL_TIME_STRUCT v{};
        // Today at that time of day.
        if (read(SQL_C_TYPE_TIME, &v, sizeof v))
            result = wxVariant(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(v.hour),
                                          static_cast<wxDateTime::wxDateTime_t>(v.minute),
                                          static_cast<wxDateTime::wxDateTime_t>(v.second)));
        break;
    }
    case ftAutoInc:
        break;
    }
    rowValues[column] = result;
    return result;
}

// Text and binary data, read in pieces: 1024 bytes first, then the rest at once in a buffer of
// the size the driver reports. Only SQL NULL gives a null value; an empty value stays empty.
wxVariant Query::State::readLong(unsigned column, FieldType type) {
    const bool binary = type == ftBlob;
    const SQLSMALLINT cType = binary ? SQL_C_BINARY : SQL_C_CHAR;
    // Character pieces end in a zero the driver adds.
    const SQLLEN terminator = binary ? 0 : 1;
    std::vector<char> buffer(1024);
    std::string data;
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN rc = SQLGetData(statement, static_cast<SQLUSMALLINT>(column), cType,
                                  buffer.data(), static_cast<SQLLEN>(buffer.size()), &indicator);
        if (rc == SQL_NO_DATA)
            break; // every piece was read already
        if (!SQL_SUCCEEDED(rc)) {
            report();
            return wxVariant();
        }
        if (indicator == SQL_NULL_DATA)
            return wxVariant();
        const SQLLEN room = static_cast<SQLLEN>(buffer.size()) - terminator;
        const bool last = rc == SQL_SUCCESS;
        std::size_t piece = indicator == SQL_NO_TOTAL || indicator > room
                                ? static_cast<std::size_t>(room)
                                : static_cast<std::size_t>(indicator);
        if (!binary)
            piece = strnlen(buffer.data(), piece);
        data.append(buffer.data(), piece);
        if (last)
            break;
        if (indicator == SQL_NO_TOTAL)
            continue;
        if (type == ftText && session->dialect() == SqlUnifier::Firebird) {
            // That driver cannot continue a text value: read the row again, whole.
            data.clear();
            SQLFetchScroll(statement, SQL_FETCH_RELATIVE, 0);
            buffer.assign(static_cast<std::size_t>(indicator) + 1024, '\0');
        } else {
            buffer.assign(static_cast<std::size_t>(indicator) + terminator, '\0');
        }
    }
    return wxVariant(binary ? binaryString(data) : fromUtf8(data));
}

Query::Query() = default;

Query::Query(const Query& other)
    : state_(other.snapshot()) {}

Query::Query(Database* database, void* statement, bool valid) {
    auto session = database ? database->session() : std::make_shared<detail::DatabaseSession>();
    std::lock_guard guard(session->lock);
    auto state = std::make_shared<State>(session, static_cast<SQLHSTMT>(statement),
                                         valid && database != nullptr);
    state->refresh();
    if (state->isValid()) {
        SQLLEN rows = -1;
        if (SQL_SUCCEEDED(SQLRowCount(state->statement, &rows)))
            state->affectedRows = static_cast<long>(rows);
    }
    state_ = std::move(state);
}

Query::~Query() {
    release();
}

Query& Query::operator=(const Query& other) {
    if (this == &other)
        return *this;
    std::shared_ptr<State> taken = other.snapshot();
    std::shared_ptr<State> dropped;
    {
        std::lock_guard guard(lock_);
        dropped = std::move(state_);
        state_ = std::move(taken);
    }
    // The old result, when this was its last handle, frees its statement outside our lock.
    return *this;
}

void Query::release() {
    std::shared_ptr<State> dropped;
    std::lock_guard guard(lock_);
    dropped.swap(state_);
}

std::shared_ptr<Query::State> Query::snapshot() const {
    std::lock_guard guard(lock_);
    return state_;
}

bool Query::isValid() const {
    auto state = snapshot();
    if (!state)
        return false;
    std::lock_guard guard(state->session->lock);
    return state->isValid();
}

unsigned Query::columnsCount() const {
    auto state = snapshot();
    if (!state)
        return 0;
    std::lock_guard guard(state->session->lock);
    return state->columnCount;
}

int Query::countColumns() {
    auto state = snapshot();
    if (!state)
        return 0;
    std::lock_guard guard(state->session->lock);
    SQLSMALLINT count = 0;
    if (!state->isValid() || !SQL_SUCCEEDED(SQLNumResultCols(state->statement, &count)))
        return 0;
    return count;
}

wxString Query::columnNameByNumber(unsigned column) const {
    auto state = snapshot();
    if (!state)
        return wxString();
    std::lock_guard guard(state->session->lock);
    return state->columnName(column);
}

FieldType Query::columnTypeByNumber(unsigned column) const {
    auto state = snapshot();
    if (!state)
        return ftNone;
    std::lock_guard guard(state->session->lock);
    return state->columnType(column);
}

unsigned Query::columnNumberByName(const wxString& name) const {
    auto state = snapshot();
    if (!state)
        return static_cast<unsigned>(-1);
    std::lock_guard guard(state->session->lock);
    return state->columnNumber(name);
}

bool Query::hasColumn(const wxString& name) const {
    return columnNumberByName(name) != static_cast<unsigned>(-1);
}

bool Query::next() {
    auto state = snapshot();
    if (!state)
        return false;
    std::lock_guard guard(state->session->lock);
    return state->next();
}

bool Query::gotoRow(unsigned row) {
    auto state = snapshot();
    if (!state)
        return false;
    std::lock_guard guard(state->session->lock);
    return state->gotoRow(row);
}

bool Query::prev() {
    auto state = snapshot();
    if (!state)
        return false;
    std::lock_guard guard(state->session->lock);
    return state->prev();
}

wxVariant Query::operator[](unsigned column) const {
    auto state = snapshot();
    if (!state)
        return wxVariant();
    std::lock_guard guard(state->session->lock);
    return detached(state->value(column));
}

wxVariant Query::operator[](const wxString& name) const {
    auto state = snapshot();
    if (!state)
        return wxVariant();
    std::lock_guard guard(state->session->lock);
    const unsigned column = state->columnNumber(name);
    if (column == static_cast<unsigned>(-1))
        return wxVariant();
    return detached(state->value(column));
}

void Query::refresh() {
    auto state = snapshot();
    if (!state)
        return;
    std::lock_guard guard(state->session->lock);
    state->refresh();
}

long Query::affectedRows() const {
    auto state = snapshot();
    if (!state)
        return -1;
    std::lock_guard guard(state->session->lock);
    return state->isValid() ? state->affectedRows : -1;
}

bool Query::fetchPending() const {
    auto state = snapshot();
    if (!state)
        return false;
    std::lock_guard guard(state->session->lock);
    return state->fetchPending;
}

Database* Query::database() const {
    auto state = snapshot();
    if (!state)
        return nullptr;
    std::lock_guard guard(state->session->lock);
    return state->session->database;
}

} // namespace tavelon::ui
