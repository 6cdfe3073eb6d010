#include "platform/memory_return.h"
#include "platform/odbc/chunk_writer.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/cursor.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/record_cursor.h"
#include "platform/odbc/server_setting.h"
#include "platform/odbc/statement.h"
#include "platform/query_plan.h"
#include "platform/text_encoding.h"
#include "platform/typed_path.h"
#include "ui/core/database.h"
#include "ui/core/sql_literals.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/wx_utf8.h"
#include "ui/transfer/export_import.h"
#include "ui/transfer/import_refusal.h"
#include "ui/transfer/query_exporters.h"
#include "ui/transfer/transfer_run.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavelon::ui {

using transfer::delimiterName;
using transfer::failure;
using transfer::queryError;

namespace {

// The progress window is updated once every so many rows: updating it runs the event loop.
// Below this many rows in the server's plan the bar's maximum is counted exactly, at next to no
// cost; above, the plan's count serves, as a count of every row would delay the first by as
// long as a tenth of the export takes.
constexpr long kCountedRows = 10000;

// The rows the server plans the statement to give, on PostgreSQL outside a transaction (a
// refused statement would end one); -1 elsewhere or when the plan does not say.
long plannedRows(odbc::Connection& connection, const std::string& sql) {
    if (connection.dbmsName() != "PostgreSQL" || !connection.autoCommit())
        return -1;
    try {
        const odbc::ResultSet plan = connection.query("EXPLAIN " + sql);
        if (plan.empty() || plan.isNull(0, 0))
            return -1;
        return platform::plannedRows(plan.cell(0, 0).text);
    } catch (const odbc::Error& error) {
        if (error.connectionEnded())
            throw;
        return -1;
    }
}

// Rows of record texts read together, handed to the thread that writes them.
struct RecordChunk {
    // The texts one after another, and where each ends.
    std::string bytes;
    std::vector<std::size_t> ends;
};

// Rows handed to the file's writer in one chunk: a few hundred kilobytes of text.
constexpr std::size_t kRecordChunkRows = 1024;

// The rows of the record cursor to the exporter. The cells are taken from each record and
// written on a thread of their own, while this one waits for the server's next rows; the
// cursor, the connection and the progress stay on this thread. counted() is asked before each
// row is kept: a row it refuses ends the read, and the rows kept before it are written. Stops
// at the first row the exporter fails on.
void exportRecords(odbc::RecordCursor& records, QueryExporter& exporter,
                   const std::vector<FieldType>& types, const std::function<bool()>& counted) {
    odbc::RecordRow row(records.cellTypes());
    odbc::ChunkWriter<RecordChunk> writer([&](RecordChunk& chunk) {
        std::size_t start = 0;
        for (const std::size_t end : chunk.ends) {
            row.read(std::string_view(chunk.bytes).substr(start, end - start));
            for (std::size_t c = 0; c < types.size(); ++c)
                exporter.addValue(types[c], row.cell(c));
            exporter.endRow();
            if (exporter.failed())
                return false;
            start = end;
        }
        chunk.bytes.clear();
        chunk.ends.clear();
        return true;
    });
    RecordChunk pending;
    while (records.next() && counted()) {
        pending.bytes.append(records.record());
        pending.ends.push_back(pending.bytes.size());
        if (pending.ends.size() == kRecordChunkRows) {
            if (!writer.handOver(std::move(pending)))
                return;
            // The buffers of a chunk written are filled again.
            pending = writer.reuse().value_or(RecordChunk{});
        }
    }
    if (!pending.ends.empty() && !writer.handOver(std::move(pending)))
        return;
    writer.settle();
}

} // namespace

ExportRun::ExportRun(Database& database, ExportSettings settings)
    : database_(database)
    , settings_(std::move(settings)) {
    // "~/rejestr.xlsx" as the user types it: in the home folder.
    settings_.path = fromUtf8(platform::expandTypedPath(toUtf8(settings_.path)));
}

wxString ExportRun::statement() const {
    return settings_.wholeTable ? "SELECT * FROM " + Literal(settings_.tableName)
                                : settings_.viewSql;
}

RunResult ExportRun::run(platform::ProgressSink& progress) {
    const platform::FreedMemoryReturn atEnd;
    const bool spreadsheet = isSpreadsheetPath(settings_.path);
    wxLogGeneric(wxLOG_Debug, "Export of %s \"%s\" to \"%s\": %s, %s",
                 settings_.wholeTable ? "the table" : "the current view of", settings_.tableName,
                 settings_.path,
                 spreadsheet ? wxString("spreadsheet")
                             : "delimiter " + delimiterName(settings_.delimiter) + ", encoding " +
                                   platform::encodingName(platform::TextEncoding::CodePage),
                 settings_.headers ? "header line" : "no header line");
    const RunResult result = write(progress);
    if (result.outcome == RunResult::Outcome::Failed)
        wxLogGeneric(wxLOG_Debug, "Export of \"%s\" failed: %s", settings_.tableName,
                     oneLine(result.error));
    else
        wxLogGeneric(wxLOG_Debug, "Export of \"%s\"%s: %ld rows written", settings_.tableName,
                     result.outcome == RunResult::Outcome::Cancelled ? " cancelled" : "",
                     result.rows);
    return result;
}

