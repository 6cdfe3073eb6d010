#include "platform/odbc/cursor.h"

#include "platform/odbc/handles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace tavelon::odbc {

using detail::check;
using detail::succeeded;

namespace {

CellType cellTypeOf(SQLSMALLINT sqlType) {
    switch (sqlType) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return CellType::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return CellType::Double;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return CellType::Decimal;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return CellType::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return CellType::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return CellType::Timestamp;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return CellType::Binary;
    default:
        return CellType::Text;
    }
}

// Bytes of a column's buffer for one row. Longer values are read whole when asked for, so a
// width only decides how often that happens.
SQLLEN bufferWidth(const ResultColumn& column) {
    constexpr std::int64_t longest = 1024;
    constexpr SQLLEN unknown = 256;
    switch (column.cellType) {
    case CellType::Integer:
        return sizeof(std::int64_t);
    case CellType::Double:
        return sizeof(double);
    case CellType::Date:
        return sizeof(SQL_DATE_STRUCT);
    case CellType::Time:
        return sizeof(SQL_TIME_STRUCT);
    case CellType::Timestamp:
        return sizeof(SQL_TIMESTAMP_STRUCT);
    case CellType::Decimal:
        // Digits, sign, point and the terminating zero.
        return column.size > 0 && column.size + 3 <= 128
                   ? static_cast<SQLLEN>(std::max<std::int64_t>(column.size + 3, 8))
                   : 128;
    case CellType::Binary:
        return column.size > 0 && column.size <= longest ? static_cast<SQLLEN>(column.size)
                                                         : unknown;
    case CellType::Null:
    case CellType::Text:
        break;
    }
    // A character takes up to four bytes of UTF-8, plus the terminating zero.
    return column.size > 0 && column.size * 4 + 1 <= longest
               ? static_cast<SQLLEN>(std::max<std::int64_t>(column.size * 4 + 1, 16))
               : unknown;
}

SQLSMALLINT cTypeOf(CellType type) {
    switch (type) {
    case CellType::Integer:
        return SQL_C_SBIGINT;
    case CellType::Double:
        return SQL_C_DOUBLE;
    case CellType::Date:
        return SQL_C_TYPE_DATE;
    case CellType::Time:
        return SQL_C_TYPE_TIME;
    case CellType::Timestamp:
        return SQL_C_TYPE_TIMESTAMP;
    case CellType::Binary:
        return SQL_C_BINARY;
    case CellType::Null:
    case CellType::Decimal:
    case CellType::Text:
        break;
    }
    return SQL_C_CHAR;
}

// A whole number or a double written in text, blanks around it allowed; false for anything else.
bool parseNumber(std::string_view text, CellView& cell) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const char* end = text.data() + text.size();
    if (cell.type == CellType::Integer) {
        auto [ptr, error] = std::from_chars(text.data(), end, cell.integer);
        return !text.empty() && error == std::errc() && ptr == end;
    }
    auto [ptr, error] = std::from_chars(text.data(), end, cell.real);
    return !text.empty() && error == std::errc() && ptr == end && std::isfinite(cell.real);
}

Error noCurrentRow() {
    return Error("24000", 0, "the cursor stands on no row");
}

// The failures of the checks every read of a cell makes, out of their way.
[[noreturn]] void throwNoCurrentRow() {
    throw noCurrentRow();
}
[[noreturn]] void throwNoColumn(std::size_t column) {
    throw Error("07009", 0, "no column " + std::to_string(column));
}
[[noreturn]] void throwClosed() {
    throw Error("HY010", 0, "the cursor is closed");
}

} // namespace

Value CellView::toValue() const {
    switch (type) {
    case CellType::Null:
        return {};
    case CellType::Integer:
        return Value(integer);
    case CellType::Double:
        return Value(real);
    case CellType::Decimal:
        return Value(Decimal{std::string(text)});
    case CellType::Text:
        return Value(std::string(text));
    case CellType::Date:
        return Value(date);
    case CellType::Time:
        return Value(time);
    case CellType::Timestamp:
        return Value(timestamp);
    case CellType::Binary:
        return Value(Bytes(text.begin(), text.end()));
    }
    return {};
}

