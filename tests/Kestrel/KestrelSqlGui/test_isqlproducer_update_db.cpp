// The producer's update cycle against the real server, over the small asset register of
// grid_fixture.sql: the statement opened off the user-interface thread, the result attached
// where the user was, newer statements winning over older ones, failures that keep what is
// shown, the private read-only connection, and a producer destroyed while a statement runs.
//
// Run once under ThreadSanitizer, in a build folder of its own (scripts/test reuses a folder
// that is configured already):
//   cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
//         -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread
//         -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
//   TAVELON_BUILD_DIR=$PWD/build-tsan scripts/test
// The unit and db labels must pass; a sanitizer report fails its test.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "platform/prompter.h"
#include "tavelon/test/eventually.h"
#include "tavelon/test/queue_dispatcher.h"
#include "tavelon/test/test_paths.h"
#include "tests/Kestrel/KestrelBase/log_text.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "update_recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::test;
using namespace std::chrono_literals;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
using tavelon::test::LogMark;

namespace {

using Events = std::vector<std::string>;
using Ids = std::vector<std::string>;

const char* const kReadFailed = "Nie udało się odczytać danych widoku.\n";
// Holds the statement in the server for a minute, on row 1 only.
const char* const kSleepFilter = "\"ID\" = (SELECT 1 FROM pg_sleep(60))";
// A sleeping statement's session, in this test's database only: other tests share the server.
// Only while it sleeps: the plan asked for before it names the sleep too, and ending that
// session instead would leave the statement to run whole on the next one.
const char* const kOurSleep = "datname = current_database() AND pid <> pg_backend_pid() AND "
                              "wait_event = 'PgSleep'";

class ProducerUpdateTest : public tavelon::test::ProgramDatabaseTest {
protected:
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        // Tests change the rows and the table itself: each starts from the fixture.
        db().execute("DROP TABLE IF EXISTS \"Przedmioty\", \"_PrzedmiotyD\", \"Kategorie\", "
                     "\"Zapisy\"");
        db().execute("DROP FUNCTION IF EXISTS zapisz()");
        loadScript(tavelon::test::sourcePath("tests/Kestrel/KestrelSqlGui/grid_fixture.sql"));
        definition_ = std::make_unique<ITableDefinition>(nullptr);
        definition_->setTableName("Przedmioty");
        producer_ = std::make_unique<ISqlProducer>();
        producer_->setTableDef(definition_.get());
        producer_->Units().Clear();
        column("ID").SortType = sortAscending;
        column("Nazwa");
        column("Wartosc Poczatkowa");
        producer_->setDataSource(&source_);
        producer_->setDispatcher(&queue_);
        recorder_ = std::make_unique<UpdateRecorder>(*producer_, source_);
    }
    void TearDown() override {
        {
            Watchdog dog(60s, "destroying the producer");
            producer_.reset();
        }
        recorder_.reset();
        definition_.reset();
        ProgramDatabaseTest::TearDown();
    }

    TSqlUnitDef& column(const std::string& name) {
        TSqlUnitDef* unit = producer_->addColFromTableDef(name, name);
        if (!unit)
            throw std::runtime_error("no column " + name);
        return *unit;
    }
    void removeUnit(const std::string& name) { delete findByAlias(producer_->Units(), name); }

    // Runs the user-interface steps until the run is over.
    void finishRun() {
        ASSERT_TRUE(queue_.pumpUntil([&] { return producer_->state() == 0; }, 30s))
            << "the run did not end";
    }
    // Runs them until the statement is being opened on the producer's thread.
    void untilOpening() {
        ASSERT_TRUE(queue_.pumpUntil([&] { return producer_->state() == 1; }, 30s));
    }

    TDataSet& shown() {
        if (!source_.DataSet())
            throw std::runtime_error("no rows are shown");
        return *source_.DataSet();
    }
    Ids ids() {
        Ids out;
        TDataSet& rows = shown();
        const int current = rows.RecNo();
        for (rows.First(); !rows.Eof(); rows.Next())
            out.push_back(rows.FieldByName("ID").AsString());
        rows.First();
        for (int i = 0; i < current; ++i)
            rows.Next();
        return out;
    }
    void goToId(const std::string& id) {
        TDataSet& rows = shown();
        for (rows.First(); !rows.Eof(); rows.Next())
            if (rows.FieldByName("ID").AsString() == id)
                return;
        FAIL() << "no row " << id;
    }