RunResult ExportRun::write(platform::ProgressSink& progress) {
    const wxString sql = statement();
    // Only for the progress window, whose bar may end early or late on the plan's count: 0
    // also when the server refuses the counting statement, and the bar then pulses.
    long planned = -1;
    database_.useConnection(
        [&](odbc::Connection& connection) { planned = plannedRows(connection, toUtf8(sql)); });
    const long count = planned >= kCountedRows ? planned : database_.countQueryRows(sql);

    std::unique_ptr<QueryExporter> exporter;
    std::optional<platform::ProgressScope> shown;
    long rows = 0;
    bool cancelled = false;
    const SqlUnifier* unifier = database_.sqlUnifier();
    std::vector<FieldType> types;
    // The file made, its header written and the progress shown for the result's columns; false
    // when the file could not be made. The driver's time structure has no fraction of a second:
    // the cursor reads the times as their text, which keeps it.
    const auto begin = [&](auto& cursor) {
        for (std::size_t c = 0; c < cursor.columnCount(); ++c) {
            const odbc::ResultColumn& column = cursor.columns()[c];
            types.push_back(unifier ? unifier->type(fromUtf8(column.typeName)) : ftNone);
            if (column.cellType == odbc::CellType::Time)
                cursor.setCellType(c, odbc::CellType::Text);
        }
        if (isSpreadsheetPath(settings_.path))
            exporter = std::make_unique<XlsQueryExporter>(settings_.path, settings_.tableName);
        else
            exporter = std::make_unique<TextQueryExporter>(settings_.path, settings_.delimiter);
        if (exporter->failed())
            return false;
        if (settings_.headers) {
            for (const odbc::ResultColumn& column : cursor.columns())
                exporter->addHeader(fromUtf8(column.name));
            exporter->endHeader();
        }
        shown.emplace(progress, toUtf8(_("Exporting data")), std::string(), count > 0 ? count : -1,
                      true);
        shown->countWith([](long row) {
            return toUtf8(wxString::Format(_("Exporting data (%i) ..."), static_cast<int>(row)));
        });
        return true;
    };
    // Counts the row the cursor stands on; false when the user cancelled on it, and the row is
    // then not written.
    const auto counted = [&] {
        ++rows;
        if (!shown->update(rows)) {
            cancelled = true;
            --rows;
            return false;
        }
        return true;
    };
    const bool ran = database_.useConnection([&](odbc::Connection& connection) {
        // The export reads every row. Outside a transaction only: in one, a read that failed
        // leaves the session unable to put its settings back until the transaction ends.
        std::optional<odbc::WholeReadSettings> wholeRead;
        if (connection.autoCommit())
            wholeRead.emplace(connection, [](const odbc::Error& e) {
                wxLogGeneric(wxLOG_Debug, "Export: the planner's setting not put back: %s",
                             fromUtf8(e.what()));
            });
        // On PostgreSQL each row comes as one text, which the driver reads at a fraction of the
        // cost of its values; the cells and so the file are the same.
        if (std::optional<odbc::RecordCursor> records =
                odbc::RecordCursor::open(connection, toUtf8(sql), odbc::kLargeReadBlockRows)) {
            if (begin(*records))
                exportRecords(*records, *exporter, types, counted);
            return;
        }
        odbc::Statement statement(connection);
        statement.executeDirect(toUtf8(sql));
        if (!statement.hasResultSet())
            throw odbc::Error("24000", 0, "the statement gives no rows");
        odbc::Cursor cursor = statement.cursor(odbc::kLargeReadBlockRows);
        if (!begin(cursor))
            return;
        const std::size_t columns = cursor.columnCount();
        while (cursor.next() && counted()) {
            for (std::size_t c = 0; c < columns; ++c)
                exporter->addValue(types[c], cursor.cell(c));
            exporter->endRow();
            if (exporter->failed())
                return;
        }
    });
    shown.reset();
    // The rows stopped coming or the user stopped them: what was written is not the whole
    // result, and the exporter goes without its file; the file of that name stays as it was.
    if (!ran) {
        exporter.reset();
        return failure(queryError(sql, database_));
    }
    RunResult result;
    result.rows = rows;
    if (cancelled) {
        exporter.reset();
        result.outcome = RunResult::Outcome::Cancelled;
        return result;
    }
    if (!exporter->finish())
        return failure(exporter->error());
    result.outcome = RunResult::Outcome::Done;
    return result;
}

} // namespace tavelon::ui
