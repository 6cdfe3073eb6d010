/*
 * Supplies the depreciation run with its rows in growing chunks, read through a server cursor on a
 * separate connection. stepColumnsSelect narrows the statement to the columns the calculation
 * needs; ChunkReader::open takes such a statement, starts a repeatable-read transaction, settles
 * the row count and declares the cursor; next then fetches from it. The transaction must stay open
 * for the reader's whole life, since both the snapshot and the cursor end with it.
 */
#include "main/accounting/depreciation_reader.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "main/accounting/calculations.h"
#include "platform/odbc/record_cursor.h"
#include "platform/odbc/statement.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace tavelon::accounting {

namespace {

using kestrel::IDatabase;
using kestrel::TmQuery;

// A fixed name is enough because cursor names belong to one session and each reader opens its own.
constexpr const char* kCursor = "tavelon_run_rows";

} // namespace

std::string stepColumnsSelect(IDatabase& database, const std::string& table) {
    // The condition is never true, so no rows come back, but the result still describes the
    // table's columns.
    std::unique_ptr<TmQuery> empty =
        database.openRowQuery("SELECT * FROM " + kestrel::Literal(table) + " WHERE 1=0");
    if (!empty)
        return {};
    std::string list;
    std::vector<const kestrel::TField*> taken;
    for (const std::string_view column : ItemColumns::names()) {
        const kestrel::TField* field = empty->FindField(std::string(column));
        // The lookup ignores letter case, so two listed names can lead to the same field; it is
        // selected once.
        if (!field || std::find(taken.begin(), taken.end(), field) != taken.end())
            continue;
        taken.push_back(field);
        list += (list.empty() ? "" : ",") + kestrel::Literal(field->FieldName());
    }
    if (list.empty())
        return {};
    return "SELECT " + list + " FROM " + kestrel::Literal(table);
}

std::unique_ptr<ChunkReader> ChunkReader::open(IDatabase& database, const std::string& select,
                                               const std::string& table, ChunkSizes sizes,
                                               long knownRows) {
    // The constructor is private, so make_unique cannot reach it. Each early return of null
    // destroys this reader, and its destructor ends whatever was opened.
    auto reader = std::unique_ptr<ChunkReader>(new ChunkReader(sizes));
    IDatabase& own = reader->database_;
    own.Params() = database.Params();
    own.setSession(&reader->session_);
    // Set before the transaction starts, so that the count and every later fetch see the same
    // rows.
    own.setTransIsolation(kestrel::TxnRepeatableRead);
    try {
        // One snapshot for every chunk.
        own.Open();
        own.StartTransaction();
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("No second connection for the run's reads: ") + e.what());
        return nullptr;
    }
    // The columns of the record texts; the driver's cells where the records cannot give them.
    try {
        odbc::Session::Use use = own.connection();
        reader->columns_ = odbc::recordColumns(use.connection(), select);
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("The run's rows cannot be read on a second connection: ") +
                    e.what());
        return nullptr;
    }
    // Counted here unless the caller counted them under the lock already.
    std::unique_ptr<TmQuery> count;
    // A negative knownRows asks for a count; 0 is a valid known count and runs no query.
    if (knownRows < 0)
        count = own.openRowQuery("SELECT COUNT(*) FROM " + kestrel::Literal(table));
    // The count is checked first, so the cursor is not declared when it failed. Without WITH HOLD
    // the cursor exists only inside the open transaction.
    if ((knownRows < 0 && (!count || count->Eof() || count->FieldCount() < 1)) ||
        !own.execQuery(std::string("DECLARE ") + kCursor + " NO SCROLL CURSOR FOR " +
                       (reader->columns_ ? odbc::recordsSelect(select) : select))) {
        KESTREL_LOG("The run's rows cannot be read on a second connection: " + own.lastFailure());
        return nullptr;
    }
    reader->total_ = static_cast<int>(knownRows < 0 ? count->Fields(0).AsLargeInt() : knownRows);
    return reader;
}

ChunkReader::~ChunkReader() {
    // Nothing was written: ending the transaction only lets go of the snapshot.
    try {
        // Exceptions are swallowed because one leaving a destructor would end the program.
        if (database_.InTransaction())
            database_.Rollback();
        database_.Close();
    } catch (const std::exception&) {
    }
}

std::unique_ptr<TmQuery> ChunkReader::next() {
    // The size is noted before it grows, so asked() matches this fetch. With a largest size of 160
    // the requests are 10, 15, 22, 33, 49, 73, 109 and then 160.
    asked_ = sizes_.current();
    sizes_.grow();
    const std::string fetch = "FETCH FORWARD " + std::to_string(asked_) + " FROM " + kCursor;
    if (!columns_)
        return database_.openQuery(fetch);
    try {
        odbc::Session::Use use = database_.connection();
        odbc::Statement statement(use.connection());
        statement.executeDirect(fetch);
        odbc::Cursor records = statement.cursor(odbc::kLargeReadBlockRows);
        auto rows = std::make_unique<TmQuery>();
        rows->setRows(odbc::readRecords(records, *columns_));
        return rows;
    } catch (const std::exception& e) {
        // A failure becomes null rather than an empty chunk, which the caller would take for the
        // end of the rows.
        KESTREL_LOG(std::string("The run's rows cannot be read: ") + e.what());
        database_.noteFailure(e);
        return nullptr;
    }
}

} // namespace tavelon::accounting
