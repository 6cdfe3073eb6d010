#pragma once

// One balance report's run, from the click to the page handed to the report window: the one
// progress window it shows throughout, opened before its first statement, and the waits for
// its statements and its page file, which run off the window thread while the window answers
// "Anuluj"; a cancel reaches the statement running on the server.

#include "main/register/dialog_library.h"
#include "platform/dispatch.h"
#include "platform/odbc/connection.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

namespace tavelon::accounting {

// Raised where the user cancelled the report (or the program was asked to end): nothing is
// shown and nothing is said.
class ReportStopped : public std::exception {
public:
    const char* what() const noexcept override { return "the report was cancelled"; }
};

class ReportRun {
public:
    // Steps of the bar over a section's rows; the bar never reaches the last one before the
    // run's end, where the window would hide itself.
    static constexpr int kBarSteps = 1000;
    // How often a wait asks the window for its cancel.
    static constexpr std::chrono::milliseconds kWaitStep{20};

    // Shows the window at once. canceller reaches the statements the report runs.
    ReportRun(const assets::DialogLibraryFunctions& library, odbc::RunningCanceller canceller);
    ~ReportRun();
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    // A section begins: its title named, its rows not yet counted.
    void section(const std::string& title);
    // The section's rows, once counted.
    void counted(int count);
    // The row made now, counted from 1; false once the user cancelled.
    bool row(int number);
    bool stopped() const { return stopped_; }

    // Runs work(stop) on a thread of its own while the window answers here; stop is set when
    // the user cancels, and the statement the work runs then is cancelled: the work should end
    // its loops when stop is set. Returns the work's result or raises its exception; raises
    // ReportStopped, once the work has ended, when the user cancelled meanwhile or before.
    template <class Work>
    auto wait(Work work) -> std::invoke_result_t<Work&, const std::atomic<bool>&> {
        using Result = std::invoke_result_t<Work&, const std::atomic<bool>&>;
        if (stopped_ || !ask())
            throw ReportStopped();
        std::atomic<bool> stop{false};
        // The task is waited for before work goes, whatever happens here.
        std::optional<platform::dispatch::Task<Result>> started;
        try {
            started.emplace(
                platform::dispatch::async([&stop, &work]() -> Result { return work(stop); }));
        } catch (const std::system_error&) {
            // No thread to be had: the work runs here, the window waiting.
            return work(stop);
        }
        platform::dispatch::Task<Result>& task = *started;
        while (!task.waitFor(kWaitStep)) {
            // A step after the stop the work has not ended by itself (it ends its loops
            // between blocks of rows): its statement is cancelled, again at every step, as the
            // work may have begun another since the last one.
            if (stop)
                cancelStatement();
            else if (!stopped_ && !ask())
                stop = true;
        }
        if (stop) {
            try {
                task.get();
            } catch (...) {
                // What the cancel made the work fail with is the cancel itself.
            }
            throw ReportStopped();
        }
        return task.get();
    }

private:
    // Asks the window for its cancel at the pace of every progress window; false once
    // cancelled, and the window is then gone at once: the user sees the stop while the work's
    // last block of rows is still on its way, and what it brings is dropped.
    bool ask();
    bool stopWhen(bool answered);
    // Asks the server to cancel the statement running now, from a thread of its own: the
    // server answers a cancel only once it has started a process for it, which the window
    // thread would wait for. One request at a time; the run's end waits for the last, so that
    // it never reaches a later statement of the connection.
    void cancelStatement();
    std::string message() const;

    std::optional<assets::ScopedProgressDialog> progress_;
    odbc::RunningCanceller canceller_;
    // Waited for when the run goes.
    platform::dispatch::Task<void> cancelling_;
    std::string title_;
    int count_ = -1;
    int row_ = 0;
    long position_ = 0;
    bool stopped_ = false;
};

} // namespace tavelon::accounting
