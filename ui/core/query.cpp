#include "ui/core/query.h"

#include "platform/odbc/chunk_writer.h"
#include "platform/odbc/cursor.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/record_cursor.h"
#include "platform/odbc/result_set.h"
#include "platform/odbc/statement.h"
#include "platform/row_refresh.h"
#include "ui/core/binary_string.h"
#include "ui/core/cell_values.h"
#include "ui/core/shared_connection.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/wx_utf8.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace tavelon::ui {

namespace {

// Rows the cursor fetches from the driver in one call.
constexpr std::size_t blockRows = 64;
// Rows of record texts whose cells are taken together, on a thread of their own.
constexpr std::size_t recordChunkRows = 1024;

wxString cellText(std::string_view bytes) {
    wxString text = fromUtf8(bytes);
    // Nothing is dropped over its encoding: bytes that are not UTF-8 are kept one per character.
    if (text.empty() && !bytes.empty())
        text = binaryString(bytes);
    return text;
}

} // namespace

// The result shared by all handles of one statement. Every member is guarded by the session's
// lock, which also serialises the calls on the statement; once the rows are held in memory
// (fetched), by the result's own lock instead, and the session is no longer touched.
struct Query::State {
    State(std::shared_ptr<detail::SharedConnection> session,
          std::unique_ptr<odbc::Statement> statement, bool valid,
          std::unique_ptr<odbc::RecordCursor> records)
        : session(std::move(session))
        , statement(std::move(statement))
        , records(std::move(records))
        , valid(valid && (this->statement || this->records)) {}

    ~State() {
        if (fetched)
            return;
        std::lock_guard guard(session->lock);
        // Closed under the lock: the connection may be in use by another thread. Without the
        // connection the driver has freed the statement with it, and the layer leaves it alone.
        cursor = odbc::Cursor();
        records.reset();
        statement.reset();
    }

    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Record texts of rows read together, one after another, and where each ends.
    struct RecordChunk {
        std::string texts;
        std::vector<std::size_t> ends;
    };

    // Holds the lock that guards the members below. Taken for every value read: one branch,
    // no lock objects of its own.
    class Lock {
    public:
        explicit Lock(State& state)
            : state_(state)
            , fetched_(state.fetched) {
            if (fetched_)
                state_.ownLock.lock();
            else
                state_.session->lock.lock();
        }
        ~Lock() {
            if (fetched_)
                state_.ownLock.unlock();
            else
                state_.session->lock.unlock();
        }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        State& state_;
        const bool fetched_;
    };

    bool isValid() const { return fetched ? valid : valid && session->open(); }
    void report(const odbc::Error& e) { session->reportDiagnostics(e.records()); }

    void open();
    // Reads the rows into memory, all of them or whole blocks until at least limit; true when
    // more may follow, the statement then staying open for readMore.
    bool fetch(wxString* failure, std::size_t limit = SIZE_MAX);
    // Appends the next chunk; true when more may follow. Raises odbc::Error.
    bool readMore(std::size_t limit);
    // The record texts of the next rows, at most limit, into chunk; how many came.
    std::size_t readRecords(std::size_t limit, RecordChunk& chunk);
    // Waits until the cells of every chunk handed over are held; raises odbc::Error.
    void settleRecords();
    // No more rows are read: the cells of the rows read are held, the statement goes and the
    // stores give back their spare room. A chunk whose cells could not be taken goes to
    // failure.
    void endRead(wxString* failure);
    // The statement and what reads its rows go.
    void closeRead();
    void refresh();
    // The columns of the open result, as the records or the cursor describe them.
    const std::vector<odbc::ResultColumn>& described() const {
        return records ? records->columns() : cursor.columns();
    }
    bool reading() const { return records || cursor.isOpen(); }
    wxString columnName(unsigned column) const;
    FieldType columnType(unsigned column);
    unsigned columnNumber(const wxString& name) const;
    enum class Moved { Yes, Outside, Failed };
    Moved move(std::int64_t row);
    bool moveToLast(std::int64_t beyond);
    bool next();
    bool gotoRow(unsigned row);
    bool prev();
    wxVariant value(unsigned column);

