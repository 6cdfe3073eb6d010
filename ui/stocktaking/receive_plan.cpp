/*
 * Turns the asset table's definition into a plan, checks received records against it in memory and
 * composes the SQL that writes them. makePlan comes first and does the database reading, lookup
 * tables included, so that resolve can work through a record without a query. A record that cannot
 * be written is still returned by resolve, carrying the first reason found, and the caller decides
 * what becomes of it. The statements bind by position: the key, the locations in plan order, then
 * date, source and value. recordColumns and the rows handed to the batch writer have to keep that
 * same order.
 */
#include "ui/stocktaking/receive_plan.h"

#include "platform/history_copy.h"
#include "platform/schema_names.h"
#include "ui/core/collection_item.h"
#include "ui/core/database.h"
#include "ui/core/key_columns.h"
#include "ui/core/query.h"
#include "ui/core/sql_literals.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/table_definition.h"
#include "ui/core/wx_utf8.h"

#include <wx/log.h>

#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace tavelon::ui::receiving {

namespace {

// Callers test the result for null, which stands for a column the table does not have.
const TableColumnDef* column(const TableDefinition& table, const wxString& name) {
    return findByAlias(table.columns(), name);
}

// -1 is what fits takes as "no limit". Numbers, dates and times get it because a length in
// characters says nothing about them.
int maxLengthOf(const TableColumnDef* definition) {
    if (!definition || definition->number() || definition->type() == ftDate ||
        definition->type() == ftTime)
        return -1;
    return definition->stringRestrictions().maxLength();
}

// Decides whether keys are compared and bound as 64-bit numbers or as plain text.
bool wholeNumberType(FieldType type) {
    return type == ftShort || type == ftInteger || type == ftAutoInc;
}

// The canonical key of a whole-number column ("0123" gives "123"); none when it is no number.
std::optional<std::string> numericKey(std::string_view text) {
    std::int64_t number = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars accepts a leading minus but not a plus, so the plus is stepped over by hand.
    if (begin != end && *begin == '+')
        ++begin;
    // The text has to be used up to its end: "12a" stops at the "a" and gives none, as does a
    // number too large for 64 bits.
    const auto parsed = std::from_chars(begin, end, number);
    if (begin == end || parsed.ec != std::errc() || parsed.ptr != end)
        return std::nullopt;
    return std::to_string(number);
}

// Reads the lookup table of a location column whole; false with the failure reported.
bool readLookup(Database& database, const TableColumnDef& assetColumn, LocationColumn& out) {
    const wxString table = assetColumn.lookupTable();
    const TableDefinition lookup(database, table);
    const std::vector<TableColumnDef>& columns = lookup.columns();
    // lookupField is a position among the lookup table's columns, so it is checked before it is
    // used as an index below.
    if (columns.empty() || assetColumn.lookupField() >= columns.size()) {
        wxLogError(fromUtf8("Nie można odczytać tabeli pomocniczej \"%s\" kolumny \"%s\"."), table,
                   out.name);
        return false;
    }
    const wxString valueColumn = columns[assetColumn.lookupField()].displayName();
    // The code is taken from the first column unless one carries the "L" attribute; with several
    // of those, the last one is used.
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
    // emplace leaves an entry already there untouched, so the row read first keeps its code. A
    // NULL code is stored as an empty text and so answers for an empty part of a path.
    while (rows.next())
        out.lookup.emplace(toUtf8(variantText(rows[1u])), toUtf8(variantText(rows[2u])));
    return true;
}

// The value fits a text column of that longest length in characters.
bool fits(std::string_view utf8, int maxLength) {
    // A UTF-8 text never has more characters than bytes, so a byte count within the limit settles
    // it without counting.
    if (maxLength < 0 || utf8.size() <= static_cast<std::size_t>(maxLength))
        return true;
    // Bytes of the form 10xxxxxx continue a character and are not counted. "łąka" has 6 bytes but
    // 4 characters, so it fits a limit of 5.
    std::size_t characters = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++characters;
    return characters <= static_cast<std::size_t>(maxLength);
}

} // namespace

// A text key comes back unchanged, so there "0123" and "123" remain two different keys.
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

