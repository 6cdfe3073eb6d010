#include "main/accounting/depreciation_writers.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/itableupdater.h"
#include "main/register/money.h"
#include "platform/history_copy.h"
#include "platform/odbc/batch_writer.h"
#include "platform/odbc/chunk_writer.h"
#include "platform/odbc/session.h"
#include "platform/schema_names.h"

#include <charconv>
#include <cstdint>
#include <utility>
#include <vector>

namespace tavelon::accounting {

namespace {

namespace schema = tavelon::schema;
using kestrel::IDatabase;
using kestrel::TDateTime;

// Row by row through the table updater, which also copies each version into the history.
class UpdaterWriter : public RowWriter {
public:
    UpdaterWriter(const IDatabase& database, kestrel::ITableDefinition& definition,
                  kestrel::TDataSet& rows, bool balance, const std::string& user)
        : database_(database) {
        source_.setDataSet(&rows);
        updater_.SetTableDef(&definition);
        updater_.UpdateKind = kestrel::ukModify;
        updater_.KeyDataSource = &source_;
        for (int i = 0; i < updater_.Columns().Count(); ++i)
            updater_.Columns().Items(i)->ModifyType = kestrel::mtNone;
        updater_.setColumnModifyType(std::string(schema::colModificationDate), kestrel::mtCurrDate);
        updater_.setColumnModifyType(std::string(schema::colModificationTime), kestrel::mtCurrDate);
        updater_.setColumnModifyType(std::string(schema::colModifiedBy), kestrel::mtDirectValue);
        updater_.setColumnValue(std::string(schema::colModifiedBy), user);
        for (std::string_view column :
             {schema::colAccumulated, schema::colMonthCost, schema::colMonthDepreciation,
              schema::colLastCalculationDate})
            updater_.setColumnModifyType(std::string(column), kestrel::mtDirectValue);
        if (balance) {
            updater_.setColumnModifyType(std::string(schema::colAccumulatedBal),
                                         kestrel::mtDirectValue);
            updater_.setColumnModifyType(std::string(schema::colMonthCostBal),
                                         kestrel::mtDirectValue);
        }
    }

    bool write(const RowValues& row) override {
        const std::string full = std::string(schema::colFullDepreciationDate);
        if (row.taxSkip) {
            for (std::string_view column :
                 {schema::colAccumulated, schema::colMonthCost, schema::colMonthDepreciation,
                  schema::colLastCalculationDate})
                updater_.clearColumnValue(std::string(column));
            updater_.setColumnModifyType(full, kestrel::mtNone);
        } else {
            amount(schema::colAccumulated, row.accumulated);
            amount(schema::colMonthCost, row.cost);
            amount(schema::colMonthDepreciation, row.depreciation);
            updater_.setColumnValue(std::string(schema::colLastCalculationDate), row.last);
            if (row.full) {
                updater_.setColumnModifyType(full, kestrel::mtDirectValue);
                updater_.setColumnValue(full, *row.full);
            } else {
                updater_.setColumnModifyType(full, kestrel::mtNone);
            }
        }
        if (row.balance) {
            if (row.balanceSkip) {
                updater_.clearColumnValue(std::string(schema::colAccumulatedBal));
                updater_.clearColumnValue(std::string(schema::colMonthCostBal));
            } else {
                amount(schema::colAccumulatedBal, row.balanceAccumulated);
                amount(schema::colMonthCostBal, row.balanceCost);
            }
        }
        return updater_.Execute(true) == 0;
    }
    bool finish() override { return true; }
    std::string failure() const override { return database_.lastFailure(); }

private:
    // Rounded to the grosz as the batched form writes it.
    void amount(std::string_view column, double value) {
        assets::TMoney m;
        m.fromDouble(value);
        updater_.setColumnValue(std::string(column), m.toDouble());
    }

