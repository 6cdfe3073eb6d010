#pragma once

// A shown result brought up to date row by row after an operation changed a few of its rows:
// the rows read again by their keys, together with the rows others changed since the last
// read (found by their modification date and time), each one replacing its row in place,
// dropping out when it no longer passes the view's filter, or put where the sort places it
// when it was not shown before. What the server sends grows with the rows changed, not with
// the table. Both editions hold their shown rows in a result set and apply the rows so.

#include "platform/odbc/result_set.h"
#include "platform/select_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavelon::platform {

// Seconds of slack before the last read began, and before the oldest writer's start: a
// writer stamps a row when its statement starts, and stores the time rounded to the second.
inline constexpr int kStampSlack = 15;

// Every writer of the asset table holds, until it ends, a shared advisory lock of this first key
// and, as second, the second of its first write counted from kWriterMarkEpoch
// (db/045_change_record.sql).
inline constexpr std::int64_t kWriterMarkKey = 1415936373;
inline constexpr std::int64_t kWriterMarkEpoch = 946684800;

// The days the server keeps the keys of deleted rows: a grid whose last read is older reads
// its view whole again.
inline constexpr int kDeletionsKeptDays = 40;

// PostgreSQL's condition that picks the rows stamped at or after a moment, the stamp a date
// column and a time-of-day column. The moment is the earlier of some seconds back on the
// server's clock and a horizon less the slack (see below; '' for none): six parameters, the
// seconds and the horizon three times (refreshWindow). Other servers have none here; their callers
// read the whole view again.
std::string changedSinceCondition(const std::string& dateColumn, const std::string& timeColumn);

// The moment from which a change not yet read may be stamped, as the server sees it now: the
// start of the oldest transaction of this database that has written and not ended (a month's
// run stamps its first rows long before it commits), or now when none has. Text of a fixed
// form, so that two of them compare as texts. A writer of another login is found by the lock
// the asset table's trigger takes at its first write (kWriterMarkKey); pg_stat_activity,
// which hides other logins' transactions, adds this login's writers of other tables.
std::string writersHorizonExpression();

// The parameters of changedSinceCondition, in order, as many times over as the condition stands
// in a statement.
std::vector<std::string> refreshWindow(std::int64_t seconds, const std::string& horizon,
                                       int times = 1);

// The earlier of two horizons; an empty one is unknown and gives way to the other.
std::string earlierHorizon(const std::string& a, const std::string& b);

// A table of the keys deleted from the table shown, stamped with the moment of their deletion
// by the same columns as the table's rows; "" for none.
struct DeletionRecord {
    std::string table;
    std::string keyColumn;
};

// The statement that reads some keys' rows again with those others changed since a moment
// (SelectText::rowsByKey with changedSinceCondition), in one statement with two more columns
// after the filter's mark, the same in every row: writersHorizonExpression and, without a
// deletion record, the number of rows of the table that pass the view's filter, counted in the
// same snapshot; with one, the keys deleted since the same moment and not in the table again
// (at most limit of them, as
// texts separated by the character 31), whose window's parameters follow the rows' (refreshWindow
// twice). It always gives one row at least: without any row read again, one row of nulls but
// for those two. "" where rowsByKey gives "".
std::string refreshStatement(const SelectText& text, const std::string& keyExpression,
                             std::size_t keys, const std::string& dateColumn,
                             const std::string& timeColumn, std::size_t limit,
                             const std::string& keyMark = "?",
                             const DeletionRecord& deletions = {});

// What refreshStatement's last two columns tell; rows is -1 when they are missing or the
// statement read deletions instead.
struct ServerState {
    std::string horizon;
    std::int64_t rows = -1;
    bool deletionsKnown = false;
    std::vector<std::string> deleted;
};
ServerState serverState(const odbc::ResultSet& fresh, bool deletions = false);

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
    // The rows, as numbered before the change, taken out because their keys are gone from the
    // table (not those that only left the filter), ascending.
    std::vector<std::size_t> goneRows;
};

// Where the rows shown before a rebuild stand after it: a row kept or moved at its new place,
// a row taken out at the place of what now follows it (the last row when nothing does).
class RowPlaces {
public:
    RowPlaces() = default;
    RowPlaces(std::vector<std::size_t> left, std::vector<std::size_t> putBefore,
              std::unordered_map<std::size_t, std::size_t> moved, std::size_t oldCount,
              std::size_t newCount);
    // -1 when no row is left; an old place past the last row keeps its distance from the end.
    std::int64_t operator()(std::size_t oldRow) const;

private:
    std::vector<std::size_t> left_;
    std::vector<std::size_t> putBefore_;
    std::unordered_map<std::size_t, std::size_t> moved_;
    std::size_t oldCount_ = 0;
    std::size_t newCount_ = 0;
};

// The rows shown, as the apply below reads and changes them; each edition keeps its own
// current row in step with the rows put in and taken out, and on its record across a rebuild.
class ShownRows {
public:
    virtual ~ShownRows() = default;
    virtual const odbc::ResultSet& rows() const = 0;
    virtual void replaceRow(std::size_t row, const odbc::ResultSet& from, std::size_t fromRow) = 0;
    virtual void insertRow(std::size_t row, const odbc::ResultSet& from, std::size_t fromRow) = 0;
    virtual void removeRow(std::size_t row) = 0;
    // All rows at once, rebuilt in one pass; places says where each old row went.
    virtual void takeRows(odbc::ResultSet rows, const RowPlaces& places) = 0;
};

// A key as a grid shows it: a whole number in digits, a text or decimal as it stands.
std::string keyText(const odbc::CellView& cell);

// Brings the shown rows up to date from fresh: the rows read again with a column after the
// shown ones that tells (1 or 0) whether the row passes the view's filter (further columns are
// not looked at; a row whose mark is null stands for no row). A shown row whose key is in fresh
// is replaced in place, or removed when it no longer passes; a shown row of a key asked for
// that fresh lacks is removed (it is gone from the table); a row of fresh that passes and is
// not shown is put before the first shown row the sort places after it (appended without a
// sort; texts compared by their bytes), and so is a replaced row whose sort fields changed. A
// few changes are made row by row; more, or a row that moves, rebuild the rows in one pass, as
// each single change moves every later cell. keyField is the key's field in both. Other
// columns than the shown ones raise std::invalid_argument before any row is changed.
RowChanges applyFreshRows(ShownRows& shown, const odbc::ResultSet& fresh, int keyField,
                          const std::vector<std::string>& askedKeys,
                          const std::vector<SortField>& sort);

} // namespace tavelon::platform
