/*
 * Copies a query's rows into a file, and a delimited file's lines into a table. Both runs do their
 * work in a callback given to the database's useConnection, and tell how it ended through
 * variables declared outside it, which are judged once the callback is over. An export writes row
 * by row and may be cancelled, keeping the rows written so far. An import runs inside one
 * transaction: a short line, an unfit value, a read error or a refused row rolls everything back,
 * the deletion of the old rows included.
 */
#include "ui/reports/export_import_run.h"

#include "platform/odbc/batch_writer.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/cursor.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/statement.h"
#include "platform/utf8_text.h"
#include "ui/core/code_pages.h"
#include "ui/core/database.h"
#include "ui/core/sql_literals.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/wx_utf8.h"
#include "ui/reports/delimited_file.h"
#include "ui/reports/query_exporters.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace tavelon::ui {

namespace {

// Rows fetched from the driver in one call.
constexpr std::size_t kBlockRows = 256;
// The progress window is updated once every so many rows: updating it runs the event loop.
constexpr long kProgressEvery = 256;

// Logs the error and also hands it to the caller. The outcome stays at RunResult's default; only
// the successful and cancelled ends set it.
RunResult failure(const wxString& error) {
    wxLogError("%s", error);
    RunResult result;
    result.error = error;
    return result;
}

// Reads lastError at the time of the call, so it must run before another database call can replace
// that text.
wxString queryError(const wxString& sql, Database& database) {
    return wxString::Format(_("Error executing query:\n%s\n%s"), sql, database.lastError());
}

// Ends the progress window however the run ends.
class ProgressScope {
public:
    // Keeps a reference only: progress must outlive the scope.
    ProgressScope(RunProgress& progress, const wxString& title, long maximum, bool cancellable)
        : progress_(progress) {
        progress_.begin(title, maximum, cancellable);
    }
    ~ProgressScope() { progress_.end(); }

    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    RunProgress& progress_;
};

// The type an array of the column's values is cast to: a serial column's values are integers.
std::string castType(const std::string& typeName) {
    // Only the six serial names are replaced; any other type passes through in lower case, so
    // "BIGSERIAL" gives "bigint" and "INT8" gives "int8".
    std::string type = wxString::FromUTF8(typeName).Lower().utf8_string();
    if (type == "serial" || type == "serial4")
        return "integer";
    if (type == "bigserial" || type == "serial8")
        return "bigint";
    if (type == "smallserial" || type == "serial2")
        return "smallint";
    return type;
}

} // namespace

// Export.

ExportRun::ExportRun(Database& database, ExportSettings settings)
    : database_(database)
    , settings_(std::move(settings)) {}

// The same text is used for the count, the export and the error message, so they cannot disagree
// about what was run.
wxString ExportRun::statement() const {
    return settings_.wholeTable ? "SELECT * FROM " + Literal(settings_.tableName)
                                : settings_.viewSql;
}

