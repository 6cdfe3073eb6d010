#include "ui/transfer/export_import.h"

#include "platform/memory_return.h"
#include "platform/odbc/batch_writer.h"
#include "platform/odbc/chunk_writer.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/cursor.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/record_cursor.h"
#include "platform/odbc/server_columns.h"
#include "platform/odbc/server_setting.h"
#include "platform/odbc/statement.h"
#include "platform/query_plan.h"
#include "platform/text_encoding.h"
#include "ui/core/database.h"
#include "ui/core/database_failure.h"
#include "ui/core/export_escape.h"
#include "ui/core/sql_literals.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/wx_utf8.h"
#include "ui/transfer/delimited_file.h"
#include "ui/transfer/import_refusal.h"
#include "ui/transfer/query_exporters.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavelon::ui {

namespace {

// The progress window is updated once every so many rows: updating it runs the event loop.
// Below this many rows in the server's plan the bar's maximum is counted exactly, at next to no
// cost; above, the plan's count serves, as a count of every row would delay the first by as
// long as a tenth of the export takes.
constexpr long kCountedRows = 10000;

RunResult failure(const wxString& error) {
    wxLogError("%s", error);
    RunResult result;
    result.error = error;
    return result;
}

constexpr const char* kNothingChanged =
    "Przerwano pracę; w bazie danych nic nie zostało zmienione.";

wxString queryError(const wxString& sql, Database& database) {
    // The statement was right; the server went away.
    if (database.sessionFailure() != odbc::SessionFailure::None)
        return databaseFailureText(database, wxString(), fromUtf8(kNothingChanged));
    return wxString::Format(_("Error executing query:\n%s\n%s"), sql, database.lastError());
}

wxString delimiterName(char delimiter) {
    switch (delimiter) {
    case '\t':
        return "tab";
    case ',':
        return "comma";
    case ';':
        return "semicolon";
    default:
        return wxString::Format("'%c'", delimiter);
    }
}

// The type an array of the column's values is cast to: a serial column's values are integers.
std::string castType(const std::string& typeName) {
    std::string type = fromUtf8(typeName).Lower().utf8_string();
    if (type == "serial" || type == "serial4")
        return "integer";
    if (type == "bigserial" || type == "serial8")
        return "bigint";
    if (type == "smallserial" || type == "serial2")
        return "smallint";
    return type;
}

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

// Export.

ExportRun::ExportRun(Database& database, ExportSettings settings)
    : database_(database)
    , settings_(std::move(settings)) {}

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

// Import.

namespace {

// The server's words without what the batch and the driver add to them.
wxString serverWords(const std::string& driverMessage) {
    wxString text = fromUtf8(driverMessage);
    if (text.StartsWith("parameter row ") && text.Find(": ") != wxNOT_FOUND)
        text = text.Mid(static_cast<std::size_t>(text.Find(": ")) + 2);
    text.Replace("\nError while executing the query", "");
    text.Trim(true);
    if (text.EndsWith(";"))
        text.RemoveLast();
    return text;
}

// The positions of the columns whose catalogue numbers a list holds ("{1,3}" or "1 3").
std::vector<std::size_t> positionsOf(const std::string& numbers,
                                     const std::vector<odbc::ServerColumn>& server) {
    std::vector<std::size_t> positions;
    int number = 0;
    bool inNumber = false;
    const auto take = [&] {
        for (std::size_t c = 0; c < server.size(); ++c)
            if (server[c].number == number)
                positions.push_back(c);
        number = 0;
        inNumber = false;
    };
    for (const char ch : numbers) {
        if (ch >= '0' && ch <= '9') {
            number = number * 10 + (ch - '0');
            inNumber = true;
        } else if (inNumber) {
            take();
        }
    }
    if (inNumber)
        take();
    return positions;
}

// What the server tells of a refused row, asked after the import's transaction has ended, so
// that a question it refuses cannot harm the import.
class ServerFacts : public RefusalFacts {
public:
    ServerFacts(Database& database, const wxString& table,
                const std::vector<odbc::ServerColumn>& server)
        : database_(database)
        , table_(toUtf8(table))
        , server_(server) {}

    std::string castState(std::size_t column, const std::string& text) override {
        if (column >= server_.size())
            return {};
        std::string state;
        database_.useConnection([&](odbc::Connection& connection) {
            try {
                connection.query("SELECT CAST(CAST(? AS text) AS " + server_[column].type + ")",
                                 {odbc::Value(text)});
            } catch (const odbc::Error& e) {
                state = e.sqlstate();
            }
        });
        return state;
    }