    const std::shared_ptr<detail::SharedConnection> session;
    std::unique_ptr<odbc::Statement> statement;
    // Open while the statement's result set is read; closed for a statement without one.
    odbc::Cursor cursor;
    // The rows as record texts, in place of statement and cursor, their cell types set.
    std::unique_ptr<odbc::RecordCursor> records;
    // The cells of a record text, taken on the thread of recordCells after the first rows.
    std::optional<odbc::RecordRow> recordRow;
    bool valid;
    // The rows are held in memory, in rows; set before the result is handed out.
    bool fetched = false;
    odbc::ResultSet rows;
    // The current row of rows from 0; -1 on none.
    std::int64_t fetchedRow = -1;
    std::mutex ownLock;
    bool fetchPending = true;
    unsigned columnCount = 0;
    long nextRow = 1;
    long affectedRows = -1;
    std::vector<wxString> columnNames;
    // Each column's type once the dialect has named it; unknown names read as ftNone.
    std::vector<std::optional<FieldType>> columnTypes;
    // Makes the values handed out of the cells read.
    CellValues values;
    // Takes the cells of each chunk of record texts and adds them to the rows, while the reading
    // thread waits for the next chunk from the server. Last: gone before what it works on.
    std::unique_ptr<odbc::ChunkWriter<RecordChunk>> recordCells;
};

void Query::State::open() {
    if (!isValid())
        return;
    if (records) {
        refresh();
        return;
    }
    affectedRows = static_cast<long>(statement->affectedRows());
    if (!statement->hasResultSet()) {
        refresh();
        return;
    }
    try {
        cursor = statement->cursor(blockRows);
        refresh();
        // The driver converts each column as its FieldType reads it.
        for (unsigned c = 1; c <= columnCount; ++c)
            cursor.setCellType(c - 1, detail::cellTypeOf(columnType(c)));
    } catch (const odbc::Error& e) {
        report(e);
        cursor = odbc::Cursor();
        refresh();
    }
}

// Reads rows into memory, and lets the statement go unless more may follow; the session's lock
// is held, and the result is not handed out yet.
bool Query::State::fetch(wxString* failure, std::size_t limit) {
    bool more = false;
    if (isValid()) {
        try {
            if (records) {
                RecordChunk first;
                rows = odbc::ResultSet(records->columns());
                more = readRecords(limit, first) >= limit;
                rows.appendRecords(*recordRow, first.texts, first.ends);
            } else if (cursor.isOpen()) {
                rows = odbc::ResultSet::readAll(cursor, limit);
                more = rows.rowCount() >= limit;
            }
            // Every type named now: a result in memory never asks the session again.
            for (unsigned c = 1; c <= columnCount; ++c)
                columnType(c);
        } catch (const odbc::Error& e) {
            session->noteFailure(e, odbc::SessionFailure::Ended);
            if (failure)
                *failure = fromUtf8(e.driverMessage());
            valid = false;
            more = false;
        }
    }
    valid = isValid();
    if (!valid)
        more = false;
    if (!more)
        closeRead();
    if (!valid) {
        rows = odbc::ResultSet();
        columnCount = 0;
        columnNames.clear();
        columnTypes.clear();
    }
    for (std::optional<FieldType>& type : columnTypes)
        if (!type)
            type = ftNone;
    fetched = true;
    return more;
}

