#include "ui/stocktaking/receive_results.h"

#include "platform/memory_return.h"
#include "platform/odbc/batch_writer.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/odbc_error.h"
#include "platform/progress.h"
#include "ui/core/database.h"
#include "ui/core/query.h"
#include "ui/core/sql_literals.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/table_definition.h"
#include "ui/core/wx_utf8.h"
#include "ui/stocktaking/exchange_file.h"
#include "ui/stocktaking/mobile_device.h"
#include "ui/stocktaking/receive_journal.h"
#include "ui/stocktaking/receive_plan.h"
#include "ui/stocktaking/receive_staging.h"

#include <wx/log.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavelon::ui {

namespace receiving {

namespace {

// Whether the row already holds what the record says; an empty text and NULL are the same.
bool holds(const AssetRow& row, const Applied& record, const odbc::Date& today, const Plan& plan) {
    if (row.count != 1)
        return false;
    const auto same = [](const std::optional<std::string>& stored, const std::string& wanted) {
        return stored ? *stored == wanted : wanted.empty();
    };
    for (std::size_t i = 0; i < record.locations.size(); ++i)
        if (!same(row.locations[i], record.locations[i]))
            return false;
    if (!plan.dateColumn.empty()) {
        const odbc::Date wanted = record.date ? *record.date : today;
        if (!row.date || !(*row.date == wanted))
            return false;
    }
    if (!plan.source.name.empty() && !same(row.source, record.source))
        return false;
    return !record.value || same(row.value, *record.value);
}

// Names the first problems in the order their records were read, then counts the rest.
void reportProblems(std::vector<Problem> problems, std::size_t total) {
    std::sort(problems.begin(), problems.end(),
              [](const Problem& a, const Problem& b) { return a.sequence < b.sequence; });
    for (std::size_t i = 0; i < problems.size() && i < reportedProblems; ++i) {
        wxLogError(fromUtf8("Problem ze zmiana lokalizacji przedmiotu o ID: \"%s\"."),
                   fromUtf8(problems[i].key));
        if (!problems[i].why.empty())
            wxLogError("%s", problems[i].why);
    }
    if (total > reportedProblems)
        wxLogError(fromUtf8("Problem ze zmiana lokalizacji jeszcze %zu przedmiotów."),
                   total - reportedProblems);
}

// Whether applying the record moves the item: some location differs from the stored one. Rows
// sharing one key cannot be told apart, so they count as moved.
bool movesItem(const AssetRow& row, const Applied& record) {
    if (row.count != 1)
        return true;
    for (std::size_t i = 0; i < record.locations.size(); ++i)
        if (row.locations[i] ? *row.locations[i] != record.locations[i]
                             : !record.locations[i].empty())
            return true;
    return false;
}

// A receive whose device is open and whose records have their stage: every record read and
// staged, then all of them applied in one transaction. Each step answers false once the receive
// failed, the reason logged; the run then ends it rolled back with the journal kept.
class ReceiveRun {
public:
    ReceiveRun(Database& database, ExchangeSink& sink, const ExchangeRequest& request,
               const Plan& plan, ReceiveJournal& journal, Stage& stage)
        : database_(database)
        , sink_(sink)
        , request_(request)
        , plan_(plan)
        , journal_(journal)
        , stage_(stage) {}

    ReceiveResult run(MobileDevice& device);

private:
    // Every record of the device, each into the journal before anything is applied, and staged
    // on the server a chunk at a time; false unless the device gave them all and they were all
    // staged. A refused record is held only to be named, and only as many as are named.
    bool readRecords(MobileDevice& device);
    // In the transaction: the row each staged key finds; false, with every refused record and
    // key not found named, where there is any.
    bool findRows();
    // The rows a chunk at a time, in the order of their first records. Every record that
    // changes anything leaves a version; only those that change a location count as moved, the
    // rest as unchanged.
    bool applyRecords(std::int64_t rowCount);
    // Writes a chunk's records that change their rows; everyKeyOneRow: each of their keys finds
    // one row, so that a statement that misses one is a failure.
    bool writeChunk(const std::vector<odbc::BatchStatement>& statements,
                    const std::vector<std::string>& types,
                    const std::vector<const Applied*>& applied, bool everyKeyOneRow);
    // The staged records' table dropped and the transaction committed, the journal on the disk
    // first.
    bool commit();
    // After the commit: the view refreshed, the end message and the differences report.
    void reportEnd();
    // Ends a receive that changed nothing: the transaction rolled back, the journal kept.
    ReceiveResult failed(bool inTransaction);

