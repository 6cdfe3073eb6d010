#include "ui/grids/sql_producer_thread.h"

#include "platform/sql_text.h"
#include "platform/wx/main_thread.h"
#include "ui/core/database.h"
#include "ui/core/wx_utf8.h"
#include "ui/grids/sql_producer.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/translation.h>

#include <system_error>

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
    task_ = platform::dispatch::async(
                [this](const platform::dispatch::ToMain& main) { return run(main); },
                platform::appMainThread())
                .then_on_main([&producer](bool completed) { producer.workerEnded(completed); });
}

bool SqlProducerThread::handOver(const wxString& sql) {
    wxCriticalSectionLocker guard(lock_);
    const bool further = started_ && pendingSql_.empty();
    pendingSql_ = sql;
    return further;
}

bool SqlProducerThread::hasFurtherSql() const {
    wxCriticalSectionLocker guard(lock_);
    return started_ && !pendingSql_.empty();
}

wxString SqlProducerThread::takePendingSql() {
    wxCriticalSectionLocker guard(lock_);
    wxString sql;
    sql.swap(pendingSql_);
    return sql;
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
        wxString sql;
        {
            wxCriticalSectionLocker guard(lock_);
            database = Database::get();
            connection_ = database;
            producer_.currentSql_ = pendingSql_;
            pendingSql_.clear();
            started_ = true;
            sql = producer_.currentSql_;
        }
        if (stopAsked())
            break;
        main.post([&producer = producer_] { producer.workerStarted(); });
        if (stopAsked())
            break;
        runStatement(database, sql);
        if (stopAsked())
            break;
        bool again = false;
        {
            wxCriticalSectionLocker guard(lock_);
            again = !pendingSql_.empty();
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

void SqlProducerThread::runStatement(Database* database, const wxString& sql) {
    Failure failure;
    failure.failed = true;
    if (!database) {
        failure.message = "no connection to the database";
    } else if (!platform::singleStatement(toUtf8(sql))) {
        // A unit's expression is SQL of the view's author, run on the connection that writes:
        // a second statement could change data.
        failure.refused = true;
    } else {
        // A session the server ended is made again for this run.
        database->reconnect();
        Query rows = database->fetchQuery(sql, {}, &failure.message);
        if (rows.isValid()) {
            producer_.result_ = rows;
            failure = Failure();
        }
    }
    wxCriticalSectionLocker guard(lock_);
    failure_ = failure;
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
    const wxString sql = generateSelectCommand();
    if (worker_) {
        // Only the newest statement waits; the change to state 2 is told once.
        if (worker_->handOver(sql))
            stateChanged.emit();
        return;
    }
    startWorker(sql);
    stateChanged.emit();
}

bool SqlProducer::startWorker(const wxString& sql) {
    auto worker = std::make_unique<SqlProducerThread>(*this);
    worker->handOver(sql);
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

void SqlProducer::workerStarted() {
    stateChanged.emit();
}

void SqlProducer::workerEnded(bool completed) {
    if (!worker_)
        return;
    // The result is the worker's last act: this wait is short.
    worker_->join();
    const SqlProducerThread::Failure failure = worker_->failure();
    // Handed over after the worker's last look: it gets a run of its own, and the updated
    // signal follows that run.
    const wxString late = worker_->takePendingSql();
    worker_.reset();
    if (completed && !late.empty() && startWorker(late))
        return;
    if (completed && failure.failed)
        wxLogError("%s\n%s", _("Cannot read the data of the view."),
                   failure.refused ? _("The statement of the view holds more than one statement.")
                                   : failure.message);
    stateChanged.emit();
    if (completed)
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
