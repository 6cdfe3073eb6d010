#pragma once

// One run of a producer's update cycle: passes that each take the newest posted statement, open
// it over the producer's private connection off the user-interface thread (platform/
// dispatch.h), and, when nothing newer was posted meanwhile, attach its first rows to the
// producer's data source at once, the old result going as they come, and append the rest as
// they are read. Only the opening and fetching run off that thread; every other step runs on
// it, posted through the producer's dispatcher.

#include "Kestrel/KestrelBase/ilink.h"
#include "Kestrel/KestrelBase/tobject.h"
#include "Kestrel/KestrelBase/tstrings.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "platform/dispatch.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/result_set.h"

#include <memory>
#include <string>

namespace tavelon::kestrel {

class IDatabase;
class ISqlProducer;
class IUiDispatcher;
class TmQuery;

class ISqlProducerThread : public TObject, public std::enable_shared_from_this<ISqlProducerThread> {
public:
    // Made by the producer, owned through a shared pointer.
    ISqlProducerThread(ISqlProducer& producer, IUiDispatcher& dispatcher);
    // Cancels and joins a pass still opening its statement.
    ~ISqlProducerThread() override;

    ISqlProducerThread(const ISqlProducerThread&) = delete;
    ISqlProducerThread& operator=(const ISqlProducerThread&) = delete;

    // The producer; null once it has let go of the run.
    ISqlProducer* producer() const { return producer_; }

    // The newest statement posted and not yet taken by a pass.
    std::string FPendingSql;
    // Its first rows alone, read and shown before it where they come much sooner (a sorted
    // statement); "" when it has no such page.
    std::string FPendingPageSql;
    // Set by the check after a pass: a newer statement was posted while it ran.
    bool FSqlPending = false;

    // A pass began; the run ended without attaching a result (the statement or the connection
    // failed); the run ended after attaching one.
    signal started;
    signal terminated;
    signal completed;

    // Starts the run: its first pass begins on the user-interface thread. Later calls do
    // nothing.
    void resume();
    // The producer goes: no step or signal reaches it from now on. A statement being opened is
    // cancelled (again and again until the server gives up on it) and its thread joined.
    void detach();
    // Stops the read of the current pass after the chunk under way; a statement still being
    // opened is cancelled on the server. Rows attached stay.
    void cancelRead();

private:
    struct Pass;
    struct Opened;

    // The steps, on the user-interface thread.
    void beginPass();
    void firstRows(std::unique_ptr<TmQuery> query);
    void moreRows(const odbc::ResultSet& rows);
    void passDone(Opened opened);
    // page: the pass's first page, shown until these rows replace it; null for none.
    void connectDataSource(std::unique_ptr<TmQuery> query, const TmQuery* page = nullptr);
    // Frees the rows of a result no longer shown off this thread: a million of them take a
    // tenth of a second and more.
    void release(TmQuery& superseded);
    // Sets the producer's progress and tells its listeners.
    void progress(TReadProgress::Phase phase, std::size_t rows);
    // session: what the failure says of the session with the server.
    void failed(const std::string& message,
                odbc::SessionFailure session = odbc::SessionFailure::None);
    void finish(signal& which, const char* name);
    void joinPass();

    // The work, off the user-interface thread.
    // Reads the pass's first page and hands it over as its first rows, where the server's plan
    // shows its first row waiting for most of its work (platform/query_plan.h); true when the
    // pass is over with it (the page was the whole result, or a stop came), false when the whole
    // statement is to be read: a page that fails leaves the reporting to that read.
    static bool readFirstPage(Pass& pass, const platform::dispatch::ToMain& main,
                              const std::weak_ptr<ISqlProducerThread>& run, Opened& opened);
    static Opened readStatement(const std::shared_ptr<Pass>& pass,
                                const platform::dispatch::ToMain& main,
                                const std::weak_ptr<ISqlProducerThread>& run);

    ISqlProducer* producer_;
    IUiDispatcher& dispatcher_;
    bool resumed_ = false;
    std::shared_ptr<Pass> pass_;
    // The result the current pass appends its later rows to; null before its first rows.
    TmQuery* reading_ = nullptr;
    // The key of the row the user was on, looked for in the rows still to come.
    TStringList ident_;
    bool locating_ = false;
    platform::dispatch::Task<Opened> opening_;
    // The rows of the last result replaced, being freed; a later release waits for it, so that
    // at most one old result is held beside the one shown.
    platform::dispatch::Task<void> releasing_;
};

} // namespace tavelon::kestrel