struct Cursor::Impl {
    struct Buffer {
        SQLSMALLINT cType = SQL_C_CHAR;
        // A number asked of a text column is read as text and parsed here: the driver turns
        // text that is no number into 0 without a word.
        bool parse = false;
        SQLLEN width = 0;
        // 8-byte aligned and left unfilled: the driver writes each cell it fetches before it
        // is read, and pages of rows never fetched (a short result in wide columns) are never
        // touched.
        std::unique_ptr<std::uint64_t[]> data;
        std::vector<SQLLEN> indicators;

        const char* element(std::size_t row) const {
            return reinterpret_cast<const char*>(data.get()) +
                   static_cast<std::size_t>(width) * row;
        }
    };

    std::shared_ptr<detail::StatementHandle> handle;
    CursorOptions options;
    std::vector<ResultColumn> columns;
    std::vector<Buffer> buffers;
    // Widths asked for by setBufferBytes, by column; 0 or none: the column's own.
    std::vector<SQLLEN> bufferBytes;
    std::vector<SQLUSMALLINT> rowStatus;
    // What the driver said when it fetched the block: the reason a row of it is in error.
    std::vector<Diagnostic> fetchWarnings;
    SQLULEN fetched = 0;
    bool bound = false;
    bool exhausted = false;      // forward-only: the driver has no more rows
    std::int64_t blockStart = 0; // row number of the block's first row
    std::int64_t nextBlock = 0;  // forward-only: row number of the next block
    // Values too long for their buffer, read whole, by place in the block and column: those of
    // the current row, or of the block while it is read column by column. A node's text stays
    // put while others are added.
    std::map<std::pair<std::size_t, std::size_t>, std::string> longValues;

    SQLHSTMT stmt() const {
        if (!handle)
            throwClosed();
        return handle->get();
    }

    void describe();
    void bind();
    // Fetches the block that starts at `start` (scrollable) or the next one; false at the end.
    bool fetchAt(std::int64_t start);
    bool fetchNext();
    void keepWarnings(SQLRETURN rc) {
        fetchWarnings = rc == SQL_SUCCESS_WITH_INFO ? detail::diagnostics(SQL_HANDLE_STMT, stmt())
                                                    : std::vector<Diagnostic>{};
    }
    // Raises the fetch's diagnostics when the driver could not read the row.
    void checkRow(std::size_t indexInBlock) const {
        const SQLUSMALLINT status = rowStatus[indexInBlock];
        if (status == SQL_ROW_ERROR || status == SQL_ROW_NOROW)
            rowFailed(indexInBlock);
    }
    [[noreturn]] void rowFailed(std::size_t indexInBlock) const;
    const std::string& readLong(std::size_t column, std::size_t indexInBlock, bool keepBlock);
};

namespace {

// A column's SQL type and its type's name, asked so that the driver need not look up the
// column's table: the PostgreSQL driver answers the concise type, the nullability and the type
// name of a table's column from its catalogue, one query per table and connection (a round trip
// on a network), where the verbose type and the local type name come from the result itself.
// A date, time or timestamp's verbose type is the general SQL_DATETIME, its kind told by the
// type's name; an interval or a name not known is asked as the concise type after all.
SQLSMALLINT conciseTypeOf(SQLHSTMT s, SQLUSMALLINT column, const std::string& typeName) {
    SQLLEN verbose = 0;
    if (succeeded(SQLColAttribute(s, column, SQL_DESC_TYPE, nullptr, 0, nullptr, &verbose)) &&
        verbose != SQL_DATETIME && verbose != SQL_INTERVAL && verbose != SQL_UNKNOWN_TYPE)
        return static_cast<SQLSMALLINT>(verbose);
    if (verbose == SQL_DATETIME) {
        const auto named = [&](std::string_view start) {
            return typeName.compare(0, start.size(), start) == 0;
        };
        if (typeName == "date")
            return SQL_TYPE_DATE;
        if (named("timestamp"))
            return SQL_TYPE_TIMESTAMP;
        if (named("time"))
            return SQL_TYPE_TIME;
    }
    SQLLEN concise = SQL_UNKNOWN_TYPE;
    check(SQLColAttribute(s, column, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &concise),
          SQL_HANDLE_STMT, s, "SQLColAttribute");
    return static_cast<SQLSMALLINT>(concise);
}

} // namespace