// The cursor is the reading thread's alone, under the session's lock; the rows are shared with
// the handles' readers under the result's own lock.
bool Query::State::readMore(std::size_t limit) {
    if (records) {
        if (!recordCells)
            recordCells = std::make_unique<odbc::ChunkWriter<RecordChunk>>(
                [this, columns = rows.columns()](RecordChunk& chunk) {
                    odbc::ResultSet part(columns);
                    // The rows before one whose cells cannot be taken are held all the same.
                    std::exception_ptr failed;
                    try {
                        part.appendRecords(*recordRow, chunk.texts, chunk.ends);
                    } catch (const odbc::Error&) {
                        failed = std::current_exception();
                    }
                    chunk.texts.clear();
                    chunk.ends.clear();
                    {
                        std::lock_guard guard(ownLock);
                        rows.append(part);
                    }
                    if (failed)
                        std::rethrow_exception(failed);
                    return true;
                });
        // Handed over in smaller parts: the cells of the first are taken while the next come,
        // and few texts wait at any time.
        std::size_t read = 0;
        bool more = true;
        while (more && read < limit) {
            RecordChunk chunk = recordCells->reuse().value_or(RecordChunk{});
            const std::size_t wanted = std::min(recordChunkRows, limit - read);
            const std::size_t got = readRecords(wanted, chunk);
            read += got;
            more = got == wanted;
            recordCells->handOver(std::move(chunk));
        }
        // The last rows are held before the read is told whole.
        if (!more)
            settleRecords();
        return more;
    }
    odbc::ResultSet chunk = odbc::ResultSet::readAll(cursor, limit);
    const bool more = chunk.rowCount() >= limit;
    std::lock_guard guard(ownLock);
    rows.append(chunk);
    return more;
}

std::size_t Query::State::readRecords(std::size_t limit, RecordChunk& chunk) {
    if (!recordRow)
        recordRow.emplace(records->cellTypes());
    while (chunk.ends.size() < limit && records->next()) {
        chunk.texts.append(records->record());
        chunk.ends.push_back(chunk.texts.size());
    }
    return chunk.ends.size();
}

void Query::State::settleRecords() {
    // The work never refuses a chunk: a failure is the exception raised here, once.
    if (recordCells)
        recordCells->settle();
}

void Query::State::closeRead() {
    recordCells.reset();
    cursor = odbc::Cursor();
    records.reset();
    statement.reset();
}

void Query::State::endRead(wxString* failure) {
    try {
        settleRecords();
    } catch (const odbc::Error& e) {
        // The rows before the chunk stay, as after a chunk the server did not send.
        report(e);
        if (failure && failure->empty())
            *failure = fromUtf8(e.driverMessage());
    }
    closeRead();
    std::lock_guard guard(ownLock);
    rows.shrinkToFit();
}

void Query::State::refresh() {
    if (fetched) {
        // The names and types were read with the rows.
        return;
    }
    columnCount = isValid() && reading() ? static_cast<unsigned>(described().size()) : 0;
    columnNames.clear();
    for (unsigned c = 0; c < columnCount; ++c)
        columnNames.push_back(cellText(described()[c].name));
    columnTypes.assign(columnCount, std::nullopt);
}

wxString Query::State::columnName(unsigned column) const {
    if (!isValid() || column < 1 || column > columnNames.size())
        return wxString();
    return columnNames[column - 1];
}

FieldType Query::State::columnType(unsigned column) {
    if (column < 1 || column > columnCount || !isValid())
        return ftNone;
    std::optional<FieldType>& known = columnTypes[column - 1];
    if (known || fetched)
        return known.value_or(ftNone);
    // Without a dialect yet the type is asked again next time.
    if (!session->unifier)
        return ftNone;
    known = session->unifier->type(cellText(described()[column - 1].typeName));
    return *known;
}

unsigned Query::State::columnNumber(const wxString& name) const {
    for (unsigned c = 1; c <= columnCount; ++c)
        if (columnName(c) == name)
            return c;
    return static_cast<unsigned>(-1);
}

// To a row counted from 0; outside the result the cursor stands on no row. Failures are
// recorded.
Query::State::Moved Query::State::move(std::int64_t row) {
    if (fetched) {
        const bool inside = row >= 0 && static_cast<std::size_t>(row) < rows.rowCount();
        fetchedRow = inside ? row : -1;
        return inside ? Moved::Yes : Moved::Outside;
    }
    if (!cursor.isOpen()) {
        // As the driver manager answered a fetch from a statement without a result set.
        session->record(
            "SQL State = HY010\nNative Error Code = 0\nError Message = the statement gave no "
            "result set");
        return Moved::Failed;
    }
    try {
        return cursor.moveTo(row) ? Moved::Yes : Moved::Outside;
    } catch (const odbc::Error& e) {
        report(e);
        return Moved::Failed;
    }
}

