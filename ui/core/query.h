#pragma once

#include "platform/read_progress.h"
#include "ui/core/field_type.h"

#include <wx/string.h>
#include <wx/variant.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavelon::platform {
struct RowChanges;
struct SortField;
struct ServerState;
} // namespace tavelon::platform

namespace tavelon::odbc {
class RecordCursor;
class Statement;
} // namespace tavelon::odbc

namespace tavelon::ui {

class Database;
class Query;
class TableDefinition;

namespace detail {
struct SharedConnection;
} // namespace detail

// How Database::fetchQuery hands over a large result while it reads it: the first rows at once,
// the rest appended chunk by chunk to the same result.
struct ChunkedFetch {
    std::size_t firstRows = platform::kFirstReadRows;
    std::size_t chunkRows = platform::kReadChunkRows;
    // Called on the reading thread with the result, first once its first rows are in, then after
    // each later chunk is appended; more tells whether rows may follow. False stops the read;
    // the rows read stay.
    std::function<bool(const Query& result, bool more)> rowsRead;
};

// A handle to the shared result of one statement run by Database::openQuery. Handles are
// copied and assigned freely, also across threads; the statement is freed with the last
// handle. Rows are read one at a time; a value of the current row is converted by its column's
// FieldType each time it is read, into a wxVariant of its own.
//
// A result of Database::fetchQuery is held whole in memory instead: it moves and reads without
// the Database's lock, so it never waits for a statement another thread is running, and it
// stays readable (and valid) when the connection is lost afterwards.
//
// Rows count from 1 for next() and from 0 for gotoRow(); columns count from 1.
class Query {
public:
    Query();
    Query(const Query& other);
    ~Query();

    Query& operator=(const Query& other);
    // Drops this handle's share of the result.
    void release();
    // Whether both handles share one result (two empty handles do not).
    bool sameResult(const Query& other) const;

    // Looks at a result without holding it: whether it is still there.
    class Watch {
    public:
        bool alive() const { return !state_.expired(); }

    private:
        friend class Query;
        std::weak_ptr<const void> state_;
    };
    Watch watch() const;

    // A result is there, its Database is open and the statement ran; for a result held in
    // memory, the statement ran and its rows were read.
    bool isValid() const;
    // Whether the rows are held in memory (Database::fetchQuery).
    bool isFetched() const;
    // The rows held in memory; 0 for a result that is not held so or not valid.
    std::size_t fetchedRowCount() const;
    // The bytes those rows take in memory; 0 as above.
    std::size_t fetchedMemoryBytes() const;
    unsigned columnsCount() const;
    // The columns the driver described for the result, without storing the answer.
    int countColumns();
    wxString columnNameByNumber(unsigned column) const;
    FieldType columnTypeByNumber(unsigned column) const;
    // Exact, case-sensitive; unsigned(-1) when there is no such column.
    unsigned columnNumberByName(const wxString& name) const;
    bool hasColumn(const wxString& name) const;

    bool next();
    bool gotoRow(unsigned row);
    bool prev();

    // The value of a column of the current row; null for SQL NULL, a failed read or a column
    // that is not there. A read before the first move reads row 1.
    wxVariant operator[](unsigned column) const;
    wxVariant operator[](const wxString& name) const;

    // Re-reads the column count and names.
    void refresh();

    // Brings the rows held in memory up to date from fresh, the same columns read again by
    // their keys with one more that marks the rows still passing the filter
    // (platform::applyFreshRows), under the result's own lock; the current row stays on its
    // record. Nothing, and none, when either result is not held in memory or not valid, or
    // fresh is of other columns.
    std::optional<platform::RowChanges>
    applyFreshRows(const Query& fresh, int keyField, const std::vector<std::string>& askedKeys,
                   const std::vector<platform::SortField>& sort);

    // What a refresh statement's last columns tell of the server (platform::serverState);
    // nothing known when the result is not held in memory.
    platform::ServerState serverState(bool deletions = false) const;

    // Rows an INSERT, UPDATE or DELETE touched (0 when none); -1 when unknown or not valid.
    long affectedRows() const;

    // True until the first successful move; the first value read moves to row 1 itself.
    bool fetchPending() const;
    // The Database that ran the statement; null for an empty Query or once it is gone.
    Database* database() const;

    // The whole record of the table whose key columns hold the values of the current row;
    // an empty Query, with the reason logged as an error, when the row cannot name it.
    Query completeRow(TableDefinition& table) const;

    struct State;

private:
    friend class Database;
    // A new result on the Database's shared connection, owning the statement (also when not
    // valid; always so without a connection); a statement with a result set is opened for
    // reading here.
    Query(std::shared_ptr<detail::SharedConnection> session,
          std::unique_ptr<odbc::Statement> statement, bool valid,
          std::unique_ptr<odbc::RecordCursor> records = nullptr);
    // The same, with the result read whole and the statement let go at once. A read that
    // fails gives a Query that is not valid, with the server's message in failure. With chunks,
    // the result is handed out from its first rows on and grows while the caller holds the
    // session's lock; a later chunk that fails keeps the rows before it, the Query staying
    // valid with the message in failure. With records, the rows come from them instead of the
    // statement, which is then null.
    static Query fetched(std::shared_ptr<detail::SharedConnection> session,
                         std::unique_ptr<odbc::Statement> statement, bool valid, wxString* failure,
                         const ChunkedFetch* chunks,
                         std::unique_ptr<odbc::RecordCursor> records = nullptr);

    std::shared_ptr<State> snapshot() const;

    // Held only while state_ is copied or swapped, a few instructions: a flag spun on costs
    // less than a mutex on every value read, and a thread that finds it taken yields.
    class HandleLock {
    public:
        void lock() noexcept {
            while (taken_.test_and_set(std::memory_order_acquire))
                std::this_thread::yield();
        }
        void unlock() noexcept { taken_.clear(std::memory_order_release); }

    private:
        std::atomic_flag taken_;
    };

    std::shared_ptr<State> state_;
    // Guards state_ of this handle only; the result itself is guarded by its Database's lock.
    mutable HandleLock lock_;
};

} // namespace tavelon::ui