    std::string scalar(const std::string& sql) { return db().query(sql).at(0, 0).toString(); }
    // Client connections to this test's database: the server's own workers (autovacuum) visit
    // it too, whenever they like.
    int connections() {
        return std::stoi(scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                "current_database() AND backend_type = 'client backend'"));
    }
    int sleeping() {
        return std::stoi(scalar(std::string("SELECT count(*) FROM pg_stat_activity WHERE ") +
                                kOurSleep + " AND state = 'active'"));
    }
    // Waits (polling the server) until the condition holds; false after the time.
    template <class F>
    bool serverShows(F condition, std::chrono::seconds limit = 20s) {
        return tavelon::test::eventually(condition, limit);
    }

    QueueDispatcher queue_;
    TDataSource source_;
    std::unique_ptr<ITableDefinition> definition_;
    std::unique_ptr<ISqlProducer> producer_;
    std::unique_ptr<UpdateRecorder> recorder_;
};

TEST_F(ProducerUpdateTest, AnUpdateGoesFromWaitingToRunningToDoneAndAttachesItsRows) {
    LogMark log;
    producer_->Update();
    EXPECT_EQ(producer_->state(), 2);
    finishRun();
    EXPECT_EQ(recorder_->states, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(recorder_->events, (Events{"BeforeUpdate", "OnChangeState 2", "OnChangeState 1",
                                         "BeforeConnectDataSource", "OnDataSetChange",
                                         "AfterConnectDataSource", "OnChangeState 0"}));
    for (const char* line :
         {"ISqlProducer::Update()", "Emitting signal ISqlProducer::BeforeUpdate",
          "Emitting signal ISqlProducerThread::started",
          "Emitting signal ISqlProducerThread::FProducer->BeforeConnectDataSource",
          "Finished emitting signal ISqlProducerThread::FProducer->AfterConnectDataSource",
          "Emitting signal ISqlProducerThread::completed"})
        EXPECT_TRUE(log.saw(line)) << line;

    EXPECT_EQ(ids(), (Ids{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(shown().RecNo(), 0);
    // The data source owns its rows; they need no connection.
    EXPECT_EQ(shown().Owner(), &source_);
    // Amounts show thousands and two decimals; whole numbers stay as they are.
    EXPECT_EQ(shown().FieldByName("ID").DisplayFormat(), "");
    EXPECT_EQ(shown().FieldByName("Wartosc Poczatkowa").DisplayFormat(), ",0.00");
    goToId("9");
    EXPECT_EQ(shown().FieldByName("Wartosc Poczatkowa").DisplayText(), "123\u00a0456\u00a0789,00");

    // Waiting for the next run returns once its rows are attached; the old rows go at once.
    const TDataSet* first = source_.DataSet();
    producer_->AdditionalFilter = "\"ID\" <= 4";
    producer_->Update();
    {
        Watchdog dog(60s, "waiting for the run");
        EXPECT_TRUE(queue_.pumpUntil([&] { return producer_->state() == 0; }, 60s));
    }
    EXPECT_NE(source_.DataSet(), first);
    EXPECT_EQ(source_.ComponentCount(), 1);
    EXPECT_EQ(ids(), (Ids{"1", "2", "3", "4"}));
}

TEST_F(ProducerUpdateTest, NestedHoldsRunOneStatementAtTheLastEnable) {
    LogMark log;
    producer_->disableUpdating();
    producer_->disableUpdating();
    producer_->Update();
    producer_->Update();
    producer_->enableUpdating();
    EXPECT_EQ(queue_.pendingSteps(), 0u);
    producer_->enableUpdating();
    finishRun();
    EXPECT_EQ(log.countStarting("Opening query "), 1);
    EXPECT_EQ(recorder_->count("BeforeUpdate"), 2);
    EXPECT_EQ(recorder_->count("AfterConnectDataSource"), 1);
    EXPECT_EQ(ids().size(), 9u);
}

TEST_F(ProducerUpdateTest, UpdatesDuringASlowStatementAttachOnlyTheNewest) {
    LogMark log;
    // The first statement waits on a lock this test holds, so that the next two updates surely
    // come while it runs (a timed sleep could end first, or not yet have begun, on a slow
    // machine).
    db().execute("SELECT pg_advisory_lock(4712)");
    bool held = true;
    const auto release = [&] {
        if (std::exchange(held, false))
            db().execute("SELECT pg_advisory_unlock(4712)");
    };
    const std::unique_ptr<bool, std::function<void(bool*)>> releasedAtEnd(
        &held, [&](bool*) { release(); });
    producer_->AdditionalFilter = "\"ID\" = (SELECT 1 FROM pg_advisory_xact_lock_shared(4712))";
    const std::string first = producer_->generateSelectCommand();
    producer_->Update();
    ASSERT_TRUE(queue_.pumpUntil(
        [&] {
            return scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                          "current_database() AND pid <> pg_backend_pid() AND wait_event_type = "
                          "'Lock' AND wait_event = 'advisory'") == "1";
        },
        30s))
        << "the first statement never ran";
    EXPECT_EQ(producer_->state(), 1);
    producer_->AdditionalFilter = "\"ID\" <= 2";
    const std::string second = producer_->generateSelectCommand();
    producer_->Update();
    EXPECT_EQ(producer_->state(), 2);
    producer_->AdditionalFilter = "\"ID\" <= 3";
    const std::string third = producer_->generateSelectCommand();
    producer_->Update();
    EXPECT_EQ(producer_->state(), 2);
    release();
    finishRun();

    EXPECT_EQ(log.countStarting("Opening query " + first), 1);
    EXPECT_EQ(log.countStarting("Opening query " + second), 0);
    EXPECT_EQ(log.countStarting("Opening query " + third), 1);
    EXPECT_TRUE(log.saw("A newer statement waits: the result of " + first + " is dropped"));
    EXPECT_EQ(recorder_->count("AfterConnectDataSource"), 1);
    EXPECT_EQ(recorder_->states, (std::vector<int>{2, 1, 2, 1, 0}));
    EXPECT_EQ(ids(), (Ids{"1", "2", "3"}));
}

// Posts a second statement from a listener of the first attach, as a grid that reacts to new
// rows by changing the view would.
struct Reposter {
    ISqlProducer* producer = nullptr;
    bool done = false;
    void again() {
        if (done)
            return;
        done = true;
        producer->AdditionalFilter = "\"ID\" <= 2";
        producer->Update();
    }
};

TEST_F(ProducerUpdateTest, AStatementPostedWhileRowsAreAttachedRunsToo) {
    Reposter reposter{producer_.get()};
    producer_->AfterConnectDataSource.connect(&reposter, &Reposter::again);
    producer_->Update();
    finishRun();
    EXPECT_TRUE(reposter.done);
    EXPECT_EQ(recorder_->count("AfterConnectDataSource"), 2);
    EXPECT_EQ(recorder_->states, (std::vector<int>{2, 1, 2, 1, 0}));
    EXPECT_EQ(ids(), (Ids{"1", "2"}));
}

TEST_F(ProducerUpdateTest, NewRowsStandOnTheSameKeyOrOnTheFirstRow) {
    producer_->Update();
    finishRun();
    goToId("5");
    producer_->Update();
    finishRun();
    EXPECT_EQ(shown().RecNo(), 4);
    EXPECT_EQ(shown().FieldByName("ID").AsString(), "5");

    db().execute("DELETE FROM \"Przedmioty\" WHERE \"ID\" = 5");
    producer_->Update();
    finishRun();
    EXPECT_EQ(shown().RecNo(), 0);
    EXPECT_EQ(ids().size(), 8u);

    // Without the key column among the new fields there is nothing to find: the first row.
    goToId("7");
    removeUnit("ID");
    producer_->Update();
    finishRun();
    EXPECT_EQ(shown().FindField("ID"), nullptr);
    EXPECT_EQ(shown().RecNo(), 0);
    EXPECT_EQ(shown().FieldByName("Nazwa").AsString(), "Komputer Dell");
}

TEST_F(ProducerUpdateTest, ARejectedStatementKeepsTheRowsShownAndTellsTheUserOnce) {
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    column("Notatka");
    producer_->Update();
    finishRun();
    const TDataSet* before = source_.DataSet();

    db().execute("ALTER TABLE \"Przedmioty\" DROP COLUMN \"Notatka\"");
    recorder_->clear();
    producer_->Update();
    finishRun();
    EXPECT_EQ(recorder_->events,
              (Events{"BeforeUpdate", "OnChangeState 2", "OnChangeState 1", "OnChangeState 0"}));
    EXPECT_EQ(source_.DataSet(), before);
    EXPECT_EQ(ids().size(), 9u);
    auto calls = prompter.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text.rfind(kReadFailed, 0), 0u) << calls[0].text;
    EXPECT_NE(calls[0].text.find("column \"Notatka\" does not exist"), std::string::npos)
        << calls[0].text;

    // The next good statement is shown as usual.
    removeUnit("Notatka");
    producer_->Update();
    finishRun();
    EXPECT_NE(source_.DataSet(), before);
    EXPECT_EQ(shown().FieldCount(), 3);
    EXPECT_EQ(prompter.calls().size(), 1u);
}

TEST_F(ProducerUpdateTest, ALostConnectionKeepsTheRowsShownAndIsMadeAgain) {
    // The same sleep planned as costly: the first row waits for most of the work, so a first
    // page of the rows is read before the whole statement.
    db().execute("CREATE OR REPLACE FUNCTION pause_long() RETURNS INTEGER LANGUAGE plpgsql "
                 "COST 1000000 AS $$ BEGIN PERFORM pg_sleep(60); RETURN 1; END $$");
    struct Case {
        const char* name;
        const char* filter;
        bool pageFirst;
    };
    for (const Case& c : {Case{"read whole", kSleepFilter, false},
                          Case{"its first page first", "\"ID\" = (SELECT pause_long())", true}}) {
        RecordingPrompter prompter;
        ScopedPrompter scoped(prompter);
        producer_->AdditionalFilter.clear();
        producer_->Update();
        finishRun();
        const TDataSet* before = source_.DataSet();
        const int withOurs = connections();

        LogMark log;
        producer_->AdditionalFilter = c.filter;
        producer_->Update();
        untilOpening();
        // The read runs once more on a new session: the server ends that one too, and no
        // third one is made.
        for (int ended = 0; ended < 2; ++ended) {
            ASSERT_TRUE(serverShows([&] { return sleeping() == 1; })) << c.name;
            db().query(std::string("SELECT pg_terminate_backend(pid, 10000) FROM "
                                   "pg_stat_activity WHERE ") +
                       kOurSleep);
        }
        finishRun();
        EXPECT_EQ(log.countStarting("Opening the first rows") > 0, c.pageFirst) << c.name;
        EXPECT_EQ(source_.DataSet(), before) << c.name;
        EXPECT_EQ(ids().size(), 9u) << c.name;
        auto calls = prompter.calls();
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0].text.rfind(kReadFailed, 0), 0u) << calls[0].text;
        EXPECT_GT(calls[0].text.size(), std::string(kReadFailed).size()) << "no server message";
        // Said in Polish, the driver's words below.
        EXPECT_NE(calls[0].text.find("Utracono połączenie z serwerem bazy danych"),
                  std::string::npos)
            << calls[0].text;
        EXPECT_TRUE(log.saw("The view's connection was lost: a new one is made for the next "
                            "statement"))
            << c.name;

        producer_->AdditionalFilter.clear();
        producer_->Update();
        finishRun();
        EXPECT_NE(source_.DataSet(), before) << c.name;
        EXPECT_EQ(ids().size(), 9u) << c.name;
        EXPECT_EQ(prompter.calls().size(), 1u) << c.name;
        EXPECT_TRUE(serverShows([&] { return connections() == withOurs; }))
            << "the lost connection was not replaced by exactly one: " << c.name;
    }
}

