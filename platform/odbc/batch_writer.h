#pragma once

// Bulk writes at the server's own speed. On PostgreSQL the rows of a chunk go as one array text
// per column and each statement runs once per chunk over unnest(…) of those arrays; other
// servers run each statement once per row through parameter arrays (Statement::executeBatch).

#include "platform/odbc/statement.h"
#include "platform/odbc/value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tavelon::odbc {

class Connection;

// One statement a batch writer runs for every chunk of rows, in both forms.
struct BatchStatement {
    // The set-based form: "{rows}" stands for the chunk as a table of all its columns,
    // unnest(CAST(? AS type[]), …) in column order; "{N}" for column N's values alone as one
    // array (for "key = ANY({0})").
    std::string setBased;
    // The per-row form, run once for every row: "{N}" stands for the row's value of column N.
    std::string perRow;
    // The statement touches one row for every row sent (an UPDATE by an existing key): a row it
    // misses fails the batch as a refused row does. Checked in the set-based form only, where
    // the server tells the rows of the chunk.
    bool touchesEveryRow = false;
};

enum class BatchForm {
    Automatic, // set-based on PostgreSQL, per row elsewhere
    SetBased,
    PerRow,
};

class BatchWriter {
    class Chunk;

public:
    // Rows made ready apart from the writer, on any thread, and written as one chunk by
    // write(Rows&&): their values' conversion then overlaps the statements of another chunk.
    class Rows {
    public:
        Rows(Rows&&) noexcept;
        Rows& operator=(Rows&&) noexcept;
        ~Rows();

        // As BatchWriter::add, without running anything; a BatchError names the row among
        // these rows (0-based).
        void add(std::span<const Value> row);
        void add(std::initializer_list<Value> row) { add(std::span(row.begin(), row.size())); }
        std::size_t size() const;

    private:
        friend class BatchWriter;
        Rows(std::size_t columns, bool setBased);
        std::unique_ptr<Chunk> chunk_;
    };

    // columnTypes: the server type of each column's values ("bigint", "numeric", "text",
    // "date", "timestamp", …), as the set-based form casts its arrays. A type with a modifier
    // casts with it, and an explicit cast to character(n) or character varying(n) cuts a longer
    // text short: give the type without it (ServerColumn::valueType) and let the column refuse
    // the text. An array column's values go as "text" and the statement casts them (an array
    // of arrays would be read flat); such a type, or one that is no type name (isTypeName),
    // throws Error. Per row the statements are prepared here; set-based each chunk runs them
    // directly, its arrays bound as parameters. They run in the order given. A set-based
    // chunk ends at chunkRows rows or chunkBytes bytes of array texts, whichever comes first.
    BatchWriter(Connection& connection, std::vector<std::string> columnTypes,
                std::vector<BatchStatement> statements, BatchForm form = BatchForm::Automatic,
                std::size_t chunkRows = 5000, std::size_t chunkBytes = kChunkBytes);
    ~BatchWriter();

    BatchWriter(const BatchWriter&) = delete;
    BatchWriter& operator=(const BatchWriter&) = delete;

    // Adds one row (a value per column) and runs the statements once a chunk is full (its
    // rows, or its bytes). A value of
    // another kind than the column's rows before, or a text holding a NUL character, raises a
    // BatchError naming the row. A chunk the server refuses raises a BatchError naming its first
    // refused row (0-based over every row added): that chunk has then left nothing behind,
    // the chunks before it stay applied, so write inside a transaction and roll it back.
    void add(std::span<const Value> row);
    void add(std::initializer_list<Value> row) { add(std::span(row.begin(), row.size())); }
    // Runs the statements on the rows added since the last chunk; the rows written so far.
    std::size_t finish();

    // Empty rows of this writer's columns and form; reads nothing that write() changes.
    Rows rows() const;
    // Whether rows made apart make a whole chunk: as many rows as a chunk holds, or array
    // texts of as many bytes.
    bool full(const Rows& rows) const;
    // The rows added since the last chunk first, then these rows as one chunk of their own,
    // whatever their number; errors as add's, naming the row over every row written.
    void write(Rows&& rows);

    bool setBased() const { return setBased_; }
    std::size_t rowsWritten() const { return written_; }

    // The array text PostgreSQL reads back as exactly these values ("{1,NULL,\"a\\\"b\"}"). A
    // text with a NUL character, which the server cannot hold, raises Error 22021.
    static std::string arrayText(std::span<const Value> values);

    // By default a set-based chunk ends at this many bytes of array texts whatever its rows: the
    // driver's handling of a parameter grows faster than its length, so wide rows go in more
    // chunks.
    static constexpr std::size_t kChunkBytes = 256 * 1024;

private:
    struct Prepared;

    void flush();
    void flushSetBased();
    void flushPerRow();
    // Runs every statement over rows [first, end) of the chunk; false when one was refused or
    // missed rows (cause then says why).
    bool runRange(std::size_t first, std::size_t end, Error& cause);
    // The first row of [first, end) that fails, found by halves under savepoints.
    std::size_t firstFailing(std::size_t first, std::size_t end, Error& cause);
    void closeDriverSavepoint();
    void savepoint(const char* name);
    void releaseSavepoint(const char* name);
    void rollbackToSavepoint(const char* name);

    Connection& connection_;
    std::vector<std::string> types_;
    std::vector<std::unique_ptr<Prepared>> statements_;
    std::unique_ptr<Chunk> chunk_;
    bool setBased_;
    std::size_t chunkRows_;
    std::size_t chunkBytes_;
    std::size_t written_ = 0;
};

} // namespace tavelon::odbc