std::optional<Plan> makePlan(Database& database, const TableDefinition& assets) {
    wxString key, mark, name, value;
    if (!findKeyColumns(assets, key, mark, name, value))
        return std::nullopt;
    Plan plan;
    plan.keyColumn = key;
    // Without a definition for the key column its keys are treated as text.
    const TableColumnDef* keyDefinition = column(assets, key);
    plan.numericKey = keyDefinition && wholeNumberType(keyDefinition->type());
    // The order of the table's columns becomes the order of the locations, and resolve hands out
    // the parts of a path by it.
    for (const TableColumnDef& c : assets.columns()) {
        if (!c.attribs().Contains("L"))
            continue;
        LocationColumn location;
        location.name = c.displayName();
        location.maxLength = maxLengthOf(&c);
        // A lookup table that cannot be read ends the whole plan; going on would store bare codes
        // where values belong.
        if (!c.lookupTable().empty() && !readLookup(database, c, location))
            return std::nullopt;
        plan.locations.push_back(std::move(location));
    }
    // Gives the column's name as the table has it, or an empty one when it is absent.
    // writeStatements leaves out the date, source and user columns whose names are empty.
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
    // These expressions go into the SQL text as they are, which is why the operation type is made
    // a literal first while NULL and the date functions stay bare.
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

Resolved resolve(const Plan& plan, ResultRecord record, bool leadingZeros) {
    Resolved out;
    out.received = toUtf8(record.key);
    out.key = out.received;
    // Just one zero is taken off: "0012" becomes "012". A key of "0" becomes empty, for which
    // canonicalKey gives none.
    if (leadingZeros && !out.key.empty() && out.key[0] == '0')
        out.key.erase(0, 1);
    out.locations.reserve(plan.locations.size());
    const std::string path = toUtf8(record.path);
    // Where the path's next part begins; npos once it is used up.
    std::size_t from = 0;
    // Each column takes one part of the path. With three columns "A/B" gives "A", then "B" with
    // from set to npos, and the third column stays empty. After a closing slash from equals the
    // length, which substr still accepts and answers with an empty part.
    for (const LocationColumn& location : plan.locations) {
        std::string stored;
        if (from != std::string::npos) {
            const std::size_t slash = path.find('/', from);
            stored = path.substr(from, slash == std::string::npos ? slash : slash - from);
            from = slash == std::string::npos ? slash : slash + 1;
        }
        // A code the lookup table does not know is kept as received.
        if (location.hasLookup) {
            const auto found = location.lookup.find(stored);
            if (found != location.lookup.end())
                stored = found->second;
        }
        // Measured after the lookup, since the translated value is the one written. The test of
        // why keeps an earlier reason from being replaced.
        if (out.why.empty() && !fits(stored, location.maxLength))
            out.why = wxString::Format(
                fromUtf8("lokalizacja \"%s\" jest dłuższa niż %d znaków dopuszczalnych w kolumnie "
                         "\"%s\""),
                fromUtf8(stored), location.maxLength, location.name);
        // Added even when it is too long, so that locations has exactly one entry for each plan
        // column and the two can be walked by the same index.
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
    // An empty value leaves out.value unset, which the statements turn into keeping what the row
    // holds.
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

// Expects a key that canonicalKey returned: stoll throws on a text that is no number or does not
// fit.
odbc::Value keyValue(const Plan& plan, const std::string& key) {
    odbc::Value value;
    if (plan.numericKey)
        value = odbc::Value(static_cast<std::int64_t>(std::stoll(key)));
    else
        value = odbc::Value(key);
    return value;
}

// With two locations and the prefix "r." this gives "r.c1, r.c2, r.d, r.s, r.u".
wxString recordColumns(const Plan& plan, const wxString& prefix) {
    wxString names;
    for (std::size_t i = 1; i <= plan.locations.size(); ++i)
        names += wxString::Format("%sc%zu, ", prefix, i);
    return names + prefix + "d, " + prefix + "s, " + prefix + "u";
}

// Has to agree with keyValue, which binds a 64-bit integer in the first case and a text in the
// second.
wxString keyType(const Plan& plan) {
    return plan.numericKey ? "bigint" : "text";
}

// Builds each assignment in two forms: one joins a chunk of rows as v, the other runs once per
// record with numbered parameters. Both must set the same columns to the same results.
std::vector<odbc::BatchStatement> writeStatements(const Plan& plan, const wxString& userName,
                                                  const wxString& currDate) {
    // Column by column, a later assignment replacing an earlier one of the same column.
    std::vector<std::pair<wxString, wxString>> setBased, perRow;
    // PostgreSQL refuses an UPDATE that names a column twice, so a repeated column has its
    // expression replaced in place.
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
    // Counting starts at 1 because {0} is the key.
    std::size_t next = 1;
    wxString names = "k";
    for (const LocationColumn& location : plan.locations) {
        both(location.name, wxString::Format("v.c%zu", next), wxString::Format("{%zu}", next));
        names += wxString::Format(",c%zu", next);
        ++next;
    }
    // Initialised from left to right, so with two locations date is 3, source 4 and value 5,
    // matching the "d,s,u" added to the names.
    const std::size_t date = next++, source = next++, value = next++;
    names += ",d,s,u";
    for (const auto& [c, expression] : plan.fixed)
        both(c, expression, expression);
    if (!plan.modifiedBy.empty())
        both(plan.modifiedBy, sqlLiteral(userName), sqlLiteral(userName));
    // A record without a date binds NULL here and so gets the current date.
    if (!plan.dateColumn.empty())
        both(plan.dateColumn, "COALESCE(v.d, " + currDate + ")",
             wxString::Format("COALESCE({%zu}, %s)", date, currDate));
    if (!plan.source.name.empty())
        both(plan.source.name, "v.s", wxString::Format("{%zu}", source));
    // The joined form needs the "t." to name the updated row's own column; the per-row form has a
    // single table and goes without it.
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
    // Comes after the UPDATE because the history takes the rows as they are once changed. A table
    // without a history gets the UPDATE alone.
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

} // namespace tavelon::ui::receiving