// To the last row, given a row past the end (both counted from 0), as one step back from past
// the end goes. Like that step, it reports no failure.
bool Query::State::moveToLast(std::int64_t beyond) {
    if (fetched) {
        fetchedRow = static_cast<std::int64_t>(rows.rowCount()) - 1;
        return fetchedRow >= 0;
    }
    try {
        std::int64_t there = -1;
        while (beyond - there > 1) {
            const std::int64_t middle = there + (beyond - there) / 2;
            if (cursor.moveTo(middle))
                there = middle;
            else
                beyond = middle;
        }
        return there >= 0 && cursor.moveTo(there);
    } catch (const odbc::Error&) {
        return false;
    }
}

bool Query::State::next() {
    if (!isValid())
        return false;
    // Advanced whatever the outcome: the next call asks for the row after this one.
    const long row = nextRow++;
    if (move(row - 1) != Moved::Yes)
        return false;
    fetchPending = false;
    return true;
}

bool Query::State::gotoRow(unsigned row) {
    if (!isValid())
        return false;
    if (move(row) != Moved::Yes)
        return false;
    fetchPending = false;
    return true;
}

bool Query::State::prev() {
    if (!isValid())
        return false;
    // The current row is nextRow - 1 (from 1): step onto the one before it.
    const long row = --nextRow;
    if (row <= 1) {
        // Nothing before the first row; the cursor is left on none.
        move(-1);
        return false;
    }
    switch (move(row - 2)) {
    case Moved::Yes:
        return true;
    case Moved::Failed:
        return false;
    case Moved::Outside:
        break;
    }
    // The current row lies past the end: one step back from there is the last row.
    return moveToLast(row - 2);
}

wxVariant Query::State::value(unsigned column) {
    if (column < 1 || column > columnCount || !isValid())
        return wxVariant();
    // Named once the dialect knew it, which is nearly always at open().
    const std::optional<FieldType>& known = columnTypes[column - 1];
    const FieldType type = known ? *known : columnType(column);
    if (fetchPending) {
        next();
        fetchPending = false;
    }
    // The library has never read a value of its own auto-increment type.
    if (type == ftAutoInc)
        return wxVariant();
    odbc::CellView cell;
    try {
        if (fetched) {
            if (fetchedRow < 0)
                return wxVariant();
            cell = rows.cell(static_cast<std::size_t>(fetchedRow), column - 1);
        } else {
            cell = cursor.cell(column - 1);
        }
    } catch (const odbc::Error& e) {
        report(e);
        return wxVariant();
    }
    return values.value(cell);
}

Query::Query() = default;

Query::Query(const Query& other)
    : state_(other.snapshot()) {}

Query::Query(std::shared_ptr<detail::SharedConnection> session,
             std::unique_ptr<odbc::Statement> statement, bool valid,
             std::unique_ptr<odbc::RecordCursor> records) {
    const bool connected = session != nullptr;
    if (!connected)
        session = std::make_shared<detail::SharedConnection>();
    std::lock_guard guard(session->lock);
    auto state = std::make_shared<State>(session, std::move(statement), valid && connected,
                                         std::move(records));
    state->open();
    state_ = std::move(state);
}

Query Query::fetched(std::shared_ptr<detail::SharedConnection> session,
                     std::unique_ptr<odbc::Statement> statement, bool valid, wxString* failure,
                     const ChunkedFetch* chunks, std::unique_ptr<odbc::RecordCursor> records) {
    Query query(std::move(session), std::move(statement), valid, std::move(records));
    // Read before the result is handed out; Database::run holds the lock in between.
    State& state = *query.state_;
    std::lock_guard guard(state.session->lock);
    if (!chunks) {
        state.fetch(failure);
        return query;
    }
    bool more = state.fetch(failure, chunks->firstRows);
    if (!state.valid)
        return query;
    bool wanted = chunks->rowsRead(query, more);
    while (more && wanted) {
        try {
            more = state.readMore(chunks->chunkRows);
        } catch (const odbc::Error& e) {
            // What was read stays; the failure is the caller's to tell.
            state.session->noteFailure(e, odbc::SessionFailure::Ended);
            if (failure)
                *failure = fromUtf8(e.driverMessage());
            break;
        }
        wanted = chunks->rowsRead(query, more);
    }
    state.endRead(failure);
    return query;
}