    Database& database_;
    ExchangeSink& sink_;
    const ExchangeRequest& request_;
    const Plan& plan_;
    ReceiveJournal& journal_;
    Stage& stage_;
    std::optional<platform::ProgressScope> shown_;
    ReceiveResult result_;
    std::vector<Problem> problems_;
    std::size_t problemCount_ = 0;
};

ReceiveResult ReceiveRun::run(MobileDevice& device) {
    const wxString title = fromUtf8("Odbieranie danych i uaktualnianie bazy");
    // Wide enough for the counting message from the start, so the count is never cut.
    shown_.emplace(sink_.progress(), toUtf8(title), toUtf8(title) + " (000000) ...", -1, false);
    shown_->countWith(
        [title = toUtf8(title)](long n) { return title + " (" + std::to_string(n) + ") ..."; });
    const bool read = readRecords(device);
    device.close();
    result_.held = stage_.mostHeld() + problems_.size();
    if (!read || !stage_.flush())
        return failed(false);
    // On the disk while the rows are read and written; waited for before the commit.
    journal_.startSync();

    if (!database_.beginTransaction()) {
        shown_.reset();
        wxLogError(fromUtf8("Nie można rozpocząć transakcji.\n%s"), database_.lastError());
        return failed(false);
    }
    std::int64_t rowCount = 0;
    if (!findRows() || !countRows(database_, rowCount) || !applyRecords(rowCount) || !commit())
        return failed(true);
    result_.end = ReceiveResult::End::committed;
    journal_.remove();
    shown_.reset();
    reportEnd();
    return result_;
}

bool ReceiveRun::readRecords(MobileDevice& device) {
    int answer = MobileDevice::recordRead;
    for (int n = 1;; ++n) {
        shown_->update(n);
        ResultRecord record;
        answer =
            device.readRecord(record.date, record.source, record.key, record.path, record.value);
        if (answer != MobileDevice::recordRead)
            break;
        journal_.append(record);
        const std::size_t sequence = ++result_.records;
        Resolved resolved = resolve(plan_, std::move(record), request_.leadingZeros);
        if (!resolved.why.empty()) {
            if (problems_.size() < reportedProblems)
                problems_.push_back({sequence, std::move(resolved.key), std::move(resolved.why)});
            ++problemCount_;
            continue;
        }
        if (!stage_.add(std::move(resolved), sequence))
            return false;
    }
    return answer == MobileDevice::dataEnded;
}

bool ReceiveRun::findRows() {
    std::size_t unfound = 0;
    if (!pickRows(database_, plan_) || !unfoundKeys(database_, problems_, unfound))
        return false;
    problemCount_ += unfound;
    if (problemCount_ == 0)
        return true;
    shown_.reset();
    reportProblems(std::move(problems_), problemCount_);
    return false;
}

bool ReceiveRun::applyRecords(std::int64_t rowCount) {
    const wxDateTime serverToday = database_.serverDate();
    const odbc::Date today{serverToday.IsValid() ? serverToday.GetYear() : 0,
                           serverToday.IsValid() ? serverToday.GetMonth() + 1 : 0,
                           serverToday.IsValid() ? serverToday.GetDay() : 0};
    const SqlUnifier* unifier = database_.sqlUnifier();
    const wxString currDate = unifier ? unifier->currDate() : wxString("CURRENT_DATE");
    const std::vector<odbc::BatchStatement> statements =
        writeStatements(plan_, request_.userName, currDate);
    std::vector<std::string> types = {plan_.numericKey ? "bigint" : "text"};
    types.insert(types.end(), plan_.locations.size(), "text");
    types.insert(types.end(), {"date", "text", "text"});

    std::vector<Pending> chunk;
    std::vector<const Applied*> applied;
    const auto chunkRows = static_cast<std::int64_t>(receiveChunkRecords);
    for (std::int64_t first = 0; first < rowCount; first += chunkRows) {
        if (!readChunk(database_, plan_, first, first + chunkRows, chunk))
            return false;
        applied.clear();
        bool everyKeyOneRow = true;
        for (const Pending& pending : chunk) {
            if (holds(pending.stored, pending.record, today, plan_)) {
                ++result_.unchanged;
                continue;
            }
            everyKeyOneRow = everyKeyOneRow && pending.stored.count == 1;
            applied.push_back(&pending.record);
            if (movesItem(pending.stored, pending.record))
                ++result_.moved;
            else
                ++result_.unchanged;
        }
        if (!applied.empty() && !writeChunk(statements, types, applied, everyKeyOneRow))
            return false;
    }
    return true;
}

bool ReceiveRun::writeChunk(const std::vector<odbc::BatchStatement>& statements,
                            const std::vector<std::string>& types,
                            const std::vector<const Applied*>& applied, bool everyKeyOneRow) {
    std::vector<odbc::BatchStatement> chunkStatements = statements;
    for (odbc::BatchStatement& statement : chunkStatements)
        statement.touchesEveryRow = everyKeyOneRow;
    bool refused = false;
    const bool wrote = database_.useConnection([&](odbc::Connection& c) {
        odbc::BatchWriter writer(c, types, chunkStatements, odbc::BatchForm::Automatic,
                                 receiveChunkRecords);
        std::vector<odbc::Value> values;
        try {
            for (const Applied* record : applied) {
                values.clear();
                values.push_back(keyValue(plan_, record->row));
                for (const std::string& location : record->locations)
                    values.emplace_back(location);
                values.emplace_back();
                if (record->date)
                    values.back() = odbc::Value(*record->date);
                values.emplace_back(record->source);
                values.emplace_back();
                if (record->value)
                    values.back() = odbc::Value(*record->value);
                writer.add(values);
            }
            writer.finish();
        } catch (const odbc::BatchError& e) {
            if (e.connectionEnded())
                throw;
            refused = true;
            wxLogError(fromUtf8("Problem ze zmiana lokalizacji przedmiotu o ID: \"%s\"."),
                       e.row() < applied.size() ? fromUtf8(applied[e.row()]->key) : wxString());
            wxLogError("%s", fromUtf8(e.driverMessage()));
        }
    });
    if (wrote && !refused)
        return true;
    shown_.reset();
    if (!wrote)
        wxLogError(fromUtf8("Nie można zapisać zmian lokalizacji przedmiotów.\n%s"),
                   database_.lastError());
    return false;
}

bool ReceiveRun::commit() {
    if (!stage_.dropWithTransaction())
        return false;
    journal_.sync();
    if (database_.commitTransaction()) {
        stage_.dropped();
        return true;
    }
    shown_.reset();
    wxLogError(fromUtf8("Nie można zatwierdzić zmian w bazie danych.\n%s"), database_.lastError());
    return false;
}

void ReceiveRun::reportEnd() {
    if (request_.refresh)
        request_.refresh();
    sink_.notice(wxString::Format(fromUtf8("Zakonczono aktualizacje bazy danych\n\nZmieniono "
                                           "lokalizację przedmiotów: %zu\nBez zmian: %zu"),
                                  result_.moved, result_.unchanged));
    const wxString stocktaking = stocktakingToReport(database_, request_.stocktakingName);
    if (!stocktaking.empty() && request_.showDifferences) {
        result_.reportedStocktaking = stocktaking;
        request_.showDifferences(stocktaking);
    }
}

ReceiveResult ReceiveRun::failed(bool inTransaction) {
    shown_.reset();
    ReceiveResult result = result_;
    if (inTransaction)
        database_.rollbackTransaction();
    result.end = ReceiveResult::End::failed;
    result.moved = 0;
    result.unchanged = 0;
    if (journal_.records() == 0) {
        journal_.remove();
        return result;
    }
    // The session's temporary folder is emptied at logout; the records must outlive it.
    journal_.keep();
    result.journal = journal_.path();
    wxLogError(fromUtf8("Odebrane dane zapisano w pliku \"%s\"."), journal_.path());
    if (!journal_.complete())
        wxLogError(fromUtf8("Nie wszystkie odebrane dane udało się zapisać w tym pliku."));
    return result;
}

} // namespace

ReceiveResult run(Database& database, MobileDevice& device, ExchangeSink& sink,
                  const ExchangeRequest& request) {
    ReceiveResult result;
    // The history table is written, never described: its name is enough.
    const TableDefinition assets(database, assetTable, TableDefinition::HistoryRead::nameOnly);
    const std::optional<Plan> plan = makePlan(database, assets);
    if (!plan)
        return result;

    ReceiveJournal journal;
    if (!journal.create())
        return result;
    if (!device.open(MobileDevice::receiveDirection, request.transmissionParams)) {
        journal.remove();
        return result;
    }
    Stage stage(database, *plan);
    if (!stage.create()) {
        device.close();
        journal.remove();
        return result;
    }
    return ReceiveRun(database, sink, request, *plan, journal, stage).run(device);
}

} // namespace receiving

