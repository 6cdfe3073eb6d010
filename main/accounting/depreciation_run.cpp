#include "depreciation_run.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/itableupdater.h"
#include "main/accounting/balance_values.h"
#include "main/accounting/calculations.h"
#include "main/register/balance_valuation.h"
#include "main/register/money.h"
#include "main/register/months.h"
#include "main/register/operation_transaction.h"
#include "platform/history_copy.h"
#include "platform/odbc/batch_writer.h"
#include "platform/prompter.h"
#include "platform/schema_names.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tavelon::accounting {

namespace {

namespace schema = tavelon::schema;
using kestrel::IDatabase;
using kestrel::TDateTime;
using kestrel::TmQuery;

constexpr const char* kWriteFailed = "Nie udało się zapisać amortyzacji.";

std::string name(std::string_view column) {
    return std::string(column);
}

int count(YearMonth m) {
    return m.year * 12 + m.month;
}

YearMonth monthOf(const TDateTime& date) {
    return {assets::dateYear(date), assets::dateMonth(date)};
}

void report(const std::string& text) {
    platform::Prompter::current().message(platform::MessageKind::Error, "Tavelon", text);
}

// The first column of a one-row answer as a month; nullopt for a null. False when the
// statement failed (already reported).
bool readMaxMonth(IDatabase& database, const std::string& sql, std::optional<YearMonth>& month) {
    std::string failure;
    std::unique_ptr<TmQuery> query = database.openQuery(sql, nullptr, &failure);
    if (!query || query->FieldCount() < 1) {
        report("Nie udało się odczytać dat z tabeli Tavelon:\n" + failure);
        return false;
    }
    month.reset();
    if (!query->Eof() && !query->Fields(0).IsNull())
        month = monthOf(query->Fields(0).AsDateTime());
    return true;
}

// A date column of a one-row answer as a month; nullopt for a null.
std::optional<YearMonth> monthAt(TmQuery& query, int column) {
    if (query.Eof() || query.Fields(column).IsNull())
        return std::nullopt;
    return monthOf(query.Fields(column).AsDateTime());
}

// The run's view of the settings: each key is read from the table once per run, not once per
// row (the step reads OnceDeprMonths for every one-off item).
class RunSettings : public kestrel::TCustomIniFile {
public:
    explicit RunSettings(kestrel::TCustomIniFile& stored)
        : TCustomIniFile("_SETTINGS")
        , stored_(stored) {}

    // While the rows are written on another thread the stored settings are read only under
    // the lock of the connection they share.
    void shareConnection(std::mutex* connection) { connection_ = connection; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) override {
        const std::string name = section + '\n' + key + '\n' + defaultValue;
        auto it = texts_.find(name);
        if (it == texts_.end()) {
            const auto use = lock();
            it = texts_.emplace(name, stored_.ReadString(section, key, defaultValue)).first;
        }
        return it->second;
    }
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) override {
        const std::string name = section + '\n' + key + '\n' + std::to_string(defaultValue);
        auto it = integers_.find(name);
        if (it == integers_.end()) {
            const auto use = lock();
            it = integers_.emplace(name, stored_.ReadInteger(section, key, defaultValue)).first;
        }
        return it->second;
    }
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& value) override {
        texts_.clear();
        integers_.clear();
        const auto use = lock();
        stored_.WriteString(section, key, value);
    }
    void ReadSection(const std::string& section, kestrel::TStringList& strings) override {
        const auto use = lock();
        stored_.ReadSection(section, strings);
    }
    void ReadSections(kestrel::TStringList& strings) override {
        const auto use = lock();
        stored_.ReadSections(strings);
    }
    void ReadSectionValues(const std::string& section, kestrel::TStringList& strings) override {
        const auto use = lock();
        stored_.ReadSectionValues(section, strings);
    }
    void EraseSection(const std::string& section) override {
        texts_.clear();
        integers_.clear();
        const auto use = lock();
        stored_.EraseSection(section);
    }
    void DeleteKey(const std::string& section, const std::string& key) override {
        texts_.clear();
        integers_.clear();
        const auto use = lock();
        stored_.DeleteKey(section, key);
    }
    void UpdateFile() override {
        const auto use = lock();
        stored_.UpdateFile();
    }

