#include "platform/lock_wait.h"
#include "platform/memory_return.h"
#include "platform/odbc/batch_writer.h"
#include "platform/odbc/chunk_writer.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/cursor.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/server_columns.h"
#include "platform/odbc/statement.h"
#include "platform/prompter.h"
#include "platform/text_encoding.h"
#include "platform/typed_path.h"
#include "ui/core/database.h"
#include "ui/core/database_failure.h"
#include "ui/core/sql_literals.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/wx_utf8.h"
#include "ui/text/export_escape.h"
#include "ui/transfer/delimited_file.h"
#include "ui/transfer/export_import.h"
#include "ui/transfer/import_refusal.h"
#include "ui/transfer/import_refusal_facts.h"
#include "ui/transfer/transfer_run.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavelon::ui {

using transfer::delimiterName;
using transfer::failure;
using transfer::kNothingChanged;
using transfer::queryError;

namespace {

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
    // Another user's writes or run on the table hold the import up until they end: the lock
    // every insert and delete takes anyway is taken first, its wait shown with its Cancel.
    const bool lockable =
        database.sqlUnifier() && database.sqlUnifier()->dialect() == SqlUnifier::PostgreSql;
    switch (!lockable ? Database::LockResult::taken
                      : database.takeLock({toUtf8("LOCK TABLE " + table + " IN ROW EXCLUSIVE MODE"),
                                           toUtf8(settings.tableName), toUtf8(_("Importing data")),
                                           "tabeli " + toUtf8(settings.tableName)},
                                          progress)) {
    case Database::LockResult::taken:
        break;
    case Database::LockResult::cancelled: {
        database.rollbackTransaction();
        platform::Prompter::current().message(
            platform::MessageKind::Information, std::string(),
            platform::lockWaitCancelled("tabeli " + toUtf8(settings.tableName)));
        RunResult cancelled;
        cancelled.outcome = RunResult::Outcome::Cancelled;
        return cancelled;
    }
    case Database::LockResult::failed: {
        const wxString error = queryError("LOCK TABLE " + table, database);
        database.rollbackTransaction();
        return failure(error);
    }
    }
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
    , settings_(std::move(settings)) {
    settings_.path = fromUtf8(platform::expandTypedPath(toUtf8(settings_.path)));
}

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

} // namespace tavelon::ui