void Cursor::Impl::describe() {
    SQLHSTMT s = stmt();
    SQLSMALLINT count = 0;
    handle->check(SQLNumResultCols(s, &count), "SQLNumResultCols");
    if (count <= 0)
        throw Error("24000", 0, "the statement gave no result set");
    for (SQLUSMALLINT c = 1; c <= count; ++c) {
        SQLCHAR name[512] = {};
        SQLSMALLINT nameLength = 0;
        SQLULEN size = 0;
        SQLSMALLINT decimals = 0;
        // Neither the type nor the nullability here: either makes the driver look the column's
        // table up (conciseTypeOf).
        handle->check(SQLDescribeCol(s, c, name, sizeof name, &nameLength, nullptr, &size,
                                     &decimals, nullptr),
                      "SQLDescribeCol");
        SQLCHAR typeName[128] = {};
        SQLSMALLINT typeNameLength = 0;
        SQLColAttribute(s, c, SQL_DESC_LOCAL_TYPE_NAME, typeName, sizeof typeName, &typeNameLength,
                        nullptr);
        const std::string type = reinterpret_cast<const char*>(typeName);
        const SQLSMALLINT sqlType = conciseTypeOf(s, c, type);
        ResultColumn column;
        column.name = reinterpret_cast<const char*>(name);
        column.sqlType = sqlType;
        column.typeName = type;
        column.size = static_cast<std::int64_t>(size);
        column.decimals = decimals;
        column.cellType = cellTypeOf(sqlType);
        columns.push_back(std::move(column));
    }
}

void Cursor::Impl::bind() {
    SQLHSTMT s = stmt();
    const std::size_t rows = options.blockRows;
    check(SQLSetStmtAttr(s, SQL_ATTR_ROW_BIND_TYPE,
                         reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), SQL_IS_UINTEGER),
          SQL_HANDLE_STMT, s, "SQLSetStmtAttr");
    check(SQLSetStmtAttr(s, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows),
                         SQL_IS_UINTEGER),
          SQL_HANDLE_STMT, s, "SQLSetStmtAttr");
    rowStatus.assign(rows, SQL_ROW_NOROW);
    check(SQLSetStmtAttr(s, SQL_ATTR_ROW_STATUS_PTR, rowStatus.data(), SQL_IS_POINTER),
          SQL_HANDLE_STMT, s, "SQLSetStmtAttr");
    check(SQLSetStmtAttr(s, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, SQL_IS_POINTER), SQL_HANDLE_STMT,
          s, "SQLSetStmtAttr");
    buffers.resize(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        Buffer& buffer = buffers[c];
        const CellType natural = cellTypeOf(static_cast<SQLSMALLINT>(columns[c].sqlType));
        const CellType wanted = columns[c].cellType;
        buffer.parse = (natural == CellType::Text || natural == CellType::Binary) &&
                       (wanted == CellType::Integer || wanted == CellType::Double);
        ResultColumn asRead = columns[c];
        if (buffer.parse)
            asRead.cellType = natural;
        buffer.cType = cTypeOf(asRead.cellType);
        buffer.width = bufferWidth(asRead);
        if (c < bufferBytes.size() && bufferBytes[c] > 0 &&
            (buffer.cType == SQL_C_CHAR || buffer.cType == SQL_C_BINARY))
            buffer.width = bufferBytes[c];
        buffer.data = std::make_unique_for_overwrite<std::uint64_t[]>(
            (static_cast<std::size_t>(buffer.width) * rows + 7) / 8);
        buffer.indicators.assign(rows, 0);
        check(SQLBindCol(s, static_cast<SQLUSMALLINT>(c + 1), buffer.cType, buffer.data.get(),
                         buffer.width, buffer.indicators.data()),
              SQL_HANDLE_STMT, s, "SQLBindCol");
    }
    bound = true;
}

