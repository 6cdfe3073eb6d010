/*
 * Gathers what the two stocktaking reports need: a template, a header, the text of the report's
 * SQL and the stocktaking's own row as constants. Each prepare function reads the asset table's
 * columns, then the files, then builds the SQL and reads the row, and the first step that fails
 * ends it with nothing. The report's SQL is not run here, only handed over as a constant. It is
 * built from nested derived tables: the inner ones pick one version date d for each key k, and the
 * outer ones join that pair back to the history table for the columns shown.
 */
#include "ui/stocktaking/stocktaking_reports.h"

#include "ui/core/database.h"
#include "ui/core/file_helpers.h"
#include "ui/core/key_columns.h"
#include "ui/core/query.h"
#include "ui/core/sql_literals.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/table_definition.h"
#include "ui/core/wx_utf8.h"
#include "ui/reports/report_helpers.h"
#include "ui/text/date_text.h"
#include "ui/text/time_text.h"

#include <wx/intl.h>
#include <wx/log.h>

namespace tavelon::ui {

namespace {

// A bare name, as TableDefinition takes it; the names below carry their SQL quotes and go into the
// text as they are.
const wxString assetTable = "Tavelon";
const wxString stocktakings = "\"Spisy\"";
const wxString dataDate = "\"Data Danych\"";
const wxString confirmed = "\"Dane Potwierdzone\"='tak'";

// A derived table under its alias: Oracle takes no AS there.
wxString derived(const wxString& select, const char* alias, const SqlUnifier& dialect) {
    const wxString as = dialect.dialect() == SqlUnifier::Oracle ? " " : " AS ";
    return "(" + select + ")" + as + alias;
}

// The filter in parentheses, so that an OR of its own never reaches past it.
wxString bracketed(const wxString& filter) {
    return "(" + filter + ")";
}

// The stocktaking's start date as a subquery.
wxString startDate(const wxString& quotedName, const char* equals) {
    // quotedName is already an SQL literal, and equals is the sign with its own spacing. The
    // subquery brings its parentheses, unlike periodEnd, whose callers add them.
    return "(SELECT " + Literal(fromUtf8("Data rozpoczęcia")) + " FROM " + stocktakings +
           " WHERE \"Nazwa\"" + equals + quotedName + ")";
}

// The end of the stocktaking's period: its end date, or the server's date while it is open.
wxString periodEnd(const wxString& quotedName, const SqlUnifier& dialect) {
    return "SELECT COALESCE(" + Literal(fromUtf8("Data zakończenia")) + ", " + dialect.currDate() +
           ") FROM " + stocktakings + " WHERE \"Nazwa\"= " + quotedName;
}

// Rows of key and version date that are also versions meeting the filter.
wxString matching(const wxString& latest, const char* alias, const wxString& filtered,
                  const SqlUnifier& dialect) {
    // The filter is tested against the chosen version only. If an item's version of 1 March meets
    // the filter and its latest, of 5 March, does not, the dates differ and the item drops out;
    // the older version does not stand in for it.
    return "SELECT k, d, k0, d0 FROM " + derived(latest, alias, dialect) + ", " +
           derived(filtered, "q0", dialect) + " WHERE k = k0 AND d = d0";
}

// The asset table's history, key and name columns and its location list; nothing, with the
// reason logged, when they are not all there.
struct AssetColumns {
    // History, key and name are kept unquoted and are quoted where the SQL is built.
    wxString history;
    wxString key;
    wxString name;
    // Already quoted and separated by commas, ready for a column list; empty when the table has no
    // location columns.
    wxString locations;
};

std::optional<AssetColumns> assetColumns(Database& database) {
    const TableDefinition definition(database, assetTable);
    AssetColumns found;
    // Filled by the call below, but not used by the reports.
    wxString sColumn, userColumn;
    if (!findKeyColumns(definition, found.key, sColumn, found.name, userColumn))
        return std::nullopt;
    found.history = definition.historyTable();
    if (found.history.empty()) {
        wxLogError(_("The table \"%s\" has no history table."), assetTable);
        return std::nullopt;
    }
    found.locations = locationList(locationColumns(definition));
    return found;
}

// The template and the header, read; nothing, with the reader's error logged, when either
// cannot be.
std::optional<std::pair<wxString, wxString>> templateAndHeader(const wxString& programFolder,
                                                               const char* templateName) {
    std::pair<wxString, wxString> read;
    if (!readFile(resourcePathIn(programFolder, templateName), read.first))
        return std::nullopt;
    if (!readReportHeaderIn(programFolder, read.second))
        return std::nullopt;
    return read;
}

// The connection's own dialect; PostgreSQL's for a Database that never connected.
SqlUnifier dialectOf(Database& database) {
    const SqlUnifier* dialect = database.sqlUnifier();
    return dialect ? *dialect : SqlUnifier("PostgreSQL");
}

} // namespace

// No columns give an empty text, which inventoryItemsSql takes to mean that there are no locations
// to list.
wxString locationList(const wxArrayString& columns) {
    wxString list;
    for (const wxString& column : columns) {
        if (!list.empty())
            list += ", ";
        list += Literal(column);
    }
    return list;
}

// Lists each item by its latest version dated within the stocktaking's period. latest finds that
// date for each key, found keeps the pairs that meet the filter, and rows fetches the columns of
// those versions. The filter goes in as SQL text, while the stocktaking and the data source go in
// as literals.
wxString inventoryItemsSql(const wxString& stocktaking, const wxString& filter,
                           const wxString& historyTable, const wxString& keyColumn,
                           const wxString& nameColumn, const wxString& locations,
                           const wxString& dataSource, const SqlUnifier& dialect) {
    const wxString name = sqlLiteral(stocktaking);
    const wxString history = Literal(historyTable);
    const wxString key = Literal(keyColumn);
    // Without location columns their place in the column lists stays empty, commas included.
    const wxString locationColumns = locations.empty() ? wxString() : ", " + locations;

    const wxString where = filter.empty() ? wxString() : "WHERE " + bracketed(filter);
    const wxString filtered =
        "SELECT " + key + " AS k0, " + dataDate + " AS d0 FROM " + history + " " + where;
    // Narrows the versions among which the latest is sought: with a source given, its newest
    // version counts even if another source has a later one.
    const wxString source =
        dataSource.empty() ? wxString() : "AND \"Zrodlo Danych\" = " + sqlLiteral(dataSource);
    // Both ends of the period belong to it. For a period of 1 to 10 March and versions of 1, 4 and
    // 12 March, d is 4 March.
    const wxString latest = "SELECT " + key + " AS k, MAX(" + dataDate + ") AS d FROM " + history +
                            " WHERE " + dataDate + " >= " + startDate(name, "= ") + " AND " +
                            dataDate + " <= (" + periodEnd(name, dialect) + ") " + source +
                            " GROUP BY " + key;
    const wxString found = matching(latest, "q1", filtered, dialect);
    const wxString rows =
        "SELECT " + key + ", " + Literal(nameColumn) + ", \"Ozn Inwent\", \"Wartosc Poczatkowa\"" +
        locationColumns + ", " + dataDate + ", k, d FROM " + history + ", " +
        derived(found, "q2", dialect) + " WHERE " + key + " = k AND " + dataDate + " = d";
    // The text begins at DISTINCT, without SELECT, so it is not a statement by itself. DISTINCT
    // merges history rows of the same key and date that agree in the columns shown.
    return "DISTINCT " + key + ", " + Literal(nameColumn) +
           ", \"Ozn Inwent\", \"Wartosc Poczatkowa\"" + locationColumns + " FROM " +
           derived(rows, "q3", dialect) + " ORDER BY " + key;
}

// Compares the items known before the stocktaking with those found in its period, using confirmed
// versions only. A key present only before is a shortage, a key present only during is a surplus,
// and one present in both is left out. With keys 1 and 2 before and 2 and 3 during, 1 is a
// shortage and 3 a surplus.
wxString differencesSql(const wxString& stocktaking, const wxString& filter,
                        const wxString& historyTable, const wxString& keyColumn,
                        const wxString& nameColumn, const SqlUnifier& dialect) {
    const wxString name = sqlLiteral(stocktaking);
    const wxString history = Literal(historyTable);
    const wxString key = Literal(keyColumn);

    // The parentheses matter here: without them, a filter "a OR b" would let unconfirmed versions
    // through by its second half.
    const wxString also = filter.empty() ? wxString() : " AND " + bracketed(filter);
    const wxString filtered = "SELECT " + key + " AS k0, " + dataDate + " AS d0 FROM " + history +
                              " WHERE " + confirmed + also;
    // Strictly before the start, while the period below includes it, so a version dated on the
    // first day counts as found and not as known before.
    const wxString before = "SELECT " + key + " AS k, MAX(" + dataDate + ") AS d FROM " + history +
                            " WHERE " + confirmed + " AND " + dataDate + " < " +
                            startDate(name, " = ") + " GROUP BY " + key;
    const wxString during = "SELECT " + key + " AS k, MAX(" + dataDate + ") AS d FROM " + history +
                            " WHERE " + confirmed + " AND " + dataDate +
                            " >= " + startDate(name, "= ") + " AND " + dataDate + " <= (" +
                            periodEnd(name, dialect) + ") GROUP BY " + key;
    // Each side's version is tested against the filter separately. With a filter on one room, an
    // item moved out of it during the stocktaking is there before but not during, and so shows as
    // a shortage.
    const wxString wasThere = matching(before, "q1", filtered, dialect);
    const wxString isThere = matching(during, "q2", filtered, dialect);
    // NOT IN would hold for no row if the inner list had a null k. The join on k = k0 in matching
    // already drops null keys.
    const wxString shortages =
        "SELECT k, d, CAST('X' AS VARCHAR(1)) AS \"Niedobor\", CAST(' ' AS VARCHAR(1)) AS "
        "\"Nadwyzka\" FROM " +
        derived(wasThere, "q3", dialect) + " WHERE k NOT IN (SELECT k FROM " +
        derived(isThere, "q4", dialect) + ")";
    // The columns stand in the same order and types as in shortages, because UNION pairs them by
    // position and not by name.
    const wxString surpluses =
        "SELECT k, d, CAST(' ' AS VARCHAR(1)) AS \"Niedobor\", CAST('X' AS VARCHAR(1)) AS "
        "\"Nadwyzka\" FROM " +
        derived(isThere, "q4", dialect) + " WHERE k NOT IN (SELECT k FROM " +
        derived(wasThere, "q3", dialect) + ")";
    const wxString both = "SELECT * FROM " + derived(surpluses, "q6", dialect) +
                          " UNION SELECT * FROM " + derived(shortages, "q5", dialect);
    // d decides which version is shown: for a shortage the last one before the start, for a
    // surplus the latest one within the period.
    const wxString rows = "SELECT " + key + ", \"Ozn Inwent\", " + Literal(nameColumn) + ", " +
                          dataDate + ", k, d, \"Niedobor\", \"Nadwyzka\" FROM " + history + ", " +
                          derived(both, "q7", dialect) + " WHERE " + confirmed + " AND " + key +
                          " = k AND " + dataDate + " = d";
    return "DISTINCT " + key + ", \"Ozn Inwent\", " + Literal(nameColumn) +
           ", \"Niedobor\", \"Nadwyzka\" FROM " + derived(rows, "q8", dialect) + " ORDER BY " + key;
}

// Gives one constant for each column of the stocktaking's row, under the shared name "INVENTORY"
// and keyed by the column's name.
std::optional<std::vector<ReportArrayConstant>> inventoryArray(Database& database,
                                                               const wxString& stocktaking) {
    Query row = database.openRowQuery("SELECT * FROM " + stocktakings +
                                      " WHERE \"Nazwa\"=" + sqlLiteral(stocktaking));
    if (!row.isValid()) {
        wxLogError(_("The stocktaking \"%s\" cannot be read: %s"), stocktaking,
                   database.lastError());
        return std::nullopt;
    }
    std::vector<ReportArrayConstant> items;
    // Columns are numbered from 1, so the last number equals the count.
    for (unsigned column = 1; column <= row.columnsCount(); ++column) {
        const wxVariant value = row[column];
        wxString text;
        // A null leaves the text empty, but the column still gets its constant.
        if (!value.IsNull()) {
            switch (row.columnTypeByNumber(column)) {
            case ftDate:
                text = dateText(value.GetDateTime());
                break;
            case ftTime:
                text = timeText(value.GetDateTime());
                break;
            default:
                text = value.MakeString();
            }
        }
        items.push_back({"INVENTORY", row.columnNameByNumber(column), text});
    }
    return items;
}

std::optional<StocktakingReport> prepareInventoryReport(Database& database,
                                                        const wxString& programFolder,
                                                        const wxString& stocktaking,
                                                        const wxString& filter,
                                                        const wxString& commission) {
    const std::optional<AssetColumns> columns = assetColumns(database);
    if (!columns)
        return std::nullopt;
    const auto files = templateAndHeader(programFolder, inventoryReportTemplate);
    if (!files)
        return std::nullopt;
    // The commission serves as the data source: an empty one sets no limit, and the report then
    // also gets an empty COMMISSION_NAME.
    const wxString items =
        inventoryItemsSql(stocktaking, filter, columns->history, columns->key, columns->name,
                          columns->locations, commission, dialectOf(database));
    auto array = inventoryArray(database, stocktaking);
    if (!array)
        return std::nullopt;
    return StocktakingReport{files->first,
                             {{"HEADER", files->second},
                              {"COMMISSION_NAME", commission},
                              {"INVENTORY_ITEMS_SQL", items}},
                             std::move(*array)};
}

std::optional<StocktakingReport> prepareDifferencesReport(Database& database,
                                                          const wxString& programFolder,
                                                          const wxString& stocktaking,
                                                          const wxString& filter) {
    const std::optional<AssetColumns> columns = assetColumns(database);
    if (!columns)
        return std::nullopt;
    const auto files = templateAndHeader(programFolder, differencesReportTemplate);
    if (!files)
        return std::nullopt;
    const wxString differences = differencesSql(stocktaking, filter, columns->history, columns->key,
                                                columns->name, dialectOf(database));
    auto array = inventoryArray(database, stocktaking);
    if (!array)
        return std::nullopt;
    // differencesSql selects no location columns, so their list goes to the report separately as
    // LOC_SQL.
    return StocktakingReport{files->first,
                             {{"HEADER", files->second},
                              {"DIFFERENCES_SQL", differences},
                              {"LOC_SQL", columns->locations}},
                             std::move(*array)};
}

} // namespace tavelon::ui