    BrokenConstraint constraint(char kind, const std::string& serverText) override {
        const std::string sql =
            kind == 'u' ? "SELECT i.relname, CAST(x.indkey AS text), '' "
                          "FROM pg_catalog.pg_index x "
                          "JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid "
                          "WHERE x.indrelid = CAST(CAST(? AS text) AS pg_catalog.regclass) "
                          "AND x.indisunique ORDER BY x.indisprimary DESC, i.relname"
                        : "SELECT c.conname, CAST(c.conkey AS text), "
                          "CAST(CAST(c.confrelid AS pg_catalog.regclass) AS text) "
                          "FROM pg_catalog.pg_constraint c "
                          "WHERE c.conrelid = CAST(CAST(? AS text) AS pg_catalog.regclass) "
                          "AND c.contype = 'f' ORDER BY c.conname";
        BrokenConstraint found;
        if (server_.empty())
            return found;
        database_.useConnection([&](odbc::Connection& connection) {
            const odbc::ResultSet rows = connection.query(sql, {odbc::Value(table_)});
            std::size_t chosen = rows.rowCount();
            for (std::size_t r = 0; r < rows.rowCount(); ++r)
                if (serverText.find('"' + rows.at(r, 0).toString() + '"') != std::string::npos)
                    chosen = r;
            if (chosen == rows.rowCount() && rows.rowCount() == 1)
                chosen = 0;
            if (chosen == rows.rowCount())
                return;
            found.columns = positionsOf(rows.at(chosen, 1).toString(), server_);
            found.referencedTable = fromUtf8(rows.at(chosen, 2).toString());
        });
        return found;
    }

private:
    Database& database_;
    std::string table_;
    const std::vector<odbc::ServerColumn>& server_;
};

// Works out a file's encoding from its bytes, read until they settle it.
bool detectFileEncoding(const wxString& path, platform::EncodingDetector& detector, int& error) {
    std::FILE* file = std::fopen(toUtf8(path).c_str(), "rb");
    if (!file) {
        error = errno;
        return false;
    }
    std::vector<char> block(1 << 16);
    std::size_t got = 0;
    while (!detector.settled() && (got = std::fread(block.data(), 1, block.size(), file)) > 0)
        detector.feed(std::string_view(block.data(), got));
    const bool failed = std::ferror(file) != 0;
    error = failed ? errno : 0;
    std::fclose(file);
    return !failed;
}

// The refused row's sentence, with the server's words under it; the row is named by the file
// line its record starts on.
wxString explainRefusal(Database& database, const ImportSettings& settings, long row,
                        const platform::TextDecoder& decoder,
                        const std::vector<RefusalColumn>& columns,
                        const std::vector<odbc::ServerColumn>& server,
                        const odbc::BatchError& refusal) {
    // The row's values, read again from its record: the rows of a chunk are not kept.
    RefusedRow values(columns.size());
    LineReader again(settings.path);
    std::string bytes;
    long lines = 0;
    RecordReader records(settings.delimiter, [&](TextLine& line) {
        if (!again.next(bytes, &line.end))
            return false;
        line.text = decoder.decodeLenient(++lines == 1 ? platform::dropByteOrderMark(bytes)
                                                       : std::string_view(bytes));
        return true;
    });
    std::vector<std::string_view> fields;
    while (records.next(fields)) {
        if (records.firstLine() < row)
            continue;
        if (records.firstLine() == row)
            for (std::size_t c = 0; c < columns.size() && c < fields.size(); ++c)
                if (fields[c] != "NULL")
                    values[c] = unescape_string(std::string(fields[c]));
        break;
    }
    ServerFacts facts(database, Literal(settings.tableName), server);
    const wxString sentence =
        refusalSentence(row, columns, values, refusal.sqlstate(), refusal.driverMessage(), facts);
    return withDetails(sentence, serverWords(refusal.driverMessage()));
}

// Rows for the server, written on a thread of their own a chunk at a time, so that the next
// chunk is parsed while the server writes the last one. The thread writes on the import's
// connection, in its transaction; the caller keeps away from that connection meanwhile.
class ImportWriter {
public:
    ImportWriter(odbc::Connection& connection, const std::vector<std::string>& types,
                 const odbc::BatchStatement& insert)
        : writer_(connection, types, {insert}, odbc::BatchForm::Automatic, kChunkRows, kChunkBytes)
        , row_(types.size())
        , pending_(writer_.rows())
        , chunks_([this](Chunk& chunk) { return write(chunk); }) {}

