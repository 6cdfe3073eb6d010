#pragma once

// How the depreciation run reads its rows on PostgreSQL: only the columns the step reads, in
// chunks through a cursor on a connection of its own.

#include "Kestrel/KestrelBase/idatabase.h"
#include "main/accounting/chunk_sizes.h"

#include <cstddef>
#include <memory>
#include <string>

namespace tavelon::accounting {

// SELECT of the rows of the table with only the columns the step reads that the table has; a
// column it lacks is missing from the rows as it is from the whole row. Empty when the table
// cannot be read.
std::string stepColumnsSelect(kestrel::IDatabase& database, const std::string& table);

// The run's rows read in chunks on a connection of its own, while the run's connection writes:
// one connection runs one statement at a time. Opened once the run's transaction holds the
// table's lock and before it writes, it reads exactly the rows that transaction would: every
// other writer of the table committed before the lock was granted or waits for the run's end,
// and the run's own writes, not committed until every row is read, are never seen here.
class ChunkReader {
public:
    // Null, logged, when the second connection cannot be made or cannot read the rows: the run
    // then reads on its own connection.
    static std::unique_ptr<ChunkReader> open(kestrel::IDatabase& database,
                                             const std::string& select, const std::string& table,
                                             ChunkSizes sizes, long knownRows);
    ~ChunkReader();
    ChunkReader(const ChunkReader&) = delete;
    ChunkReader& operator=(const ChunkReader&) = delete;

    int total() const { return total_; }
    // The rows the last chunk was asked for: a chunk with fewer was the last.
    std::size_t asked() const { return asked_; }

    // The next chunk, empty after the last row; null when the server refused the read. The
    // first chunks are small, so that the run's first write waits for few rows.
    std::unique_ptr<kestrel::TmQuery> next();

private:
    explicit ChunkReader(ChunkSizes sizes)
        : sizes_(sizes) {}

    kestrel::TmSession session_;
    kestrel::IDatabase database_;
    ChunkSizes sizes_;
    std::size_t asked_ = 0;
    int total_ = 0;
};

} // namespace tavelon::accounting
