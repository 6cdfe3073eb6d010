#include "depreciation_run.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/itableupdater.h"
#include "main/accounting/calculations.h"
#include "main/register/helpers.h"
#include "main/register/money.h"
#include "main/register/months.h"
#include "main/register/operation_transaction.h"
#include "platform/prompter.h"
#include "ui/core/schema_names.h"

#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <vector>

namespace tavelon::accounting {

namespace {

namespace schema = tavelon::schema;
using kestrel::IDatabase;
using kestrel::TDateTime;
using kestrel::TmQuery;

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

// "YYYY-MM-DD" between quotes: the batched statement casts it.
std::string isoDate(const TDateTime& date) {
    int y = 0, m = 0, d = 0;
    date.decodeDate(y, m, d);
    char text[32];
    std::snprintf(text, sizeof text, "'%04d-%02d-%02d'", y, m, d);
    return text;
}

// An amount rounded to the grosz, in the stored form.
std::string money(double value) {
    assets::TMoney amount;
    amount.fromDouble(value);
    return amount.toStoredString();
}

// The dialog library's progress dialog for the life of the object: deleted exactly once, on
// every way out of the run.
class ProgressDialog {
public:
    ProgressDialog(const assets::DialogLibraryFunctions& library, int maximum)
        : library_(library) {
        if (library_.create_progress_dialog)
            library_.create_progress_dialog("Wyliczanie amortyzacji", "", maximum);
        if (library_.set_progress_dialog_size)
            library_.set_progress_dialog_size(320, 150);
    }
    ~ProgressDialog() {
        if (library_.delete_progress_dialog)
            library_.delete_progress_dialog();
    }
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    // False when the user aborted.
    bool update(int position) {
        if (!library_.update_progress_dialog)
            return true;
        const std::string text = "Wyliczanie amortyzacji (" + std::to_string(position) + ") ...";
        return library_.update_progress_dialog(position, text.c_str()) != 0;
    }

private:
    const assets::DialogLibraryFunctions& library_;
};

// The run's view of the settings: each key is read from the table once per run, not once per
// row (the step reads OnceDeprMonths for every one-off item).
class RunSettings : public kestrel::TCustomIniFile {
public:
    explicit RunSettings(kestrel::TCustomIniFile& stored)
        : TCustomIniFile("_SETTINGS")
        , stored_(stored) {}

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) override {
        const std::string name = section + '\n' + key + '\n' + defaultValue;
        auto it = texts_.find(name);
        if (it == texts_.end())
            it = texts_.emplace(name, stored_.ReadString(section, key, defaultValue)).first;
        return it->second;
    }
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) override {
        const std::string name = section + '\n' + key + '\n' + std::to_string(defaultValue);
        auto it = integers_.find(name);
        if (it == integers_.end())
            it = integers_.emplace(name, stored_.ReadInteger(section, key, defaultValue)).first;
        return it->second;
    }
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& value) override {
        texts_.clear();
        integers_.clear();
        stored_.WriteString(section, key, value);
    }
    void ReadSection(const std::string& section, kestrel::TStringList& strings) override {
        stored_.ReadSection(section, strings);
    }
    void ReadSections(kestrel::TStringList& strings) override { stored_.ReadSections(strings); }
    void ReadSectionValues(const std::string& section, kestrel::TStringList& strings) override {
        stored_.ReadSectionValues(section, strings);
    }
    void EraseSection(const std::string& section) override {
        texts_.clear();
        integers_.clear();
        stored_.EraseSection(section);
    }
    void DeleteKey(const std::string& section, const std::string& key) override {
        texts_.clear();
        integers_.clear();
        stored_.DeleteKey(section, key);
    }
    void UpdateFile() override { stored_.UpdateFile(); }

private:
    kestrel::TCustomIniFile& stored_;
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
};

