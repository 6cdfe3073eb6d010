#include "platform/odbc/batch_writer.h"

#include "platform/odbc/connection.h"
#include "platform/odbc/server_columns.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace tavelon::odbc {

namespace {

constexpr const char* kChunkSavepoint = "tavelon_batch_chunk";
constexpr const char* kProbeSavepoint = "tavelon_batch_probe";

// The statement text with its placeholders replaced, and the column of each "?" in order.
struct Expanded {
    std::string sql;
    std::vector<std::size_t> columns;
};

// "{rows}" becomes rows(…) of every column, "{N}" one(N); other text stays as written.
template <typename Rows, typename One>
Expanded expand(const std::string& sql, std::size_t columnCount, Rows rows, One one) {
    Expanded out;
    std::size_t at = 0;
    while (at < sql.size()) {
        const std::size_t open = sql.find('{', at);
        if (open == std::string::npos) {
            out.sql.append(sql, at, std::string::npos);
            break;
        }
        out.sql.append(sql, at, open - at);
        const std::size_t close = sql.find('}', open);
        const std::string name =
            close == std::string::npos ? std::string() : sql.substr(open + 1, close - open - 1);
        std::size_t column = 0;
        const auto parsed = std::from_chars(name.data(), name.data() + name.size(), column);
        if (name == "rows") {
            rows(out);
        } else if (!name.empty() && parsed.ec == std::errc() &&
                   parsed.ptr == name.data() + name.size()) {
            if (column >= columnCount)
                throw Error("07009", 0,
                            "the batch statement names column " + name + " of " +
                                std::to_string(columnCount));
            one(out, column);
        } else {
            out.sql += '{';
            at = open + 1;
            continue;
        }
        at = close + 1;
    }
    return out;
}

std::string arrayCast(const std::string& type) {
    return "CAST(? AS " + type + "[])";
}

bool plainNumber(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
    });
}

// A quoted array element: backslash and double quote escaped, every other byte as it stands.
void appendQuoted(std::string& out, const char* data, std::size_t size) {
    out += '"';
    // Most texts hold neither: then they go in whole, found so without a loop of ours.
    if (!std::memchr(data, '"', size) && !std::memchr(data, '\\', size)) {
        out.append(data, size);
        out += '"';
        return;
    }
    // The bytes between two that need a backslash go in at once.
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '"' || c == '\\') {
            out.append(data + start, i - start);
            out += '\\';
            start = i;
        }
    }
    out.append(data + start, size - start);
    out += '"';
}

char* twoDigits(char* at, int value) {
    at[0] = static_cast<char>('0' + value / 10 % 10);
    at[1] = static_cast<char>('0' + value % 10);
    return at + 2;
}

void appendDate(std::string& out, const Date& d) {
    if (d.year >= 0 && d.year <= 9999 && d.month >= 0 && d.month <= 99 && d.day >= 0 &&
        d.day <= 99) {
        // Written whole, then added at once.
        char text[10];
        char* at = twoDigits(twoDigits(text, d.year / 100), d.year % 100);
        *at++ = '-';
        at = twoDigits(at, d.month);
        *at++ = '-';
        out.append(text, twoDigits(at, d.day));
        return;
    }
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    out.append(text, static_cast<std::size_t>(n));
}

void appendTime(std::string& out, const Time& t) {
    char text[8];
    char* at = twoDigits(text, t.hour);
    *at++ = ':';
    at = twoDigits(at, t.minute);
    *at++ = ':';
    out.append(text, twoDigits(at, t.second));
}

void checkText(const std::string& text) {
    if (text.find('\0') != std::string::npos)
        throw Error("22021", 0,
                    "a text with a NUL character cannot be stored: the server refuses it");
}

