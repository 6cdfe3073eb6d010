/*
 * Moves resolved records through three temporary tables that live on one database session. Stage
 * collects records by received key and writes them in batches to the first table; pickRows, run in
 * the caller's open transaction, derives the other two with window queries. unfoundKeys reads the
 * second table, while countRows and readChunk read the third, so all three depend on pickRows
 * having run. The last part-filled chunk must be flushed before pickRows, or its records are
 * missing from the result. Functions report failure by logging and returning false, and apart from
 * Stage::create, which ends its own transaction, they leave the transaction to the caller.
 */
#include "ui/stocktaking/receive_staging.h"

#include "platform/odbc/batch_writer.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/cursor.h"
#include "platform/odbc/statement.h"
#include "ui/core/database.h"
#include "ui/core/sql_literals.h"
#include "ui/core/wx_utf8.h"
#include "ui/stocktaking/receive_results.h"

#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace tavelon::ui::receiving {

namespace {

// The receive's tables on its connection: the records staged, the held record of each
// received key with the row it finds, and the record applied to each row found.
const char* const stagedTable = "tavelon_receive_records";
const char* const foundTable = "tavelon_receive_found";
const char* const appliedTable = "tavelon_receive_rows";

// Null stays apart from empty text: a null cell gives no value, while an empty text cell gives an
// empty string. Callers that need no such difference apply value_or themselves.
std::optional<std::string> cellText(const odbc::CellView& cell) {
    switch (cell.type) {
    case odbc::CellType::Null:
        return std::nullopt;
    case odbc::CellType::Integer:
        return std::to_string(cell.integer);
    case odbc::CellType::Text:
    case odbc::CellType::Decimal:
        return std::string(cell.text);
    default:
        return cell.toValue().isNull() ? std::nullopt : std::optional<std::string>(std::string());
    }
}

// A date cell, or a whole number of days since 1970-01-01.
std::optional<odbc::Date> cellDate(const odbc::CellView& cell) {
    // readChunk asks for the stored date as a day count, so 0 becomes 1970-01-01 and 31 becomes
    // 1970-02-01.
    if (cell.type == odbc::CellType::Integer) {
        const std::chrono::year_month_day date{
            std::chrono::sys_days{std::chrono::days{static_cast<int>(cell.integer)}}};
        return odbc::Date{static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                          static_cast<int>(unsigned(date.day()))};
    }
    if (cell.type == odbc::CellType::Date)
        return cell.date;
    // Only the calendar day is kept; the time of day is dropped.
    if (cell.type == odbc::CellType::Timestamp)
        return cell.timestamp.date;
    // A null cell ends here, which is how readChunk sees a missing date, an infinite one or a plan
    // without a date column.
    return std::nullopt;
}

} // namespace

// The statements run in the order given, on one connection, and nothing here begins or commits. A
// caller that needs them to succeed or fail together must have a transaction open.
bool runStatements(Database& database, std::initializer_list<wxString> statements) {
    const bool ran = database.useConnection([&](odbc::Connection& connection) {
        for (const wxString& sql : statements)
            odbc::Statement(connection).executeDirect(toUtf8(sql));
    });
    if (!ran)
        wxLogError(fromUtf8("Nie można przygotować odebranych danych na serwerze.\n%s"),
                   database.lastError());
    return ran;
}

Stage::~Stage() {
    // IF EXISTS is needed because created_ is set before the commit in create: when that commit
    // fails, the flag is still true though the table is gone.
    if (created_)
        database_.execQuery(wxString("DROP TABLE IF EXISTS ") + stagedTable);
}

// The table is made in a transaction of its own, committed here, so a later rollback of the
// receive does not take it away. Location columns are named by position: two locations give c1 and
// c2.
bool Stage::create() {
    wxString columns;
    for (std::size_t i = 1; i <= plan_.locations.size(); ++i)
        columns += wxString::Format("c%zu text, ", i);
    if (!database_.beginTransaction()) {
        wxLogError(fromUtf8("Nie można rozpocząć transakcji.\n%s"), database_.lastError());
        return false;
    }
    // The column order is a contract with flush, which inserts by position without naming the
    // columns. The drop first clears a table of the same name left in this session, which would
    // make the CREATE fail.
    created_ = runStatements(
        database_,
        {"SET LOCAL synchronous_commit TO OFF", wxString("DROP TABLE IF EXISTS ") + stagedTable,
         wxString("CREATE TEMPORARY TABLE ") + stagedTable +
             " (first_seq bigint, last_seq bigint, received text, shown text, k1 " +
             keyType(plan_) + ", k2 " + keyType(plan_) + ", " + columns +
             "d date, s text, u text)"});
    if (created_ && database_.commitTransaction())
        return true;
    // Refused, or a commit that failed: the transaction is ended either way.
    const wxString why = database_.lastError();
    // The error text is taken before this call, since the rollback is another database operation
    // and may replace it.
    database_.rollbackTransaction();
    // runStatements has already logged its own failure, so only a failed commit is reported here.
    if (created_)
        wxLogError(fromUtf8("Nie można przygotować odebranych danych na serwerze.\n%s"), why);
    return false;
}