// Row by row through the table updater, which also copies each version into the history.
class UpdaterWriter : public RowWriter {
public:
    UpdaterWriter(kestrel::ITableDefinition& definition, kestrel::TDataSet& rows, bool balance,
                  const std::string& user) {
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

private:
    // Rounded to the grosz as the batched form writes it.
    void amount(std::string_view column, double value) {
        assets::TMoney m;
        m.fromDouble(value);
        updater_.setColumnValue(name(column), m.toDouble());
    }

    kestrel::TDataSource source_;
    kestrel::ITableUpdater updater_{nullptr};
};

// PostgreSQL: the same columns for a batch of rows in one UPDATE … FROM (VALUES …), then the
// batch's new versions into the history with one INSERT … SELECT.
class BatchWriter : public RowWriter {
public:
    BatchWriter(IDatabase& database, const std::string& table, const std::string& history,
                bool balance, const std::string& user, int batchSize)
        : database_(database)
        , table_(kestrel::Literal(table))
        , history_(kestrel::Literal(history))
        , balance_(balance)
        , user_(kestrel::sqlLiteral(user))
        , batchSize_(batchSize < 1 ? 1 : batchSize) {}

    bool write(const RowValues& row) override {
        const std::string null = "NULL";
        std::string tuple = "(" + kestrel::sqlLiteral(row.key) + ",";
        tuple += row.taxSkip ? "NULL,NULL,NULL,NULL,NULL"
                             : "'" + money(row.accumulated) + "','" + money(row.cost) + "','" +
                                   money(row.depreciation) + "'," + isoDate(row.last) + "," +
                                   (row.full ? isoDate(*row.full) : null);
        if (balance_)
            tuple += row.balanceSkip ? ",NULL,NULL"
                                     : ",'" + money(row.balanceAccumulated) + "','" +
                                           money(row.balanceCost) + "'";
        tuple += ")";
        if (rows_ > 0) {
            values_ += ",";
            keys_ += ",";
        }
        values_ += tuple;
        keys_ += kestrel::sqlLiteral(row.key);
        ++rows_;
        return rows_ < batchSize_ || flush();
    }
    bool finish() override { return rows_ == 0 || flush(); }

private:
    bool flush() {
        const std::string key = kestrel::Literal(name(schema::colItemId));
        auto column = [](std::string_view c) { return kestrel::Literal(name(c)); };
        kestrel::ISqlUnifier* unifier = database_.sqlUnifier();
        std::string sql = "UPDATE " + table_ + " AS t SET " + column(schema::colModificationDate) +
                          "=" + unifier->currDate() + "," + column(schema::colModificationTime) +
                          "=" + unifier->currTime() + "," + column(schema::colModifiedBy) + "=" +
                          user_ + "," + column(schema::colAccumulated) +
                          "=CAST(v.a AS NUMERIC(15,2))," + column(schema::colMonthCost) +
                          "=CAST(v.c AS NUMERIC(15,2))," + column(schema::colMonthDepreciation) +
                          "=CAST(v.d AS NUMERIC(15,2))," + column(schema::colLastCalculationDate) +
                          "=CAST(v.l AS DATE)," + column(schema::colFullDepreciationDate) +
                          // A stored full-depreciation date is never changed by the run.
                          "=COALESCE(t." + column(schema::colFullDepreciationDate) +
                          ",CAST(v.f AS DATE))";
        if (balance_)
            sql += "," + column(schema::colAccumulatedBal) + "=CAST(v.ba AS NUMERIC(15,2))," +
                   column(schema::colMonthCostBal) + "=CAST(v.bc AS NUMERIC(15,2))";
        sql += " FROM (VALUES " + values_ + ") AS v(k,a,c,d,l,f" +
               std::string(balance_ ? ",ba,bc" : "") + ") WHERE t." + key + "=CAST(v.k AS INTEGER)";
        const int expected = rows_;
        const std::string keys = keys_;
        values_.clear();
        keys_.clear();
        rows_ = 0;
        std::int64_t written = -1;
        if (!database_.execQuery(sql, &written) || written != expected) {
            KESTREL_LOG("The batched update wrote " + std::to_string(written) + " of " +
                        std::to_string(expected) + " rows");
            return false;
        }
        std::int64_t copied = -1;
        if (!database_.execQuery("INSERT INTO " + history_ + " SELECT * FROM " + table_ +
                                     " WHERE " + key + " IN (" + keys + ")",
                                 &copied) ||
            copied != expected) {
            KESTREL_LOG("The history copy took " + std::to_string(copied) + " of " +
                        std::to_string(expected) + " rows");
            return false;
        }
        return true;
    }

