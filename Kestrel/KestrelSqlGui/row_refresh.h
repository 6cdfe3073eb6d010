#pragma once

// A shown result brought up to date row by row after an operation changed a few of its rows:
// the rows read again by their keys, together with the rows others changed since the last
// read (found by their modification date and time), each one replacing its row in place,
// dropping out when it no longer passes the view's filter, or put where the sort places it
// when it was not shown before. What the server sends grows with the rows changed, not with
// the table.

#include "Kestrel/KestrelBase/isqlunifier.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "platform/odbc/result_set.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tavelon::kestrel {

// The condition that picks the rows stamped at or after a moment some seconds back on the
// server's clock, the stamp a date column and a time-of-day column: two parameters, both the
// seconds. "" for a dialect that has no such condition here.
std::string changedSinceCondition(const ISqlUnifier& dialect, const std::string& dateColumn,
                                  const std::string& timeColumn);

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

// Brings the shown rows up to date from fresh: the rows read again with a last column that
// tells (1 or 0) whether the row passes the view's filter. A shown row whose key is in fresh
// is replaced in place, or removed when it no longer passes; a shown row of a key asked for
// that fresh lacks is removed (it is gone from the table); a row of fresh that passes and is
// not shown is put before the first shown row the sort places after it (appended without a
// sort; texts compared by their bytes). keyField is the key's field in both.
RowChanges applyFreshRows(TmQuery& shown, const odbc::ResultSet& fresh, int keyField,
                          const std::vector<std::string>& askedKeys,
                          const std::vector<SortField>& sort);

} // namespace tavelon::kestrel