// One value as an element of an array text; raises Error 22021 for a text holding a NUL.
void appendElement(std::string& out, const Value& value) {
    switch (value.type()) {
    case CellType::Null:
        out += "NULL";
        return;
    case CellType::Integer: {
        char text[24];
        out.append(text, std::to_chars(text, text + sizeof text, value.integer()).ptr);
        return;
    }
    case CellType::Double: {
        const double v = value.real();
        if (std::isnan(v)) {
            out += "NaN";
        } else if (std::isinf(v)) {
            out += v < 0 ? "-Infinity" : "Infinity";
        } else {
            char text[32];
            out.append(text, std::to_chars(text, text + sizeof text, v).ptr);
        }
        return;
    }
    case CellType::Decimal: {
        const std::string& text = value.decimal().text;
        if (plainNumber(text))
            out += text;
        else
            appendQuoted(out, text.data(), text.size());
        return;
    }
    case CellType::Text: {
        const std::string& text = value.text();
        checkText(text);
        appendQuoted(out, text.data(), text.size());
        return;
    }
    case CellType::Date:
        appendDate(out, value.date());
        return;
    case CellType::Time:
        appendTime(out, value.time());
        return;
    case CellType::Timestamp: {
        const Timestamp& ts = value.timestamp();
        out += '"';
        appendDate(out, ts.date);
        out += ' ';
        appendTime(out, ts.time);
        char fraction[16];
        const int n = std::snprintf(fraction, sizeof fraction, ".%06u", ts.nanoseconds / 1000);
        out.append(fraction, static_cast<std::size_t>(n));
        out += '"';
        return;
    }
    case CellType::Binary: {
        // bytea's hex form; its backslash is escaped inside the quotes.
        static const char digits[] = "0123456789abcdef";
        out += "\"\\\\x";
        for (const std::uint8_t byte : value.bytes()) {
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
        out += '"';
        return;
    }
    }
}

} // namespace

// A set-based statement runs directly with its arrays bound, once per chunk: preparing it
// would cost a round trip of its own, and the driver's deallocation one more, for a statement
// most writers run once. The per-row form is prepared, as its parameter arrays need.
struct BatchWriter::Prepared {
    Prepared(Connection& connection, Expanded form, bool every, bool direct)
        : statement(connection)
        , columns(std::move(form.columns))
        , touchesEveryRow(every)
        , direct(direct) {
        if (direct)
            sql = std::move(form.sql);
        else
            statement.prepare(form.sql);
    }
    std::int64_t run(const std::vector<Value>& params) {
        return direct ? statement.executeDirect(sql, params) : statement.execute(params);
    }
    Statement statement;
    // The text run directly; empty when prepared.
    std::string sql;
    std::vector<std::size_t> columns;
    bool touchesEveryRow;
    bool direct;
};

// The rows added since the last chunk: as one array text per column, with where each row's
// element starts so that any run of rows can be sent again alone; or, per row, as values.
class BatchWriter::Chunk {
public:
    Chunk(std::size_t columns, bool setBased)
        : arrays_(columns)
        , starts_(columns)
        , columns_(columns)
        , setBased_(setBased) {}

    std::size_t rows() const { return rows_; }
    // The array texts' bytes so far (set-based only).
    std::size_t bytes() const { return bytes_; }
    std::size_t columns() const { return columns_; }
    bool setBased() const { return setBased_; }

    // One row; a refused one raises a BatchError naming it as row first + rows().
    void add(std::span<const Value> row, std::size_t first) {
        const std::size_t index = first + rows_;
        if (row.size() != columns_)
            throw BatchError(Error("07002", 0,
                                   "the row holds " + std::to_string(row.size()) +
                                       " values, the batch " + std::to_string(columns_) +
                                       " columns"),
                             index);
        try {
            if (setBased_)
                addElements(row);
            else
                addValues(row);
        } catch (const Error& e) {
            throw BatchError(e, index);
        }
    }

    void addElements(std::span<const Value> row) {
        // A refused value leaves the chunk as it was.
        std::size_t c = 0;
        try {
            for (; c < row.size(); ++c) {
                std::string& text = arrays_[c];
                if (rows_ > 0)
                    text += ',';
                starts_[c].push_back(text.size());
                appendElement(text, row[c]);
            }
        } catch (...) {
            for (std::size_t undo = 0; undo <= c && undo < row.size(); ++undo) {
                if (starts_[undo].size() > rows_) {
                    arrays_[undo].resize(rows_ > 0 ? starts_[undo].back() - 1 : 0);
                    starts_[undo].pop_back();
                }
            }
            throw;
        }
        bytes_ = 0;
        for (const std::string& text : arrays_)
            bytes_ += text.size();
        ++rows_;
    }

    void addValues(std::span<const Value> row) {
        for (const Value& value : row)
            if (value.type() == CellType::Text)
                checkText(value.text());
        values_.emplace_back(row.begin(), row.end());
        ++rows_;
    }

    // Column c of rows [first, end) as an array text.
    std::string array(std::size_t c, std::size_t first, std::size_t end) const {
        const std::vector<std::size_t>& starts = starts_[c];
        const std::size_t from = starts[first];
        const std::size_t to = end < rows_ ? starts[end] - 1 : arrays_[c].size();
        std::string text;
        text.reserve(to - from + 2);
        text += '{';
        text.append(arrays_[c], from, to - from);
        text += '}';
        return text;
    }

