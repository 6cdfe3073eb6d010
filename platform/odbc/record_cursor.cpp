/*
 * Reads a PostgreSQL result as one text a row and takes the cells out of that text. The statement
 * is first run wrapped with LIMIT 0 to learn its columns, and is turned down unless each of them
 * can be read this way; it is then wrapped again so that the server casts each row to text.
 * RecordCursor walks those rows and splits a record only when a cell is first asked for, while
 * readRecords drains a cursor into a ResultSet. The split fields point into the record's text, and
 * recordCell turns one field into a typed cell.
 */
#include "platform/odbc/record_cursor.h"

#include "platform/fixed_digits.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/statement.h"

#include <charconv>
#include <cstdint>
#include <utility>

namespace tavelon::odbc {

namespace {

using platform::digitsAt;

// Bytes of the record column's buffer a row: most rows' texts fit, so that the driver is asked
// once a block and not once a long row.
constexpr std::size_t kRecordBytes = 4096;

// The driver's names of the types whose server text gives the cells the driver gives, with the
// cell type the driver reads them as. Every other type is read as the driver reads it.
CellType recordType(const std::string& typeName) {
    // Names are matched exactly. One not listed, such as "bool", gives Null, which recordReadsAs
    // refuses, and that turns the whole statement down.
    static const std::pair<std::string_view, CellType> kTypes[] = {
        {"int2", CellType::Integer},
        {"int4", CellType::Integer},
        {"int8", CellType::Integer},
        {"serial", CellType::Integer},
        {"bigserial", CellType::Integer},
        {"float4", CellType::Double},
        {"float8", CellType::Double},
        {"numeric", CellType::Decimal},
        {"date", CellType::Date},
        {"time", CellType::Time},
        {"timestamp", CellType::Timestamp},
        {"timestamp without time zone", CellType::Timestamp},
        {"time without time zone", CellType::Time},
        {"varchar", CellType::Text},
        {"text", CellType::Text},
        {"bpchar", CellType::Text},
        {"char", CellType::Text},
        {"name", CellType::Text},
    };
    for (const auto& [name, type] : kTypes)
        if (typeName == name)
            return type;
    return CellType::Null;
}

// "yyyy-mm-dd" exactly.
bool parseDate(std::string_view text, Date& date) {
    return text.size() == 10 && text[4] == '-' && text[7] == '-' &&
           digitsAt(text, 0, 4, date.year) && digitsAt(text, 5, 2, date.month) &&
           digitsAt(text, 8, 2, date.day);
}

// "hh:mm:ss" with up to nine digits of a fraction after a point.
bool parseTime(std::string_view text, Time& time, std::uint32_t& nanoseconds) {
    if (text.size() < 8 || text[2] != ':' || text[5] != ':' || !digitsAt(text, 0, 2, time.hour) ||
        !digitsAt(text, 3, 2, time.minute) || !digitsAt(text, 6, 2, time.second))
        return false;
    nanoseconds = 0;
    if (text.size() == 8)
        return true;
    // The longest text is 8 + 1 + 9 = 18 characters; a point with no digit after it is refused.
    if (text[8] != '.' || text.size() == 9 || text.size() > 18)
        return false;
    // The first digit after the point is worth 100000000 nanoseconds, each further one a tenth of
    // the one before: ".25" gives 200000000 + 50000000 = 250000000.
    std::uint32_t scale = 100000000;
    for (std::size_t i = 9; i < text.size(); ++i, scale /= 10) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        nanoseconds += static_cast<std::uint32_t>(text[i] - '0') * scale;
    }
    return true;
}

template <typename Number>
bool parseWhole(std::string_view text, Number& number) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // from_chars stops at the first character it cannot use, so only a stop at the end means the
    // whole text was a number: "12x" is refused, and so is a number too large for the type.
    return !text.empty() && error == std::errc() && stop == end;
}

// The alias is the name recordsSelect expands; change both together.
std::string wrapped(const std::string& head, const std::string& sql, const std::string& tail) {
    // The line breaks keep a comment that ends the statement from taking the closing
    // parenthesis.
    return head + " FROM (\n" + sql + "\n) AS tavelon_rows" + tail;
}

} // namespace

bool recordReadsAs(CellType own, CellType wanted) {
    if (own == CellType::Null)
        return false;
    // Text is open to every listed type, as the server's text is already at hand.
    if (wanted == own || wanted == CellType::Text)
        return true;
    if (wanted == CellType::Double)
        return own == CellType::Integer || own == CellType::Decimal;
    return wanted == CellType::Timestamp && own == CellType::Date;
}

