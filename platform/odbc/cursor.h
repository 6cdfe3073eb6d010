#pragma once

#include "platform/odbc/value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::odbc {

namespace detail {
struct StatementHandle;
}

struct ResultColumn {
    std::string name;
    int sqlType = 0; // the ODBC SQL type code
    std::string typeName;
    std::int64_t size = 0;
    int decimals = 0;
    CellType cellType = CellType::Text; // how the cells of the column are read
};

// One cell seen in place: valid until the cursor moves or the result set changes. type is
// Null for SQL NULL; text holds the bytes of Text, Decimal and Binary cells.
struct CellView {
    CellType type = CellType::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view text;
    Date date;
    Time time;
    Timestamp timestamp;

    bool isNull() const { return type == CellType::Null; }
    Value toValue() const;
};

// Rows a large read asks the driver for at once: a divisor of the thousand rows its server
// cursor fetches a round trip (the data source's Fetch), or a block straddling two of its
// fetches makes it ask the server for the rows it lacks, a further round trip each time.
constexpr std::size_t kLargeReadBlockRows = 250;

struct CursorOptions {
    // Rows fetched from the driver in one call.
    std::size_t blockRows = 64;
    // Absolute and backward moves; a forward-only cursor moves with next() only.
    bool scrollable = false;
};

// Cancels the statement of a running query from another thread while it is in a call to the
// driver (executing, or a block of rows being fetched); no request between calls. Harmless once
// the statement or its connection is gone.
class Canceller {
public:
    Canceller() = default;
    // True when a call was running and the driver took the request.
    bool cancel() const;

private:
    friend class Statement;
    friend class Cursor;
    explicit Canceller(std::weak_ptr<detail::StatementHandle> handle)
        : handle_(std::move(handle)) {}
    std::weak_ptr<detail::StatementHandle> handle_;
};

// An open result read in blocks of rows (row-array binding, one buffer per column). Values
// longer than a column's buffer are read whole, in pieces, when asked for. Rows count from 0.
// A cursor whose connection was closed raises an Error saying so instead of touching it.
class Cursor {
public:
    Cursor();
    Cursor(Cursor&&) noexcept;
    Cursor& operator=(Cursor&&) noexcept;
    ~Cursor();

    bool isOpen() const;
    const std::vector<ResultColumn>& columns() const;
    std::size_t columnCount() const;
    const CursorOptions& options() const;

    // Before the first move only: the type the driver converts the column's cells to.
    void setCellType(std::size_t column, CellType type);

    // Before the first move only: the bytes of a text or binary column's buffer for each row,
    // for a column whose values are mostly longer than its description lets the buffer be
    // (longer values are read in pieces, a call to the driver each).
    void setBufferBytes(std::size_t column, std::size_t bytes);

    // The next row; false past the last one, where the cursor then stands on no row.
    bool next();
    // Scrollable cursors: to row (0-based); false outside the result, standing on no row.
    bool moveTo(std::int64_t row);
    // Scrollable cursors: the row before the current one; false before the first.
    bool previous();
    // The current row, -1 when the cursor stands on none.
    std::int64_t row() const { return row_; }

    // Cells of the current row; a cursor on no row raises an Error ("24000").
    bool isNull(std::size_t column) const;
    CellView cell(std::size_t column) const;
    Value value(std::size_t column) const;

    // Rows of the current block from the current row on; 0 on no row.
    std::size_t rowsLeftInBlock() const;
    // One column's cells of the current row and the next count - 1 rows of its block, each as
    // cell() reads it, into out. For reading whole blocks column by column.
    void cells(std::size_t column, std::size_t count, CellView* out) const;
    // To the last row of the current block: the next move reads the next block.
    void toBlockEnd();

    // Frees the driver's side of the result; the cursor is closed afterwards.
    void close();
    Canceller canceller() const;

private:
    friend class Statement;
    struct Impl;
    Cursor(std::shared_ptr<detail::StatementHandle> handle, CursorOptions options);
    // The current row's place in the block, after the checks every read of a cell makes.
    std::size_t checkedIndex(std::size_t column) const;
    // The cell at a place of the block whose row was checked, into a fresh cell; keepBlock
    // keeps the long values of the block's other rows read so far.
    void cellAt(std::size_t column, std::size_t index, CellView& cell, bool keepBlock) const;

    std::unique_ptr<Impl> d_;
    std::int64_t row_ = -1;
};

} // namespace tavelon::odbc