// Merges a record into the chunk by its received key. With A at 1, B at 2 and A at 5, two entries
// are held, and A's carries the record read at 5 with first 1 and last 5. The chunk therefore
// fills by different keys, not by records read.
bool Stage::add(Resolved&& resolved, std::size_t sequence) {
    // The map copies the key here, before the record is moved from below. The mapped number is the
    // index the new entry will have in held_, so entries must not be reordered or removed one by
    // one.
    const auto [at, added] = at_.try_emplace(resolved.received, held_.size());
    if (added) {
        held_.push_back({std::move(resolved), sequence, sequence});
        mostHeld_ = std::max(mostHeld_, held_.size());
    } else {
        held_[at->second].resolved = std::move(resolved);
        held_[at->second].last = sequence;
    }
    return held_.size() < receiveChunkRecords || flush();
}

// An empty chunk counts as written. A false result has to end the receive: the chunk is cleared on
// failure too, so calling again would find nothing to write and return true.
bool Stage::flush() {
    if (held_.empty())
        return true;
    // Types, markers and the values added per record must agree in number and order with the
    // table's columns. With two locations there are 4 + 2 + 2 + 3 = 11, marked {0} to {10}.
    std::vector<std::string> types = {"bigint", "bigint", "text", "text"};
    types.insert(types.end(), 2, toUtf8(keyType(plan_)));
    types.insert(types.end(), plan_.locations.size(), "text");
    types.insert(types.end(), {"date", "text", "text"});
    wxString names = "a, b, r, n, k1, k2, " + recordColumns(plan_, ""), markers;
    for (std::size_t i = 0; i < types.size(); ++i)
        markers += wxString::Format("%s{%zu}", i ? ", " : "", i);
    const std::vector<odbc::BatchStatement> statements = {
        {toUtf8(wxString("INSERT INTO ") + stagedTable + " SELECT * FROM {rows} AS v(" + names +
                ")"),
         toUtf8(wxString("INSERT INTO ") + stagedTable + " VALUES (" + markers + ")"), false}};
    const bool wrote = database_.useConnection([&](odbc::Connection& connection) {
        odbc::BatchWriter writer(connection, types, statements, odbc::BatchForm::Automatic,
                                 receiveChunkRecords);
        std::vector<odbc::Value> values;
        for (const Held& entry : held_) {
            const Resolved& record = entry.resolved;
            values.clear();
            values.emplace_back(static_cast<std::int64_t>(entry.first));
            values.emplace_back(static_cast<std::int64_t>(entry.last));
            values.emplace_back(record.received);
            values.emplace_back(record.key);
            // The order matters: the record's key fills k1 and the received one k2, and pickRows
            // tries k1 first. A key with no canonical form leaves its default value in place.
            for (const std::string* key : {&record.key, &record.received}) {
                values.emplace_back();
                if (std::optional<std::string> canonical = canonicalKey(plan_, *key))
                    values.back() = keyValue(plan_, *canonical);
            }
            for (const std::string& location : record.locations)
                values.emplace_back(location);
            // A missing date still takes its place in the row, or the source and value after it
            // would shift by one column. The value below is handled the same way.
            values.emplace_back();
            if (record.date)
                values.back() = odbc::Value(
                    odbc::Date{record.date->year, record.date->month, record.date->day});
            values.emplace_back(record.source);
            values.emplace_back();
            if (record.value)
                values.back() = odbc::Value(*record.value);
            writer.add(values);
        }
        writer.finish();
    });
    // Both are cleared together because at_ holds indexes into held_.
    held_.clear();
    at_.clear();
    if (!wrote)
        wxLogError(fromUtf8("Nie można zapisać odebranych danych na serwerze.\n%s"),
                   database_.lastError());
    return wrote;
}