    const std::vector<std::vector<Value>>& values() const { return values_; }

    void clear() {
        for (std::string& text : arrays_)
            text.clear();
        for (auto& starts : starts_)
            starts.clear();
        values_.clear();
        rows_ = 0;
        bytes_ = 0;
    }

private:
    std::vector<std::string> arrays_;
    std::vector<std::vector<std::size_t>> starts_;
    std::vector<std::vector<Value>> values_;
    std::size_t rows_ = 0;
    std::size_t bytes_ = 0;
    std::size_t columns_;
    bool setBased_;
};

BatchWriter::BatchWriter(Connection& connection, std::vector<std::string> columnTypes,
                         std::vector<BatchStatement> statements, BatchForm form,
                         std::size_t chunkRows, std::size_t chunkBytes)
    : connection_(connection)
    , types_(std::move(columnTypes))
    , setBased_(form == BatchForm::SetBased ||
                (form == BatchForm::Automatic && connection.dbmsName() == "PostgreSQL"))
    , chunkRows_(std::max<std::size_t>(chunkRows, 1))
    , chunkBytes_(std::max<std::size_t>(chunkBytes, 1)) {
    chunk_ = std::make_unique<Chunk>(types_.size(), setBased_);
    if (setBased_) {
        // The types are written into the statements.
        for (const std::string& type : types_) {
            if (!isTypeName(type))
                throw Error("42704", 0, "not a type name: " + type);
            if (type.back() == ']')
                throw Error("0A000", 0,
                            "an array of " + type +
                                " values would be read flat: send them as text and cast them "
                                "in the statement");
        }
    }
    for (const BatchStatement& s : statements) {
        Expanded expanded;
        if (setBased_) {
            expanded = expand(
                s.setBased, types_.size(),
                [this](Expanded& out) {
                    out.sql += "unnest(";
                    for (std::size_t c = 0; c < types_.size(); ++c) {
                        if (c)
                            out.sql += ',';
                        out.sql += arrayCast(types_[c]);
                        out.columns.push_back(c);
                    }
                    out.sql += ')';
                },
                [this](Expanded& out, std::size_t c) {
                    out.sql += arrayCast(types_[c]);
                    out.columns.push_back(c);
                });
        } else {
            expanded = expand(
                s.perRow, types_.size(),
                [](Expanded&) {
                    throw Error("07009", 0, "a per-row batch statement cannot name every row");
                },
                [](Expanded& out, std::size_t c) {
                    out.sql += '?';
                    out.columns.push_back(c);
                });
        }
        statements_.push_back(std::make_unique<Prepared>(connection_, std::move(expanded),
                                                         s.touchesEveryRow, setBased_));
    }
}

BatchWriter::~BatchWriter() = default;

BatchWriter::Rows::Rows(std::size_t columns, bool setBased)
    : chunk_(std::make_unique<Chunk>(columns, setBased)) {}
BatchWriter::Rows::Rows(Rows&&) noexcept = default;
BatchWriter::Rows& BatchWriter::Rows::operator=(Rows&&) noexcept = default;
BatchWriter::Rows::~Rows() = default;

void BatchWriter::Rows::add(std::span<const Value> row) {
    chunk_->add(row, 0);
}

std::size_t BatchWriter::Rows::size() const {
    return chunk_->rows();
}

bool BatchWriter::full(const Rows& rows) const {
    return rows.chunk_->rows() >= chunkRows_ || rows.chunk_->bytes() >= chunkBytes_;
}

BatchWriter::Rows BatchWriter::rows() const {
    return Rows(types_.size(), setBased_);
}

void BatchWriter::write(Rows&& rows) {
    if (rows.chunk_->columns() != types_.size() || rows.chunk_->setBased() != setBased_)
        throw Error("HY000", 0, "the rows were made for another batch writer");
    finish();
    if (rows.size() == 0)
        return;
    // The writer's own chunk goes back empty in place of the one given.
    std::swap(chunk_, rows.chunk_);
    flush();
}

std::string BatchWriter::arrayText(std::span<const Value> values) {
    std::string text = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += ',';
        appendElement(text, values[i]);
    }
    text += '}';
    return text;
}

void BatchWriter::add(std::span<const Value> row) {
    chunk_->add(row, written_);
    if (chunk_->rows() >= chunkRows_ || chunk_->bytes() >= chunkBytes_)
        flush();
}

std::size_t BatchWriter::finish() {
    if (chunk_->rows() > 0)
        flush();
    return written_;
}