// The first page is read whole, not through a cursor (the server may then sort in parallel):
// a cancel still stops it on the server, and the rows shown before stay.
TEST_F(ProducerUpdateTest, ACancelWhileTheFirstPageRunsStopsItOnTheServer) {
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    db().execute("CREATE OR REPLACE FUNCTION pause_long() RETURNS INTEGER LANGUAGE plpgsql "
                 "COST 1000000 AS $$ BEGIN PERFORM pg_sleep(60); RETURN 1; END $$");
    producer_->Update();
    finishRun();
    const TDataSet* before = source_.DataSet();

    LogMark log;
    producer_->AdditionalFilter = "\"ID\" = (SELECT pause_long())";
    producer_->Update();
    untilOpening();
    ASSERT_TRUE(serverShows([&] {
        return scalar(std::string("SELECT count(*) FROM pg_stat_activity WHERE ") + kOurSleep +
                      " AND state = 'active' AND query LIKE '%FETCH FIRST%'") == "1";
    })) << "the first page did not run";
    EXPECT_EQ(scalar(std::string("SELECT count(*) FROM pg_stat_activity WHERE ") + kOurSleep +
                     " AND query ILIKE '%declare%'"),
              "0")
        << "the first page is read through a cursor";
    producer_->cancelRead();
    finishRun();

    EXPECT_TRUE(serverShows([&] { return sleeping() == 0; })) << "the page still runs";
    EXPECT_EQ(source_.DataSet(), before);
    EXPECT_EQ(ids().size(), 9u);
    EXPECT_EQ(producer_->readProgress().phase, TReadProgress::Cancelled);
    EXPECT_EQ(log.countStarting("Opening query"), 0) << "the whole statement was begun";
    EXPECT_TRUE(prompter.calls().empty());
}