bool recordCell(std::string_view text, CellType type, CellView& cell) {
    cell = CellView{};
    cell.type = type;
    switch (type) {
    case CellType::Integer:
        if (parseWhole(text, cell.integer))
            return true;
        break;
    case CellType::Double:
        if (parseWhole(text, cell.real))
            return true;
        break;
    case CellType::Date:
        if (parseDate(text, cell.date))
            return true;
        break;
    case CellType::Time: {
        // The fraction is still checked, then left out: "08:30:00.75" gives 08:30:00, while
        // "08:30:00.x" fails.
        std::uint32_t dropped = 0;
        if (parseTime(text, cell.time, dropped))
            return true;
        break;
    }
    case CellType::Timestamp:
        if (text.size() == 10 && parseDate(text, cell.timestamp.date))
            return true;
        // 19 characters are a date, a space and a time without a fraction, so both cuts lie within
        // the text. "0044-03-15 00:00:00 BC" is long enough but fails in parseTime, as a space
        // stands where the point would.
        if (text.size() >= 19 && text[10] == ' ' &&
            parseDate(text.substr(0, 10), cell.timestamp.date) &&
            parseTime(text.substr(11), cell.timestamp.time, cell.timestamp.nanoseconds))
            return true;
        break;
    case CellType::Decimal:
    case CellType::Text:
    case CellType::Binary:
        cell.text = text;
        return true;
    case CellType::Null:
        break;
    }
    // A failed parse may have filled part of the cell, so it is made anew before it takes the
    // text.
    cell = CellView{};
    cell.type = CellType::Text;
    cell.text = text;
    return false;
}

namespace {

// A statement the server refuses inside a FROM (one ended by a semicolon, one that is no query)
// is read as it is, where its own error, if any, is reported. One cancelled is not run again.
bool refusedInFrom(const Connection& connection, const Error& error) {
    const bool cancelled = error.sqlstate() == "57014" || error.sqlstate() == "HY008";
    return !cancelled && !error.connectionEnded() && connection.connected();
}

void run(const RecordOptions& options, Statement& statement, const std::string& text) {
    if (options.execute)
        options.execute(statement, text);
    else
        statement.executeDirect(text);
}

} // namespace

std::optional<std::vector<ResultColumn>>
recordColumns(Connection& connection, const std::string& sql, const RecordOptions& options) {
    if (connection.dbmsName() != "PostgreSQL")
        return std::nullopt;
    std::vector<ResultColumn> columns;
    try {
        // No rows: read whole as it runs, where a cursor on the server would take a second
        // round trip to close.
        Statement statement(connection);
        statement.setWholeResult(true);
        run(options, statement, wrapped("SELECT *", sql, " LIMIT 0"));
        if (!statement.hasResultSet())
            return std::nullopt;
        columns = statement.cursor(1).columns();
    } catch (const Error& error) {
        if (refusedInFrom(connection, error))
            return std::nullopt;
        throw;
    }
    // PostgreSQL allows a SELECT with no columns; RecordRow takes an empty field list to mean that
    // no row was read, so such a result is turned down here.
    if (columns.empty())
        return std::nullopt;
    for (ResultColumn& column : columns) {
        const CellType own = recordType(column.typeName);
        // The driver's own choice of cell type must agree with the table above, or the cells would
        // differ from those of its cursor.
        if (own != column.cellType)
            return std::nullopt;
        const CellType wanted = options.cellType ? options.cellType(column) : own;
        if (!recordReadsAs(own, wanted))
            return std::nullopt;
        // Only cellType changes; typeName stays the server's, and setCellType works out the
        // column's own type from it again.
        column.cellType = wanted;
    }
    return columns;
}

// For columns holding 7 and 'a b' the server gives the one text (7,"a b").
std::string recordsSelect(const std::string& sql) {
    return wrapped("SELECT CAST(ROW(tavelon_rows.*) AS text)", sql, std::string());
}