// created_ is left set, so dropped() must be called once the commit succeeds. This has to come
// after pickRows, which reads the table; the later reads use only the two tables made there.
bool Stage::dropWithTransaction() {
    return runStatements(database_, {wxString("DROP TABLE ") + stagedTable});
}

// Needs an open transaction: both tables are ON COMMIT DROP, so outside one they would vanish as
// soon as they were made.
bool pickRows(Database& database, const Plan& plan) {
    // k gets k1 when an asset row has that key, otherwise k2 when one has that, otherwise null.
    // Null is what unfoundKeys selects and what the second table leaves out.
    const wxString assets = Literal(assetTable), key = Literal(plan.keyColumn);
    const wxString record = recordColumns(plan, "");
    // A key can be staged once per chunk. If A has first 1, last 40 in one chunk and first 6000,
    // last 6100 in another, the row with 6100 wins and first_of_key is 1. The second query repeats
    // this for different received keys that find the same k. Its n runs from 1 without gaps, which
    // the ranges given to readChunk rely on.
    return runStatements(
        database,
        {wxString("CREATE TEMPORARY TABLE ") + foundTable +
             " ON COMMIT DROP AS SELECT first_of_key, last_seq, shown, " + record +
             ", CASE WHEN EXISTS (SELECT 1 FROM " + assets + " a WHERE a." + key +
             " = r.k1) THEN r.k1 WHEN EXISTS (SELECT 1 FROM " + assets + " a WHERE a." + key +
             " = r.k2) THEN r.k2 END AS k FROM (SELECT s.*, row_number() OVER (PARTITION BY "
             "received COLLATE \"C\" ORDER BY last_seq DESC) AS w, min(first_seq) OVER "
             "(PARTITION BY received COLLATE \"C\") AS first_of_key FROM " +
             stagedTable + " s) r WHERE r.w = 1",
         wxString("CREATE TEMPORARY TABLE ") + appliedTable +
             " ON COMMIT DROP AS SELECT row_number() OVER (ORDER BY first_of_row, k) AS n, k, "
             "shown, " +
             record +
             " FROM (SELECT f.*, row_number() OVER (PARTITION BY k ORDER BY last_seq DESC) AS w, "
             "min(first_of_key) OVER (PARTITION BY k) AS first_of_row FROM " +
             foundTable + " f WHERE k IS NOT NULL) x WHERE x.w = 1",
         wxString("CREATE INDEX ON ") + appliedTable + " (n)",
         wxString("ANALYZE ") + appliedTable + " (n, k)"});
}

// The window count is taken before LIMIT applies: with 35 unfound keys, 20 rows come back and each
// carries 35. When none is unfound, count is not written, so the caller must set it beforehand.
// Problems are appended to those already there.
bool unfoundKeys(Database& database, std::vector<Problem>& problems, std::size_t& count) {
    const bool read = database.useConnection([&](odbc::Connection& connection) {
        odbc::Statement statement(connection);
        statement.executeDirect(toUtf8(wxString::Format(
            "SELECT first_of_key, shown, count(*) OVER () FROM %s WHERE k IS NULL ORDER BY "
            "first_of_key LIMIT %zu",
            foundTable, reportedProblems)));
        odbc::Cursor cursor = statement.cursor(reportedProblems);
        while (cursor.next()) {
            problems.push_back({static_cast<std::size_t>(cursor.cell(0).integer),
                                cellText(cursor.cell(1)).value_or(std::string()), wxString()});
            count = static_cast<std::size_t>(cursor.cell(2).integer);
        }
    });
    if (!read)
        wxLogError(fromUtf8("Nie można odczytać przedmiotów z tabeli \"%s\".\n%s"), assetTable,
                   database.lastError());
    return read;
}

// Counts distinct asset keys, not asset rows: two rows sharing a key are one here. The result is
// also the highest n, so 12000 can be read as (0, 5000], (5000, 10000] and (10000, 12000].
bool countRows(Database& database, std::int64_t& count) {
    const bool read = database.useConnection([&](odbc::Connection& connection) {
        odbc::Statement statement(connection);
        statement.executeDirect(std::string("SELECT count(*) FROM ") + appliedTable);
        odbc::Cursor cursor = statement.cursor(1);
        count = cursor.next() ? cursor.cell(0).integer : 0;
    });
    if (!read)
        wxLogError(fromUtf8("Nie można odczytać przedmiotów z tabeli \"%s\".\n%s"), assetTable,
                   database.lastError());
    return read;
}