TEST_F(ProducerUpdateTest, TheViewsConnectionOnlyReads) {
    RecordingPrompter prompter;
    ScopedPrompter scoped(prompter);
    db().execute("CREATE TABLE \"Zapisy\" (\"x\" INTEGER)");
    db().execute("CREATE FUNCTION zapisz() RETURNS INTEGER LANGUAGE sql AS "
                 "$$ INSERT INTO \"Zapisy\" VALUES (1) RETURNING \"x\" $$");
    struct Case {
        const char* name;
        const char* expression;
        const char* says;
    };
    const Case cases[] = {
        {"a function that writes", "zapisz()", "read-only transaction"},
        {"a second statement that opens a writing transaction",
         "1 FROM \"Przedmioty\"; COMMIT; BEGIN TRANSACTION READ WRITE; "
         "INSERT INTO \"Zapisy\" VALUES (2); COMMIT; SELECT 1",
         "Polecenie widoku zawiera więcej niż jedną instrukcję SQL."},
    };
    std::size_t told = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        producer_->Units().Clear();
        TSqlUnitDef& unit = *producer_->Units().Add();
        unit.setDisplayName("Zapis");
        unit.Sql = c.expression;
        producer_->Update();
        finishRun();
        EXPECT_EQ(source_.DataSet(), nullptr);
        const auto calls = prompter.calls();
        ASSERT_EQ(calls.size(), ++told);
        EXPECT_NE(calls.back().text.find(c.says), std::string::npos) << calls.back().text;
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM \"Zapisy\""), "0");

    producer_->Units().Clear();
    TSqlUnitDef& mode = *producer_->Units().Add();
    mode.setDisplayName("Tryb");
    mode.Sql = "current_setting('transaction_read_only')";
    producer_->Update();
    finishRun();
    EXPECT_EQ(shown().FieldByName("Tryb").AsString(), "on");
}