    const IDatabase& database_;
    kestrel::TDataSource source_;
    kestrel::ITableUpdater updater_{nullptr};
};

// A chunk of rows converted for the batch writer, with their keys to name a refused row.
struct ChunkRows {
    odbc::BatchWriter::Rows rows;
    std::vector<std::int64_t> keys;
    // Reused for every row added.
    std::vector<odbc::Value> row;
};

// PostgreSQL: the changed columns of a chunk of rows in one UPDATE … FROM unnest(arrays), then
// the chunk's new versions into the history with one INSERT … SELECT, through the set-based
// batch writer. (One statement with the UPDATE in a WITH clause would do both, but the driver
// takes a statement that begins with WITH for a query and reads it through a cursor, which the
// server refuses; past the driver it took the server longer than the two.) Rows are converted
// with add on any thread, apart from write on the connection's.
class BatchWriter {
public:
    BatchWriter(IDatabase& database, const std::string& table, const std::string& history,
                bool balance, const std::string& user)
        : balance_(balance)
        , writer_(database.connection().connection(), columnTypes(balance),
                  statements(database, table, history, balance, user), odbc::BatchForm::SetBased) {}

    ChunkRows chunk() const {
        ChunkRows chunk{writer_.rows(), {}, {}};
        chunk.row.reserve(balance_ ? 8 : 6);
        return chunk;
    }

    // The row's values into the chunk; false, logged, when they cannot be sent.
    bool add(const RowValues& row, ChunkRows& chunk) const {
        std::int64_t key = 0;
        const auto parsed = std::from_chars(row.key.data(), row.key.data() + row.key.size(), key);
        if (parsed.ec != std::errc() || parsed.ptr != row.key.data() + row.key.size()) {
            KESTREL_LOG("Not a whole-number key: " + row.key);
            return false;
        }
        std::vector<odbc::Value>& values = chunk.row;
        values.clear();
        values.emplace_back(key);
        if (row.taxSkip) {
            values.resize(6);
        } else {
            values.push_back(money(row.accumulated));
            values.push_back(money(row.cost));
            values.push_back(money(row.depreciation));
            values.push_back(date(row.last));
            values.push_back(row.full ? date(*row.full) : odbc::Value());
        }
        if (balance_) {
            if (row.balanceSkip) {
                values.resize(8);
            } else {
                values.push_back(money(row.balanceAccumulated));
                values.push_back(money(row.balanceCost));
            }
        }
        try {
            chunk.rows.add(values);
        } catch (const odbc::BatchError& e) {
            KESTREL_LOG("The row of ID " + row.key + " cannot be sent: " + e.what());
            return false;
        }
        chunk.keys.push_back(key);
        return true;
    }

    // False, logged, when the server refused a row of the chunk; the run then rolls back.
    bool write(ChunkRows&& chunk) {
        keys_.insert(keys_.end(), chunk.keys.begin(), chunk.keys.end());
        try {
            writer_.write(std::move(chunk.rows));
            return true;
        } catch (const odbc::BatchError& e) {
            if (e.connectionEnded())
                throw;
            const std::string key =
                e.row() < keys_.size() ? std::to_string(keys_[e.row()]) : std::string("?");
            KESTREL_LOG("The batched update refused the row of ID " + key + ": " + e.what());
            failure_ = e.driverMessage();
            return false;
        }
    }

    // The server's reason for the refused chunk; "" when it gave none.
    std::string failure() const { return failure_; }

private:
    static std::vector<std::string> columnTypes(bool balance) {
        std::vector<std::string> types = {"integer", "numeric", "numeric",
                                          "numeric", "date",    "date"};
        if (balance)
            types.insert(types.end(), {"numeric", "numeric"});
        return types;
    }

