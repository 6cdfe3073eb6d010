#include "ui/grids/sql_producer_thread.h"

#include "platform/query_plan.h"
#include "platform/read_progress.h"
#include "platform/row_refresh.h"
#include "platform/select_text.h"
#include "platform/sql_text.h"
#include "platform/wx/main_thread.h"
#include "ui/core/database.h"
#include "ui/core/database_failure.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/wx_utf8.h"
#include "ui/grids/sql_producer.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/translation.h>

#include <system_error>
#include <utility>

namespace tavelon::ui {

namespace {

// How often a producer being destroyed asks the server again to cancel its worker's statement:
// a request that arrives before the statement was sent does not reach it.
constexpr std::chrono::milliseconds cancelInterval{20};

} // namespace

SqlProducerThread::SqlProducerThread(SqlProducer& producer)
    : producer_(producer) {}

void SqlProducerThread::start() {
    SqlProducer& producer = producer_;
    task_ =
        platform::dispatch::async(
            [this](const platform::dispatch::ToMain& main) { return run(main); },
            platform::appMainThread())
            .then_on_main([&producer](bool completed) { producer.workerEnded(completed); },
                          [&producer](std::exception_ptr error) { producer.workerFailed(error); });
}

bool SqlProducerThread::handOver(const ViewStatement& statement) {
    wxCriticalSectionLocker guard(lock_);
    const bool further = started_ && pending_.sql.empty();
    pending_ = statement;
    return further;
}

bool SqlProducerThread::hasFurtherSql() const {
    wxCriticalSectionLocker guard(lock_);
    return started_ && !pending_.sql.empty();
}

ViewStatement SqlProducerThread::takePending() {
    wxCriticalSectionLocker guard(lock_);
    return std::exchange(pending_, {});
}

wxString SqlProducerThread::currentSql() const {
    wxCriticalSectionLocker guard(lock_);
    return producer_.currentSql_;
}

SqlProducerThread::Failure SqlProducerThread::failure() const {
    wxCriticalSectionLocker guard(lock_);
    return failure_;
}

std::thread::id SqlProducerThread::runner() const {
    wxCriticalSectionLocker guard(lock_);
    return runner_;
}

Database* SqlProducerThread::connection() const {
    wxCriticalSectionLocker guard(lock_);
    return connection_;
}

std::string SqlProducerThread::horizon() const {
    wxCriticalSectionLocker guard(lock_);
    return horizon_;
}

bool SqlProducerThread::waitEnded(std::chrono::milliseconds patience) {
    return task_.waitFor(patience);
}

void SqlProducerThread::join() {
    task_.wait();
}

bool SqlProducerThread::run(const platform::dispatch::ToMain& main) {
    {
        wxCriticalSectionLocker guard(lock_);
        runner_ = std::this_thread::get_id();
    }
    while (!stopAsked()) {
        Database* database = nullptr;
        ViewStatement statement;
        {
            wxCriticalSectionLocker guard(lock_);
            database = Database::get();
            connection_ = database;
            statement = std::exchange(pending_, {});
            producer_.currentSql_ = statement.sql;
            started_ = true;
            // A cancel asked of an earlier statement does not stop this one.
            cancelRead_ = false;
            horizon_.clear();
            ++run_;
        }
        if (stopAsked())
            break;
        main.post([&producer = producer_] { producer.workerStarted(); });
        if (stopAsked())
            break;
        runStatement(database, statement, main);
        if (stopAsked())
            break;
        bool again = false;
        {
            wxCriticalSectionLocker guard(lock_);
            again = !pending_.sql.empty();
        }
        if (stopAsked())
            break;
        if (!again) {
            if (producer_.seams_.nothingPending)
                producer_.seams_.nothingPending();
            break;
        }
    }
    return !stopAsked();
}

void SqlProducerThread::cancelRead() {
    cancelRead_ = true;
    // A statement still running on the server holds no rows yet: the server stops it. Rows
    // being read stop after their chunk.
    Database* database = connection();
    const std::thread::id worker = runner();
    if (database && worker != std::thread::id())
        database->cancelRunningStatement(worker);
}

bool SqlProducerThread::readFirstPage(Database& database, const ViewStatement& statement,
                                      unsigned number, const platform::dispatch::ToMain& main,
                                      Failure& failure, bool& shown) {
    const SqlUnifier* dialect = database.sqlUnifier();
    if (!dialect || dialect->dialect() != SqlUnifier::PostgreSql)
        return false;
    wxString message;
    // A session the server ended has had its one more try on a new one: the whole statement
    // would be a third.
    const auto lost = [&] {
        if (database.sessionFailure() == odbc::SessionFailure::None)
            return false;
        failure.message = message;
        return true;
    };
    {
        Query plan = database.fetchQuery(
            fromUtf8(platform::cursorPlanStatement(toUtf8(statement.sql))), {}, &message);
        if (!plan.isValid() && !cancelRead_)
            return lost();
        if (!plan.isValid() || !plan.gotoRow(0) ||
            !platform::firstRowWaitsForMostOfTheWork(toUtf8(plan[1u].MakeString())))
            return false;
    }
    // Bounded by its LIMIT: read whole, without a cursor, the server may sort it in parallel.
    Query rows = database.fetchPage(statement.firstPage, &message);
    if (!rows.isValid()) {
        if (!cancelRead_)
            return lost();
        // Stopped on the server before any row came: what was shown stays.
        failure = Failure();
        failure.cancelled = true;
        return true;
    }
    // Only the newest statement's rows are wanted.
    if (stopAsked() || hasFurtherSql()) {
        failure = Failure();
        return true;
    }
    const std::size_t count = rows.fetchedRowCount();
    SqlProducer& producer = producer_;
    main.post([&producer, rows, number] { producer.firstRows(rows, number, true); });
    shown = true;
    if (producer_.seams_.chunkRead)
        producer_.seams_.chunkRead(count);
    // Fewer rows than the page holds are the whole result.
    const bool whole = count < platform::kFirstReadRows;
    if (!whole && !cancelRead_ && !stopAsked() && !hasFurtherSql())
        return false;
    failure = Failure();
    failure.cancelled = !whole && cancelRead_;
    return true;
}

void SqlProducerThread::runStatement(Database* database, const ViewStatement& statement,
                                     const platform::dispatch::ToMain& main) {
    Failure failure;
    failure.failed = true;
    if (!database) {
        failure.message = "no connection to the database";
    } else if (!platform::singleStatement(toUtf8(statement.sql))) {
        // A unit's expression is SQL of the view's author, run on the connection that writes:
        // a second statement could change data.
        failure.refused = true;
    } else {
        // A session the server ended is made again for this run.
        database->reconnect();
        readRows(*database, statement, main, failure);
    }
    wxCriticalSectionLocker guard(lock_);
    failure_ = failure;
}

void SqlProducerThread::readRows(Database& database, const ViewStatement& statement,
                                 const platform::dispatch::ToMain& main, Failure& failure) {
    const unsigned number = run_;
    const SqlUnifier* dialect = database.sqlUnifier();
    if (statement.asksHorizon && dialect && dialect->dialect() == SqlUnifier::PostgreSql) {
        // Without it a change is found within the slack of the read only.
        Query state = database.fetchQuery(
            fromUtf8("SELECT " + platform::writersHorizonExpression()), {}, nullptr);
        if (state.isValid() && state.gotoRow(0)) {
            const wxVariant value = state[1u];
            wxCriticalSectionLocker guard(lock_);
            horizon_ = value.IsNull() ? std::string() : toUtf8(value.GetString());
        }
    }
    bool pageShown = false;
    if (!statement.firstPage.empty() &&
        readFirstPage(database, statement, number, main, failure, pageShown))
        return;
    bool handedOver = false;
    bool stoppedEarly = false;
    ChunkedFetch chunks;
    chunks.rowsRead = [&](const Query& result, bool more) {
        const std::size_t rows = result.fetchedRowCount();
        SqlProducer& producer = producer_;
        if (!handedOver)
            main.post([&producer, result, number] { producer.firstRows(result, number, false); });
        else
            main.post([&producer, rows, number] { producer.moreRows(rows, number); });
        handedOver = true;
        if (producer_.seams_.chunkRead)
            producer_.seams_.chunkRead(rows);
        // Only the newest statement's rows are wanted.
        const bool wanted = !stopAsked() && !cancelRead_ && !hasFurtherSql();
        stoppedEarly = more && !wanted;
        return wanted;
    };
    Query rows = database.fetchQuery(statement.sql, {}, &failure.message, &chunks);
    if (rows.isValid()) {
        failure.failed = false;
        failure.broken = !failure.message.empty();
        failure.cancelled = cancelRead_ && stoppedEarly;
    } else if (cancelRead_) {
        // Stopped on the server before any row came: what was shown stays.
        failure = Failure();
        failure.cancelled = true;
    } else if (pageShown) {
        // The first page stays, as rows read before a failure do.
        failure.failed = false;
        failure.broken = true;
    }
}

// SqlProducer's run side.

void SqlProducer::update() {
    beforeUpdate.emit();
    if (disableUpdatingCount_ > 0)
        return;
    internalUpdate();
}

void SqlProducer::internalUpdate() {
    if (units_.empty() || !tableDef_)
        return;
    const platform::SelectText text = statement();
    const ViewStatement next{fromUtf8(text.command()),
                             fromUtf8(text.firstPage(platform::kFirstReadRows)),
                             !stampDate_.empty()};
    postedAt_ = std::chrono::steady_clock::now();
    if (worker_) {
        // Only the newest statement waits; the change to state 2 is told once.
        if (worker_->handOver(next))
            stateChanged.emit();
        return;
    }
    startWorker(next);
    stateChanged.emit();
}

bool SqlProducer::startWorker(const ViewStatement& statement) {
    auto worker = std::make_unique<SqlProducerThread>(*this);
    worker->handOver(statement);
    try {
        if (seams_.refuseThread)
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        // Its steps run from the event loop, after worker_ is set.
        worker->start();
    } catch (const std::system_error&) {
        wxLogError("%s", _("Cannot start reading the data of the view."));
        return false;
    }
    worker_ = std::move(worker);
    return true;
}

unsigned SqlProducer::state() const {
    if (!worker_)
        return 0;
    return worker_->hasFurtherSql() ? 2 : 1;
}

wxString SqlProducer::queryString() const {
    if (worker_)
        return worker_->currentSql();
    return currentSql_;
}

Query SqlProducer::resultQuery() const {
    return result_;
}

bool SqlProducer::showsUnitsStatement() const {
    return !worker_ && disableUpdatingCount_ <= 0 && result_.isValid() &&
           progress_.phase == platform::ReadProgress::Complete && resultSql_ == currentSql_ &&
           generateSelectCommand() == currentSql_;
}

void SqlProducer::workerStarted() {
    stateChanged.emit();
}

bool SqlProducer::showsRun(unsigned run) const {
    // Only the newest statement's rows are shown.
    return worker_ && worker_->currentRun() == run && !worker_->hasFurtherSql();
}

void SqlProducer::firstRows(const Query& result, unsigned run, bool page) {
    if (!showsRun(run))
        return;
    continuesPage_ = !page && pageRun_ == run;
    pageRun_ = page ? run : 0;
    // The old result goes as the new one comes: its last handles are let go in this step.
    result_ = result;
    resultSql_ = worker_->currentSql();
    // Only the newest statement's rows are shown: it was handed over last.
    readAt_ = postedAt_;
    horizon_ = worker_->horizon();
    measured_ = horizon_;
    progress_ = {platform::ReadProgress::Reading, result.fetchedRowCount()};
    resultChanged.emit();
    rowsRead.emit();
}

void SqlProducer::moreRows(std::size_t rows, unsigned run) {
    if (!showsRun(run))
        return;
    progress_ = {platform::ReadProgress::Reading, rows};
    rowsRead.emit();
}

void SqlProducer::cancelRead() {
    if (worker_)
        worker_->cancelRead();
}

void SqlProducer::workerEnded(bool completed) {
    if (!worker_)
        return;
    // The result is the worker's last act: this wait is short.
    worker_->join();
    const SqlProducerThread::Failure failure = worker_->failure();
    // Handed over after the worker's last look: it gets a run of its own, and the updated
    // signal follows that run.
    const ViewStatement late = worker_->takePending();
    Database* database = worker_->connection();
    worker_.reset();
    if (completed && !late.sql.empty() && startWorker(late))
        return;
    if (completed && failure.failed)
        wxLogError("%s\n%s", _("Cannot read the data of the view."),
                   failure.refused ? _("The statement of the view holds more than one statement.")
                                   : failure.message);
    if (completed && !failure.failed && progress_.phase == platform::ReadProgress::Reading) {
        const std::size_t rows = result_.fetchedRowCount();
        progress_ = {failure.broken      ? platform::ReadProgress::Broken
                     : failure.cancelled ? platform::ReadProgress::Cancelled
                                         : platform::ReadProgress::Complete,
                     rows};
        rowsRead.emit();
    } else if (completed && failure.cancelled && progress_.phase != platform::ReadProgress::Idle) {
        // Stopped before any row came: the rows shown before stay, and say so.
        progress_.phase = platform::ReadProgress::Cancelled;
        rowsRead.emit();
    }
    stateChanged.emit();
    if (completed)
        updated.emit();
    // Said once, after the run is over; the rows read stay.
    if (completed && failure.broken && database) {
        const wxString kept =
            _("Reading the rows of the view stopped; the rows read so far are shown.");
        reportDatabaseFailure(*database, kept, kept);
    }
}

void SqlProducer::workerFailed(const std::exception_ptr& error) {
    if (!worker_)
        return;
    worker_->join();
    const ViewStatement late = worker_->takePending();
    Database* database = worker_->connection();
    worker_.reset();
    if (progress_.phase == platform::ReadProgress::Reading) {
        progress_.phase = platform::ReadProgress::Broken;
        rowsRead.emit();
    }
    wxLogError("%s\n%s", _("Cannot read the data of the view."),
               exceptionFailureText(database, error));
    if (!late.sql.empty() && startWorker(late))
        return;
    stateChanged.emit();
    updated.emit();
}

void SqlProducer::stopWorker() {
    if (!worker_)
        return;
    worker_->stop();
    // The statement under way is cancelled on the server, asked again until the worker is
    // through: a request that comes before the statement was sent does not reach it.
    while (!worker_->waitEnded(cancelInterval)) {
        Database* database = worker_->connection();
        const std::thread::id runner = worker_->runner();
        // Never another thread's statement: only one this worker runs.
        if (database && runner != std::thread::id())
            database->cancelRunningStatement(runner);
    }
    worker_.reset();
}

} // namespace tavelon::ui