TEST_F(ProducerUpdateTest, ManyUpdatesShareOneConnectionKeptForTheNextView) {
    const int before = connections();
    for (int i = 0; i < 200; ++i) {
        producer_->AdditionalFilter = "\"ID\" <= " + std::to_string(i % 9 + 1);
        producer_->Update();
        if (i % 2 == 0)
            finishRun();
    }
    finishRun();
    // The last filter was "ID" <= 2.
    EXPECT_EQ(ids(), (Ids{"1", "2"}));
    EXPECT_EQ(connections(), before + 1);
    {
        Watchdog dog(60s, "destroying the producer");
        producer_.reset();
    }
    // Kept for the next view, which reads on it without connecting anew (a window opened again,
    // such as an asset's history, costs no handshake across the network).
    EXPECT_TRUE(keepsHolding([&] { return connections() == before + 1; }, 500ms));
    ISqlProducer next;
    next.setTableDef(definition_.get());
    next.Units().Clear();
    next.addColFromTableDef("ID", "ID");
    TDataSource shownByNext;
    next.setDataSource(&shownByNext);
    next.setDispatcher(&queue_);
    next.AdditionalFilter = "\"ID\" <= 3";
    next.Update();
    ASSERT_TRUE(queue_.pumpUntil([&] { return next.state() == 0; }, 30s));
    ASSERT_NE(shownByNext.DataSet(), nullptr);
    EXPECT_EQ(shownByNext.DataSet()->RecordCount(), 3);
    EXPECT_EQ(connections(), before + 1);
}

// The kept connections go with the program's own connection.
TEST_F(ProducerUpdateTest, KeptConnectionsCloseWithTheProgramsConnection) {
    const int before = connections();
    producer_->Update();
    finishRun();
    {
        Watchdog dog(60s, "destroying the producer");
        producer_.reset();
    }
    ASSERT_EQ(connections(), before + 1);
    database_.reset();
    EXPECT_TRUE(serverShows([&] { return connections() == before - 1; }));
}