bool readChunk(Database& database, const Plan& plan, std::int64_t first, std::int64_t last,
               std::vector<Pending>& out) {
    const std::size_t locations = plan.locations.size();
    // The cells are read back by position, so this list and the loop below must change together.
    wxString columns = "v.n, v.k, v.shown, " + recordColumns(plan, "v.");
    for (const LocationColumn& location : plan.locations)
        columns += ", t." + Literal(location.name);
    // The date as its number of days (none for an infinite one, which no record holds): the
    // driver reads a number faster than it parses a date.
    if (plan.dateColumn.empty())
        columns += ", NULL";
    else
        columns += ", CASE WHEN isfinite(CAST(t." + Literal(plan.dateColumn) +
                   " AS date)) THEN CAST(t." + Literal(plan.dateColumn) +
                   " AS date) - DATE '1970-01-01' END";
    // A column the plan does not name is selected as NULL, which keeps the cell positions the same
    // for every plan.
    for (const wxString* c : {&plan.source.name, &plan.value.name})
        columns += ", " + (c->empty() ? wxString("NULL") : "t." + Literal(*c));
    // The chunk's keys also as one array the asset table is searched by: joined alone, the
    // planner reads the whole register for every chunk, where the key's index finds the
    // chunk's rows.
    const wxString key = "t." + Literal(plan.keyColumn);
    // ORDER BY v.n puts asset rows with the same key next to each other, which the duplicate check
    // below depends on. The lock is limited to t, the asset rows that are to be changed.
    const wxString sql = "SELECT " + columns + " FROM " + appliedTable + " v JOIN " +
                         Literal(assetTable) + " t ON " + key +
                         " = v.k WHERE v.n > ? AND v.n <= ? AND " + key +
                         " = ANY(ARRAY(SELECT k FROM " + appliedTable +
                         " WHERE n > ? AND n <= ?)) ORDER BY v.n FOR UPDATE OF t";
    out.clear();
    const bool read = database.useConnection([&](odbc::Connection& connection) {
        odbc::Statement statement(connection);
        // The bounds are passed twice, once for the join and once for the key array.
        statement.executeDirect(toUtf8(sql), {odbc::Value(first), odbc::Value(last),
                                              odbc::Value(first), odbc::Value(last)});
        odbc::Cursor cursor = statement.cursor(512);
        // Row numbers start at 1, so the first row never looks like a repeat.
        std::int64_t number = -1;
        while (cursor.next()) {
            // A second row of the key: the record is applied to both without comparing.
            if (cursor.cell(0).integer == number) {
                // The stored values stay those of the first row; a count above 1 tells the caller
                // they do not speak for every row of the key.
                ++out.back().stored.count;
                continue;
            }
            number = cursor.cell(0).integer;
            Pending& pending = out.emplace_back();
            Applied& record = pending.record;
            record.row = cellText(cursor.cell(1)).value_or(std::string());
            record.key = cellText(cursor.cell(2)).value_or(std::string());
            // Cells 0 to 2 are n, k and shown. With two locations the record takes cells 3 to 7
            // and the stored row cells 8 to 12.
            std::size_t c = 3;
            for (std::size_t i = 0; i < locations; ++i)
                record.locations.push_back(cellText(cursor.cell(c++)).value_or(std::string()));
            record.date = cellDate(cursor.cell(c++));
            record.source = cellText(cursor.cell(c++)).value_or(std::string());
            record.value = cellText(cursor.cell(c++));
            AssetRow& row = pending.stored;
            row.count = 1;
            // Nulls are kept for the stored row, unlike the record's locations above, so an empty
            // column can be told from empty text.
            for (std::size_t i = 0; i < locations; ++i)
                row.locations.push_back(cellText(cursor.cell(c++)));
            row.date = cellDate(cursor.cell(c++));
            row.source = cellText(cursor.cell(c++));
            row.value = cellText(cursor.cell(c++));
        }
    });
    if (!read)
        wxLogError(fromUtf8("Nie można odczytać przedmiotów z tabeli \"%s\".\n%s"), assetTable,
                   database.lastError());
    return read;
}

} // namespace tavelon::ui::receiving