    // The slots of the next row, filled in place; keep() adds them to the chunk.
    std::span<odbc::Value> nextRow() { return row_; }
    // False once a chunk was refused (then failure() tells it); an exception of the thread is
    // raised here. The row's values become the chunk's array texts here, on the reading
    // thread, so that the writer's thread only runs the statements.
    bool keep() {
        try {
            pending_->add(row_);
        } catch (const odbc::BatchError& e) {
            if (e.connectionEnded())
                throw;
            // A row refused by the chunks before it is the one the server would have named.
            if (chunks_.settle())
                refusal_ = odbc::BatchError(e, handed_ + e.row());
            return false;
        }
        if (!writer_.full(*pending_))
            return !chunks_.failed();
        return handOver(false);
    }
    // Writes the rows kept so far and ends the batch.
    bool finish() { return handOver(true) && chunks_.settle(); }
    // Waits until the rows kept so far have reached the batch, without ending it: a row the
    // batch refused while the caller read on is then known.
    bool settle() {
        if (pending_->size() > 0 && !handOver(false))
            return false;
        return chunks_.settle();
    }
    // Read once a call above returned false.
    const std::optional<odbc::BatchError>& failure() const { return refusal_; }

private:
    struct Chunk {
        std::optional<odbc::BatchWriter::Rows> rows;
        bool last = false;
    };

    // On the writer's thread.
    bool write(Chunk& chunk) {
        try {
            writer_.write(std::move(*chunk.rows));
            if (chunk.last)
                writer_.finish();
            return true;
        } catch (const odbc::BatchError& e) {
            refusal_ = e;
            return false;
        }
    }

    bool handOver(bool last) {
        handed_ += pending_->size();
        const bool handed = chunks_.handOver({std::move(pending_), last});
        // The buffers of a written chunk are used again.
        std::optional<Chunk> spare = chunks_.reuse();
        if (spare && spare->rows && spare->rows->size() == 0)
            pending_ = std::move(spare->rows);
        else
            pending_.emplace(writer_.rows());
        return handed;
    }

    // Rows in one statement of the batch, and the bytes of its array texts: each statement
    // costs the server a savepoint and a plan of its own, so an import takes bigger chunks
    // than the writer's default, as big as the driver still sends at its length's pace.
    static constexpr std::size_t kChunkRows = 5000;
    static constexpr std::size_t kChunkBytes = 1024 * 1024;