bool Cursor::Impl::fetchAt(std::int64_t start) {
    if (!bound)
        bind();
    SQLHSTMT s = stmt();
    longValues.clear();
    SQLRETURN rc = SQL_ERROR;
    {
        const detail::RunningCall running(*handle);
        rc = SQLFetchScroll(s, SQL_FETCH_ABSOLUTE, static_cast<SQLLEN>(start + 1));
    }
    if (rc == SQL_NO_DATA) {
        fetched = 0;
        return false;
    }
    handle->check(rc, "SQLFetchScroll");
    keepWarnings(rc);
    blockStart = start;
    return fetched > 0;
}

bool Cursor::Impl::fetchNext() {
    if (exhausted)
        return false;
    if (!bound)
        bind();
    SQLHSTMT s = stmt();
    longValues.clear();
    SQLRETURN rc = SQL_ERROR;
    {
        const detail::RunningCall running(*handle);
        rc = SQLFetch(s);
    }
    if (rc == SQL_NO_DATA) {
        fetched = 0;
        exhausted = true;
        return false;
    }
    handle->check(rc, "SQLFetch");
    keepWarnings(rc);
    blockStart = nextBlock;
    nextBlock += static_cast<std::int64_t>(fetched);
    if (fetched == 0)
        exhausted = true;
    return fetched > 0;
}

void Cursor::Impl::rowFailed(std::size_t indexInBlock) const {
    if (!fetchWarnings.empty())
        throw Error(fetchWarnings);
    throw Error("22018", 0,
                "the driver could not read row " + std::to_string(blockStart + indexInBlock));
}

const std::string& Cursor::Impl::readLong(std::size_t column, std::size_t indexInBlock,
                                          bool keepBlock) {
    const auto known = longValues.find({indexInBlock, column});
    if (known != longValues.end())
        return known->second;
    // Row by row, only one row's long values are held.
    if (!keepBlock)
        std::erase_if(longValues, [&](const auto& v) { return v.first.first != indexInBlock; });
    SQLHSTMT s = stmt();
    check(SQLSetPos(s, static_cast<SQLSETPOSIROW>(indexInBlock + 1), SQL_POSITION,
                    SQL_LOCK_NO_CHANGE),
          SQL_HANDLE_STMT, s, "SQLSetPos");
    const bool binary = buffers[column].cType == SQL_C_BINARY;
    // Character pieces end in a zero the driver adds.
    const SQLLEN terminator = binary ? 0 : 1;
    std::string data;
    std::vector<char> piece(8192);
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            SQLGetData(s, static_cast<SQLUSMALLINT>(column + 1), buffers[column].cType,
                       piece.data(), static_cast<SQLLEN>(piece.size()), &indicator);
        if (rc == SQL_NO_DATA)
            break; // every piece was read already
        handle->check(rc, "SQLGetData");
        if (indicator == SQL_NULL_DATA)
            break;
        const SQLLEN room = static_cast<SQLLEN>(piece.size()) - terminator;
        const bool more =
            rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room);
        const std::size_t got =
            more ? static_cast<std::size_t>(room) : static_cast<std::size_t>(indicator);
        data.append(piece.data(), got);
        if (!more)
            break;
    }
    return longValues.emplace(std::make_pair(indexInBlock, column), std::move(data)).first->second;
}

Cursor::Cursor() = default;

Cursor::Cursor(std::shared_ptr<detail::StatementHandle> handle, CursorOptions options)
    : d_(std::make_unique<Impl>()) {
    d_->handle = std::move(handle);
    d_->options = options;
    d_->describe();
}

Cursor::Cursor(Cursor&& other) noexcept
    : d_(std::move(other.d_))
    , row_(other.row_) {
    other.row_ = -1;
}

Cursor& Cursor::operator=(Cursor&& other) noexcept {
    if (this != &other) {
        try {
            close();
        } catch (...) {
        }
        d_ = std::move(other.d_);
        row_ = other.row_;
        other.row_ = -1;
    }
    return *this;
}

Cursor::~Cursor() {
    try {
        close();
    } catch (...) {
        // The statement is freed with its last owner either way.
    }
}

bool Cursor::isOpen() const {
    return d_ && d_->handle && d_->handle->usable();
}