void BatchWriter::flush() {
    if (setBased_)
        flushSetBased();
    else
        flushPerRow();
    written_ += chunk_->rows();
    chunk_->clear();
}

void BatchWriter::flushPerRow() {
    const std::vector<std::vector<Value>>& rows = chunk_->values();
    for (const auto& prepared : statements_) {
        std::vector<std::vector<Value>> params;
        params.reserve(rows.size());
        for (const auto& row : rows) {
            std::vector<Value>& p = params.emplace_back();
            p.reserve(prepared->columns.size());
            for (std::size_t c : prepared->columns)
                p.push_back(row[c]);
        }
        try {
            prepared->statement.executeBatch(params, rows.size());
        } catch (const BatchError& e) {
            throw BatchError(e, written_ + e.row());
        }
    }
}

bool BatchWriter::runRange(std::size_t first, std::size_t end, Error& cause) {
    const std::int64_t expected = static_cast<std::int64_t>(end - first);
    for (const auto& prepared : statements_) {
        std::vector<Value> params;
        params.reserve(prepared->columns.size());
        for (std::size_t c : prepared->columns)
            params.emplace_back(chunk_->array(c, first, end));
        std::int64_t touched = 0;
        try {
            touched = prepared->run(params);
        } catch (const Error& e) {
            if (e.connectionEnded())
                throw;
            cause = e;
            return false;
        }
        if (prepared->touchesEveryRow && touched != expected) {
            cause = Error("02000", 0,
                          "the statement touched " + std::to_string(touched) + " of " +
                              std::to_string(expected) + " rows");
            return false;
        }
    }
    return true;
}

void BatchWriter::flushSetBased() {
    const std::size_t rows = chunk_->rows();
    const bool inTransaction = !connection_.autoCommit();
    // A refused statement aborts the transaction: only a savepoint lets the chunk be sent
    // again to find the row.
    if (inTransaction) {
        closeDriverSavepoint();
        savepoint(kChunkSavepoint);
    }
    Error cause("", 0, "");
    if (runRange(0, rows, cause)) {
        if (inTransaction)
            releaseSavepoint(kChunkSavepoint);
        return;
    }
    // Find the refused row by sending the chunk again in halves, each under a savepoint, and
    // leave nothing of the chunk behind; outside a transaction, inside one rolled back whole.
    std::optional<Transaction> probing;
    if (inTransaction) {
        rollbackToSavepoint(kChunkSavepoint);
    } else {
        probing.emplace(connection_);
        closeDriverSavepoint();
    }
    const std::size_t row = firstFailing(0, rows, cause);
    if (inTransaction) {
        rollbackToSavepoint(kChunkSavepoint);
        releaseSavepoint(kChunkSavepoint);
    }
    throw BatchError(cause, written_ + row);
}

std::size_t BatchWriter::firstFailing(std::size_t first, std::size_t end, Error& cause) {
    // [first, end) fails as the server stands now, with every row before first applied.
    while (end - first > 1) {
        const std::size_t middle = first + (end - first) / 2;
        savepoint(kProbeSavepoint);
        Error refused("", 0, "");
        if (runRange(first, middle, refused)) {
            releaseSavepoint(kProbeSavepoint);
            first = middle;
        } else {
            rollbackToSavepoint(kProbeSavepoint);
            releaseSavepoint(kProbeSavepoint);
            cause = refused;
            end = middle;
        }
    }
    // The row alone, for the server's own words about it.
    savepoint(kProbeSavepoint);
    Error refused("", 0, "");
    if (!runRange(first, end, refused))
        cause = refused;
    rollbackToSavepoint(kProbeSavepoint);
    releaseSavepoint(kProbeSavepoint);
    return first;
}

void BatchWriter::closeDriverSavepoint() {
    // psqlODBC keeps a savepoint of its own open around the first statement of a transaction
    // when that statement is a SAVEPOINT, and rolls back to it at the next error, ours with
    // it; a plain statement first closes it. Read whole: a cursor on the server would cost a
    // round trip of its own to close.
    connection_.executeWhole("SELECT 1");
}

void BatchWriter::savepoint(const char* name) {
    connection_.execute(std::string("SAVEPOINT ") + name);
}

void BatchWriter::releaseSavepoint(const char* name) {
    connection_.execute(std::string("RELEASE SAVEPOINT ") + name);
}

void BatchWriter::rollbackToSavepoint(const char* name) {
    connection_.execute(std::string("ROLLBACK TO SAVEPOINT ") + name);
}

} // namespace tavelon::odbc
