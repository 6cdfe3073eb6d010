#include "platform/row_refresh.h"

#include "platform/sql_text.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tavelon::platform {

namespace {

int compareValues(const odbc::CellView& a, const odbc::CellView& b) {
    auto order = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    using odbc::CellType;
    switch (a.type) {
    case CellType::Integer:
        return order(a.integer, b.integer);
    case CellType::Double:
        return order(a.real, b.real);
    case CellType::Decimal:
        return order(std::strtod(std::string(a.text).c_str(), nullptr),
                     std::strtod(std::string(b.text).c_str(), nullptr));
    case CellType::Date:
        return order(std::tie(a.date.year, a.date.month, a.date.day),
                     std::tie(b.date.year, b.date.month, b.date.day));
    case CellType::Time:
        return order(std::tie(a.time.hour, a.time.minute, a.time.second),
                     std::tie(b.time.hour, b.time.minute, b.time.second));
    case CellType::Timestamp: {
        const auto& x = a.timestamp;
        const auto& y = b.timestamp;
        return order(std::tie(x.date.year, x.date.month, x.date.day, x.time.hour, x.time.minute,
                              x.time.second, x.nanoseconds),
                     std::tie(y.date.year, y.date.month, y.date.day, y.time.hour, y.time.minute,
                              y.time.second, y.nanoseconds));
    }
    case CellType::Null:
    case CellType::Text:
    case CellType::Binary:
        return order(a.text, b.text);
    }
    return 0;
}

// The fresh rows hold the shown columns and more, the filter's mark first.
void checkColumns(const odbc::ResultSet& shown, const odbc::ResultSet& fresh) {
    bool same = fresh.columnCount() > shown.columnCount();
    for (std::size_t c = 0; same && c < shown.columnCount(); ++c)
        same = fresh.columns()[c].name == shown.columns()[c].name &&
               fresh.columns()[c].cellType == shown.columns()[c].cellType;
    if (!same)
        throw std::invalid_argument("the rows read again are not of the shown columns");
}

// As the server orders them: nulls after every value going up, before them going down.
int compareForSort(const odbc::CellView& a, const odbc::CellView& b, bool descending) {
    int result = 0;
    if (a.isNull() || b.isNull())
        result = a.isNull() == b.isNull() ? 0 : (a.isNull() ? 1 : -1);
    else
        result = compareValues(a, b);
    return descending ? -result : result;
}

// The first shown row the sort places after the fresh row: rows equal to it come before.
std::size_t sortedPlace(const odbc::ResultSet& shown, const odbc::ResultSet& fresh,
                        std::size_t freshRow, const std::vector<SortField>& sort) {
    std::size_t low = 0;
    std::size_t high = shown.rowCount();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        int result = 0;
        for (const SortField& key : sort) {
            const auto field = static_cast<std::size_t>(key.field);
            result = compareForSort(fresh.cell(freshRow, field), shown.cell(middle, field),
                                    key.descending);
            if (result != 0)
                break;
        }
        if (result < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

} // namespace

// A key as the grid's key fields give it, from a cell in place: a whole number is compared
// without making a value of it, a row at a time over the whole result.
std::string keyText(const odbc::CellView& cell) {
    if (cell.isNull())
        return {};
    if (cell.type == odbc::CellType::Integer) {
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, cell.integer).ptr;
        return std::string(buffer, end);
    }
    if (cell.type == odbc::CellType::Text || cell.type == odbc::CellType::Decimal)
        return std::string(cell.text);
    return cell.toValue().toString();
}

std::string changedSinceCondition(const std::string& dateColumn, const std::string& timeColumn) {
    std::string since =
        "LEAST(LOCALTIMESTAMP - CAST(? AS INTEGER) * INTERVAL '1 second',CAST(NULLIF(?,'') AS "
        "TIMESTAMP) - INTERVAL '";
    since += std::to_string(kStampSlack);
    since += " second')";
    // A later day, or the same day from the time on: each part an index on the two columns
    // finds alone, and each estimated by its own column. Compared as a pair, the planner
    // weighs the day alone: on a day whose run stamped every row it reads the whole table.
    // Appended, not added to literals: GCC 12 at -O3 sees an overlap in "(" + a temporary.
    const std::string date = quoteIdentifier(dateColumn);
    std::string day = "CAST(";
    day += since;
    day += " AS DATE)";
    std::string condition = "(";
    condition += date;
    condition += '>';
    condition += day;
    condition += " OR (";
    condition += date;
    condition += '=';
    condition += day;
    condition += " AND ";
    condition += quoteIdentifier(timeColumn);
    condition += ">=CAST(";
    condition += since;
    condition += " AS TIME)))";
    return condition;
}

std::string writersHorizonExpression() {
    // A transaction that has only read has no transaction number: it stamps nothing before
    // its first write, whose statement starts after this. pg_stat_activity shows this login's
    // sessions alone; the lock every writer of the asset table takes shows those of every login.
    return "to_char(LEAST(LOCALTIMESTAMP,(SELECT CAST(min(xact_start) AS TIMESTAMP) FROM "
           "pg_stat_activity WHERE datname=current_database() AND backend_xid IS NOT NULL),"
           "(SELECT CAST(to_timestamp(" +
           std::to_string(kWriterMarkEpoch) +
           "+min(CAST(objid AS BIGINT))) AS TIMESTAMP) FROM pg_locks WHERE locktype='advisory' "
           "AND classid=" +
           std::to_string(kWriterMarkKey) +
           " AND objsubid=2 AND database=(SELECT oid FROM pg_database WHERE "
           "datname=current_database()))),'YYYY-MM-DD HH24:MI:SS.US')";
}

std::vector<std::string> refreshWindow(std::int64_t seconds, const std::string& horizon,
                                       int times) {
    const std::string back = std::to_string(seconds);
    std::vector<std::string> params;
    for (int i = 0; i < times; ++i)
        params.insert(params.end(), {back, horizon, back, horizon, back, horizon});
    return params;
}

std::string earlierHorizon(const std::string& a, const std::string& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return std::min(a, b);
}

std::string refreshStatement(const SelectText& text, const std::string& keyExpression,
                             std::size_t keys, const std::string& dateColumn,
                             const std::string& timeColumn, std::size_t limit,
                             const std::string& keyMark, const DeletionRecord& deletions) {
    const std::string rows = text.rowsByKey(
        keyExpression, keys, changedSinceCondition(dateColumn, timeColumn), limit, keyMark);
    if (rows.empty())
        return {};
    std::string last;
    if (!deletions.table.empty()) {
        // A key written again without the trigger (a restore) is no deletion: its row stays.
        const std::string key = quoteIdentifier(deletions.keyColumn);
        last = "(SELECT string_agg(k,chr(31)) FROM (SELECT CAST(d." + key + " AS TEXT) AS k FROM " +
               quoteIdentifier(deletions.table) + " d WHERE " +
               changedSinceCondition(dateColumn, timeColumn) + " AND NOT EXISTS (SELECT 1 FROM " +
               quoteIdentifier(text.table) + " t WHERE t." + key + "=d." + key + ") LIMIT " +
               std::to_string(limit) + ") d)";
    } else {
        last = "(SELECT COUNT(*) FROM " + quoteIdentifier(text.table);
        if (const std::string where = text.whereOrHaving(false); !where.empty())
            last += " WHERE " + where;
        last += ")";
    }
    // Joined to one row of the server's state, so that it comes even when no row does.
    return "SELECT f.*,s.h,s.n FROM (" + rows + ") f RIGHT JOIN (SELECT " +
           writersHorizonExpression() + " AS h," + last + " AS n) s ON TRUE";
}

ServerState serverState(const odbc::ResultSet& fresh, bool deletions) {
    ServerState state;
    const std::size_t columns = fresh.columnCount();
    if (fresh.rowCount() == 0 || columns < 3)
        return state;
    const odbc::CellView last = fresh.cell(0, columns - 1);
    const odbc::CellView horizon = fresh.cell(0, columns - 2);
    if (!horizon.isNull())
        state.horizon = std::string(horizon.text);
    if (deletions) {
        state.deletionsKnown = true;
        std::string_view keys = last.isNull() ? std::string_view() : last.text;
        while (!keys.empty()) {
            const std::size_t end = std::min(keys.find('\x1f'), keys.size());
            state.deleted.emplace_back(keys.substr(0, end));
            keys.remove_prefix(std::min(end + 1, keys.size()));
        }
        return state;
    }
    if (last.isNull())
        return state;
    state.rows = last.type == odbc::CellType::Integer
                     ? last.integer
                     : std::strtoll(std::string(last.text).c_str(), nullptr, 10);
    return state;
}

RowPlaces::RowPlaces(std::vector<std::size_t> left, std::vector<std::size_t> putBefore,
                     std::unordered_map<std::size_t, std::size_t> moved, std::size_t oldCount,
                     std::size_t newCount)
    : left_(std::move(left))
    , putBefore_(std::move(putBefore))
    , moved_(std::move(moved))
    , oldCount_(oldCount)
    , newCount_(newCount) {}

std::int64_t RowPlaces::operator()(std::size_t oldRow) const {
    if (newCount_ == 0)
        return -1;
    if (oldRow >= oldCount_)
        return static_cast<std::int64_t>(newCount_ + (oldRow - oldCount_));
    if (const auto found = moved_.find(oldRow); found != moved_.end())
        return static_cast<std::int64_t>(found->second);
    // The rows before it that stay, and the rows put before it.
    const auto leftBefore = static_cast<std::size_t>(
        std::lower_bound(left_.begin(), left_.end(), oldRow) - left_.begin());
    const auto putBefore = static_cast<std::size_t>(
        std::upper_bound(putBefore_.begin(), putBefore_.end(), oldRow) - putBefore_.begin());
    const std::size_t place = oldRow - leftBefore + putBefore;
    return static_cast<std::int64_t>(std::min(place, newCount_ - 1));
}

namespace {

// Up to this many changes are made row by row, each moving the later cells once.
constexpr std::size_t kSingleChanges = 4;

int compareSortFields(const odbc::ResultSet& a, std::size_t aRow, const odbc::ResultSet& b,
                      std::size_t bRow, const std::vector<SortField>& sort) {
    for (const SortField& key : sort) {
        const auto field = static_cast<std::size_t>(key.field);
        if (const int result =
                compareForSort(a.cell(aRow, field), b.cell(bRow, field), key.descending);
            result != 0)
            return result;
    }
    return 0;
}

// A fresh row put among the old ones: before the old row of that number.
struct Put {
    std::size_t before = 0;
    std::size_t fresh = 0;
    // The old row it replaces when it moved there, else none.
    std::optional<std::size_t> old;
};

} // namespace

RowChanges applyFreshRows(ShownRows& shown, const odbc::ResultSet& fresh, int keyField,
                          const std::vector<std::string>& askedKeys,
                          const std::vector<SortField>& sort) {
    checkColumns(shown.rows(), fresh);
    RowChanges changes;
    const std::size_t matchColumn = shown.rows().columnCount();
    const auto key = static_cast<std::size_t>(keyField);
    std::unordered_map<std::string, std::size_t> freshRows;
    std::vector<char> placed(fresh.rowCount(), 0);
    for (std::size_t r = 0; r < fresh.rowCount(); ++r) {
        if (fresh.cell(r, matchColumn).isNull())
            placed[r] = 1;
        else
            freshRows.emplace(keyText(fresh.cell(r, key)), r);
    }
    const std::unordered_set<std::string> asked(askedKeys.begin(), askedKeys.end());
    auto passes = [&](std::size_t r) { return fresh.at(r, matchColumn).toString() == "1"; };

    // One pass over the shown rows: each one of a fresh or asked key is marked replaced, moved
    // (its sort fields changed) or gone. Nothing is changed yet.
    const odbc::ResultSet& old = shown.rows();
    std::vector<std::pair<std::size_t, std::size_t>> replaced;
    std::vector<std::size_t> gone;
    std::vector<Put> puts;
    const std::size_t rows = old.rowCount();
    for (std::size_t row = 0; row < rows; ++row) {
        if (freshRows.empty() && asked.empty())
            break;
        const std::string text = keyText(old.cell(row, key));
        const auto found = freshRows.find(text);
        if (found == freshRows.end()) {
            if (asked.count(text) > 0) {
                gone.push_back(row);
                changes.goneRows.push_back(row);
            }
            continue;
        }
        placed[found->second] = 1;
        if (!passes(found->second))
            gone.push_back(row);
        else if (compareSortFields(fresh, found->second, old, row, sort) == 0)
            replaced.emplace_back(row, found->second);
        else
            puts.push_back({0, found->second, row});
    }
    for (std::size_t r = 0; r < fresh.rowCount(); ++r)
        if (!placed[r] && passes(r))
            puts.push_back({0, r, std::nullopt});
    const auto moves = static_cast<std::size_t>(std::count_if(
        puts.begin(), puts.end(), [](const Put& put) { return put.old.has_value(); }));
    changes.replaced = static_cast<int>(replaced.size() + moves);
    changes.removed = static_cast<int>(gone.size());
    changes.inserted = static_cast<int>(puts.size() - moves);

    if (moves == 0 && replaced.size() + gone.size() + puts.size() <= kSingleChanges) {
        for (const auto& [row, from] : replaced)
            shown.replaceRow(row, fresh, from);
        for (auto row = gone.rbegin(); row != gone.rend(); ++row)
            shown.removeRow(*row);
        for (const Put& put : puts) {
            const odbc::ResultSet& now = shown.rows();
            const std::size_t at =
                sort.empty() ? now.rowCount() : sortedPlace(now, fresh, put.fresh, sort);
            shown.insertRow(at, fresh, put.fresh);
        }
    } else if (!replaced.empty() || !gone.empty() || !puts.empty()) {
        // The old rows are in the sort's order by their old values, a moved row's too: a place
        // found among them is a place among those that stay.
        for (Put& put : puts)
            put.before = sort.empty() ? rows : sortedPlace(old, fresh, put.fresh, sort);
        std::stable_sort(puts.begin(), puts.end(), [&](const Put& a, const Put& b) {
            if (a.before != b.before)
                return a.before < b.before;
            return compareSortFields(fresh, a.fresh, fresh, b.fresh, sort) < 0;
        });
        std::vector<std::size_t> left = gone;
        std::unordered_map<std::size_t, std::size_t> moved;
        for (const Put& put : puts)
            if (put.old)
                left.push_back(*put.old);
        std::sort(left.begin(), left.end());
        std::unordered_map<std::size_t, std::size_t> replacedRows(replaced.begin(), replaced.end());

        odbc::ResultSet built(old.columns());
        std::size_t nextLeft = 0;
        std::size_t nextPut = 0;
        std::size_t row = 0;
        // Runs of untouched old rows are copied at once.
        auto copyUpTo = [&](std::size_t end) {
            while (row < end) {
                while (nextLeft < left.size() && left[nextLeft] < row)
                    ++nextLeft;
                if (nextLeft < left.size() && left[nextLeft] == row) {
                    ++row;
                    continue;
                }
                std::size_t stop = std::min(end, nextLeft < left.size() ? left[nextLeft] : end);
                while (row < stop) {
                    if (const auto found = replacedRows.find(row); found != replacedRows.end()) {
                        built.appendRows(fresh, found->second, 1);
                        ++row;
                        continue;
                    }
                    std::size_t run = row + 1;
                    while (run < stop && replacedRows.count(run) == 0)
                        ++run;
                    built.appendRows(old, row, run - row);
                    row = run;
                }
            }
        };
        std::vector<std::size_t> putBefore;
        putBefore.reserve(puts.size());
        for (; nextPut < puts.size(); ++nextPut) {
            const Put& put = puts[nextPut];
            copyUpTo(put.before);
            if (put.old)
                moved.emplace(*put.old, built.rowCount());
            built.appendRows(fresh, put.fresh, 1);
            putBefore.push_back(put.before);
        }
        copyUpTo(rows);
        const std::size_t count = built.rowCount();
        shown.takeRows(std::move(built), RowPlaces(std::move(left), std::move(putBefore),
                                                   std::move(moved), rows, count));
    }

    if (!askedKeys.empty()) {
        for (std::size_t row = 0; row < shown.rows().rowCount(); ++row)
            if (keyText(shown.rows().cell(row, key)) == askedKeys.front()) {
                changes.firstKeyRow = static_cast<int>(row);
                break;
            }
    }
    return changes;
}

} // namespace tavelon::platform