Query::~Query() {
    release();
}

Query& Query::operator=(const Query& other) {
    if (this == &other)
        return *this;
    std::shared_ptr<State> taken = other.snapshot();
    std::shared_ptr<State> dropped;
    {
        std::lock_guard guard(lock_);
        dropped = std::move(state_);
        state_ = std::move(taken);
    }
    // The old result, when this was its last handle, frees its statement outside our lock.
    return *this;
}

void Query::release() {
    std::shared_ptr<State> dropped;
    std::lock_guard guard(lock_);
    dropped.swap(state_);
}

bool Query::sameResult(const Query& other) const {
    const std::shared_ptr<State> mine = snapshot();
    return mine && mine == other.snapshot();
}

Query::Watch Query::watch() const {
    Watch watch;
    watch.state_ = snapshot();
    return watch;
}

std::shared_ptr<Query::State> Query::snapshot() const {
    std::lock_guard guard(lock_);
    return state_;
}

namespace {

// Work on a result's state under the lock that guards it now (the session's while its rows are
// read from the statement, the result's own once they are held); none for no result.
template <typename Result, typename Work>
Result locked(const std::shared_ptr<Query::State>& state, Result none, Work&& work) {
    if (!state)
        return none;
    const Query::State::Lock guard(*state);
    return work(*state);
}

// The state of a result whose rows are held in memory, else none: a result still read from its
// statement would wait for the session's lock, held by whatever statement runs.
std::shared_ptr<Query::State> heldRows(std::shared_ptr<Query::State> state) {
    return state && state->fetched ? std::move(state) : nullptr;
}

} // namespace

bool Query::isValid() const {
    return locked(snapshot(), false, [](State& state) { return state.isValid(); });
}

unsigned Query::columnsCount() const {
    return locked(snapshot(), 0u, [](State& state) { return state.columnCount; });
}

int Query::countColumns() {
    return locked(snapshot(), 0, [](State& state) {
        if (!state.isValid())
            return 0;
        if (state.fetched)
            return static_cast<int>(state.rows.columnCount());
        if (!state.cursor.isOpen())
            return 0;
        return static_cast<int>(state.cursor.columnCount());
    });
}

wxString Query::columnNameByNumber(unsigned column) const {
    return locked(snapshot(), wxString(),
                  [column](State& state) { return state.columnName(column); });
}

FieldType Query::columnTypeByNumber(unsigned column) const {
    return locked(snapshot(), ftNone, [column](State& state) { return state.columnType(column); });
}

unsigned Query::columnNumberByName(const wxString& name) const {
    return locked(snapshot(), static_cast<unsigned>(-1),
                  [&name](State& state) { return state.columnNumber(name); });
}

bool Query::hasColumn(const wxString& name) const {
    return columnNumberByName(name) != static_cast<unsigned>(-1);
}

bool Query::next() {
    return locked(snapshot(), false, [](State& state) { return state.next(); });
}

bool Query::gotoRow(unsigned row) {
    return locked(snapshot(), false, [row](State& state) { return state.gotoRow(row); });
}

bool Query::prev() {
    return locked(snapshot(), false, [](State& state) { return state.prev(); });
}

wxVariant Query::operator[](unsigned column) const {
    return locked(snapshot(), wxVariant(), [column](State& state) { return state.value(column); });
}

wxVariant Query::operator[](const wxString& name) const {
    return locked(snapshot(), wxVariant(), [&name](State& state) {
        const unsigned column = state.columnNumber(name);
        if (column == static_cast<unsigned>(-1))
            return wxVariant();
        return state.value(column);
    });
}

void Query::refresh() {
    locked(snapshot(), false, [](State& state) {
        state.refresh();
        return true;
    });
}