const std::vector<ResultColumn>& Cursor::columns() const {
    static const std::vector<ResultColumn> none;
    return d_ ? d_->columns : none;
}

std::size_t Cursor::columnCount() const {
    return columns().size();
}

const CursorOptions& Cursor::options() const {
    static const CursorOptions defaults;
    return d_ ? d_->options : defaults;
}

void Cursor::setBufferBytes(std::size_t column, std::size_t bytes) {
    if (!d_ || column >= d_->columns.size())
        throw Error("07009", 0, "no column " + std::to_string(column));
    if (d_->bound)
        throw Error("HY011", 0, "buffers are sized before the first move");
    d_->bufferBytes.resize(d_->columns.size());
    d_->bufferBytes[column] = static_cast<SQLLEN>(bytes);
}

void Cursor::setCellType(std::size_t column, CellType type) {
    if (!d_ || column >= d_->columns.size())
        throw Error("07009", 0, "no column " + std::to_string(column));
    if (d_->bound)
        throw Error("HY011", 0, "cell types are set before the first move");
    d_->columns[column].cellType = type == CellType::Null ? CellType::Text : type;
}

bool Cursor::next() {
    if (!d_)
        return false;
    Impl& d = *d_;
    d.stmt(); // a closed connection is reported even while the block still holds rows
    if (row_ >= 0 && row_ + 1 < d.blockStart + static_cast<std::int64_t>(d.fetched)) {
        ++row_;
        return true;
    }
    if (!d.options.scrollable) {
        if (d.fetchNext()) {
            row_ = d.blockStart;
            return true;
        }
        row_ = -1;
        return false;
    }
    if (row_ < 0 && d.exhausted)
        return false;
    const bool moved = moveTo(row_ + 1);
    // Past the last row a scrollable cursor stays past it, as a forward one does.
    if (!moved)
        d.exhausted = true;
    return moved;
}

bool Cursor::moveTo(std::int64_t row) {
    if (!d_)
        return false;
    Impl& d = *d_;
    if (!d.options.scrollable)
        throw Error("HY106", 0, "the cursor moves forward only");
    d.stmt();
    d.exhausted = false;
    if (row < 0) {
        row_ = -1;
        return false;
    }
    if (d.fetched > 0 && row >= d.blockStart &&
        row < d.blockStart + static_cast<std::int64_t>(d.fetched)) {
        row_ = row;
        return true;
    }
    // Stepping back fills the block with the rows before, so the next steps need no fetch.
    const std::int64_t start =
        row_ >= 0 && row == row_ - 1
            ? std::max<std::int64_t>(0, row - static_cast<std::int64_t>(d.options.blockRows) + 1)
            : row;
    if (!d.fetchAt(start) || row >= d.blockStart + static_cast<std::int64_t>(d.fetched)) {
        row_ = -1;
        return false;
    }
    row_ = row;
    return true;
}

bool Cursor::previous() {
    if (!d_)
        return false;
    if (!d_->options.scrollable)
        throw Error("HY106", 0, "the cursor moves forward only");
    if (row_ <= 0) {
        row_ = -1;
        return false;
    }
    return moveTo(row_ - 1);
}

std::size_t Cursor::checkedIndex(std::size_t column) const {
    if (!d_ || row_ < 0)
        throwNoCurrentRow();
    if (column >= d_->columns.size())
        throwNoColumn(column);
    d_->stmt();
    const auto index = static_cast<std::size_t>(row_ - d_->blockStart);
    d_->checkRow(index);
    return index;
}

bool Cursor::isNull(std::size_t column) const {
    const std::size_t index = checkedIndex(column);
    return d_->buffers[column].indicators[index] == SQL_NULL_DATA;
}

CellView Cursor::cell(std::size_t column) const {
    CellView cell;
    cellAt(column, checkedIndex(column), cell, false);
    return cell;
}

std::size_t Cursor::rowsLeftInBlock() const {
    if (!d_ || row_ < 0)
        return 0;
    return static_cast<std::size_t>(d_->blockStart + static_cast<std::int64_t>(d_->fetched) - row_);
}

