#include "depreciation_run.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "main/accounting/balance_values.h"
#include "main/accounting/calculations.h"
#include "main/accounting/depreciation_reader.h"
#include "main/accounting/depreciation_writers.h"
#include "main/register/balance_valuation.h"
#include "main/register/months.h"
#include "main/register/operation_transaction.h"
#include "platform/lock_wait.h"
#include "platform/memory_return.h"
#include "platform/odbc/session.h"
#include "platform/prompter.h"
#include "platform/schema_names.h"
#include "platform/server_away.h"

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tavelon::accounting {

namespace {

namespace schema = tavelon::schema;
using kestrel::IDatabase;
using kestrel::TDateTime;
using kestrel::TmQuery;

constexpr const char* kWriteFailed = "Nie udało się zapisać amortyzacji.";
constexpr const char* kRunTitle = "Wyliczanie amortyzacji";
// What the run's lock holds, as its wait names it.
constexpr const char* kAssetTable = "tabeli środków";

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

// A failure of the run, told as the lost connection when the server ended the session: the
// transaction went with it, and nothing of the month was saved.
void reportRunFailure(const IDatabase& database, const std::string& text) {
    if (database.Opened() && !database.Connected()) {
        report(platform::lostConnectionMessage(
            database.DataBaseName(), "Amortyzacja nie została zapisana; nic nie zostało zmienione.",
            text));
        return;
    }
    report(text);
}

// The first column of a one-row answer as a month; nullopt for a null. False when the
// statement failed (already reported).
bool readMaxMonth(IDatabase& database, const std::string& sql, std::optional<YearMonth>& month) {
    std::string failure;
    std::unique_ptr<TmQuery> query = database.openRowQuery(sql, nullptr, &failure);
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

    // While the rows are written on another thread the stored settings are read only through
    // the connection they share.
    void shareConnection(odbc::Session* connection) { connection_ = connection; }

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
    std::optional<odbc::Session::Use> lock() {
        if (!connection_)
            return std::nullopt;
        try {
            return connection_->use();
        } catch (const odbc::Error&) {
            // The stored settings' own read then fails and says so.
            return std::nullopt;
        }
    }

    kestrel::TCustomIniFile& stored_;
    odbc::Session* connection_ = nullptr;
    std::map<std::string, std::string> texts_;
    std::map<std::string, int> integers_;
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
    if (!progress.update(position))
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
        database.openRowQuery("SELECT COUNT(*) FROM " + table + " WHERE " +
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
CalculationMonth monthOn(IDatabase& database, const TDateTime& today, long* rows) {
    CalculationMonth unknown;
    unknown.label = kUnknownMonth;
    // A table without one of the columns gets the statements one by one, each failure told
    // with the reason of the statement that needs the column.
    {
        std::string failure;
        std::unique_ptr<TmQuery> empty = database.openRowQuery(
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
    std::unique_ptr<TmQuery> query = database.openRowQuery(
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

CalculationMonth checkedMonth(IDatabase& database, long* rows) {
    const TDateTime today = database.serverDate();
    if (!today.isValid()) {
        report(database.serverAway() ? database.serverAwayMessage()
                                     : std::string("Nie udało się odczytać daty serwera."));
        CalculationMonth unknown;
        unknown.label = kUnknownMonth;
        return unknown;
    }
    CalculationMonth month = monthOn(database, today, rows);
    month.serverYear = monthOf(today).year;
    return month;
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
    const platform::FreedMemoryReturn atEnd;
    try {
        RunSettings settings(context_.settings());
        Calculations calculations(settings, library_);
        calculations.setRefusalNote("Amortyzacja nie została naliczona: nic nie zostało "
                                    "zaksięgowane.");
        assets::OperationTransaction transaction;
        // Writers and a second run wait here until this transaction ends; the month is then
        // worked out again, since another user may have booked it after it was offered.
        // Another user's operation holds them up in turn: that wait is shown with its Cancel.
        const std::string lock = database_.sqlUnifier()->lockTable("Tavelon");
        if (!lock.empty()) {
            assets::LibraryProgress waitShown(library_);
            switch (database_.takeLock({lock, "Tavelon", kRunTitle, kAssetTable}, waitShown)) {
            case IDatabase::LockResult::taken:
                break;
            case IDatabase::LockResult::cancelled:
                transaction.rollback();
                kestrel::showInfoBox(platform::lockWaitCancelled(kAssetTable));
                return RunResult::Cancelled;
            case IDatabase::LockResult::failed:
                reportRunFailure(database_, "Nie udało się zablokować tabeli Tavelon.");
                return RunResult::Failed;
            }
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
            reportRunFailure(database_, "Nie udało się odczytać tabeli Tavelon.");
            return RunResult::Failed;
        }
        rows->First();
        const bool balance = assets::isBalanceDepreciationOn(definition);
        const int day = settings.ReadInteger("Calculations", "CalculationDay", 1);
        const std::string user = context_.userName();
        const int total = reader ? reader->total() : rows->RecordCount();
        // The run's figures in the log; each asset's own lines are the detailed level's.
        KESTREL_LOG("Depreciation run of " + std::to_string(month) + "." + std::to_string(year) +
                    ": " + std::to_string(total) + " assets" +
                    (balance ? ", balance valuation on" : ""));

        // Used in turn by the writer's thread and the settings' reads.
        odbc::Session& connection = database_.session();
        std::unique_ptr<RowWriter> writer;
        if (setBased) {
            const std::string history = definition.historyTableDef()
                                            ? definition.historyTableDef()->tableName()
                                            : std::string("Historia");
            writer = backgroundBatchWriter(database_, connection, definition.tableName(), history,
                                           balance, user, ChunkSizes(batchSize_));
            settings.shareConnection(&connection);
        } else {
            writer = updaterWriter(database_, definition, *rows, balance, user);
        }

        bool failed = false;
        bool writeFailed = false;
        std::string reason;
        {
            assets::ScopedProgressDialog progress(library_, kRunTitle, total);
            progress.countWith([](long position) {
                return "Wyliczanie amortyzacji (" + std::to_string(position) + ") ...";
            });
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
                    reportRunFailure(database_, "Nie udało się odczytać tabeli Tavelon.");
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
                reportRunFailure(database_, reason.empty()
                                                ? std::string(kWriteFailed)
                                                : std::string(kWriteFailed) + "\n" + reason);
            return RunResult::Failed;
        }
        if (!transaction.commit()) {
            reportRunFailure(database_, kWriteFailed);
            return RunResult::Failed;
        }
        context_.refreshMainWindow();
        KESTREL_LOG("All calculations complete: " + std::to_string(total) + " assets");
        kestrel::showInfoBox(kRunDone);
        return RunResult::Done;
    } catch (const std::exception& error) {
        // The transaction's guard has rolled back and the progress dialog is gone.
        KESTREL_LOG(std::string("Depreciation run failed: ") + error.what());
        reportRunFailure(database_,
                         std::string("Wyliczanie amortyzacji przerwane: ") + error.what());
        return RunResult::Failed;
    }
}

} // namespace tavelon::accounting
