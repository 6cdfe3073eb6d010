#pragma once

// How the depreciation run writes its rows: row by row through the table updater, or in
// chunks through the set-based batch writer on a thread of its own.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "main/accounting/chunk_sizes.h"

#include <memory>
#include <optional>
#include <string>

namespace tavelon::odbc {
class Session;
}

namespace tavelon::accounting {

// What one row gets written.
struct RowValues {
    std::string key;
    bool taxSkip = false;
    double accumulated = 0, cost = 0, depreciation = 0;
    kestrel::TDateTime last;
    std::optional<kestrel::TDateTime> full; // set only when the row has none stored yet
    bool balance = false;
    bool balanceSkip = false;
    double balanceAccumulated = 0, balanceCost = 0;
};

class RowWriter {
public:
    virtual ~RowWriter() = default;
    // False when the row (or the batch it completes) could not be written.
    virtual bool write(const RowValues& row) = 0;
    virtual bool finish() = 0;
    // The server's reason for the last refused write; "" when it gave none.
    virtual std::string failure() const = 0;
};

// Row by row through the table updater, which also copies each version into the history; its
// keys come from the whole rows being read.
std::unique_ptr<RowWriter> updaterWriter(const kestrel::IDatabase& database,
                                         kestrel::ITableDefinition& definition,
                                         kestrel::TDataSet& rows, bool balance,
                                         const std::string& user);

// PostgreSQL: the rows in chunks through the set-based batch writer, written on a thread of
// their own, so that the server writes one chunk while the run works out and converts the
// next. The writes stay in the run's transaction on its connection, used in turn with the run
// through the shared connection.
std::unique_ptr<RowWriter> backgroundBatchWriter(kestrel::IDatabase& database,
                                                 odbc::Session& connection,
                                                 const std::string& table,
                                                 const std::string& history, bool balance,
                                                 const std::string& user, ChunkSizes sizes);

} // namespace tavelon::accounting