ReceiveResult receiveStocktakingResults(Database& database, MobileDevice& device,
                                        ExchangeSink& sink, const ExchangeRequest& request) {
    const platform::FreedMemoryReturn atEnd;
    return receiving::run(database, device, sink, request);
}

wxString stocktakingToReport(Database& database, const wxString& given) {
    const wxString started = Literal(fromUtf8("Data rozpoczęcia"));
    const wxString ended = Literal(fromUtf8("Data zakończenia"));
    const wxString table = Literal("Spisy");
    if (!given.empty()) {
        Query open =
            database.openRowQuery("SELECT " + Literal("Nazwa") + " FROM " + table + " WHERE " +
                                      Literal("Nazwa") + " = ? AND " + ended + " IS NULL",
                                  {Database::QueryParam(given)});
        if (open.isValid() && open.next())
            return receiving::variantText(open[1u]);
    }
    Query oldest = database.openRowQuery("SELECT MIN(" + started + ") FROM " + table + " WHERE " +
                                         ended + " IS NULL");
    const wxVariant first = oldest.isValid() && oldest.next() ? oldest[1u] : wxVariant();
    if (first.IsNull() || first.GetType() != "datetime" || !first.GetDateTime().IsValid()) {
        wxLogError(fromUtf8("Brak otwartych spisów. Generowanie raportu roznicowego musi zostać "
                            "aktywowane ręcznie."));
        return {};
    }
    Query named = database.openQuery(
        "SELECT " + Literal("Nazwa") + " FROM " + table + " WHERE " + started +
            " = CAST(? AS DATE) AND " + ended + " IS NULL ORDER BY " + Literal("Nazwa"),
        {Database::QueryParam(first.GetDateTime().Format("%Y-%m-%d"))});
    if (!named.isValid() || !named.next()) {
        wxLogError(fromUtf8("Brak otwartych spisów. Generowanie raportu roznicowego musi zostać "
                            "aktywowane ręcznie."));
        return {};
    }
    const wxString name = receiving::variantText(named[1u]);
    if (named.next()) {
        wxLogError(
            fromUtf8("Znaleziono więcej niż jeden otwarty spis o najstarszej dacie rozpoczęcia. "
                     "Generowanie raportu roznicowego musi zostać aktywowane ręcznie."));
        return {};
    }
    return name;
}

} // namespace tavelon::ui