TEST_F(ProducerUpdateTest, DestroyingTheProducerMidStatementCancelsItAndReturnsAtOnce) {
    producer_->Update();
    finishRun();
    const TDataSet* before = source_.DataSet();
    // A sleep that counts itself when it runs to its end: a statement cancelled never does.
    db().execute("DROP SEQUENCE IF EXISTS \"Przespane\"");
    db().execute("CREATE SEQUENCE \"Przespane\"");
    db().execute("CREATE OR REPLACE FUNCTION sleep_to_end(seconds DOUBLE PRECISION) RETURNS "
                 "BOOLEAN LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(seconds); PERFORM "
                 "nextval('\"Przespane\"'); RETURN true; END $$");
    producer_->AdditionalFilter = "\"ID\" = (SELECT 1 WHERE sleep_to_end(60))";
    producer_->Update();
    untilOpening();
    ASSERT_TRUE(serverShows([&] { return sleeping() == 1; }));

    recorder_->clear();
    LogMark log;
    {
        // Against a hang only: a destructor that waited for the statement would wait a minute.
        Watchdog dog(30s, "destroying the producer");
        producer_.reset();
    }
    EXPECT_EQ(recorder_->events, Events{"OnDestroy"});
    // In this order: the start, the signal, the abandoned statement, the end.
    std::vector<std::string> steps;
    for (const std::string& message : log.messages())
        if (message.rfind("ISqlProducer::~", 0) == 0 ||
            message == "Emitting signal ISqlProducer::OnDestroy" ||
            message.rfind("The statement being opened was abandoned", 0) == 0)
            steps.push_back(message.substr(0, 40));
    EXPECT_EQ(steps, (std::vector<std::string>{"ISqlProducer::~ISqlProducer()",
                                               "Emitting signal ISqlProducer::OnDestroy",
                                               "The statement being opened was abandoned",
                                               "ISqlProducer::~ISqlProducer() end"}));
    // Whatever the run had posted finds no producer.
    queue_.processPending(100ms);
    EXPECT_EQ(queue_.pendingSteps(), 0u);
    EXPECT_EQ(recorder_->events, Events{"OnDestroy"});
    // The rows shown stay readable.
    EXPECT_EQ(source_.DataSet(), before);
    EXPECT_EQ(ids().size(), 9u);
    // Cancelled on the server, not left to run: its sleep ends and never comes to its end.
    EXPECT_TRUE(serverShows([&] { return sleeping() == 0; }));
    EXPECT_EQ(scalar("SELECT count(*) FROM \"Przespane\" WHERE is_called"), "0");
}

// Destroys the producer from one of its listeners, as closing a window from a handler does.
struct Closer {
    std::unique_ptr<ISqlProducer>* producer = nullptr;
    std::string when;
    void close(const std::string& event) {
        if (event == when && *producer)
            producer->reset();
    }
    void onState() {
        if (*producer && (*producer)->state() == 1)
            close("running");
    }
    void onAfterConnect() { close("attached"); }
    void onDataSetChange() { close("followers told"); }
};

TEST_F(ProducerUpdateTest, DestroyedByItsOwnListenerTheRunStopsThere) {
    const int before = connections();
    for (const char* when : {"running", "followers told", "attached"}) {
        SCOPED_TRACE(when);
        if (!producer_) {
            producer_ = std::make_unique<ISqlProducer>();
            producer_->setTableDef(definition_.get());
            producer_->setDataSource(&source_);
            producer_->setDispatcher(&queue_);
            recorder_ = std::make_unique<UpdateRecorder>(*producer_, source_);
        }
        Closer closer{&producer_, when};
        producer_->OnChangeState.connect(&closer, &Closer::onState);
        producer_->AfterConnectDataSource.connect(&closer, &Closer::onAfterConnect);
        source_.OnDataSetChange.connect(&closer, &Closer::onDataSetChange);
        producer_->Update();
        ASSERT_TRUE(queue_.pumpUntil([&] { return !producer_; }, 30s));
        queue_.processPending(100ms);
        EXPECT_EQ(queue_.pendingSteps(), 0u);
        EXPECT_EQ(recorder_->events.back(), "OnDestroy");
        source_.OnDataSetChange.disconnect(&closer, &Closer::onDataSetChange);
    }
    EXPECT_TRUE(serverShows([&] { return connections() == before; }));
}

} // namespace