RunResult ExportRun::run(RunProgress& progress) {
    const wxString sql = statement();
    // Only for the progress window: 0 also when the server refuses the counting statement,
    // and the bar then pulses.
    const long count = database_.countQueryRows(sql);

    // Declared outside the callback because the file still has to be finished, or removed, after
    // the callback has ended.
    std::unique_ptr<QueryExporter> exporter;
    std::unique_ptr<ProgressScope> shown;
    long rows = 0;
    bool cancelled = false;
    const SqlUnifier* unifier = database_.sqlUnifier();
    const bool ran = database_.useConnection([&](odbc::Connection& connection) {
        odbc::Statement statement(connection);
        statement.executeDirect(toUtf8(sql));
        // Thrown rather than returned: after a plain return the exporter would still be null when
        // finish() is called on it below.
        if (!statement.hasResultSet())
            throw odbc::Error("24000", 0, "the statement gives no rows");
        odbc::Cursor cursor = statement.cursor(kBlockRows);
        const std::size_t columns = cursor.columnCount();
        std::vector<FieldType> types;
        // One type per result column, in cursor order, so that types[c] belongs to cell c in the
        // loop below. Without a unifier every column is ftNone.
        for (const odbc::ResultColumn& column : cursor.columns())
            types.push_back(unifier ? unifier->type(fromUtf8(column.typeName)) : ftNone);

        // Created only once the statement has given a result set, so a refused query does not
        // touch a file already at that path.
        if (isSpreadsheetPath(settings_.path))
            exporter = std::make_unique<XlsQueryExporter>(settings_.path, settings_.tableName);
        else
            exporter = std::make_unique<TextQueryExporter>(settings_.path, settings_.delimiter);
        // Returning is enough here: the finish() after the callback reports the exporter's error.
        // No progress window has been opened yet.
        if (exporter->failed())
            return;
        if (settings_.headers) {
            for (const odbc::ResultColumn& column : cursor.columns())
                exporter->addHeader(fromUtf8(column.name));
            exporter->endHeader();
        }
        // A maximum of -1 stands for an unknown count.
        shown = std::make_unique<ProgressScope>(progress, _("Exporting data"),
                                                count > 0 ? count : -1, true);
        while (cursor.next()) {
            ++rows;
            // Updates come on rows 1, 256, 512 and so on, so a cancel can take up to 256 rows to
            // be noticed. The position is capped at count because the result may hold more rows
            // than were counted beforehand.
            if ((rows == 1 || rows % kProgressEvery == 0) &&
                !progress.update(
                    count > 0 ? std::min(rows, count) : rows,
                    wxString::Format(_("Exporting data (%i) ..."), static_cast<int>(rows)))) {
                cancelled = true;
                // A cancel on row 256 thus reports 255 rows, and one on the first row reports 0.
                --rows; // the row the cancel came on is not written
                return;
            }
            for (std::size_t c = 0; c < columns; ++c)
                exporter->addValue(types[c], cursor.cell(c));
            exporter->endRow();
            // Checked after each row so that a failed write ends the fetching at once instead of
            // running through the rest of the result.
            if (exporter->failed())
                return;
        }
    });
    // Ends the progress window before any error is logged.
    shown.reset();
    if (!ran) {
        // Null when the query failed before the file was begun; then there is nothing to remove.
        if (exporter) {
            // The rows stopped coming: what was written is not the whole result.
            exporter->finish();
            // The exporter is destroyed before the file is removed, so that it no longer holds the
            // file it was writing.
            exporter.reset();
            removePartialFile(settings_.path);
        }
        return failure(queryError(sql, database_));
    }
    // Reached after a complete run, a cancelled one and an exporter failure alike; finish() tells
    // the last from the other two.
    if (!exporter->finish())
        return failure(exporter->error());
    RunResult result;
    result.outcome = cancelled ? RunResult::Outcome::Cancelled : RunResult::Outcome::Done;
    result.rows = rows;
    return result;
}

// Import.

ImportRun::ImportRun(Database& database, ImportSettings settings)
    : database_(database)
    , settings_(std::move(settings)) {}