long Query::affectedRows() const {
    return locked(snapshot(), -1L,
                  [](State& state) { return state.isValid() ? state.affectedRows : -1L; });
}

bool Query::fetchPending() const {
    return locked(snapshot(), false, [](State& state) { return state.fetchPending; });
}

bool Query::isFetched() const {
    auto state = snapshot();
    return state && state->fetched;
}

std::size_t Query::fetchedRowCount() const {
    return locked(heldRows(snapshot()), std::size_t{0}, [](State& state) {
        return state.valid ? state.rows.rowCount() : std::size_t{0};
    });
}

std::size_t Query::fetchedMemoryBytes() const {
    return locked(heldRows(snapshot()), std::size_t{0}, [](State& state) {
        return state.valid ? state.rows.memoryBytes() : std::size_t{0};
    });
}

Database* Query::database() const {
    auto state = snapshot();
    if (!state)
        return nullptr;
    std::lock_guard guard(state->session->lock);
    return state->session->database;
}

namespace {

// The held rows as the refresh changes them, the current row kept on its record: a row put
// in or taken out before it moves it along.
class HeldRows final : public platform::ShownRows {
public:
    HeldRows(odbc::ResultSet& rows, std::int64_t& current, long& next)
        : rows_(rows)
        , current_(current)
        , next_(next) {}

    const odbc::ResultSet& rows() const override { return rows_; }
    void replaceRow(std::size_t row, const odbc::ResultSet& from, std::size_t fromRow) override {
        rows_.replaceRow(row, from, fromRow);
    }
    void insertRow(std::size_t row, const odbc::ResultSet& from, std::size_t fromRow) override {
        rows_.insertRow(row, from, fromRow);
        if (current_ >= 0 && static_cast<std::int64_t>(row) <= current_)
            ++current_;
        if (static_cast<long>(row) < next_ - 1)
            ++next_;
    }
    void removeRow(std::size_t row) override {
        rows_.removeRow(row);
        const auto count = static_cast<std::int64_t>(rows_.rowCount());
        if (static_cast<std::int64_t>(row) < current_)
            --current_;
        current_ = std::min(current_, count - 1);
        if (static_cast<long>(row) < next_ - 1)
            --next_;
    }
    void takeRows(odbc::ResultSet rows, const platform::RowPlaces& places) override {
        if (current_ >= 0)
            current_ = places(static_cast<std::size_t>(current_));
        // The next row to fetch, counted from 1; one past the rows stays past them.
        if (next_ >= 1)
            next_ = static_cast<long>(
                        std::max<std::int64_t>(0, places(static_cast<std::size_t>(next_ - 1)))) +
                    1;
        rows_ = std::move(rows);
    }

private:
    odbc::ResultSet& rows_;
    std::int64_t& current_;
    long& next_;
};

} // namespace

platform::ServerState Query::serverState(bool deletions) const {
    return locked(heldRows(snapshot()), platform::ServerState(), [deletions](State& state) {
        return state.valid ? platform::serverState(state.rows, deletions) : platform::ServerState();
    });
}

std::optional<platform::RowChanges>
Query::applyFreshRows(const Query& fresh, int keyField, const std::vector<std::string>& askedKeys,
                      const std::vector<platform::SortField>& sort) {
    const std::shared_ptr<State> state = snapshot();
    const std::shared_ptr<State> from = fresh.snapshot();
    if (!state || !from || state == from || !state->fetched || !from->fetched)
        return std::nullopt;
    // The fresh rows are the caller's own: no other thread takes their lock first.
    const State::Lock freshGuard(*from);
    const State::Lock guard(*state);
    if (!state->valid || !from->valid || keyField < 0 ||
        static_cast<std::size_t>(keyField) >= state->rows.columnCount())
        return std::nullopt;
    HeldRows shown(state->rows, state->fetchedRow, state->nextRow);
    try {
        return platform::applyFreshRows(shown, from->rows, keyField, askedKeys, sort);
    } catch (const std::invalid_argument&) {
        // Other columns than the held ones: nothing was changed.
        return std::nullopt;
    }
}

} // namespace tavelon::ui
