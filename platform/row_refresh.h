#pragma once

// A shown result brought up to date row by row after an operation changed a few of its rows:
// the rows read again by their keys, together with the rows others changed since the last
// read (found by their modification date and time), each one replacing its row in place,
// dropping out when it no longer passes the view's filter, or put where the sort places it
// when it was not shown before. What the server sends grows with the rows changed, not with
// the table. Both editions hold their shown rows in a result set and apply the rows so.

#include "platform/odbc/result_set.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tavelon::platform {

// Seconds of slack before the last read began: a writer stamps a row before it commits, so a
// row stamped shortly before the read may have been committed after it.
inline constexpr int kStampSlack = 15;

// PostgreSQL's condition that picks the rows stamped at or after a moment some seconds back on
// the server's clock, the stamp a date column and a time-of-day column: two parameters, both
// the seconds. Other servers have none here; their callers read the whole view again.
std::string changedSinceCondition(const std::string& dateColumn, const std::string& timeColumn);

// A column the shown rows are sorted by: its field, and whether downwards.
struct SortField {
    int field = 0;
    bool descending = false;
};

// What applying the rows read again did to the shown ones.
struct RowChanges {
    int replaced = 0;
    int inserted = 0;
    int removed = 0;
    // The row of the first key asked for after the change, or -1 when it is not shown.
    int firstKeyRow = -1;
};

// The rows shown, as the apply below reads and changes them; each edition keeps its own
// current row in step with the rows put in and taken out.
class ShownRows {
public:
    virtual ~ShownRows() = default;
    virtual const odbc::ResultSet& rows() const = 0;
    virtual void replaceRow(std::size_t row, const odbc::ResultSet& from, std::size_t fromRow) = 0;
    virtual void insertRow(std::size_t row, const odbc::ResultSet& from, std::size_t fromRow) = 0;
    virtual void removeRow(std::size_t row) = 0;
};

// A key as a grid shows it: a whole number in digits, a text or decimal as it stands.
std::string keyText(const odbc::CellView& cell);

// Brings the shown rows up to date from fresh: the rows read again with a last column that
// tells (1 or 0) whether the row passes the view's filter. A shown row whose key is in fresh
// is replaced in place, or removed when it no longer passes; a shown row of a key asked for
// that fresh lacks is removed (it is gone from the table); a row of fresh that passes and is
// not shown is put before the first shown row the sort places after it (appended without a
// sort; texts compared by their bytes). keyField is the key's field in both. Other columns
// than the shown ones raise std::invalid_argument before any row is changed.
RowChanges applyFreshRows(ShownRows& shown, const odbc::ResultSet& fresh, int keyField,
                          const std::vector<std::string>& askedKeys,
                          const std::vector<SortField>& sort);

} // namespace tavelon::platform
