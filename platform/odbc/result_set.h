#pragma once

#include "platform/odbc/cursor.h"
#include "platform/odbc/pod_array.h"
#include "platform/odbc/value.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::odbc {

class RecordRow;

// A result set fetched whole: column descriptions and typed cells, kept per column (whole
// numbers, doubles and dates unboxed, the bytes of texts in one buffer, a null bitmap), so that
// a large result costs little more than its data.
class ResultSet {
public:
    ResultSet() = default;

    // Reads the rest of the cursor's rows; with a limit, whole blocks of them until it holds at
    // least that many (the next read goes on after them), so that a large result is read in
    // chunks.
    static ResultSet readAll(Cursor& cursor, std::size_t limit = SIZE_MAX);
    // No rows yet, of these columns.
    explicit ResultSet(std::vector<ResultColumn> columns);
    // Rows made in memory: one cell per column in each row, null or of its column's type.
    static ResultSet fromRows(std::vector<ResultColumn> columns,
                              const std::vector<std::vector<CellView>>& rows);

    // Appends the rows of a later read of the same statement (the same columns); raises
    // std::invalid_argument for other columns. A result read in chunks grows so on the thread
    // that shows it while the next chunk is read elsewhere.
    void append(const ResultSet& more);
    // Appends the rows of record texts laid one after another in texts, the text of row i
    // ending at ends[i], their cells taken by row, whose cell types are the columns'. A text
    // that is no record of the columns, or a cell the records do not give as its column's type
    // (a date the server writes as "infinity"), raises an Error, the rows before it appended:
    // no cell is ever kept as another value.
    void appendRecords(RecordRow& row, std::string_view texts,
                       const std::vector<std::size_t>& ends);
    // Gives back what the stores hold beyond their cells, once no more rows come.
    void shrinkToFit();

    // Single rows of a result being shown, brought up to date from row fromRow of another
    // read of the same columns (from may have more columns after them): row r replaced in
    // place, a row put before row r (r == rowCount() appends), row r removed. Each moves the
    // stores' later elements, no row is copied; other columns raise std::invalid_argument.
    void replaceRow(std::size_t r, const ResultSet& from, std::size_t fromRow);
    void insertRow(std::size_t r, const ResultSet& from, std::size_t fromRow);
    void removeRow(std::size_t r);
    // Appends rows first to first + count - 1 of from (of the same columns, from may have more
    // after them): a result rebuilt in one pass where many single changes would each move the
    // stores' later elements. Other columns raise std::invalid_argument.
    void appendRows(const ResultSet& from, std::size_t first, std::size_t count);

    const std::vector<ResultColumn>& columns() const { return columns_; }
    std::size_t columnCount() const { return columns_.size(); }
    std::size_t rowCount() const { return rows_; }
    bool empty() const { return rows_ == 0; }

    // Index of the first column of this name (exact), or -1.
    int columnIndex(std::string_view name) const;

    bool isNull(std::size_t r, std::size_t c) const;
    // The cell in place; its text stays valid as long as the result set is not changed.
    CellView cell(std::size_t r, std::size_t c) const;
    Value at(std::size_t r, std::size_t c) const;
    Value at(std::size_t r, std::string_view column) const;
    std::vector<Value> row(std::size_t r) const;

    // Bytes held for the cells.
    std::size_t memoryBytes() const;

private:
    struct Store {
        PodArray<std::uint64_t> nulls;   // one bit per row
        PodArray<std::int64_t> numbers;  // Integer; packed Date, Time and Timestamp
        PodArray<double> reals;          // Double
        PodArray<std::uint32_t> nanos;   // Timestamp fractions
        PodArray<char> bytes;            // Text, Decimal, Binary
        PodArray<std::uint64_t> offsets; // ends of each row's bytes
    };

    // The cell of row r, the next of its column.
    void append(std::size_t c, std::size_t r, const CellView& cell);
    // The cells of rows first to first + count - 1 of column c, the next of the column.
    void appendColumn(std::size_t c, std::size_t first, const CellView* cells, std::size_t count);
    void check(std::size_t r, std::size_t c) const;
    void checkColumnsOf(const ResultSet& from) const;
    // One cell of row r, in place, as put before row r, and removed.
    void setCell(std::size_t c, std::size_t r, const CellView& cell);
    void insertCell(std::size_t c, std::size_t r, const CellView& cell);
    void removeCell(std::size_t c, std::size_t r);

    std::vector<ResultColumn> columns_;
    std::vector<Store> stores_;
    std::size_t rows_ = 0;
};

} // namespace tavelon::odbc