    static std::vector<odbc::BatchStatement> statements(IDatabase& database,
                                                        const std::string& table,
                                                        const std::string& history, bool balance,
                                                        const std::string& user) {
        auto column = [](std::string_view c) { return kestrel::Literal(std::string(c)); };
        kestrel::ISqlUnifier* unifier = database.sqlUnifier();
        const std::string key = column(schema::colItemId);
        const std::string keys[] = {std::string(schema::colItemId)};
        const std::string target = kestrel::Literal(table);
        std::string update =
            "UPDATE " + target + " AS t SET " + column(schema::colModificationDate) + "=" +
            unifier->currDate() + "," + column(schema::colModificationTime) + "=" +
            unifier->currTime() + "," + column(schema::colModifiedBy) + "=" +
            kestrel::sqlLiteral(user) + "," + column(schema::colAccumulated) + "=v.a," +
            column(schema::colMonthCost) + "=v.c," + column(schema::colMonthDepreciation) +
            "=v.d," + column(schema::colLastCalculationDate) + "=v.l," +
            column(schema::colFullDepreciationDate) +
            // A stored full-depreciation date is never changed by the run.
            "=COALESCE(t." + column(schema::colFullDepreciationDate) + ",v.f)";
        if (balance)
            update += "," + column(schema::colAccumulatedBal) + "=v.ba," +
                      column(schema::colMonthCostBal) + "=v.bc";
        // The chunk's keys also pick its rows through the key's index: without them the server
        // would read the whole table for every chunk to join it.
        update += " FROM {rows} AS v(k,a,c,d,l,f" + std::string(balance ? ",ba,bc" : "") +
                  ") WHERE t." + key + "=v.k AND t." + key + "=ANY({0})";
        return {{update, "", true},
                {platform::batchHistoryCopy(history, table, keys, platform::KeyBatchForm::SetBased),
                 "", true}};
    }

    // Rounded to the grosz, in the stored form ("-1234.05").
    static odbc::Value money(double value) {
        assets::TMoney amount;
        amount.fromDouble(value);
        return odbc::Decimal{amount.toStoredString()};
    }

    static odbc::Value date(const TDateTime& value) {
        int y = 0, m = 0, d = 0;
        value.decodeDate(y, m, d);
        return odbc::Date{y, m, d};
    }

    bool balance_;
    std::string failure_;
    odbc::BatchWriter writer_;
    // Every key sent, to name a refused row.
    std::vector<std::int64_t> keys_;
};

// The batched rows written on a thread of their own, a chunk at a time. A connection runs one
// statement at a time: the thread writes through the shared connection, as the run's other
// uses of it do.
class BackgroundWriter : public RowWriter {
public:
    BackgroundWriter(std::unique_ptr<BatchWriter> writer, odbc::Session& connection,
                     ChunkSizes sizes)
        : writer_(std::move(writer))
        , sizes_(sizes)
        , pending_(writer_->chunk())
        , chunks_([this, &connection](ChunkRows& rows) {
            const auto use = connection.use();
            return writer_->write(std::move(rows));
        }) {}

    bool write(const RowValues& row) override {
        if (chunks_.failed() || !writer_->add(row, pending_))
            return false;
        return pending_.rows.size() < sizes_.current() || handOver();
    }

    bool finish() override {
        if (pending_.rows.size() > 0 && !handOver())
            return false;
        return chunks_.settle();
    }

    std::string failure() const override {
        return chunks_.failed() ? writer_->failure() : std::string();
    }

private:
    bool handOver() {
        if (!chunks_.handOver(std::move(pending_)))
            return false;
        pending_ = writer_->chunk();
        sizes_.grow();
        return true;
    }

    std::unique_ptr<BatchWriter> writer_;
    ChunkSizes sizes_;
    ChunkRows pending_;
    // Last: its thread ends, dropping the chunks not written yet, before the rest goes.
    mutable odbc::ChunkWriter<ChunkRows> chunks_;
};

} // namespace

std::unique_ptr<RowWriter> updaterWriter(const IDatabase& database,
                                         kestrel::ITableDefinition& definition,
                                         kestrel::TDataSet& rows, bool balance,
                                         const std::string& user) {
    return std::make_unique<UpdaterWriter>(database, definition, rows, balance, user);
}

std::unique_ptr<RowWriter> backgroundBatchWriter(IDatabase& database, odbc::Session& connection,
                                                 const std::string& table,
                                                 const std::string& history, bool balance,
                                                 const std::string& user, ChunkSizes sizes) {
    return std::make_unique<BackgroundWriter>(
        std::make_unique<BatchWriter>(database, table, history, balance, user), connection, sizes);
}

} // namespace tavelon::accounting