void Cursor::cells(std::size_t column, std::size_t count, CellView* out) const {
    if (count > rowsLeftInBlock())
        throw Error("HY107", 0, "fewer rows are left in the block");
    if (count == 0)
        return;
    const std::size_t first = checkedIndex(column);
    for (std::size_t i = 0; i < count; ++i) {
        d_->checkRow(first + i);
        out[i] = CellView();
        cellAt(column, first + i, out[i], true);
    }
}

void Cursor::toBlockEnd() {
    if (const std::size_t left = rowsLeftInBlock(); left > 0)
        row_ += static_cast<std::int64_t>(left) - 1;
}

void Cursor::cellAt(std::size_t column, std::size_t index, CellView& cell, bool keepBlock) const {
    Impl& d = *d_;
    const Impl::Buffer& buffer = d.buffers[column];
    const SQLLEN indicator = buffer.indicators[index];
    if (indicator == SQL_NULL_DATA)
        return;
    const char* element = buffer.element(index);
    cell.type = d.columns[column].cellType;
    if (buffer.parse) {
        const bool cut = indicator == SQL_NO_TOTAL || indicator >= buffer.width;
        const std::string_view text =
            cut ? std::string_view(d.readLong(column, index, keepBlock))
                : std::string_view(element, static_cast<std::size_t>(indicator));
        if (!parseNumber(text, cell))
            throw Error("22018", 0, "'" + std::string(text) + "' is not a number");
        return;
    }
    switch (cell.type) {
    case CellType::Integer: {
        std::int64_t v;
        std::memcpy(&v, element, sizeof v);
        cell.integer = v;
        break;
    }
    case CellType::Double: {
        double v;
        std::memcpy(&v, element, sizeof v);
        cell.real = v;
        break;
    }
    case CellType::Date: {
        SQL_DATE_STRUCT v;
        std::memcpy(&v, element, sizeof v);
        cell.date = {v.year, v.month, v.day};
        break;
    }
    case CellType::Time: {
        SQL_TIME_STRUCT v;
        std::memcpy(&v, element, sizeof v);
        cell.time = {v.hour, v.minute, v.second};
        break;
    }
    case CellType::Timestamp: {
        SQL_TIMESTAMP_STRUCT v;
        std::memcpy(&v, element, sizeof v);
        cell.timestamp = {{v.year, v.month, v.day}, {v.hour, v.minute, v.second}, v.fraction};
        break;
    }
    case CellType::Null:
    case CellType::Decimal:
    case CellType::Text:
    case CellType::Binary: {
        const bool binary = buffer.cType == SQL_C_BINARY;
        const bool cut = indicator == SQL_NO_TOTAL ||
                         (binary ? indicator > buffer.width : indicator >= buffer.width);
        if (cut)
            cell.text = d.readLong(column, index, keepBlock);
        else
            cell.text = std::string_view(element, static_cast<std::size_t>(indicator));
        if (cell.type == CellType::Null)
            cell.type = CellType::Text;
        break;
    }
    }
}

Value Cursor::value(std::size_t column) const {
    return cell(column).toValue();
}

void Cursor::close() {
    if (!d_ || !d_->handle)
        return;
    std::shared_ptr<detail::StatementHandle> handle = std::move(d_->handle);
    row_ = -1;
    if (!handle->usable())
        return;
    SQLHSTMT s = handle->stmt;
    SQLFreeStmt(s, SQL_CLOSE);
    if (d_->bound) {
        // The buffers go with the cursor: the statement must not write into them again.
        SQLFreeStmt(s, SQL_UNBIND);
        SQLSetStmtAttr(s, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1),
                       SQL_IS_UINTEGER);
        SQLSetStmtAttr(s, SQL_ATTR_ROW_STATUS_PTR, nullptr, SQL_IS_POINTER);
        SQLSetStmtAttr(s, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, SQL_IS_POINTER);
    }
}

Canceller Cursor::canceller() const {
    return Canceller(d_ ? std::weak_ptr<detail::StatementHandle>(d_->handle)
                        : std::weak_ptr<detail::StatementHandle>());
}

} // namespace tavelon::odbc
