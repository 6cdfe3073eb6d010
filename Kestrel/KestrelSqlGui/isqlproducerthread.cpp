#include "isqlproducerthread.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "Kestrel/KestrelBase/tstrings.h"
#include "Kestrel/KestrelBase/uidispatcher.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "platform/logged_statement.h"
#include "platform/query_plan.h"
#include "platform/read_progress.h"
#include "platform/row_refresh.h"
#include "platform/sql_text.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <system_error>
#include <utility>

namespace tavelon::kestrel {

namespace {

const char* const kReadFailed = "Nie udało się odczytać danych widoku.";
const char* const kNotOneStatement = "Polecenie widoku zawiera więcej niż jedną instrukcję SQL.";
// Float fields show thousands and two decimals.
const char* const kFloatFormat = ",0.00";
const char* const kReadBroken = "Odczyt danych widoku został przerwany; widoczne są wiersze "
                                "wczytane do tej chwili.";

} // namespace

// What a pass's work reads: set before it starts, never changed after but for stop.
struct ISqlProducerThread::Pass {
    std::string sql;
    // Its first rows alone, shown until the whole statement's rows replace them; "" for none.
    std::string pageSql;
    IDatabase* database = nullptr;
    std::function<void(std::size_t)> chunkSeam;
    // Asked before the rows are read, where changes are found by their stamps: from when on a
    // change not in these rows may be stamped (platform::writersHorizonExpression).
    bool asksHorizon = false;
    std::string horizon;
    // The read stops after the chunk under way.
    std::atomic<bool> stop{false};
    // The first rows were handed over: a stop needs no cancel on the server.
    std::atomic<bool> attached{false};
};

// What a pass's work gives back once it ends.
struct ISqlProducerThread::Opened {
    std::string failure;
    // What the failure says of the session with the server.
    odbc::SessionFailure session = odbc::SessionFailure::None;
    // The first rows were handed to the user-interface thread.
    bool handedOver = false;
    bool stopped = false;
};

ISqlProducerThread::ISqlProducerThread(ISqlProducer& producer, IUiDispatcher& dispatcher)
    : producer_(&producer)
    , dispatcher_(dispatcher) {}

ISqlProducerThread::~ISqlProducerThread() {
    joinPass();
}

void ISqlProducerThread::resume() {
    if (resumed_)
        return;
    resumed_ = true;
    dispatcher_.post([run = weak_from_this()] {
        if (auto self = run.lock())
            self->beginPass();
    });
}

void ISqlProducerThread::detach() {
    producer_ = nullptr;
    joinPass();
}

void ISqlProducerThread::cancelRead() {
    if (!pass_ || !opening_.valid())
        return;
    pass_->stop = true;
    // A statement still being opened holds no rows yet: the server stops it.
    if (!pass_->attached)
        pass_->database->CancelRunningStatement();
}

void ISqlProducerThread::joinPass() {
    if (!opening_.valid())
        return;
    pass_->stop = true;
    // A cancel that reaches the driver before the statement is sent does nothing: ask until the
    // work is through.
    do
        pass_->database->CancelRunningStatement();
    while (!opening_.waitFor(std::chrono::milliseconds(20)));
    opening_.reset();
    KESTREL_LOG("The statement being opened was abandoned: " +
                platform::statementForLog(pass_->sql));
    pass_.reset();
    reading_ = nullptr;
}

bool ISqlProducerThread::readFirstPage(Pass& pass, const platform::dispatch::ToMain& main,
                                       const std::weak_ptr<ISqlProducerThread>& run,
                                       Opened& opened) {
    auto query = std::make_shared<std::unique_ptr<TmQuery>>(std::make_unique<TmQuery>());
    try {
        const ISqlUnifier* dialect = pass.database->sqlUnifier();
        if (!dialect || dialect->dialect() != ISqlUnifier::PostgreSql)
            return false;
        {
            TmChunkReader plan(*pass.database, platform::cursorPlanStatement(pass.sql));
            const odbc::ResultSet first = plan.next(1);
            if (first.empty() ||
                !platform::firstRowWaitsForMostOfTheWork(first.at(0, 0).toString()))
                return false;
        }
        if (pass.stop) {
            opened.stopped = true;
            return true;
        }
        KESTREL_LOG("Opening the first rows " + platform::statementForLog(pass.pageSql));
        // Bounded by its LIMIT: read whole, without a cursor, the server may sort it in
        // parallel.
        TmChunkReader reader(*pass.database, pass.pageSql, TmChunkReader::Read::Whole);
        (*query)->setSQL(pass.sql);
        (*query)->setRows(reader.next(platform::kFirstReadRows));
    } catch (const std::exception& e) {
        if (pass.stop) {
            opened.stopped = true;
            return true;
        }
        // A session the server ended has had its one more try on a new one: the whole
        // statement would be a third.
        if (!pass.database->Connected()) {
            opened.failure = e.what();
            opened.session = sessionFailureOf(e);
            return true;
        }
        // The whole statement is read as ever; what failed here fails there too, and is said.
        KESTREL_LOG(std::string("The first rows alone could not be read: ") + e.what());
        return false;
    }
    if (pass.stop) {
        opened.stopped = true;
        return true;
    }
    const auto rows = static_cast<std::size_t>((*query)->RecordCount());
    opened.handedOver = true;
    main.post([run, query] {
        if (auto self = run.lock())
            self->firstRows(std::move(*query));
    });
    if (pass.chunkSeam)
        pass.chunkSeam(rows);
    // Fewer rows than the page holds are the whole result.
    const bool whole = rows < platform::kFirstReadRows;
    // Stopped with the page shown: the whole statement is not begun.
    opened.stopped = !whole && pass.stop;
    return whole || pass.stop;
}

ISqlProducerThread::Opened
ISqlProducerThread::readStatement(const std::shared_ptr<Pass>& pass,
                                  const platform::dispatch::ToMain& main,
                                  const std::weak_ptr<ISqlProducerThread>& run) {
    Opened opened;
    try {
        if (pass->asksHorizon) {
            try {
                TmChunkReader reader(*pass->database,
                                     "SELECT " + platform::writersHorizonExpression(),
                                     TmChunkReader::Read::Whole);
                const odbc::ResultSet state = reader.next(1);
                if (!state.empty() && !state.isNull(0, 0))
                    pass->horizon = state.at(0, 0).toString();
            } catch (const std::exception& e) {
                // Without it a change is found within the slack of the read only.
                if (!pass->database->Connected())
                    throw;
                KESTREL_LOG(std::string("The writers' horizon could not be read: ") + e.what());
            }
        }
        if (!pass->pageSql.empty() && readFirstPage(*pass, main, run, opened))
            return opened;
        KESTREL_LOG("Opening query " + platform::statementForLog(pass->sql));
        TmChunkReader reader(*pass->database, pass->sql);
        if (pass->stop) {
            opened.stopped = true;
            return opened;
        }
        // A screenful first, shown at once; then larger chunks, each a short step for the
        // user-interface thread.
        auto query = std::make_shared<std::unique_ptr<TmQuery>>(std::make_unique<TmQuery>());
        (*query)->setSQL(pass->sql);
        (*query)->setRows(reader.next(platform::kFirstReadRows));
        opened.handedOver = true;
        pass->attached = true;
        main.post([run, query] {
            if (auto self = run.lock())
                self->firstRows(std::move(*query));
        });
        if (pass->chunkSeam)
            pass->chunkSeam(reader.rowsRead());
        while (!reader.done() && !pass->stop) {
            auto rows = std::make_shared<odbc::ResultSet>(reader.next(platform::kReadChunkRows));
            if (rows->rowCount() > 0)
                main.post([run, rows] {
                    if (auto self = run.lock())
                        self->moreRows(*rows);
                });
            if (pass->chunkSeam)
                pass->chunkSeam(reader.rowsRead());
        }
        opened.stopped = !reader.done();
    } catch (const std::exception& e) {
        // A stop asked of the server ends the statement with an error of its own.
        if (pass->stop) {
            opened.stopped = true;
        } else {
            opened.failure = e.what();
            opened.session = sessionFailureOf(e);
        }
    } catch (...) {
        opened.failure = "unknown error";
    }
    return opened;
}

void ISqlProducerThread::beginPass() {
    ISqlProducer* producer = producer_;
    if (!producer)
        return;
    // Take the newest statement, on a connection made on this thread.
    std::string failure;
    odbc::SessionFailure session = odbc::SessionFailure::None;
    IDatabase* database = producer->privateConnection(failure, session);
    producer->currentSql_ = FPendingSql;
    FPendingSql.clear();
    std::string pageSql = std::exchange(FPendingPageSql, {});
    if (!database) {
        failed(failure, session);
        return;
    }
    // A unit's expression is SQL of the view's author: a second statement could leave the
    // read-only transaction and write.
    if (!platform::singleStatement(producer->CurrentSql())) {
        KESTREL_LOG("Refused, more than one statement: " +
                    platform::statementForLog(producer->CurrentSql()));
        failed(kNotOneStatement);
        return;
    }
    emitSignal(__FILE__, __LINE__, this, "started", started);
    if (!producer_)
        return;
    auto pass = std::make_shared<Pass>();
    pass->sql = producer->CurrentSql();
    pass->pageSql = std::move(pageSql);
    pass->database = database;
    pass->chunkSeam = producer->chunkSeam_;
    const ISqlUnifier* dialect = database->sqlUnifier();
    pass->asksHorizon =
        !producer->stampDate_.empty() && dialect && dialect->dialect() == ISqlUnifier::PostgreSql;
    pass_ = pass;
    reading_ = nullptr;
    try {
        // Only the reading runs off this thread; the run is locked on this thread only, so it
        // never ends on the other.
        opening_ = platform::dispatch::async(
                       [pass, run = weak_from_this()](const platform::dispatch::ToMain& main) {
                           return readStatement(pass, main, run);
                       },
                       dispatcher_)
                       .then_on_main(
                           [run = weak_from_this()](Opened opened) {
                               if (auto self = run.lock())
                                   self->passDone(std::move(opened));
                           },
                           // The reading keeps its own failures; anything else it let out ends
                           // the pass as a failed read, said the way the view says those.
                           [run = weak_from_this()](std::exception_ptr error) {
                               Opened opened;
                               opened.failure = "unknown error";
                               try {
                                   std::rethrow_exception(error);
                               } catch (const std::exception& e) {
                                   opened.failure = e.what();
                                   opened.session = sessionFailureOf(e);
                               } catch (...) {
                               }
                               if (auto self = run.lock())
                                   self->passDone(std::move(opened));
                           });
    } catch (const std::system_error& e) {
        pass_.reset();
        failed(e.what());
    }
}

void ISqlProducerThread::firstRows(std::unique_ptr<TmQuery> query) {
    if (!producer_ || !pass_)
        return;
    if (!FPendingSql.empty()) {
        // Only the newest statement's result is shown: this one goes at once, and its read
        // stops.
        KESTREL_LOG("A newer statement waits: the result of " +
                    platform::statementForLog(pass_->sql) + " is dropped");
        pass_->stop = true;
        return;
    }
    TmQuery* shown = query.get();
    const std::size_t rows = static_cast<std::size_t>(query->RecordCount());
    producer_->horizon_ = pass_->horizon;
    producer_->measured_ = pass_->horizon;
    // A first page shown before is freed as these rows replace it.
    const TmQuery* page = std::exchange(reading_, nullptr);
    connectDataSource(std::move(query), page);
    if (!producer_ || !pass_)
        return;
    reading_ = shown;
    progress(TReadProgress::Reading, rows);
}

void ISqlProducerThread::moreRows(const odbc::ResultSet& rows) {
    ISqlProducer* producer = producer_;
    if (!producer || !pass_ || !reading_ || !FPendingSql.empty())
        return;
    // Someone else put a data set of their own there: this read has nothing to grow.
    if (!producer->DataSource() || producer->DataSource()->DataSet() != reading_) {
        reading_ = nullptr;
        pass_->stop = true;
        return;
    }
    const int from = reading_->RecordCount();
    // The user moved meanwhile: the row they were on before is looked for no more.
    locating_ = locating_ && reading_->RecNo() <= 0 && producer->TableDef();
    reading_->appendRows(rows);
    if (locating_ && producer->TableDef()->locateFrom(*reading_, ident_, from))
        locating_ = false;
    progress(TReadProgress::Reading, static_cast<std::size_t>(reading_->RecordCount()));
}

void ISqlProducerThread::progress(TReadProgress::Phase phase, std::size_t rows) {
    ISqlProducer* producer = producer_;
    producer->progress_ = {phase, rows};
    emitSignal(__FILE__, __LINE__, this, "FProducer->OnRowsRead", producer->OnRowsRead);
}

void ISqlProducerThread::passDone(Opened opened) {
    opening_.reset();
    const std::shared_ptr<Pass> pass = std::move(pass_);
    TmQuery* shown = std::exchange(reading_, nullptr);
    if (!producer_ || !pass)
        return;
    FSqlPending = !FPendingSql.empty();
    if (shown) {
        shown->rowsComplete();
        const auto rows = static_cast<std::size_t>(shown->RecordCount());
        if (!opened.failure.empty()) {
            KESTREL_LOG("The view's rows could not all be read: " + opened.failure);
            producer_->dropLostConnection();
        }
        progress(!opened.failure.empty() ? TReadProgress::Broken
                 : opened.stopped        ? TReadProgress::Cancelled
                                         : TReadProgress::Complete,
                 rows);
        if (!producer_)
            return;
        if (FSqlPending) {
            beginPass();
            return;
        }
        finish(completed, "completed");
        if (!opened.failure.empty()) {
            // Said once, after the run is over; the rows read stay.
            const IDatabase* global = IDatabase::global();
            const std::string away = serverAwayText(opened.session, opened.failure,
                                                    global ? global->DataBaseName() : "");
            showInfoBox(std::string(kReadBroken) + "\n" + (away.empty() ? opened.failure : away));
        }
        return;
    }
    if (FSqlPending) {
        // Only the newest statement's result is shown: this one's read was stopped, or its
        // first rows went unseen.
        if (!opened.handedOver)
            KESTREL_LOG("A newer statement waits: the result of " +
                        platform::statementForLog(pass->sql) + " is dropped");
        beginPass();
        return;
    }
    if (opened.stopped && opened.failure.empty()) {
        // Stopped before any row came: what was shown stays.
        if (TDataSet* old = producer_->DataSource() ? producer_->DataSource()->DataSet() : nullptr)
            progress(TReadProgress::Cancelled,
                     old->Active() ? static_cast<std::size_t>(old->RecordCount()) : 0);
        if (!producer_)
            return;
        finish(terminated, "terminated");
        return;
    }
    failed(opened.failure, opened.session);
}

void ISqlProducerThread::connectDataSource(std::unique_ptr<TmQuery> query, const TmQuery* page) {
    ISqlProducer* producer = producer_;
    emitSignal(__FILE__, __LINE__, this, "FProducer->BeforeConnectDataSource",
               producer->BeforeConnectDataSource);
    if (!producer_)
        return;
    if (TDataSource* source = producer->DataSource()) {
        TDataSet* old = source->DataSet();
        // The new rows stand on the row the user was on, or on the first; a row not among the
        // first rows is looked for in the later ones while the user stays on the first.
        // Over a first page the user has not moved in, the row looked for is still the one
        // from before the page.
        const bool stillLooking = locating_ && old && old == page && old->RecNo() <= 0;
        locating_ = false;
        if (producer->standOn_.Count() > 0 && producer->TableDef()) {
            // A row asked for (one just added) rather than the one the user was on.
            ident_ = std::exchange(producer->standOn_, TStringList());
            locating_ = !producer->TableDef()->locateFrom(*query, ident_, 0);
        } else if (old && old->Active() && !old->IsEmpty() && producer->TableDef()) {
            if (!stillLooking)
                producer->TableDef()->getIdent(old, &ident_);
            locating_ = ident_.Count() > 0 && !producer->TableDef()->locateFrom(*query, ident_, 0);
        }
        for (int i = 0; i < query->FieldCount(); ++i)
            if (query->Fields(i).DataType() == ftFloat)
                query->Fields(i).setDisplayFormat(kFloatFormat);
        TmQuery* fresh = query.release();
        source->InsertComponent(fresh);
        // Only a result that the data source owns is freed here; one put there by someone
        // else stays theirs.
        TmQuery* superseded = dynamic_cast<TmQuery*>(old);
        if (superseded && superseded->Owner() != source)
            superseded = nullptr;
        source->setDataSet(fresh);
        if (superseded)
            release(*superseded);
        delete superseded;
    } else {
        KESTREL_LOG("No data source: the result of " +
                    platform::statementForLog(producer->CurrentSql()) + " is dropped");
    }
    if (!producer_)
        return;
    emitSignal(__FILE__, __LINE__, this, "FProducer->AfterConnectDataSource",
               producer->AfterConnectDataSource);
}

void ISqlProducerThread::release(TmQuery& superseded) {
    if (superseded.IsEmpty())
        return;
    auto free = [rows = superseded.takeResult(), seam = producer_->releaseSeam_]() mutable {
        const std::size_t count = rows.rowCount();
        rows = odbc::ResultSet();
        if (seam)
            seam(count);
    };
    try {
        // The one before has long ended: this waits only when results come in quick turns.
        releasing_ =
            platform::dispatch::async(std::move(free), dispatcher_)
                .then_on_main([] {},
                              [](std::exception_ptr error) {
                                  try {
                                      std::rethrow_exception(error);
                                  } catch (const std::exception& e) {
                                      KESTREL_LOG(
                                          std::string("Freeing the rows of a result failed: ") +
                                          e.what());
                                  } catch (...) {
                                      KESTREL_LOG("Freeing the rows of a result failed");
                                  }
                              });
    } catch (const std::system_error&) {
        // No thread to be had: the rows are freed here, as they go with the work.
    }
}

void ISqlProducerThread::failed(const std::string& message, odbc::SessionFailure session) {
    ISqlProducer* producer = producer_;
    KESTREL_LOG("The view's rows could not be read: " + message);
    producer->dropLostConnection();
    if (!FPendingSql.empty()) {
        // A newer statement waits: its result is what the user will see.
        beginPass();
        return;
    }
    finish(terminated, "terminated");
    // The run is over before the user is told: the lights are off while the box is shown.
    // A server that went away is said as such, the driver's text below.
    const IDatabase* global = IDatabase::global();
    const std::string away = serverAwayText(session, message, global ? global->DataBaseName() : "");
    showInfoBox(std::string(kReadFailed) + "\n" + (away.empty() ? message : away));
}

void ISqlProducerThread::finish(signal& which, const char* name) {
    emitSignal(__FILE__, __LINE__, this, name, which);
}

} // namespace tavelon::kestrel