private:
    std::unique_lock<std::mutex> lock() {
        return connection_ ? std::unique_lock(*connection_) : std::unique_lock<std::mutex>();
    }

    kestrel::TCustomIniFile& stored_;
    std::mutex* connection_ = nullptr;
    std::map<std::string, std::string> texts_;
    std::map<std::string, int> integers_;
};

// What one row gets written.
struct RowValues {
    std::string key;
    bool taxSkip = false;
    double accumulated = 0, cost = 0, depreciation = 0;
    TDateTime last;
    std::optional<TDateTime> full; // set only when the row has none stored yet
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
        updater_.setColumnModifyType(name(schema::colModificationDate), kestrel::mtCurrDate);
        updater_.setColumnModifyType(name(schema::colModificationTime), kestrel::mtCurrDate);
        updater_.setColumnModifyType(name(schema::colModifiedBy), kestrel::mtDirectValue);
        updater_.setColumnValue(name(schema::colModifiedBy), user);
        for (std::string_view column :
             {schema::colAccumulated, schema::colMonthCost, schema::colMonthDepreciation,
              schema::colLastCalculationDate})
            updater_.setColumnModifyType(name(column), kestrel::mtDirectValue);
        if (balance) {
            updater_.setColumnModifyType(name(schema::colAccumulatedBal), kestrel::mtDirectValue);
            updater_.setColumnModifyType(name(schema::colMonthCostBal), kestrel::mtDirectValue);
        }
    }

    bool write(const RowValues& row) override {
        const std::string full = name(schema::colFullDepreciationDate);
        if (row.taxSkip) {
            for (std::string_view column :
                 {schema::colAccumulated, schema::colMonthCost, schema::colMonthDepreciation,
                  schema::colLastCalculationDate})
                updater_.clearColumnValue(name(column));
            updater_.setColumnModifyType(full, kestrel::mtNone);
        } else {
            amount(schema::colAccumulated, row.accumulated);
            amount(schema::colMonthCost, row.cost);
            amount(schema::colMonthDepreciation, row.depreciation);
            updater_.setColumnValue(name(schema::colLastCalculationDate), row.last);
            if (row.full) {
                updater_.setColumnModifyType(full, kestrel::mtDirectValue);
                updater_.setColumnValue(full, *row.full);
            } else {
                updater_.setColumnModifyType(full, kestrel::mtNone);
            }
        }
        if (row.balance) {
            if (row.balanceSkip) {
                updater_.clearColumnValue(name(schema::colAccumulatedBal));
                updater_.clearColumnValue(name(schema::colMonthCostBal));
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
        updater_.setColumnValue(name(column), m.toDouble());
    }

    const IDatabase& database_;
    kestrel::TDataSource source_;
    kestrel::ITableUpdater updater_{nullptr};
};

// Chunk sizes that start small, so that the first write waits for few rows, and grow by half
// up to the largest, which spares the server a statement for every few rows.
class ChunkSizes {
public:
    explicit ChunkSizes(int largest)
        : largest_(static_cast<std::size_t>(largest < 1 ? 1 : largest))
        , size_(std::max<std::size_t>(1, largest_ / 16)) {}

    std::size_t current() const { return size_; }
    void grow() { size_ = std::min(largest_, std::max(size_ + 1, size_ + size_ / 2)); }

private:
    std::size_t largest_;
    std::size_t size_;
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
        , writer_(database.connection(), columnTypes(balance),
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
        auto column = [](std::string_view c) { return kestrel::Literal(name(c)); };
        kestrel::ISqlUnifier* unifier = database.sqlUnifier();
        const std::string key = column(schema::colItemId);
        const std::string keys[] = {name(schema::colItemId)};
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

// The batched rows written on a thread of their own, a chunk at a time, so that the server
// writes one chunk while the run works out and converts the next. The writes stay in the run's
// transaction on its connection: a connection runs one statement at a time, so the thread holds
// the connection's lock while it writes and everything else on that connection takes it too.
class BackgroundWriter : public RowWriter {
public:
    BackgroundWriter(std::unique_ptr<BatchWriter> writer, std::mutex& connection, ChunkSizes sizes)
        : writer_(std::move(writer))
        , connection_(connection)
        , sizes_(sizes)
        , pending_(writer_->chunk()) {
        thread_ = std::thread([this] { work(); });
    }
    ~BackgroundWriter() override {
        // Chunks not written yet are dropped: the run rolls back.
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    bool write(const RowValues& row) override {
        if (stopped() || !writer_->add(row, pending_))
            return false;
        return pending_.rows.size() < sizes_.current() || handOver();
    }

    bool finish() override {
        if (pending_.rows.size() > 0 && !handOver())
            return false;
        {
            std::lock_guard lock(mutex_);
            finishing_ = true;
        }
        ready_.notify_all();
        // Already joined when an earlier write found the thread stopped.
        if (thread_.joinable())
            thread_.join();
        return !stopped();
    }

    std::string failure() const override {
        std::lock_guard lock(mutex_);
        return failed_ ? writer_->failure() : std::string();
    }

private:
    // True once the thread has stopped at a refused write; an exception it met is raised here.
    bool stopped() {
        if (!failed_.load(std::memory_order_acquire))
            return false;
        if (thread_.joinable())
            thread_.join();
        if (error_)
            std::rethrow_exception(std::exchange(error_, nullptr));
        return true;
    }

    // The chunk to the thread; waits while two are still unwritten.
    bool handOver() {
        {
            std::unique_lock lock(mutex_);
            space_.wait(lock, [this] { return queue_.size() < 2 || failed_; });
            if (!failed_)
                queue_.push_back(std::move(pending_));
        }
        if (stopped())
            return false;
        ready_.notify_one();
        pending_ = writer_->chunk();
        sizes_.grow();
        return true;
    }

    void work() {
        bool written = true;
        try {
            for (;;) {
                std::optional<ChunkRows> rows;
                {
                    std::unique_lock lock(mutex_);
                    ready_.wait(lock,
                                [this] { return !queue_.empty() || finishing_ || stopping_; });
                    if (stopping_)
                        return;
                    if (queue_.empty())
                        break;
                    rows.emplace(std::move(queue_.front()));
                    queue_.pop_front();
                }
                space_.notify_one();
                std::lock_guard use(connection_);
                if (!writer_->write(std::move(*rows))) {
                    written = false;
                    break;
                }
            }
        } catch (...) {
            error_ = std::current_exception();
            written = false;
        }
        if (!written) {
            std::lock_guard lock(mutex_);
            failed_.store(true, std::memory_order_release);
        }
        space_.notify_all();
    }

    std::unique_ptr<BatchWriter> writer_;
    std::mutex& connection_;
    ChunkSizes sizes_;
    ChunkRows pending_;
    mutable std::mutex mutex_;
    std::condition_variable ready_, space_;
    std::deque<ChunkRows> queue_;
    bool finishing_ = false;
    bool stopping_ = false;
    std::atomic<bool> failed_{false};
    // Set by the thread before failed_, read by the run after joining it.
    std::exception_ptr error_;
    std::thread thread_;
};

// SELECT of the rows of the table with only the columns the step reads that the table has; a
// column it lacks is missing from the rows as it is from the whole row. Empty when the table
// cannot be read.
std::string stepColumnsSelect(IDatabase& database, const std::string& table) {
    std::unique_ptr<TmQuery> empty =
        database.openQuery("SELECT * FROM " + kestrel::Literal(table) + " WHERE 1=0");
    if (!empty)
        return {};
    std::string list;
    std::vector<const kestrel::TField*> taken;
    for (const std::string_view column : ItemColumns::names()) {
        const kestrel::TField* field = empty->FindField(std::string(column));
        if (!field || std::find(taken.begin(), taken.end(), field) != taken.end())
            continue;
        taken.push_back(field);
        list += (list.empty() ? "" : ",") + kestrel::Literal(field->FieldName());
    }
    if (list.empty())
        return {};
    return "SELECT " + list + " FROM " + kestrel::Literal(table);
}

// The run's rows read in chunks on a connection of its own, while the run's connection writes:
// one connection runs one statement at a time. Opened once the run's transaction holds the
// table's lock and before it writes, it reads exactly the rows that transaction would: every
// other writer of the table committed before the lock was granted or waits for the run's end,
// and the run's own writes, not committed until every row is read, are never seen here.
class ChunkReader {
public:
    // Null, logged, when the second connection cannot be made or cannot read the rows: the run
    // then reads on its own connection.
    static std::unique_ptr<ChunkReader> open(IDatabase& database, const std::string& select,
                                             const std::string& table, ChunkSizes sizes,
                                             long knownRows) {
        auto reader = std::unique_ptr<ChunkReader>(new ChunkReader(sizes));
        IDatabase& own = reader->database_;
        own.Params() = database.Params();
        own.setSession(&reader->session_);
        own.setTransIsolation(kestrel::TxnRepeatableRead);
        try {
            // One snapshot for every chunk.
            own.Open();
            own.StartTransaction();
        } catch (const std::exception& e) {
            KESTREL_LOG(std::string("No second connection for the run's reads: ") + e.what());
            return nullptr;
        }
        // Counted here unless the caller counted them under the lock already.
        std::unique_ptr<TmQuery> count;
        if (knownRows < 0)
            count = own.openQuery("SELECT COUNT(*) FROM " + kestrel::Literal(table));
        if ((knownRows < 0 && (!count || count->Eof() || count->FieldCount() < 1)) ||
            !own.execQuery(std::string("DECLARE ") + kCursor + " NO SCROLL CURSOR FOR " + select)) {
            KESTREL_LOG("The run's rows cannot be read on a second connection: " +
                        own.lastFailure());
            return nullptr;
        }
        reader->total_ =
            static_cast<int>(knownRows < 0 ? count->Fields(0).AsLargeInt() : knownRows);
        return reader;
    }

    ~ChunkReader() {
        // Nothing was written: ending the transaction only lets go of the snapshot.
        try {
            if (database_.InTransaction())
                database_.Rollback();
            database_.Close();
        } catch (const std::exception&) {
        }
    }

    int total() const { return total_; }
    // The rows the last chunk was asked for: a chunk with fewer was the last.
    std::size_t asked() const { return asked_; }

    // The next chunk, empty after the last row; null when the server refused the read. The
    // first chunks are small, so that the run's first write waits for few rows.
    std::unique_ptr<TmQuery> next() {
        asked_ = sizes_.current();
        sizes_.grow();
        return database_.openQuery("FETCH FORWARD " + std::to_string(asked_) + " FROM " + kCursor);
    }

private:
    static constexpr const char* kCursor = "tavelon_run_rows";

    explicit ChunkReader(ChunkSizes sizes)
        : sizes_(sizes) {}

    kestrel::TmSession session_;
    IDatabase database_;
    ChunkSizes sizes_;
    std::size_t asked_ = 0;
    int total_ = 0;
};

// An asset that left the register (liquidated, handed over, returned to its owner) keeps its
// values as at leaving: the run neither calculates nor writes its row, nor gives it a new
// history version.
bool leftTheRegister(const ItemColumns& row) {
    return isGoneStatus(row.status.field().AsString());
}

// One pass of one row: progress, the step, the values to write. False stops the run.
bool calculateRow(const Calculations& calculations, assets::ScopedProgressDialog& progress,
                  int position, const ItemColumns& row, std::uint16_t calcYear,
                  std::uint16_t calcMonth, int day, bool balancePass, RowValues& values) {
    if (!progress.update(position, "Wyliczanie amortyzacji (" + std::to_string(position) + ") ..."))
        return false;
    double accumulated = row.pass(balancePass).accumulated.field().AsFloat();
    double cost = 0, depreciation = 0;
    std::uint16_t lastYear = 0, lastMonth = 0, fullYear = 0, fullMonth = 0;
    bool skip = false;
    if (!calculations.calculateItem(row, calcMonth, calcYear, balancePass, accumulated, cost,
                                    depreciation, lastYear, lastMonth, fullYear, fullMonth, skip))
        return false;
    if (balancePass) {
        values.balanceSkip = skip;
        values.balanceAccumulated = accumulated;
        values.balanceCost = cost;
        return true;
    }
    values.taxSkip = skip;
    if (skip)
        return true;
    values.accumulated = accumulated;
    values.cost = cost;
    values.depreciation = depreciation;
    values.last = bookingDate(lastYear, lastMonth, day);
    if (fullYear != 0 && fullMonth != 0 && row.fullDepreciationDate.field().IsNull())
        values.full = bookingDate(fullYear, fullMonth, day);
    return true;
}

} // namespace

CalculationMonth nextCalculationMonth(YearMonth current, std::optional<YearMonth> lastCalculated,
                                      std::optional<YearMonth> lastRegistered, long unconfirmed) {
    CalculationMonth result;
    YearMonth base;
    if (!lastCalculated) {
        if (!lastRegistered) {
            result.label = kNoItems;
            return result;
        }
        if (count(*lastRegistered) >= count(current)) {
            result.label = kTooEarly;
            return result;
        }
        base = *lastRegistered;
    } else {
        if (count(*lastCalculated) >= count(current)) {
            result.label = kAlreadyBooked;
            return result;
        }
        base = *lastCalculated;
    }
    if (unconfirmed > 0) {
        result.label = kUnconfirmed;
        return result;
    }
    int year = base.year, month = base.month;
    assets::addMonths(year, month, 1);
    result.due = true;
    result.year = static_cast<std::uint16_t>(year);
    result.month = static_cast<std::uint16_t>(month);
    result.label = "Data naliczania: " + std::to_string(month) + "." + std::to_string(year);
    return result;
}

namespace {

// The month due read with one statement for each figure, as a table that lacks a column
// needs: the first statement that fails is the one reported.
CalculationMonth monthByStatements(IDatabase& database, const TDateTime& today) {
    CalculationMonth unknown;
    unknown.label = kUnknownMonth;
    const std::string table = kestrel::Literal("Tavelon");
    std::optional<YearMonth> lastCalculated, lastRegistered;
    if (!readMaxMonth(database,
                      "SELECT MAX(" + kestrel::Literal(name(schema::colLastCalculationDate)) +
                          ") FROM " + table,
                      lastCalculated))
        return unknown;
    if (!lastCalculated &&
        !readMaxMonth(database,
                      "SELECT MAX(" + kestrel::Literal(name(schema::colRegistrationDate)) +
                          ") FROM " + table,
                      lastRegistered))
        return unknown;
    std::string failure;
    std::unique_ptr<TmQuery> query =
        database.openQuery("SELECT COUNT(*) FROM " + table + " WHERE " +
                               kestrel::Literal(name(schema::colDataConfirmed)) + "=" +
                               kestrel::sqlLiteral(name(schema::valueNo)) + " AND NOT (" +
                               kestrel::Literal(name(schema::colStatus)) + "=" +
                               kestrel::sqlLiteral(name(schema::statusEnteredInError)) + ")",
                           nullptr, &failure);
    if (!query || query->Eof() || query->FieldCount() < 1) {
        report("Nie udało się policzyć niepotwierdzonych przedmiotów:\n" + failure);
        return unknown;
    }
    const long unconfirmed = static_cast<long>(query->Fields(0).AsLargeInt());
    return nextCalculationMonth(monthOf(today), lastCalculated, lastRegistered, unconfirmed);
}

// The month due as nextCalculationMonth gives it; rows, when asked for, is then the number of
// rows of the table, counted in the same pass.
CalculationMonth checkedMonth(IDatabase& database, long* rows) {
    CalculationMonth unknown;
    unknown.label = kUnknownMonth;
    const TDateTime today = database.serverDate();
    if (!today.isValid()) {
        report("Nie udało się odczytać daty serwera.");
        return unknown;
    }
    // A table without one of the columns gets the statements one by one, each failure told
    // with the reason of the statement that needs the column.
    {
        std::string failure;
        std::unique_ptr<TmQuery> empty = database.openQuery(
            "SELECT * FROM " + kestrel::Literal("Tavelon") + " WHERE 1=0", nullptr, &failure);
        if (!empty) {
            report("Nie udało się odczytać dat z tabeli Tavelon:\n" + failure);
            return unknown;
        }
        for (const std::string_view column :
             {schema::colLastCalculationDate, schema::colRegistrationDate, schema::colDataConfirmed,
              schema::colStatus})
            if (!empty->FindField(name(column)))
                return monthByStatements(database, today);
    }
    // One pass over the table answers all three: the run asks again under the table's lock,
    // where every scan holds up the run's first write.
    std::string failure;
    std::unique_ptr<TmQuery> query = database.openQuery(
        "SELECT MAX(" + kestrel::Literal(name(schema::colLastCalculationDate)) + "),MAX(" +
            kestrel::Literal(name(schema::colRegistrationDate)) + "),COUNT(CASE WHEN " +
            kestrel::Literal(name(schema::colDataConfirmed)) + "=" +
            kestrel::sqlLiteral(name(schema::valueNo)) + " AND NOT (" +
            kestrel::Literal(name(schema::colStatus)) + "=" +
            kestrel::sqlLiteral(name(schema::statusEnteredInError)) +
            ") THEN 1 END),COUNT(*) FROM " + kestrel::Literal("Tavelon"),
        nullptr, &failure);
    if (!query || query->Eof() || query->FieldCount() < 4) {
        report("Nie udało się odczytać dat z tabeli Tavelon:\n" + failure);
        return unknown;
    }
    const std::optional<YearMonth> lastCalculated = monthAt(*query, 0);
    // The registration dates count only while nothing was calculated yet.
    const std::optional<YearMonth> lastRegistered =
        lastCalculated ? std::nullopt : monthAt(*query, 1);
    const long unconfirmed = static_cast<long>(query->Fields(2).AsLargeInt());
    if (rows)
        *rows = static_cast<long>(query->Fields(3).AsLargeInt());
    return nextCalculationMonth(monthOf(today), lastCalculated, lastRegistered, unconfirmed);
}

} // namespace

CalculationMonth nextCalculationMonth(IDatabase& database) {
    return checkedMonth(database, nullptr);
}

TDateTime bookingDate(int year, int month, int day) {
    const int last = kestrel::daysInMonth(year, month);
    if (day > last)
        day = last;
    if (day < 1)
        day = 1;
    return TDateTime::fromDate(year, month, day);
}

RunResult DepreciationRun::run(std::uint16_t year, std::uint16_t month) {
    try {
        RunSettings settings(context_.settings());
        Calculations calculations(settings, library_);
        assets::OperationTransaction transaction;
        // Writers and a second run wait here until this transaction ends; the month is then
        // worked out again, since another user may have booked it after it was offered.
        const std::string lock = database_.sqlUnifier()->lockTable("Tavelon");
        if (!lock.empty() && !database_.execQuery(lock)) {
            report("Nie udało się zablokować tabeli Tavelon.");
            return RunResult::Failed;
        }
        // The table's rows are counted in the same pass: with the lock held, they are the rows
        // the run reads.
        long rowsUnderLock = -1;
        const CalculationMonth due = checkedMonth(database_, &rowsUnderLock);
        if (!due.due || due.year != year || due.month != month) {
            transaction.rollback();
            kestrel::showInfoBox(due.label);
            return RunResult::Outdated;
        }

        kestrel::ITableDefinition& definition = context_.tavelonDef();
        const bool setBased =
            batched_ && database_.sqlUnifier()->dialect() == kestrel::ISqlUnifier::PostgreSql;
        // The batched writer needs only the step's columns: the rest of a wide row would be
        // read and converted for nothing. The table updater takes its keys from whole rows.
        std::unique_ptr<ChunkReader> reader;
        std::unique_ptr<TmQuery> rows;
        if (setBased) {
            const std::string select = stepColumnsSelect(database_, definition.tableName());
            if (!select.empty()) {
                reader = ChunkReader::open(
                    database_, select, definition.tableName(), ChunkSizes(batchSize_),
                    definition.tableName() == "Tavelon" ? rowsUnderLock : -1);
                rows = reader ? reader->next() : database_.openQuery(select);
            }
        } else {
            rows = definition.openTable();
        }
        if (!rows) {
            report("Nie udało się odczytać tabeli Tavelon.");
            return RunResult::Failed;
        }
        rows->First();
        const bool balance = assets::isBalanceDepreciationOn(definition);
        const int day = settings.ReadInteger("Calculations", "CalculationDay", 1);
        const std::string user = context_.userName();
        const int total = reader ? reader->total() : rows->RecordCount();

        // Held by whichever thread uses the run's connection; see BackgroundWriter.
        std::mutex connection;
        std::unique_ptr<RowWriter> writer;
        if (setBased) {
            const std::string history = definition.historyTableDef()
                                            ? definition.historyTableDef()->tableName()
                                            : std::string("Historia");
            writer = std::make_unique<BackgroundWriter>(
                std::make_unique<BatchWriter>(database_, definition.tableName(), history, balance,
                                              user),
                connection, ChunkSizes(batchSize_));
            settings.shareConnection(&connection);
        } else {
            writer = std::make_unique<UpdaterWriter>(database_, definition, *rows, balance, user);
        }

        bool failed = false;
        bool writeFailed = false;
        std::string reason;
        {
            assets::ScopedProgressDialog progress(library_, "Wyliczanie amortyzacji", total);
            int position = 0;
            while (!failed) {
                // The columns are looked up once for every chunk, not once per row and pass.
                const ItemColumns columns(*rows);
                for (; !rows->Eof(); rows->Next()) {
                    ++position;
                    if (leftTheRegister(columns))
                        continue;
                    RowValues values;
                    values.key = columns.itemId.field().AsString();
                    values.balance = balance;
                    if (!calculateRow(calculations, progress, position, columns, year, month, day,
                                      false, values) ||
                        (balance && !calculateRow(calculations, progress, position, columns, year,
                                                  month, day, true, values))) {
                        failed = true;
                        break;
                    }
                    if (!writer->write(values)) {
                        failed = writeFailed = true;
                        break;
                    }
                }
                // A chunk short of full was the last.
                if (failed || !reader ||
                    static_cast<std::size_t>(rows->RecordCount()) < reader->asked())
                    break;
                rows = reader->next();
                if (!rows) {
                    report("Nie udało się odczytać tabeli Tavelon.");
                    failed = true;
                }
            }
            if (reader) {
                // The chunk's rows first: they belong to the reader's connection.
                rows.reset();
                reader.reset();
            }
            if (!failed && !writer->finish())
                failed = writeFailed = true;
            // The server's reason, read before the rollback's statement replaces it.
            if (writeFailed)
                reason = writer->failure();
            writer.reset();
        }
        if (failed) {
            KESTREL_LOG("Problem occured. Rolling back all calculations.");
            transaction.rollback();
            KESTREL_LOG("Calculations rolled back");
            // A refused write is told like the run's other failures; a step that failed or
            // was cancelled has said why already.
            if (writeFailed)
                report(reason.empty() ? std::string(kWriteFailed)
                                      : std::string(kWriteFailed) + "\n" + reason);
            return RunResult::Failed;
        }
        if (!transaction.commit()) {
            report(kWriteFailed);
            return RunResult::Failed;
        }
        context_.refreshMainWindow();
        KESTREL_LOG("All calculations complete");
        kestrel::showInfoBox(kRunDone);
        return RunResult::Done;
    } catch (const std::exception& error) {
        // The transaction's guard has rolled back and the progress dialog is gone.
        KESTREL_LOG(std::string("Depreciation run failed: ") + error.what());
        report(std::string("Wyliczanie amortyzacji przerwane: ") + error.what());
        return RunResult::Failed;
    }
}

} // namespace tavelon::accounting
