#pragma once

// The worker of a SqlProducer: runs the statements handed over to it, newest first, on the
// library's one connection, off the user-interface thread, and reports to the producer by steps
// posted back to that thread (platform/dispatch.h). It never calls a listener itself.

#include "platform/dispatch.h"

#include <wx/string.h>
#include <wx/thread.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tavelon::ui {

class Database;
class SqlProducer;

// A statement handed to the worker, with its first rows alone where they come much sooner (a
// sorted statement: platform::SelectText::firstPage); firstPage "" for none.
struct ViewStatement {
    wxString sql;
    wxString firstPage;
    // Changes are found by their stamps: the writers' horizon is asked before the rows are read.
    bool asksHorizon = false;
};

class SqlProducerThread {
public:
    // Made for one run sequence of the producer.
    explicit SqlProducerThread(SqlProducer& producer);
    // Waits for the worker's end; nothing it posted reaches the producer from then on.
    ~SqlProducerThread() = default;

    // Starts the worker on a thread of its own; a thread that cannot be had raises
    // std::system_error.
    void start();

    // Under the worker lock: stores the statement for the next run, replacing one still
    // waiting; true when it is a further statement where none waited (the state becomes 2).
    bool handOver(const ViewStatement& statement);
    // Under the worker lock: whether a statement waits after the one the worker took first.
    bool hasFurtherSql() const;
    // Under the worker lock: the waiting statement, taken.
    ViewStatement takePending();
    // Under the worker lock: the statement of the current or last run.
    wxString currentSql() const;

    // How the last run of the sequence ended; read once the thread has ended. failed: no
    // rows came, refused telling that the statement held more than one, else message is the
    // server's; broken: rows came, then the read failed with message; cancelled: the user
    // stopped the read.
    struct Failure {
        bool failed = false;
        bool refused = false;
        bool broken = false;
        bool cancelled = false;
        wxString message;
    };
    Failure failure() const;

    // Asks the worker to stop: the rest of its loop is skipped after the step under way.
    void stop() { stop_ = true; }
    // Stops the current statement's read after the chunk under way, keeping its rows; one
    // still running on the server is cancelled there.
    void cancelRead();
    // The number of the statement run now, counted from 1; its steps carry it.
    unsigned currentRun() const { return run_; }
    // Waits at most this long for the worker's end.
    bool waitEnded(std::chrono::milliseconds patience);
    // Waits for the worker's end.
    void join();
    // The worker's thread while it runs (for cancelling its statement); none before.
    std::thread::id runner() const;
    // The connection it runs on, for cancelling its statement; null before the first run.
    Database* connection() const;
    // Under the worker lock: the writers' horizon asked before the current run's rows
    // (platform::writersHorizonExpression); "" when not asked or unknown.
    std::string horizon() const;

private:
    // The worker's loop; true when it ran every statement handed over, false when it was asked
    // to stop.
    bool run(const platform::dispatch::ToMain& main);
    bool stopAsked() const { return stop_; }
    // Runs the producer's current statement, handing its rows over from the first chunk on, or
    // keeps the reason it failed. A first page, when there is one, is read and handed over
    // first; the statement's own first rows then replace it.
    void runStatement(Database* database, const ViewStatement& statement,
                      const platform::dispatch::ToMain& main);
    // The rows of a statement that may run: the page, then the whole statement.
    void readRows(Database& database, const ViewStatement& statement,
                  const platform::dispatch::ToMain& main, Failure& failure);
    // Reads the statement's first page and hands it over, where the server's plan shows its
    // first row waiting for most of its work (platform/query_plan.h); true when the run is over
    // with it (the page was the whole result, or the read was stopped), with how it ended in
    // failure; false when the whole statement is to be read.
    bool readFirstPage(Database& database, const ViewStatement& statement, unsigned number,
                       const platform::dispatch::ToMain& main, Failure& failure, bool& shown);

    SqlProducer& producer_;

    // The worker lock: guards what stands below it.
    mutable wxCriticalSection lock_;
    ViewStatement pending_;
    // The worker has taken its first statement: one waiting now is a further one.
    bool started_ = false;
    Failure failure_;
    std::thread::id runner_;
    Database* connection_ = nullptr;
    std::string horizon_;

    std::atomic<bool> stop_ = false;
    std::atomic<bool> cancelRead_ = false;
    std::atomic<unsigned> run_ = 0;
    // Last: destroyed first, waiting for the worker that uses what stands above.
    platform::dispatch::Task<bool> task_;
};

} // namespace tavelon::ui
