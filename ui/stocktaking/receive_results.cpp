#include "ui/stocktaking/receive_results.h"

#include "platform/history_copy.h"
#include "platform/memory_return.h"
#include "platform/odbc/batch_writer.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/cursor.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/statement.h"
#include "platform/schema_names.h"
#include "ui/core/collection_item.h"
#include "ui/core/database.h"
#include "ui/core/key_columns.h"
#include "ui/core/query.h"
#include "ui/core/sql_literals.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/table_definition.h"
#include "ui/core/wx_utf8.h"
#include "ui/stocktaking/exchange_file.h"
#include "ui/stocktaking/mobile_device.h"
#include "ui/stocktaking/receive_journal.h"

#include <wx/log.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavelon::ui {

// Named, so that its helpers stay apart from those of the units compiled with it.
namespace receiving {

namespace {

const char* const assetTable = "Tavelon";
// Beyond this many problem records only their count is reported.
constexpr std::size_t reportedProblems = 20;
// The receive's tables on its connection: the records staged, the held record of each
// received key with the row it finds, and the record applied to each row found.
const char* const stagedTable = "tavelon_receive_records";
const char* const foundTable = "tavelon_receive_found";
const char* const appliedTable = "tavelon_receive_rows";
// The progress counts every this many records.

// A location column: its name, its longest value and, with a lookup table, the stored value of
// every location code, the first row of a code winning.
struct LocationColumn {
    wxString name;
    int maxLength = -1;
    bool hasLookup = false;
    std::unordered_map<std::string, std::string> lookup; // UTF-8 both
};

// A written text column: its name (empty when the table has none) and its longest value.
struct TextColumn {
    wxString name;
    int maxLength = -1;
};

// What a receive reads and writes of the asset table.
struct Plan {
    wxString keyColumn;
    // Keys of a whole-number column compare as numbers: "0123" finds the item 123.
    bool numericKey = false;
    std::vector<LocationColumn> locations;
    wxString dateColumn;
    TextColumn source;
    TextColumn value; // the U column
    // "Dane Potwierdzone" as the U column: only "tak" and "nie".
    bool valueIsConfirmation = false;
    // The other columns written, where the table has them.
    std::vector<std::pair<wxString, wxString>> fixed; // column, SQL expression
    wxString modifiedBy;
    wxString historyTable;
};

// One received record, resolved; its texts in UTF-8, as the server reads and writes them.
struct Resolved {
    std::string received; // the key as received
    std::string key;      // after the zero removal
    wxString why;         // why the record is bad; empty when it is good
    std::vector<std::string> locations;
    std::optional<ResultDate> date; // none: the server's current date
    std::string source;
    std::optional<std::string> value; // none: the U column is left alone
    std::string row;                  // the canonical key of the asset row found; empty: none
};

// What is held of a received key while its chunk fills: its last record, resolved, and where
// its first and last records came among all those read. Every record is in the journal.
struct Held {
    Resolved resolved;
    std::size_t first = 0;
    std::size_t last = 0;
};

// A record to name in the problem report, at its place among those read.
struct Problem {
    std::size_t sequence = 0;
    std::string key;
    wxString why;
};

// An asset row as read: the values a record may change.
struct AssetRow {
    std::vector<std::optional<std::string>> locations;
    std::optional<odbc::Date> date;
    std::optional<std::string> source;
    std::optional<std::string> value;
    std::size_t count = 0; // rows with this key
};

// The record applied to a row: the last one read whose key finds it.
struct Applied {
    std::string key; // as named in the problem report
    std::string row; // the canonical key of the asset row
    std::vector<std::string> locations;
    std::optional<odbc::Date> date; // none: the server's current date
    std::string source;
    std::optional<std::string> value; // none: the U column is left alone
};

const TableColumnDef* column(const TableDefinition& table, const wxString& name) {
    return findByAlias(table.columns(), name);
}

int maxLengthOf(const TableColumnDef* definition) {
    if (!definition || definition->number() || definition->type() == ftDate ||
        definition->type() == ftTime)
        return -1;
    return definition->stringRestrictions().maxLength();
}

bool wholeNumberType(FieldType type) {
    return type == ftShort || type == ftInteger || type == ftAutoInc;
}

// The canonical key of a whole-number column ("0123" gives "123"); none when it is no number.
std::optional<std::string> numericKey(std::string_view text) {
    std::int64_t number = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto parsed = std::from_chars(begin, end, number);
    if (begin == end || parsed.ec != std::errc() || parsed.ptr != end)
        return std::nullopt;
    return std::to_string(number);
}

std::optional<std::string> canonicalKey(const Plan& plan, const std::string& key) {
    if (key.empty())
        return std::nullopt;
    if (plan.numericKey)
        return numericKey(key);
    return key;
}

wxString variantText(const wxVariant& value) {
    return value.IsNull() ? wxString() : value.MakeString();
}

// Reads the lookup table of a location column whole; false with the failure reported.
bool readLookup(Database& database, const TableColumnDef& assetColumn, LocationColumn& out) {
    const wxString table = assetColumn.lookupTable();
    const TableDefinition lookup(database, table);
    const std::vector<TableColumnDef>& columns = lookup.columns();
    if (columns.empty() || assetColumn.lookupField() >= columns.size()) {
        wxLogError(fromUtf8("Nie można odczytać tabeli pomocniczej \"%s\" kolumny \"%s\"."), table,
                   out.name);
        return false;
    }
    const wxString valueColumn = columns[assetColumn.lookupField()].displayName();
    wxString codeColumn = columns.front().displayName();
    for (const TableColumnDef& c : columns)
        if (c.attribs().Contains("L"))
            codeColumn = c.displayName();
    Query rows = database.openQuery("SELECT " + Literal(codeColumn) + ", " + Literal(valueColumn) +
                                    " FROM " + Literal(table));
    if (!rows.isValid()) {
        wxLogError(fromUtf8("Nie można odczytać tabeli pomocniczej \"%s\" kolumny \"%s\".\n%s"),
                   table, out.name, database.lastError());
        return false;
    }
    out.hasLookup = true;
    while (rows.next())
        out.lookup.emplace(toUtf8(variantText(rows[1u])), toUtf8(variantText(rows[2u])));
    return true;
}

// The plan for the asset table; none, with the reason reported, when it cannot be made.
std::optional<Plan> makePlan(Database& database, const TableDefinition& assets) {
    wxString key, mark, name, value;
    if (!findKeyColumns(assets, key, mark, name, value))
        return std::nullopt;
    Plan plan;
    plan.keyColumn = key;
    const TableColumnDef* keyDefinition = column(assets, key);
    plan.numericKey = keyDefinition && wholeNumberType(keyDefinition->type());
    for (const TableColumnDef& c : assets.columns()) {
        if (!c.attribs().Contains("L"))
            continue;
        LocationColumn location;
        location.name = c.displayName();
        location.maxLength = maxLengthOf(&c);
        if (!c.lookupTable().empty() && !readLookup(database, c, location))
            return std::nullopt;
        plan.locations.push_back(std::move(location));
    }
    const auto present = [&](std::string_view wanted) -> wxString {
        const TableColumnDef* c = column(assets, fromUtf8(wanted));
        return c ? c->displayName() : wxString();
    };
    plan.modifiedBy = present(schema::colModifiedBy);
    plan.dateColumn = present(schema::colDataDate);
    plan.source.name = present(schema::colDataSource);
    plan.source.maxLength = maxLengthOf(column(assets, plan.source.name));
    plan.value.name = value;
    plan.value.maxLength = maxLengthOf(column(assets, value));
    plan.valueIsConfirmation = value == fromUtf8(schema::colDataConfirmed);

    const SqlUnifier* unifier = database.sqlUnifier();
    const wxString currDate = unifier ? unifier->currDate() : wxString("CURRENT_DATE");
    const wxString currTime = unifier ? unifier->currTime() : wxString("CURRENT_TIME");
    const std::pair<std::string_view, wxString> fixed[] = {
        {schema::colModificationDate, currDate},
        {schema::colModificationTime, currTime},
        // Recorded as the register's relocation without a document records it.
        {schema::colOperationType, sqlLiteral(fromUtf8(schema::opRelocation))},
        {schema::colDocumentType, "NULL"},
        {schema::colDocumentNumber, "NULL"},
    };
    for (const auto& [wanted, expression] : fixed) {
        const wxString c = present(wanted);
        if (!c.empty())
            plan.fixed.emplace_back(c, expression);
    }
    plan.historyTable = assets.historyTable();
    return plan;
}

// The value fits a text column of that longest length in characters.
bool fits(std::string_view utf8, int maxLength) {
    if (maxLength < 0 || utf8.size() <= static_cast<std::size_t>(maxLength))
        return true;
    std::size_t characters = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++characters;
    return characters <= static_cast<std::size_t>(maxLength);
}

// Resolves the record's path, date, source and value; why says what is wrong with them.
Resolved resolve(const Plan& plan, ResultRecord record, bool leadingZeros) {
    Resolved out;
    out.received = toUtf8(record.key);
    out.key = out.received;
    if (leadingZeros && !out.key.empty() && out.key[0] == '0')
        out.key.erase(0, 1);
    out.locations.reserve(plan.locations.size());
    const std::string path = toUtf8(record.path);
    // Where the path's next part begins; npos once it is used up.
    std::size_t from = 0;
    for (const LocationColumn& location : plan.locations) {
        std::string stored;
        if (from != std::string::npos) {
            const std::size_t slash = path.find('/', from);
            stored = path.substr(from, slash == std::string::npos ? slash : slash - from);
            from = slash == std::string::npos ? slash : slash + 1;
        }
        if (location.hasLookup) {
            const auto found = location.lookup.find(stored);
            if (found != location.lookup.end())
                stored = found->second;
        }
        if (out.why.empty() && !fits(stored, location.maxLength))
            out.why = wxString::Format(
                fromUtf8("lokalizacja \"%s\" jest dłuższa niż %d znaków dopuszczalnych w kolumnie "
                         "\"%s\""),
                fromUtf8(stored), location.maxLength, location.name);
        out.locations.push_back(std::move(stored));
    }
    if (!record.date.empty()) {
        out.date = resultDate(record.date);
        if (!out.date && out.why.empty())
            out.why =
                wxString::Format(fromUtf8("data \"%s\" nie ma postaci rr-mm-dd"), record.date);
    }
    out.source = record.source.empty() ? std::string("Kolektor") : toUtf8(record.source);
    if (out.why.empty() && !fits(out.source, plan.source.maxLength))
        out.why = wxString::Format(fromUtf8("źródło danych \"%s\" jest dłuższe niż %d znaków"),
                                   fromUtf8(out.source), plan.source.maxLength);
    if (!record.value.empty()) {
        std::string value = toUtf8(record.value);
        const bool refused = plan.valueIsConfirmation
                                 ? value != schema::valueYes && value != schema::valueNo
                                 : !fits(value, plan.value.maxLength);
        if (refused && out.why.empty())
            out.why =
                wxString::Format(fromUtf8("wartości \"%s\" nie można zapisać w kolumnie \"%s\""),
                                 record.value, plan.value.name);
        out.value = std::move(value);
    }
    return out;
}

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
    if (cell.type == odbc::CellType::Integer) {
        const std::chrono::year_month_day date{
            std::chrono::sys_days{std::chrono::days{static_cast<int>(cell.integer)}}};
        return odbc::Date{static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                          static_cast<int>(unsigned(date.day()))};
    }
    if (cell.type == odbc::CellType::Date)
        return cell.date;
    if (cell.type == odbc::CellType::Timestamp)
        return cell.timestamp.date;
    return std::nullopt;
}

// A canonical key as the key column's server type takes it.
odbc::Value keyValue(const Plan& plan, const std::string& key) {
    odbc::Value value;
    if (plan.numericKey)
        value = odbc::Value(static_cast<std::int64_t>(std::stoll(key)));
    else
        value = odbc::Value(key);
    return value;
}

// The record's columns of the staged and applied tables, after their own: c1 … cN, d, s, u.
wxString recordColumns(const Plan& plan, const wxString& prefix) {
    wxString names;
    for (std::size_t i = 1; i <= plan.locations.size(); ++i)
        names += wxString::Format("%sc%zu, ", prefix, i);
    return names + prefix + "d, " + prefix + "s, " + prefix + "u";
}

wxString keyType(const Plan& plan) {
    return plan.numericKey ? "bigint" : "text";
}

// Runs statements on the receive's connection; false with the failure reported.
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

// The received records on the server, written a chunk at a time: the last record of each
// received key in the chunk is held until the chunk is full, then written. The server picks
// each key's last record over all chunks, so memory holds a chunk whatever the count of
// records. The table outlives a transaction rolled back and goes with this object, or with the
// transaction that applied it.
class Stage {
public:
    Stage(Database& database, const Plan& plan)
        : database_(database)
        , plan_(plan) {}
    ~Stage() {
        if (created_)
            database_.execQuery(wxString("DROP TABLE IF EXISTS ") + stagedTable);
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // False with the failure reported. A server that stops takes its temporary tables with
    // it, whatever became of the transaction that made them: the table's commit need not wait
    // for the disk, and only its own transaction is told so.
    bool create() {
        wxString columns;
        for (std::size_t i = 1; i <= plan_.locations.size(); ++i)
            columns += wxString::Format("c%zu text, ", i);
        if (!database_.beginTransaction()) {
            wxLogError(fromUtf8("Nie można rozpocząć transakcji.\n%s"), database_.lastError());
            return false;
        }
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
        database_.rollbackTransaction();
        if (created_)
            wxLogError(fromUtf8("Nie można przygotować odebranych danych na serwerze.\n%s"), why);
        return false;
    }

    // False with the failure reported.
    bool add(Resolved&& resolved, std::size_t sequence) {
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

    // Writes the chunk held; false with the failure reported.
    bool flush() {
        if (held_.empty())
            return true;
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
                for (const std::string* key : {&record.key, &record.received}) {
                    values.emplace_back();
                    if (std::optional<std::string> canonical = canonicalKey(plan_, *key))
                        values.back() = keyValue(plan_, *canonical);
                }
                for (const std::string& location : record.locations)
                    values.emplace_back(location);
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
        held_.clear();
        at_.clear();
        if (!wrote)
            wxLogError(fromUtf8("Nie można zapisać odebranych danych na serwerze.\n%s"),
                       database_.lastError());
        return wrote;
    }

    std::size_t mostHeld() const { return mostHeld_; }

    // Drops the table in the open transaction, so that its commit, not one of its own, ends it;
    // false with the failure reported. Rolled back, the table stays and goes with this object.
    bool dropWithTransaction() {
        return runStatements(database_, {wxString("DROP TABLE ") + stagedTable});
    }
    // The transaction that dropped the table committed.
    void dropped() { created_ = false; }

private:
    Database& database_;
    const Plan& plan_;
    bool created_ = false;
    std::vector<Held> held_;
    std::unordered_map<std::string, std::size_t> at_; // received key -> its entry
    std::size_t mostHeld_ = 0;
};

// Picks, in the transaction, each received key's last record and the row it finds: the key as
// given less the leading zero, or as received when only that finds one (an odd-length code
// beginning with "0" is sent unchanged). Then each row's record: the last one read whose key
// finds it, whichever of its keys it came under, numbered in the order of the row's first
// record. Received keys are grouped byte by byte: only their equality counts, and a collated
// sort of them is what the grouping cost. Only the columns the reads search by are analysed:
// statistics of the record's texts cost a collated sort each and no plan uses them.
// False with the failure reported.
bool pickRows(Database& database, const Plan& plan) {
    const wxString assets = Literal(assetTable), key = Literal(plan.keyColumn);
    const wxString record = recordColumns(plan, "");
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

// The first held records whose keys find no row, in the order they were read, and how many
// there are; false with the failure reported.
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

// The rows found, each with the record applied to it; false with the failure reported.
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

// A record applied and the row it finds.
struct Pending {
    Applied record;
    AssetRow stored;
};

// Reads, and locks until the transaction ends, the rows numbered (first, last] with their
// records; false with the failure reported.
bool readChunk(Database& database, const Plan& plan, std::int64_t first, std::int64_t last,
               std::vector<Pending>& out) {
    const std::size_t locations = plan.locations.size();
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
    for (const wxString* c : {&plan.source.name, &plan.value.name})
        columns += ", " + (c->empty() ? wxString("NULL") : "t." + Literal(*c));
    // The chunk's keys also as one array the asset table is searched by: joined alone, the
    // planner reads the whole register for every chunk, where the key's index finds the
    // chunk's rows.
    const wxString key = "t." + Literal(plan.keyColumn);
    const wxString sql = "SELECT " + columns + " FROM " + appliedTable + " v JOIN " +
                         Literal(assetTable) + " t ON " + key +
                         " = v.k WHERE v.n > ? AND v.n <= ? AND " + key +
                         " = ANY(ARRAY(SELECT k FROM " + appliedTable +
                         " WHERE n > ? AND n <= ?)) ORDER BY v.n FOR UPDATE OF t";
    out.clear();
    const bool read = database.useConnection([&](odbc::Connection& connection) {
        odbc::Statement statement(connection);
        statement.executeDirect(toUtf8(sql), {odbc::Value(first), odbc::Value(last),
                                              odbc::Value(first), odbc::Value(last)});
        odbc::Cursor cursor = statement.cursor(512);
        std::int64_t number = -1;
        while (cursor.next()) {
            // A second row of the key: the record is applied to both without comparing.
            if (cursor.cell(0).integer == number) {
                ++out.back().stored.count;
                continue;
            }
            number = cursor.cell(0).integer;
            Pending& pending = out.emplace_back();
            Applied& record = pending.record;
            record.row = cellText(cursor.cell(1)).value_or(std::string());
            record.key = cellText(cursor.cell(2)).value_or(std::string());
            std::size_t c = 3;
            for (std::size_t i = 0; i < locations; ++i)
                record.locations.push_back(cellText(cursor.cell(c++)).value_or(std::string()));
            record.date = cellDate(cursor.cell(c++));
            record.source = cellText(cursor.cell(c++)).value_or(std::string());
            record.value = cellText(cursor.cell(c++));
            AssetRow& row = pending.stored;
            row.count = 1;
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

// Whether the row already holds what the record says; an empty text and NULL are the same.
bool holds(const AssetRow& row, const Applied& record, const odbc::Date& today, const Plan& plan) {
    if (row.count != 1)
        return false;
    const auto same = [](const std::optional<std::string>& stored, const std::string& wanted) {
        return stored ? *stored == wanted : wanted.empty();
    };
    for (std::size_t i = 0; i < record.locations.size(); ++i)
        if (!same(row.locations[i], record.locations[i]))
            return false;
    if (!plan.dateColumn.empty()) {
        const odbc::Date wanted = record.date ? *record.date : today;
        if (!row.date || !(*row.date == wanted))
            return false;
    }
    if (!plan.source.name.empty() && !same(row.source, record.source))
        return false;
    return !record.value || same(row.value, *record.value);
}

// The statements that write a chunk of applied records: the rows, then their new versions.
std::vector<odbc::BatchStatement> writeStatements(const Plan& plan, const wxString& userName,
                                                  const wxString& currDate) {
    // Column by column, a later assignment replacing an earlier one of the same column.
    std::vector<std::pair<wxString, wxString>> setBased, perRow;
    const auto assign = [](std::vector<std::pair<wxString, wxString>>& to, const wxString& c,
                           const wxString& expression) {
        for (auto& [name, value] : to)
            if (name == c) {
                value = expression;
                return;
            }
        to.emplace_back(c, expression);
    };
    const auto both = [&](const wxString& c, const wxString& set, const wxString& row) {
        assign(setBased, c, set);
        assign(perRow, c, row);
    };
    std::size_t next = 1;
    wxString names = "k";
    for (const LocationColumn& location : plan.locations) {
        both(location.name, wxString::Format("v.c%zu", next), wxString::Format("{%zu}", next));
        names += wxString::Format(",c%zu", next);
        ++next;
    }
    const std::size_t date = next++, source = next++, value = next++;
    names += ",d,s,u";
    for (const auto& [c, expression] : plan.fixed)
        both(c, expression, expression);
    if (!plan.modifiedBy.empty())
        both(plan.modifiedBy, sqlLiteral(userName), sqlLiteral(userName));
    if (!plan.dateColumn.empty())
        both(plan.dateColumn, "COALESCE(v.d, " + currDate + ")",
             wxString::Format("COALESCE({%zu}, %s)", date, currDate));
    if (!plan.source.name.empty())
        both(plan.source.name, "v.s", wxString::Format("{%zu}", source));
    const wxString kept = "t." + Literal(plan.value.name);
    both(plan.value.name, "COALESCE(v.u, " + kept + ")",
         wxString::Format("COALESCE({%zu}, %s)", value, Literal(plan.value.name)));

    const wxString table = Literal(assetTable);
    const wxString key = Literal(plan.keyColumn);
    wxString set, row;
    for (const auto& [c, expression] : setBased)
        set += (set.empty() ? "" : ", ") + Literal(c) + " = " + expression;
    for (const auto& [c, expression] : perRow)
        row += (row.empty() ? "" : ", ") + Literal(c) + " = " + expression;
    std::vector<odbc::BatchStatement> statements;
    // The chunk's keys also pick its rows through the key's index.
    statements.push_back(
        {toUtf8("UPDATE " + table + " AS t SET " + set + " FROM {rows} AS v(" + names +
                ") WHERE t." + key + " = v.k AND t." + key + " = ANY({0})"),
         toUtf8("UPDATE " + table + " SET " + row + " WHERE " + key + " = {0}"), false});
    if (!plan.historyTable.empty()) {
        const std::string history = toUtf8(plan.historyTable), assets = assetTable;
        const std::string keys[] = {toUtf8(plan.keyColumn)};
        statements.push_back(
            {platform::batchHistoryCopy(history, assets, keys, platform::KeyBatchForm::SetBased),
             platform::batchHistoryCopy(history, assets, keys, platform::KeyBatchForm::PerRow),
             false});
    }
    return statements;
}

// Names the first problems in the order their records were read, then counts the rest.
void reportProblems(std::vector<Problem> problems, std::size_t total) {
    std::sort(problems.begin(), problems.end(),
              [](const Problem& a, const Problem& b) { return a.sequence < b.sequence; });
    for (std::size_t i = 0; i < problems.size() && i < reportedProblems; ++i) {
        wxLogError(fromUtf8("Problem ze zmiana lokalizacji przedmiotu o ID: \"%s\"."),
                   fromUtf8(problems[i].key));
        if (!problems[i].why.empty())
            wxLogError("%s", problems[i].why);
    }
    if (total > reportedProblems)
        wxLogError(fromUtf8("Problem ze zmiana lokalizacji jeszcze %zu przedmiotów."),
                   total - reportedProblems);
}

// Whether applying the record moves the item: some location differs from the stored one. Rows
// sharing one key cannot be told apart, so they count as moved.
bool movesItem(const AssetRow& row, const Applied& record) {
    if (row.count != 1)
        return true;
    for (std::size_t i = 0; i < record.locations.size(); ++i)
        if (row.locations[i] ? *row.locations[i] != record.locations[i]
                             : !record.locations[i].empty())
            return true;
    return false;
}

// Ends a receive that changed nothing: the transaction rolled back, the journal kept.
ReceiveResult failed(Database& database, bool inTransaction, ReceiveJournal& journal,
                     ReceiveResult result) {
    if (inTransaction)
        database.rollbackTransaction();
    result.end = ReceiveResult::End::failed;
    result.moved = 0;
    result.unchanged = 0;
    if (journal.records() == 0) {
        journal.remove();
        return result;
    }
    // The session's temporary folder is emptied at logout; the records must outlive it.
    journal.keep();
    result.journal = journal.path();
    wxLogError(fromUtf8("Odebrane dane zapisano w pliku \"%s\"."), journal.path());
    if (!journal.complete())
        wxLogError(fromUtf8("Nie wszystkie odebrane dane udało się zapisać w tym pliku."));
    return result;
}

} // namespace

ReceiveResult run(Database& database, MobileDevice& device, ExchangeSink& sink,
                  const ExchangeRequest& request) {
    ReceiveResult result;
    // The history table is written, never described: its name is enough.
    const TableDefinition assets(database, assetTable, TableDefinition::HistoryRead::nameOnly);
    const std::optional<Plan> plan = makePlan(database, assets);
    if (!plan)
        return result;

    ReceiveJournal journal;
    if (!journal.create())
        return result;
    if (!device.open(MobileDevice::receiveDirection, request.transmissionParams)) {
        journal.remove();
        return result;
    }

    // Every record first, each into the journal before anything is applied, and staged on the
    // server a chunk at a time. A refused record is held only to be named, and only as many as
    // are named.
    Stage stage(database, *plan);
    if (!stage.create()) {
        device.close();
        journal.remove();
        return result;
    }
    const wxString title = fromUtf8("Odbieranie danych i uaktualnianie bazy");
    std::optional<platform::ProgressScope> shown;
    // Wide enough for the counting message from the start, so the count is never cut.
    shown.emplace(sink.progress(), toUtf8(title), toUtf8(title) + " (000000) ...", -1, false);
    shown->countWith(
        [title = toUtf8(title)](long n) { return title + " (" + std::to_string(n) + ") ..."; });
    std::vector<Problem> problems;
    std::size_t problemCount = 0;
    bool staged = true;
    int answer = MobileDevice::recordRead;
    for (int n = 1;; ++n) {
        shown->update(n);
        ResultRecord record;
        answer =
            device.readRecord(record.date, record.source, record.key, record.path, record.value);
        if (answer != MobileDevice::recordRead)
            break;
        journal.append(record);
        const std::size_t sequence = ++result.records;
        Resolved resolved = resolve(*plan, std::move(record), request.leadingZeros);
        if (!resolved.why.empty()) {
            if (problems.size() < reportedProblems)
                problems.push_back({sequence, std::move(resolved.key), std::move(resolved.why)});
            ++problemCount;
            continue;
        }
        if (!stage.add(std::move(resolved), sequence)) {
            staged = false;
            break;
        }
    }
    device.close();
    result.held = stage.mostHeld() + problems.size();
    if (answer != MobileDevice::dataEnded || !staged || !stage.flush()) {
        shown.reset();
        return failed(database, false, journal, result);
    }
    // On the disk while the rows are read and written; waited for before the commit.
    journal.startSync();

    if (!database.beginTransaction()) {
        shown.reset();
        wxLogError(fromUtf8("Nie można rozpocząć transakcji.\n%s"), database.lastError());
        return failed(database, false, journal, result);
    }
    std::size_t unfound = 0;
    if (!pickRows(database, *plan) || !unfoundKeys(database, problems, unfound)) {
        shown.reset();
        return failed(database, true, journal, result);
    }
    problemCount += unfound;
    if (problemCount > 0) {
        shown.reset();
        reportProblems(std::move(problems), problemCount);
        return failed(database, true, journal, result);
    }
    std::int64_t rowCount = 0;
    if (!countRows(database, rowCount)) {
        shown.reset();
        return failed(database, true, journal, result);
    }

    const wxDateTime serverToday = database.serverDate();
    const odbc::Date today{serverToday.IsValid() ? serverToday.GetYear() : 0,
                           serverToday.IsValid() ? serverToday.GetMonth() + 1 : 0,
                           serverToday.IsValid() ? serverToday.GetDay() : 0};
    const SqlUnifier* unifier = database.sqlUnifier();
    const wxString currDate = unifier ? unifier->currDate() : wxString("CURRENT_DATE");
    const std::vector<odbc::BatchStatement> statements =
        writeStatements(*plan, request.userName, currDate);
    std::vector<std::string> types = {plan->numericKey ? "bigint" : "text"};
    types.insert(types.end(), plan->locations.size(), "text");
    types.insert(types.end(), {"date", "text", "text"});

    // The rows a chunk at a time, in the order of their first records. Every record that
    // changes anything leaves a version; only those that change a location count as moved,
    // the rest as unchanged.
    std::size_t moved = 0;
    std::vector<Pending> chunk;
    std::vector<const Applied*> applied;
    const auto chunkRows = static_cast<std::int64_t>(receiveChunkRecords);
    for (std::int64_t first = 0; first < rowCount; first += chunkRows) {
        if (!readChunk(database, *plan, first, first + chunkRows, chunk)) {
            shown.reset();
            return failed(database, true, journal, result);
        }
        applied.clear();
        bool everyKeyOneRow = true;
        for (const Pending& pending : chunk) {
            if (holds(pending.stored, pending.record, today, *plan)) {
                ++result.unchanged;
                continue;
            }
            everyKeyOneRow = everyKeyOneRow && pending.stored.count == 1;
            applied.push_back(&pending.record);
            if (movesItem(pending.stored, pending.record))
                ++moved;
            else
                ++result.unchanged;
        }
        if (applied.empty())
            continue;
        // Each key names one row: a statement that misses one is a failure.
        std::vector<odbc::BatchStatement> chunkStatements = statements;
        for (odbc::BatchStatement& statement : chunkStatements)
            statement.touchesEveryRow = everyKeyOneRow;
        bool refused = false;
        const bool wrote = database.useConnection([&](odbc::Connection& c) {
            odbc::BatchWriter writer(c, types, chunkStatements, odbc::BatchForm::Automatic,
                                     receiveChunkRecords);
            std::vector<odbc::Value> values;
            try {
                for (const Applied* record : applied) {
                    values.clear();
                    values.push_back(keyValue(*plan, record->row));
                    for (const std::string& location : record->locations)
                        values.emplace_back(location);
                    values.emplace_back();
                    if (record->date)
                        values.back() = odbc::Value(*record->date);
                    values.emplace_back(record->source);
                    values.emplace_back();
                    if (record->value)
                        values.back() = odbc::Value(*record->value);
                    writer.add(values);
                }
                writer.finish();
            } catch (const odbc::BatchError& e) {
                if (e.connectionEnded())
                    throw;
                refused = true;
                wxLogError(fromUtf8("Problem ze zmiana lokalizacji przedmiotu o ID: \"%s\"."),
                           e.row() < applied.size() ? fromUtf8(applied[e.row()]->key) : wxString());
                wxLogError("%s", fromUtf8(e.driverMessage()));
            }
        });
        if (!wrote || refused) {
            shown.reset();
            if (!wrote)
                wxLogError(fromUtf8("Nie można zapisać zmian lokalizacji przedmiotów.\n%s"),
                           database.lastError());
            return failed(database, true, journal, result);
        }
    }
    if (!stage.dropWithTransaction()) {
        shown.reset();
        return failed(database, true, journal, result);
    }
    journal.sync();
    if (!database.commitTransaction()) {
        shown.reset();
        wxLogError(fromUtf8("Nie można zatwierdzić zmian w bazie danych.\n%s"),
                   database.lastError());
        return failed(database, true, journal, result);
    }
    stage.dropped();
    result.end = ReceiveResult::End::committed;
    result.moved = moved;
    journal.remove();
    shown.reset();

    if (request.refresh)
        request.refresh();
    sink.notice(wxString::Format(fromUtf8("Zakonczono aktualizacje bazy danych\n\nZmieniono "
                                          "lokalizację przedmiotów: %zu\nBez zmian: %zu"),
                                 result.moved, result.unchanged));
    const wxString stocktaking = stocktakingToReport(database, request.stocktakingName);
    if (!stocktaking.empty() && request.showDifferences) {
        result.reportedStocktaking = stocktaking;
        request.showDifferences(stocktaking);
    }
    return result;
}

} // namespace receiving

ReceiveResult receiveStocktakingResults(Database& database, MobileDevice& device,
                                        ExchangeSink& sink, const ExchangeRequest& request) {
    const platform::FreedMemoryReturn atEnd;
    return receiving::run(database, device, sink, request);
}

wxString stocktakingToReport(Database& database, const wxString& given) {
    const wxString started = Literal(fromUtf8("Data rozpoczęcia"));
    const wxString ended = Literal(fromUtf8("Data zakończenia"));
    const wxString table = Literal("Spisy");
    if (!given.empty()) {
        Query open =
            database.openQuery("SELECT " + Literal("Nazwa") + " FROM " + table + " WHERE " +
                                   Literal("Nazwa") + " = ? AND " + ended + " IS NULL",
                               {Database::QueryParam(given)});
        if (open.isValid() && open.next())
            return receiving::variantText(open[1u]);
    }
    Query oldest = database.openQuery("SELECT MIN(" + started + ") FROM " + table + " WHERE " +
                                      ended + " IS NULL");
    const wxVariant first = oldest.isValid() && oldest.next() ? oldest[1u] : wxVariant();
    if (first.IsNull() || first.GetType() != "datetime" || !first.GetDateTime().IsValid()) {
        wxLogError(fromUtf8("Brak otwartych spisów. Generowanie raportu roznicowego musi zostać "
                            "aktywowane ręcznie."));
        return {};
    }
    Query named = database.openQuery(
        "SELECT " + Literal("Nazwa") + " FROM " + table + " WHERE " + started +
            " = CAST(? AS DATE) AND " + ended + " IS NULL ORDER BY " + Literal("Nazwa"),
        {Database::QueryParam(first.GetDateTime().Format("%Y-%m-%d"))});
    if (!named.isValid() || !named.next()) {
        wxLogError(fromUtf8("Brak otwartych spisów. Generowanie raportu roznicowego musi zostać "
                            "aktywowane ręcznie."));
        return {};
    }
    const wxString name = receiving::variantText(named[1u]);
    if (named.next()) {
        wxLogError(
            fromUtf8("Znaleziono więcej niż jeden otwarty spis o najstarszej dacie rozpoczęcia. "
                     "Generowanie raportu roznicowego musi zostać aktywowane ręcznie."));
        return {};
    }
    return name;
}

} // namespace tavelon::ui
