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
    bool handOver(const wxString& sql);
    // Under the worker lock: whether a statement waits after the one the worker took first.
    bool hasFurtherSql() const;
    // Under the worker lock: the waiting statement, taken.
    wxString takePendingSql();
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

private:
    // The worker's loop; true when it ran every statement handed over, false when it was asked
    // to stop.
    bool run(const platform::dispatch::ToMain& main);
    bool stopAsked() const { return stop_; }
    // Runs the producer's current statement, handing its rows over from the first chunk on, or
    // keeps the reason it failed.
    void runStatement(Database* database, const wxString& sql,
                      const platform::dispatch::ToMain& main);

    SqlProducer& producer_;

    // The worker lock: guards what stands below it.
    mutable wxCriticalSection lock_;
    wxString pendingSql_;
    // The worker has taken its first statement: one waiting now is a further one.
    bool started_ = false;
    Failure failure_;
    std::thread::id runner_;
    Database* connection_ = nullptr;

    std::atomic<bool> stop_ = false;
    std::atomic<bool> cancelRead_ = false;
    std::atomic<unsigned> run_ = 0;
    // Last: destroyed first, waiting for the worker that uses what stands above.
    platform::dispatch::Task<bool> task_;
};

} // namespace tavelon::ui