ResultSet readRecords(Cursor& records, const std::vector<ResultColumn>& columns) {
    if (records.columnCount() != 1)
        throw Error("07009", 0, "a read of record texts has one column");
    records.setBufferBytes(0, kRecordBytes);
    std::vector<CellType> types;
    for (const ResultColumn& column : columns)
        types.push_back(column.cellType);
    RecordRow row(std::move(types));
    // The texts laid one after another, so that the rows are appended in one pass.
    std::string texts;
    // Ends rather than views, since texts may move as it grows. Records of 5 and 3 bytes give ends
    // 5 and 8, so the second lies from 5 up to 8.
    std::vector<std::size_t> ends;
    while (records.next()) {
        const CellView record = records.cell(0);
        if (record.isNull())
            throw Error("22018", 0, "row " + std::to_string(records.row()) + " has no record");
        texts += record.text;
        ends.push_back(texts.size());
    }
    ResultSet result(columns);
    result.appendRecords(row, texts, ends);
    return result;
}

std::optional<RecordCursor> RecordCursor::open(Connection& connection, const std::string& sql,
                                               std::size_t blockRows,
                                               const RecordOptions& options) {
    // A refused statement would end a transaction open on the connection.
    if (connection.dbmsName() != "PostgreSQL" || !connection.autoCommit())
        return std::nullopt;
    std::optional<std::vector<ResultColumn>> columns = recordColumns(connection, sql, options);
    if (!columns)
        return std::nullopt;
    try {
        Statement statement(connection);
        run(options, statement, recordsSelect(sql));
        Cursor rows = statement.cursor(blockRows);
        if (rows.columnCount() != 1)
            return std::nullopt;
        rows.setBufferBytes(0, kRecordBytes);
        return RecordCursor(std::move(*columns), std::move(rows));
    } catch (const Error& error) {
        // The run with no rows having passed does not rule out a refusal here, where each row must
        // also be cast to text.
        if (refusedInFrom(connection, error))
            return std::nullopt;
        throw;
    }
}

RecordCursor::RecordCursor(std::vector<ResultColumn> columns, Cursor rows)
    : columns_(std::move(columns))
    , rows_(std::move(rows)) {}

void RecordCursor::setCellType(std::size_t column, CellType type) {
    if (column >= columns_.size())
        throw Error("07009", 0, "no column " + std::to_string(column));
    // next() copies the types into row_ at the first move, so a change after that would not reach
    // the cells.
    if (row_)
        throw Error("HY011", 0, "cell types are set before the first move");
    // Judged by the server's type, not by the type set last, so a column set to Text can be set
    // back.
    if (!recordReadsAs(recordType(columns_[column].typeName), type))
        throw Error("HYC00", 0, "the records cannot give the column's cells as this type");
    columns_[column].cellType = type;
}

std::vector<CellType> RecordCursor::cellTypes() const {
    std::vector<CellType> types;
    for (const ResultColumn& column : columns_)
        types.push_back(column.cellType);
    return types;
}

bool RecordCursor::next() {
    if (!row_)
        row_.emplace(cellTypes());
    // The fields still point into the former record, so the next cell() has to split anew.
    rowRead_ = false;
    return rows_.next();
}

std::string_view RecordCursor::record() const {
    const CellView record = rows_.cell(0);
    if (record.isNull())
        throw Error("22018", 0, "row " + std::to_string(rows_.row()) + " has no record");
    return record.text;
}

CellView RecordCursor::cell(std::size_t column) const {
    // This const call changes row_ and rowRead_, so two threads must not ask one cursor for cells
    // at once. The mark is set only after read succeeds: a bad record raises again at each cell
    // asked for.
    if (!rowRead_) {
        if (!row_)
            throw Error("24000", 0, "the cursor stands on no row");
        row_->read(record());
        rowRead_ = true;
    }
    return row_->cell(column);
}

void RecordRow::read(std::string_view record) {
    if (!splitter_.split(record, fields_) || fields_.size() != types_.size()) {
        // An empty list makes a later cell() raise, where leftover fields would pass for a row.
        fields_.clear();
        throw Error("22018", 0, "a row's text is no record of the statement's columns");
    }
}

CellView RecordRow::cell(std::size_t column) const {
    if (column >= types_.size())
        throw Error("07009", 0, "no column " + std::to_string(column));
    if (fields_.empty())
        throw Error("24000", 0, "no row was read");
    CellView cell;
    // A null field leaves the cell as it was made. The result of recordCell is not needed: on
    // false the cell already holds the server's text as Text.
    if (!fields_[column].null)
        recordCell(fields_[column].text, types_[column], cell);
    return cell;
}

} // namespace tavelon::odbc