    IDatabase& database_;
    std::string table_, history_;
    bool balance_;
    std::string user_;
    int batchSize_;
    std::string values_, keys_;
    int rows_ = 0;
};

// One pass of one row: progress, the step, the values to write. False stops the run.
bool calculateRow(const Calculations& calculations, ProgressDialog& progress, int position,
                  const kestrel::TDataSet& row, std::uint16_t calcYear, std::uint16_t calcMonth,
                  int day, bool balancePass, RowValues& values) {
    if (!progress.update(position))
        return false;
    const std::string accumulatedColumn =
        name(balancePass ? schema::colAccumulatedBal : schema::colAccumulated);
    double accumulated = row.FieldByName(accumulatedColumn).AsFloat();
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
    if (fullYear != 0 && fullMonth != 0 &&
        row.FieldByName(name(schema::colFullDepreciationDate)).IsNull())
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

CalculationMonth nextCalculationMonth(IDatabase& database) {
    CalculationMonth unknown;
    unknown.label = kUnknownMonth;
    const TDateTime today = database.serverDate();
    if (!today.isValid()) {
        report("Nie udało się odczytać daty serwera.");
        return unknown;
    }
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
        const CalculationMonth due = nextCalculationMonth(database_);
        if (!due.due || due.year != year || due.month != month) {
            transaction.rollback();
            kestrel::showInfoBox(due.label);
            return RunResult::Outdated;
        }

        kestrel::ITableDefinition& definition = context_.tavelonDef();
        std::unique_ptr<TmQuery> rows = definition.openTable();
        if (!rows) {
            report("Nie udało się odczytać tabeli Tavelon.");
            return RunResult::Failed;
        }
        rows->First();
        const bool balance = assets::isBalanceDepreciationOn(definition);
        const int day = settings.ReadInteger("Calculations", "CalculationDay", 1);
        const std::string user = context_.userName();
        const int total = rows->RecordCount();

        std::unique_ptr<RowWriter> writer;
        const bool setBased =
            batched_ && database_.sqlUnifier()->dialect() == kestrel::ISqlUnifier::PostgreSql;
        if (setBased) {
            const std::string history = definition.historyTableDef()
                                            ? definition.historyTableDef()->tableName()
                                            : std::string("Historia");
            writer = std::make_unique<BatchWriter>(database_, definition.tableName(), history,
                                                   balance, user, batchSize_);
        } else {
            writer = std::make_unique<UpdaterWriter>(definition, *rows, balance, user);
        }

        bool failed = false;
        {
            ProgressDialog progress(library_, total);
            int position = 0;
            for (; !rows->Eof(); rows->Next()) {
                ++position;
                RowValues values;
                values.key = rows->FieldByName(name(schema::colItemId)).AsString();
                values.balance = balance;
                if (!calculateRow(calculations, progress, position, *rows, year, month, day, false,
                                  values) ||
                    (balance && !calculateRow(calculations, progress, position, *rows, year, month,
                                              day, true, values)) ||
                    !writer->write(values)) {
                    failed = true;
                    break;
                }
            }
            if (!failed && !writer->finish())
                failed = true;
            writer.reset();
        }
        if (failed) {
            KESTREL_LOG("Problem occured. Rolling back all calculations.");
            transaction.rollback();
            KESTREL_LOG("Calculations rolled back");
            return RunResult::Failed;
        }
        if (!transaction.commit()) {
            report("Nie udało się zapisać amortyzacji.");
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