RunResult ImportRun::run(RunProgress& progress) {
    // Opened before anything else, so that a missing file deletes nothing.
    LineReader reader(settings_.path);
    if (!reader.isOpen())
        return failure(wxString::Format(_("Cannot open the file \"%s\": %s"), settings_.path,
                                        wxString::FromUTF8(std::strerror(reader.error()))));

    // The table's columns in the catalogue's order, which is the order of SELECT *.
    const wxString table = Literal(settings_.tableName);
    // The condition is never true: the statement is run for its column names and types, not for
    // rows.
    const wxString describe = "SELECT * FROM " + table + " WHERE 1 = 0";
    const SqlUnifier* unifier = database_.sqlUnifier();
    std::vector<ImportColumn> columns;
    if (!database_.useConnection([&](odbc::Connection& connection) {
            odbc::Statement statement(connection);
            statement.executeDirect(toUtf8(describe));
            odbc::Cursor cursor = statement.cursor(1);
            for (const odbc::ResultColumn& column : cursor.columns())
                columns.push_back({fromUtf8(column.name),
                                   unifier ? unifier->type(fromUtf8(column.typeName)) : ftNone,
                                   castType(column.typeName)});
        }))
        return failure(queryError(describe, database_));

    std::vector<std::string> types;
    wxString names;
    wxString values;
    // Builds the column list and the matching placeholders together; for two columns, values
    // becomes "{0}, {1}". The numbers are indices into the row handed to the writer, so types,
    // names and row must keep the same order.
    for (std::size_t c = 0; c < columns.size(); ++c) {
        types.push_back(columns[c].serverType);
        names += (c ? ", " : "") + Literal(columns[c].name);
        values += wxString::Format("%s{%zu}", c ? ", " : "", c);
    }
    const wxString insertHead = "INSERT INTO " + table + " (" + names + ") ";
    // The same insert in two forms, one taking a set of rows and one taking a single row's values.
    // Both name the columns, so field c of a line goes to column c.
    const odbc::BatchStatement insert{toUtf8(insertHead + "SELECT * FROM {rows}"),
                                      toUtf8(insertHead + "VALUES (" + values + ")")};

    // Begun before the deletion, so that a failed import also brings the old rows back.
    if (!database_.beginTransaction())
        return failure(wxString::Format(_("The import could not begin a transaction.\n%s"),
                                        database_.lastError()));
    if (settings_.replace && !database_.execQuery("DELETE FROM " + table)) {
        // The message is built before the rollback, which could replace lastError. The same order
        // is kept at the later failures.
        const wxString error =
            wxString::Format(_("The rows of the table \"%s\" could not be deleted.\n%s"),
                             settings_.tableName, database_.lastError());
        database_.rollbackTransaction();
        return failure(error);
    }

    const platform::CodePageTable codePage(kDelimitedFileCodePage);
    // Progress is measured in the reader's position against its size, since the number of lines is
    // not known beforehand. The run cannot be cancelled, which is why the result of update() is
    // ignored below.
    ProgressScope shown(progress, _("Importing data"), reader.size(), false);
    std::string line;
    if (settings_.headers)
        reader.next(line);
    // The line of every row sent, so that a row the server refuses is named by its line.
    std::vector<long> lineOfRow;
    long lineNumber = 0;
    wxString rejected;
    const bool ran = database_.useConnection([&](odbc::Connection& connection) {
        odbc::BatchWriter writer(connection, types, {insert});
        std::vector<odbc::Value> row(columns.size());
        std::vector<std::string_view> fields;
        std::string text;
        try {
            while (reader.next(line)) {
                ++lineNumber;
                // Blank lines are counted but send no row, so line numbers and row numbers drift
                // apart.
                if (line.empty())
                    continue;
                if (lineNumber == 1 || lineNumber % kProgressEvery == 0)
                    progress.update(static_cast<long>(reader.position()),
                                    wxString::Format(_("Importing data (%i) ..."),
                                                     static_cast<int>(lineNumber)));
                // The fields are string views, so text must stay unchanged until the row's values
                // have been made from them.
                text = codePageToUtf8(line, codePage);
                splitFields(text, settings_.delimiter, fields);
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    // A line with too few fields is refused; fields beyond the last column are
                    // ignored. For three columns and a line of two fields, the message names
                    // column 2.
                    if (c >= fields.size()) {
                        rejected = wxString::Format(
                            _("Not enough number of columns in source file, row %i (counting "
                              "from 1), column %i (counting from 0)."),
                            static_cast<int>(lineNumber), static_cast<int>(c));
                        // Leaves without finish(). The callback itself has not failed, so it is
                        // the filled rejected text that leads to the rollback.
                        return;
                    }
                    if (!fieldValue(columns[c], fields[c], row[c])) {
                        rejected = wxString::Format(
                            _("The value \"%s\" does not fit the column \"%s\", row %i "
                              "(counting from 1), column %i (counting from 0)."),
                            fromUtf8(std::string(fields[c])), columns[c].name,
                            static_cast<int>(lineNumber), static_cast<int>(c));
                        return;
                    }
                }
                // Recorded before add(), which may send a batch and throw an error about this very
                // row.
                lineOfRow.push_back(lineNumber);
                writer.add(row);
            }
            // next() gives false at the end of the file and on a read error alike; without this
            // test a file read halfway would be committed as complete.
            if (reader.failed()) {
                rejected = wxString::Format(_("Cannot read the file \"%s\": %s"), settings_.path,
                                            wxString::FromUTF8(std::strerror(reader.error())));
                return;
            }
            // Sends the rows still waiting in the writer. It stays inside the try so that a
            // refusal here is traced to its line as well.
            writer.finish();
        } catch (const odbc::BatchError& e) {
            const long failedLine = e.row() < lineOfRow.size() ? lineOfRow[e.row()] : lineNumber;
            rejected = wxString::Format(_("Query failed, row %i (counting from 1).\n%s"),
                                        static_cast<int>(failedLine),
                                        wxString::FromUTF8(e.driverMessage()));
        }
    });
    // Two kinds of failure meet here: an error that ended the callback, and a rejection noted
    // inside it. The rejection's text is preferred because it names the cause.
    if (!ran || !rejected.empty()) {
        const wxString error =
            rejected.empty() ? queryError(fromUtf8(insert.setBased), database_) : rejected;
        database_.rollbackTransaction();
        return failure(error);
    }
    if (!database_.commitTransaction()) {
        const wxString error = wxString::Format(_("The imported rows could not be committed.\n%s"),
                                                database_.lastError());
        database_.rollbackTransaction();
        return failure(error);
    }
    RunResult result;
    result.outcome = RunResult::Outcome::Done;
    // Counts the rows sent, without the header and blank lines.
    result.rows = static_cast<long>(lineOfRow.size());
    return result;
}

} // namespace tavelon::ui