    odbc::BatchWriter writer_;
    std::vector<odbc::Value> row_;
    std::optional<odbc::BatchWriter::Rows> pending_;
    // Rows handed to the writer's thread before the pending ones.
    std::size_t handed_ = 0;
    // Set on the writer's thread before it stops, or on the reading thread once it has.
    std::optional<odbc::BatchError> refusal_;
    // Last: its thread ends, dropping the chunks not written yet, before the rest goes.
    odbc::ChunkWriter<Chunk> chunks_;
};

RunResult importRows(Database& database, const ImportSettings& settings,
                     platform::ProgressSink& progress) {
    // Opened before anything else, so that a missing file deletes nothing.
    LineReader reader(settings.path);
    if (!reader.isOpen())
        return failure(wxString::Format(_("Cannot open the file \"%s\": %s"), settings.path,
                                        fromUtf8(std::strerror(reader.error()))));
    // UTF-8 or Windows-1250, decided once from the whole file's bytes.
    platform::EncodingDetector detector;
    if (int error = 0; !detectFileEncoding(settings.path, detector, error))
        return failure(wxString::Format(_("Cannot read the file \"%s\": %s"), settings.path,
                                        fromUtf8(std::strerror(error))));
    const platform::TextDecoder decoder(detector.encoding());
    wxLogGeneric(wxLOG_Debug, "Import into \"%s\" from \"%s\": delimiter %s, encoding %s%s, %s, %s",
                 settings.tableName, settings.path, delimiterName(settings.delimiter),
                 platform::encodingName(detector.encoding()),
                 detector.byteOrderMark() ? " (byte order mark)" : "",
                 settings.headers ? "header line skipped" : "no header line",
                 settings.replace ? "replacing the rows" : "appending");

    // The table's columns in the catalogue's order, which is the order of SELECT *; on
    // PostgreSQL with the server's own type of each, which decides the cast of its values.
    const wxString table = Literal(settings.tableName);
    const wxString describe = "SELECT * FROM " + table + " WHERE 1 = 0";
    const SqlUnifier* unifier = database.sqlUnifier();
    std::vector<ImportColumn> columns;
    std::vector<odbc::ServerColumn> server;
    if (!database.useConnection([&](odbc::Connection& connection) {
            odbc::Statement statement(connection);
            statement.executeDirect(toUtf8(describe));
            odbc::Cursor cursor = statement.cursor(1);
            for (const odbc::ResultColumn& column : cursor.columns())
                columns.push_back({fromUtf8(column.name),
                                   unifier ? unifier->type(fromUtf8(column.typeName)) : ftNone,
                                   castType(column.typeName)});
            if (connection.dbmsName() == "PostgreSQL") {
                server = odbc::postgresColumns(connection, toUtf8(table));
                if (server.size() != columns.size())
                    throw odbc::Error("42P01", 0, "the catalogue lists other columns");
            }
        }))
        return failure(queryError(describe, database));

    std::vector<RefusalColumn> described;
    std::vector<std::string> types;
    wxString names;
    wxString aliases;
    wxString selected;
    wxString values;
    wxString unnested;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        RefusalColumn& column = described.emplace_back();
        column.name = columns[c].name;
        column.type = columns[c].type;
        const wxString alias = wxString::Format("c%zu", c);
        wxString value = "v." + alias;
        if (server.empty()) {
            types.push_back(columns[c].serverType);
        } else {
            const odbc::ServerColumn& s = server[c];
            column.serverType = s.type;
            column.length = s.length;
            column.notNull = s.notNull;
            columns[c].serverType = s.valueType;
            // An array of arrays would be read flat: an array column's values go as their text
            // and are cast here, one value at a time.
            types.push_back(s.array ? "text" : s.valueType);
            if (s.array)
                value = "CAST(" + value + " AS " + fromUtf8(s.valueType) + ")";
        }
        names += (c ? ", " : "") + Literal(columns[c].name);
        aliases += (c ? ", " : "") + alias;
        selected += (c ? ", " : "") + value;
        values += wxString::Format("%s{%zu}", c ? ", " : "", c);
        unnested += wxString::Format("%sunnest({%zu})", c ? ", " : "", c);
    }
    const wxString insertHead = "INSERT INTO " + table + " (" + names + ") ";
    // The arrays are unnested side by side in the select list, which the server steps through
    // together a row at a time; as a table in FROM it would first copy every array's elements
    // into a store of their own, a third of the whole statement's time on a wide table.
    const odbc::BatchStatement insert{toUtf8(insertHead + "SELECT " + selected + " FROM (SELECT " +
                                             unnested + ") AS v(" + aliases + ")"),
                                      toUtf8(insertHead + "VALUES (" + values + ")")};

    if (!database.beginTransaction())
        return failure(wxString::Format(_("The import could not begin a transaction.\n%s"),
                                        database.lastError()));
    if (settings.replace && !database.execQuery("DELETE FROM " + table)) {
        const wxString error =
            wxString::Format(_("The rows of the table \"%s\" could not be deleted.\n%s"),
                             settings.tableName, database.lastError());
        database.rollbackTransaction();
        return failure(error);
    }

