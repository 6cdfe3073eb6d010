#pragma once

// A large result of PostgreSQL read through the driver with one value a row: the server writes
// each row as its record text (platform/record_text.h) and the cells are taken from it here,
// the same cells the driver's own cursor gives. The driver's cost of a read is mostly per
// value it converts, and it converts one a row here.

#include "platform/odbc/cursor.h"
#include "platform/odbc/result_set.h"
#include "platform/record_text.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavelon::odbc {

class Connection;
class Statement;

// Whether the records give a column of the cell type own, read as wanted, exactly as the
// driver converts it: as its own type, as its text, a whole number or a decimal as a double,
// and a date as a timestamp at midnight.
bool recordReadsAs(CellType own, CellType wanted);

// How RecordCursor::open runs its statements and reads the columns.
struct RecordOptions {
    // Runs each statement open() makes (to let another thread cancel it); executeDirect when
    // empty.
    std::function<void(Statement& statement, const std::string& sql)> execute;
    // The cell type each column is read as, from its description (recordReadsAs); the
    // column's own when empty. A column the records cannot give so is left to the driver.
    std::function<CellType(const ResultColumn& column)> cellType;
};

// The cell of a value the server wrote as text, for a column whose cells are of the type:
// whole numbers, doubles ("Infinity" and "NaN" too), decimals as their text, ISO dates, times
// (the fraction of a second dropped, as the driver drops it) and timestamps (to the nanosecond;
// a date alone is its midnight), texts as they are. A text the type does not read this way (a date
// before the Christian era, "infinity") becomes a Text cell of the server's text; false then. The
// cell's text points into text.
bool recordCell(std::string_view text, CellType type, CellView& cell);

// The columns of the statement's result with the cells its record texts give, as
// RecordCursor::open finds them; nullopt where they would not give the driver's cells (a column
// of a type not listed here) or the server refuses the statement inside a FROM. Runs the
// statement once with no rows; on a connection in a transaction, a statement refused ends that
// transaction, as any other would. A connection lost raises its Error.
std::optional<std::vector<ResultColumn>>
recordColumns(Connection& connection, const std::string& sql, const RecordOptions& options = {});

// The statement whose rows are the record texts of the statement's rows, one text column, in
// the same order: for a cursor declared on the server and read in chunks.
std::string recordsSelect(const std::string& sql);

// The cells of one record text at a time, for columns of the given cell types: a row read on
// another thread than its record text was.
class RecordRow {
public:
    explicit RecordRow(std::vector<CellType> types)
        : types_(std::move(types)) {}

    // Takes the row's text, which must outlive the cells; raises an Error when it is no record
    // of the columns.
    void read(std::string_view record);
    // A cell of the row read last; as valid as its text.
    CellView cell(std::size_t column) const;

private:
    std::vector<CellType> types_;
    platform::RecordSplitter splitter_;
    std::vector<platform::RecordField> fields_;
};

// Every row left in a cursor of record texts (recordsSelect's rows, or a FETCH of them) as the
// cells of the columns; raises an Error for a row that is no record of the columns.
ResultSet readRecords(Cursor& records, const std::vector<ResultColumn>& columns);

class RecordCursor {
public:
    // The statement's rows, each read as one text value, with the columns and cells the
    // driver's cursor gives for the statement itself. nullopt where a read so is not sure to
    // give the same cells, and the caller reads the statement as it is: another server, a
    // transaction open on the connection (a refused statement would end it), a column of a type
    // not listed here, or a statement the server does not take inside a FROM. The statement
    // runs twice: once with no rows, for its columns, and once for its rows. A connection lost
    // meanwhile raises its Error.
    static std::optional<RecordCursor> open(Connection& connection, const std::string& sql,
                                            std::size_t blockRows,
                                            const RecordOptions& options = {});

    const std::vector<ResultColumn>& columns() const { return columns_; }
    std::size_t columnCount() const { return columns_.size(); }
    // Before the first move only: Text reads the column's cells as the server's text, any
    // other type as recordReadsAs allows.
    void setCellType(std::size_t column, CellType type);
    // The cell types of the columns, for a RecordRow of the cursor's records.
    std::vector<CellType> cellTypes() const;

    // The next row; false past the last one.
    bool next();
    // The current row's record text, valid until the cursor moves.
    std::string_view record() const;
    // A cell of the current row, valid until the cursor moves. A row whose text is no record
    // of the columns raises an Error.
    CellView cell(std::size_t column) const;

private:
    RecordCursor(std::vector<ResultColumn> columns, Cursor rows);

    std::vector<ResultColumn> columns_;
    Cursor rows_;
    // The current row's cells, read when first asked for.
    mutable std::optional<RecordRow> row_;
    mutable bool rowRead_ = false;
};

} // namespace tavelon::odbc
