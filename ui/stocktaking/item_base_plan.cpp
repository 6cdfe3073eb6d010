/*
 * Probes the server before the item base is read, so that the cheapest way of reading can be
 * picked. viewPlan compares the view's column names with its EXPLAIN output, and asks for the
 * table's planned rows only when the view's own columns do not hold the sent fields. foldedFields
 * turns the sent columns into SQL texts by their catalogue types. Both answer a failed probe with
 * an empty result, which sends the caller to a more general read.
 */
#include "ui/stocktaking/item_base_plan.h"

#include "platform/odbc/connection.h"
#include "platform/odbc/cursor.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/result_set.h"
#include "platform/odbc/server_columns.h"
#include "platform/odbc/statement.h"
#include "ui/core/sql_literals.h"
#include "ui/core/wx_utf8.h"
#include "ui/stocktaking/collector_send_parts.h"
#include "ui/stocktaking/register_view.h"

#include <wx/log.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

namespace tavelon::ui::sending {

namespace {

// How the driver writes true and false as text, read through it.
DriverBooleans driverBooleans(odbc::Connection& connection) {
    odbc::Statement statement(connection);
    statement.setWholeResult(true);
    statement.executeDirect("SELECT TRUE, FALSE");
    odbc::Cursor cursor = statement.cursor(1);
    // Asking for text leaves the conversion to the driver, so its own settings decide the spelling
    // that is read here.
    cursor.setCellType(0, odbc::CellType::Text);
    cursor.setCellType(1, odbc::CellType::Text);
    if (!cursor.next())
        throw odbc::Error("24000", 0, "the statement gives no rows");
    // Copied into strings, since the cursor and the statement end with this function.
    return {std::string(cursor.cell(0).text), std::string(cursor.cell(1).text)};
}

} // namespace

ViewPlan viewPlan(odbc::Connection& connection, const wxString& view,
                  const std::vector<wxString>& sent) {
    // Each of these reads a row or none: read whole as it runs, one round trip, where the
    // driver's cursor on the server would take a second to close.
    const auto firstCell = [&](const wxString& sql, const std::vector<odbc::Value>& params) {
        odbc::Statement statement(connection);
        statement.setWholeResult(true);
        statement.executeDirect(toUtf8(sql), params);
        if (!statement.hasResultSet())
            throw odbc::Error("24000", 0, "the statement gives no rows");
        odbc::Cursor cursor = statement.cursor(1);
        cursor.setCellType(0, odbc::CellType::Text);
        if (!cursor.next() || cursor.isNull(0))
            throw odbc::Error("24000", 0, "the statement gives no value");
        return std::string(cursor.cell(0).text);
    };
    try {
        std::vector<std::string> viewColumns;
        bool wholeItems = false;
        {
            odbc::Statement statement(connection);
            statement.setWholeResult(true);
            // LIMIT 0 yields the column names and types without fetching rows.
            statement.executeDirect(toUtf8("SELECT * FROM (" + view + ") AS v LIMIT 0"));
            if (!statement.hasResultSet())
                return {};
            const odbc::Cursor cursor = statement.cursor(1);
            for (const odbc::ResultColumn& column : cursor.columns()) {
                viewColumns.push_back(column.name);
                // Stays false when the view has no such column or the driver gives it another
                // type, and then the plan is never large.
                if (column.name == itemIdColumn)
                    wholeItems = column.cellType == odbc::CellType::Integer;
            }
        }
        // EXPLAIN only plans the view. VERBOSE adds each node's output columns and schema, and the
        // same SELECT * keeps those in step with viewColumns.
        const std::string plan =
            firstCell("EXPLAIN (VERBOSE, FORMAT XML) SELECT * FROM (" + view + ") AS v", {});
        // The cast to regclass resolves the table's bare name along the session's search path,
        // giving the schema of the table that the reads will use.
        const std::string schema =
            firstCell("SELECT n.nspname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace "
                      "n ON n.oid = c.relnamespace WHERE c.oid = CAST(? AS pg_catalog.regclass)",
                      {odbc::Value(toUtf8(Literal(assetTable)))});
        // Fields the table lacks are left out of the search and put back as empty names below.
        std::vector<std::string> wanted;
        for (const wxString& name : sent)
            if (!name.empty())
                wanted.push_back(toUtf8(name));
        const auto held =
            viewColumnsOfTable(plan, viewColumns, schema, assetTable, itemIdColumn, wanted);
        if (!held) {
            const std::optional<double> viewRows = plannedRows(plan);
            const std::optional<double> tableRows = plannedRows(
                firstCell("EXPLAIN (FORMAT XML) SELECT * FROM " + Literal(assetTable), {}));
            ViewPlan joined;
            // Doubling the view's rows tests for half the table without a division: 600 planned
            // rows against 1000 give 1200 and count as large, 400 give 800 and do not. A missing
            // estimate on either side leaves it false.
            joined.large = wholeItems && viewRows && tableRows && *viewRows * 2 >= *tableRows;
            // The cap keeps the conversion within range, as converting a double too great for
            // size_t is undefined.
            if (joined.large)
                joined.rows = static_cast<std::size_t>(std::min(*viewRows, 1e12));
            wxLogGeneric(wxLOG_Debug, "Item base: the view is not the register's rows as they "
                                      "are; its items' fields are joined");
            return joined;
        }
        std::vector<wxString> own;
        // Walks the found names, one for each non-empty sent name in the same order: sent {a, "",
        // b} with found {x, y} gives {x, "", y}.
        std::size_t next = 0;
        for (const wxString& name : sent)
            own.push_back(name.empty() ? wxString() : fromUtf8((*held)[next++]));
        wxLogGeneric(wxLOG_Debug, "Item base: the view's own columns hold the fields");
        return {std::move(own), false};
    } catch (const odbc::Error& error) {
        // The default plan has no own columns and is not large, so the caller joins the fields by
        // item.
        wxLogGeneric(wxLOG_Debug,
                     "Item base: the view's plan not read, its items' fields are "
                     "joined: %s",
                     fromUtf8(error.what()));
        return {};
    }
}

// All or nothing: the result has one field for each name, in order, because the cells built from
// it are split again by position.
std::optional<std::vector<FoldedField>>
foldedFields(odbc::Connection& connection, const std::vector<wxString>& names,
             const std::function<wxString(std::size_t)>& expression) {
    std::vector<odbc::ServerColumn> server;
    try {
        server = odbc::postgresColumns(connection, toUtf8(Literal(assetTable)));
    } catch (const odbc::Error& error) {
        // A type named in a form the reader does not take: the read goes cell by cell.
        wxLogGeneric(wxLOG_Debug,
                     "Item base: the columns' types not read, fields read cell by "
                     "cell: %s",
                     fromUtf8(error.what()));
        return std::nullopt;
    }
    std::unordered_map<std::string, odbc::ServerColumn> columns;
    // The key is copied before the column is moved from, as a pair builds its first member first.
    for (odbc::ServerColumn& column : server)
        columns.emplace(column.name, std::move(column));
    std::optional<DriverBooleans> booleans;
    std::vector<FoldedField> fields;
    for (std::size_t f = 0; f < names.size(); ++f) {
        const wxString& name = names[f];
        // Keeps the place of a field the table lacks, so that later fields do not shift.
        if (name.empty()) {
            fields.push_back(emptyField());
            continue;
        }
        const auto column = columns.find(toUtf8(name));
        if (column == columns.end())
            return std::nullopt;
        // Asked of the driver at the first boolean column only, and kept for the others.
        if (column->second.valueType == "boolean" && !booleans)
            booleans = driverBooleans(connection);
        // The empty texts passed without booleans are harmless, since foldedField uses them for
        // boolean columns alone.
        auto field =
            foldedField(expression(f), column->second, booleans ? *booleans : DriverBooleans{});
        if (!field) {
            wxLogGeneric(wxLOG_Debug,
                         "Item base: column \"%s\" of type %s is read cell by cell, as every "
                         "other sent one",
                         name, fromUtf8(column->second.type));
            return std::nullopt;
        }
        fields.push_back(std::move(*field));
    }
    return fields;
}

} // namespace tavelon::ui::sending