    // The line the progress message names; it outlives the window's last message.
    long lineNumber = 0;
    platform::ProgressScope shown(progress, toUtf8(_("Importing data")), std::string(),
                                  reader.size(), false);
    shown.countWith([&lineNumber](long) {
        return toUtf8(wxString::Format(_("Importing data (%i) ..."), static_cast<int>(lineNumber)));
    });
    // Lines are decoded as they are read; a byte that stands for no character is told when the
    // record it belongs to comes up (a header may hold one).
    struct Undecodable {
        long line;
        wxString sentence;
    };
    std::deque<Undecodable> undecodable;
    long fileLines = 0;
    std::string bytes;
    RecordReader records(settings.delimiter, [&](TextLine& line) {
        if (!reader.next(bytes, &line.end))
            return false;
        ++fileLines;
        // The byte order mark starts the first line, whether that is the header or data.
        std::string_view text = bytes;
        if (fileLines == 1 && detector.byteOrderMark())
            text = platform::dropByteOrderMark(text);
        line.text.clear();
        std::size_t column = 0;
        std::size_t offset = 0;
        if (!decoder.decode(text, line.text, &column, &offset)) {
            undecodable.push_back(
                {fileLines,
                 wxString::Format(
                     _("Line %i, column %i of the file \"%s\" holds a byte (0x%02X) that "
                       "stands for no character in %s: the file cannot be read."),
                     static_cast<int>(fileLines), static_cast<int>(column), settings.path,
                     static_cast<unsigned>(static_cast<unsigned char>(text[offset])),
                     platform::encodingName(decoder.encoding()))});
            line.text = decoder.decodeLenient(text);
        }
        return true;
    });
    std::vector<std::string_view> fields;
    // Rows are named by the line of the file their record starts on, as an editor shows it.
    long headerLines = 0;
    if (settings.headers && records.next(fields))
        headerLines = records.lines();
    // The line of every row sent, so that a row the server refuses is named by its line.
    std::vector<long> lineOfRow;
    wxString rejected;
    std::optional<odbc::BatchError> refusal;
    const bool ran = database.useConnection([&](odbc::Connection& connection) {
        ImportWriter writer(connection, types, insert);
        // A line the file cannot give: a row refused in the chunks before it is told instead,
        // as it would have stopped the import before this line was read.
        const auto reject = [&](wxString sentence) {
            if (writer.settle())
                rejected = std::move(sentence);
            else
                refusal = writer.failure();
        };
        const auto unreadable = [&](long lastLine) {
            while (!undecodable.empty() && undecodable.front().line <= headerLines)
                undecodable.pop_front();
            return !undecodable.empty() && undecodable.front().line <= lastLine;
        };
        while (records.next(fields)) {
            lineNumber = records.firstLine();
            if (unreadable(records.firstLine() + records.lines() - 1)) {
                reject(undecodable.front().sentence);
                return;
            }
            if (records.emptyLine())
                continue;
            shown.update(static_cast<long>(reader.position()));
            const std::span<odbc::Value> row = writer.nextRow();
            for (std::size_t c = 0; c < columns.size(); ++c) {
                if (c >= fields.size()) {
                    reject(wxString::Format(
                        _("Not enough number of columns in source file, row %i (counting "
                          "from 1), column %i (counting from 0)."),
                        static_cast<int>(lineNumber), static_cast<int>(c)));
                    return;
                }
                if (!fieldValue(columns[c], fields[c], row[c])) {
                    reject(unreadableValueSentence(lineNumber, described[c],
                                                   unescape_string(std::string(fields[c]))));
                    return;
                }
            }
            lineOfRow.push_back(lineNumber);
            if (!writer.keep()) {
                refusal = writer.failure();
                return;
            }
        }
        if (reader.failed()) {
            reject(wxString::Format(_("Cannot read the file \"%s\": %s"), settings.path,
                                    fromUtf8(std::strerror(reader.error()))));
            return;
        }
        if (!writer.finish())
            refusal = writer.failure();
    });
    if (!ran || !rejected.empty() || refusal) {
        wxString error =
            rejected.empty() ? queryError(fromUtf8(insert.setBased), database) : rejected;
        database.rollbackTransaction();
        if (refusal && refusal->connectionEnded()) {
            // No row was refused: the server ended the session, and the transaction with it.
            error = lostConnectionText(database, fromUtf8(kNothingChanged),
                                       fromUtf8(refusal->driverMessage()));
        } else if (refusal) {
            const long failedLine =
                refusal->row() < lineOfRow.size() ? lineOfRow[refusal->row()] : lineNumber;
            error = explainRefusal(database, settings, failedLine, decoder, described, server,
                                   *refusal);
        }
        return failure(error);
    }
    if (!database.commitTransaction()) {
        const wxString error = wxString::Format(_("The imported rows could not be committed.\n%s"),
                                                database.lastError());
        database.rollbackTransaction();
        return failure(error);
    }
    RunResult result;
    result.outcome = RunResult::Outcome::Done;
    result.rows = static_cast<long>(lineOfRow.size());
    return result;
}

} // namespace

ImportRun::ImportRun(Database& database, ImportSettings settings)
    : database_(database)
    , settings_(std::move(settings)) {}

RunResult ImportRun::run(platform::ProgressSink& progress) {
    const platform::FreedMemoryReturn atEnd;
    const RunResult result = importRows(database_, settings_, progress);
    if (result.done())
        wxLogGeneric(wxLOG_Debug, "Import into \"%s\": %ld rows written", settings_.tableName,
                     result.rows);
    else
        wxLogGeneric(wxLOG_Debug, "Import into \"%s\" refused: %s", settings_.tableName,
                     oneLine(result.error));
    return result;
}

wxString exportedMessage(long rows) {
    return wxString::Format(wxPLURAL("Data exported successfully - %i record",
                                     "Data exported successfully - %i records", rows),
                            static_cast<int>(rows));
}

wxString importedMessage(long rows) {
    return wxString::Format(wxPLURAL("Data imported successfully - %i record",
                                     "Data imported successfully - %i records", rows),
                            static_cast<int>(rows));
}

} // namespace tavelon::ui
