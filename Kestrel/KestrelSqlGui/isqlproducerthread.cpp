#include "isqlproducerthread.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "Kestrel/KestrelBase/tstrings.h"
#include "Kestrel/KestrelBase/uidispatcher.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "platform/logged_statement.h"
#include "platform/sql_text.h"

#include <chrono>
#include <exception>
#include <system_error>
#include <utility>

namespace tavelon::kestrel {

namespace {

const char* const kReadFailed = "Nie udało się odczytać danych widoku.";
const char* const kNotOneStatement = "Polecenie widoku zawiera więcej niż jedną instrukcję SQL.";
// Float fields show thousands and two decimals.
const char* const kFloatFormat = ",0.00";

} // namespace

// What a pass's work reads: set before it starts, never changed after.
struct ISqlProducerThread::Pass {
    std::string sql;
    IDatabase* database = nullptr;
};

// What a pass's work gives back.
struct ISqlProducerThread::Opened {
    std::unique_ptr<TmQuery> query;
    std::string failure;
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

void ISqlProducerThread::joinPass() {
    if (!opening_.valid())
        return;
    // A cancel that reaches the driver before the statement is sent does nothing: ask until the
    // work is through.
    do
        pass_->database->CancelRunningStatement();
    while (!opening_.waitFor(std::chrono::milliseconds(20)));
    opening_.reset();
    KESTREL_LOG("The statement being opened was abandoned: " +
                platform::statementForLog(pass_->sql));
    pass_.reset();
}

ISqlProducerThread::Opened ISqlProducerThread::openStatement(const Pass& pass) {
    Opened opened;
    try {
        opened.query = pass.database->openQuery(pass.sql, nullptr, &opened.failure);
    } catch (const std::exception& e) {
        opened.failure = e.what();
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
    IDatabase* database = producer->privateConnection(failure);
    producer->currentSql_ = FPendingSql;
    FPendingSql.clear();
    if (!database) {
        failed(failure);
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
    pass->database = database;
    pass_ = pass;
    try {
        // Only the opening runs off this thread; the run is locked on this thread only, so it
        // never ends on the other.
        opening_ = platform::dispatch::async([pass] { return openStatement(*pass); }, dispatcher_)
                       .then_on_main([run = weak_from_this()](Opened opened) {
                           if (auto self = run.lock())
                               self->passDone(std::move(opened));
                       });
    } catch (const std::system_error& e) {
        pass_.reset();
        failed(e.what());
    }
}

void ISqlProducerThread::passDone(Opened opened) {
    opening_.reset();
    const std::shared_ptr<Pass> pass = std::move(pass_);
    if (!producer_ || !pass)
        return;
    std::unique_ptr<TmQuery> query = std::move(opened.query);
    if (!query) {
        failed(opened.failure);
        return;
    }
    FSqlPending = !FPendingSql.empty();
    if (FSqlPending) {
        // Only the newest statement's result is shown: this one goes at once.
        KESTREL_LOG("A newer statement waits: the result of " +
                    platform::statementForLog(pass->sql) + " is dropped");
        query.reset();
        beginPass();
        return;
    }
    connectDataSource(std::move(query));
}

void ISqlProducerThread::connectDataSource(std::unique_ptr<TmQuery> query) {
    ISqlProducer* producer = producer_;
    emitSignal(__FILE__, __LINE__, this, "FProducer->BeforeConnectDataSource",
               producer->BeforeConnectDataSource);
    if (!producer_)
        return;
    if (TDataSource* source = producer->DataSource()) {
        TDataSet* old = source->DataSet();
        // The new rows stand on the row the user was on, or on the first.
        if (old && old->Active() && !old->IsEmpty() && producer->TableDef()) {
            TStringList ident;
            producer->TableDef()->getIdent(old, &ident);
            producer->TableDef()->locate(query.get(), &ident);
        }
        for (int i = 0; i < query->FieldCount(); ++i)
            if (query->Fields(i).DataType() == ftFloat)
                query->Fields(i).setDisplayFormat(kFloatFormat);
        // The rows are whole: the result needs the connection no more.
        query->setDataBase(nullptr);
        TmQuery* fresh = query.release();
        source->InsertComponent(fresh);
        // Only a result that the data source owns is freed here; one put there by someone
        // else stays theirs.
        TmQuery* superseded = dynamic_cast<TmQuery*>(old);
        if (superseded && superseded->Owner() != source)
            superseded = nullptr;
        source->setDataSet(fresh);
        delete superseded;
    } else {
        KESTREL_LOG("No data source: the result of " +
                    platform::statementForLog(producer->CurrentSql()) + " is dropped");
    }
    if (!producer_)
        return;
    emitSignal(__FILE__, __LINE__, this, "FProducer->AfterConnectDataSource",
               producer->AfterConnectDataSource);
    if (!producer_)
        return;
    // A statement posted while the result was attached: it is not lost.
    if (!FPendingSql.empty()) {
        beginPass();
        return;
    }
    finish(completed, "completed");
}

void ISqlProducerThread::failed(const std::string& message) {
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
    const std::string away = serverAwayText(message, global ? global->DataBaseName() : "");
    showInfoBox(std::string(kReadFailed) + "\n" + (away.empty() ? message : away));
}

void ISqlProducerThread::finish(signal& which, const char* name) {
    emitSignal(__FILE__, __LINE__, this, name, which);
}

} // namespace tavelon::kestrel
