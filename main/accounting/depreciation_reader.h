#pragma once

// How the depreciation run reads its rows on PostgreSQL: only the columns the step reads, in
// chunks through a cursor on a connection of its own, each row as the server's record text.

#include "Kestrel/KestrelBase/idatabase.h"
#include "main/accounting/chunk_sizes.h"
#include "platform/odbc/cursor.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavelon::accounting {

// SELECT of the rows of the table with only the columns the step reads that the table has; a
// column it lacks is missing from the rows as it is from the whole row. Empty when the table
// cannot be read.
std::string stepColumnsSelect(kestrel::IDatabase& database, const std::string& table);

// The run's rows read in chunks on a connection of its own, while the run's connection writes:
// one connection runs one statement at a time. Opened once the run's transaction holds the
// table's lock and before it writes, it reads exactly the rows that transaction would: every
// other writer of the table committed before the lock was granted or waits for the run's end,
// and the run's own writes, not committed until every row is read, are never seen here. Each
// row comes as one text the server writes, its cells taken from it here, the same cells the
// driver gives for the columns: the driver's cost of a read is mostly per value it converts.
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
    // Whether the rows come as record texts; the driver's cells of the columns otherwise (a
    // column of a type the records do not give as the driver does).
    bool readsRecords() const { return columns_.has_value(); }

private:
    explicit ChunkReader(ChunkSizes sizes)
        : sizes_(sizes) {}

    kestrel::TmSession session_;
    kestrel::IDatabase database_;
    ChunkSizes sizes_;
    std::size_t asked_ = 0;
    // The columns of the records' cells, when the rows come as record texts.
    std::optional<std::vector<odbc::ResultColumn>> columns_;
    int total_ = 0;
};

} // namespace tavelon::accounting
