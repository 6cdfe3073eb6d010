// A grid view's statement run on the worker thread against the real server, with the event
// loop pumped by the test as the program's own loop would: the signals, their order and the
// state seen in them, coalesced requests, failures, a lost connection, the one connection
// shared with the user-interface thread, and destruction during a run.
//
// Run these under ThreadSanitizer too, as tests/ui/core/test_database_threads_db.cpp says.
#include "platform/odbc/odbc_error.h"
#include "platform/read_progress.h"
#include "tavelon/test/eventually.h"
#include "tavelon/test/log_capture.h"
#include "tavelon/test/toolkit_base.h"
#include "tests/ui/core/description_fixture.h"
#include "ui/core/database.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_ini.h"
#include "ui/core/wx_utf8.h"
#include "ui/grids/sql_producer.h"

#include <wx/app.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tavelon::ui;
using namespace std::chrono_literals;
using tavelon::test::DescriptionTest;
using tavelon::test::LogCapture;
using tavelon::test::utf8;

namespace {

// Handles posted events, as the program's event loop does, until the test holds; false when
// the time ran out first. The program's application object is the console one wxInitializer
// makes, not a wxApp: wxTheApp would cast it down to a type it is not.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
    return tavelon::test::eventually(
        [&] {
            wxAppConsole::GetInstance()->ProcessPendingEvents();
            return done();
        },
        limit);
}

// Whether the test still holds after the events posted within this time are handled: for a
// check that nothing more comes.
bool holdsWhilePumping(const std::function<bool()>& holds, std::chrono::milliseconds time) {
    return tavelon::test::keepsHolding(
        [&] {
            wxAppConsole::GetInstance()->ProcessPendingEvents();
            return holds();
        },
        time);
}

std::size_t threadsOfThisProcess() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// Every signal of a producer as it comes, with the state read in its handler.
class SignalRecorder {
public:
    explicit SignalRecorder(SqlProducer& producer)
        : producer_(producer) {
        producer.beforeUpdate.connect(this, &SignalRecorder::beforeUpdate);
        producer.stateChanged.connect(this, &SignalRecorder::stateChanged);
        producer.updated.connect(this, &SignalRecorder::updated);
        producer.unitsChanged.connect(this, &SignalRecorder::unitsChanged);
        producer.destroyed.connect(this, &SignalRecorder::destroyed);
    }

    std::vector<std::string> seen;
    int count(const std::string& what) const {
        int n = 0;
        for (const std::string& s : seen)
            n += s == what;
        return n;
    }
    int updates() const { return count("updated 0"); }

private:
    void record(const char* name) {
        seen.push_back(std::string(name) + " " + std::to_string(producer_.state()));
    }
    void beforeUpdate() { record("beforeUpdate"); }
    void stateChanged() { record("stateChanged"); }
    void updated() { record("updated"); }
    void unitsChanged() { record("unitsChanged"); }
    void destroyed() { record("destroyed"); }

    SqlProducer& producer_;
};

using Seen = std::vector<std::string>;

// A table of five numbers with their names, viewed through one producer.
class ProducerRun : public DescriptionTest {
protected:
    void SetUp() override {
        DescriptionTest::SetUp();
        db().execute("CREATE TABLE \"Liczby\" (\"n\" INTEGER, \"nazwa\" VARCHAR(20))");
        describe("Liczby", "n", "Type", "integer");
        describe("Liczby", "nazwa", "Type", "string");
        describe("Liczby", "nazwa", "Max", "20");
        db().execute("INSERT INTO \"Liczby\" VALUES (1, 'jeden'), (2, 'dwa'), (3, 'trzy'), "
                     "(4, 'cztery'), (5, 'pięć')");
        table_ = std::make_unique<TableDefinition>(database(), "Liczby");
        ASSERT_EQ(table_->columns().size(), 2u);
        producer_ = std::make_unique<SqlProducer>();
        producer_->setTableDef(table_.get());
        recorder_ = std::make_unique<SignalRecorder>(*producer_);
    }
    void TearDown() override {
        producer_.reset();
        recorder_.reset();
        table_.reset();
        // Nothing a test left posted reaches anything afterwards.
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        DescriptionTest::TearDown();
    }

    SqlProducer& producer() { return *producer_; }
    SignalRecorder& recorder() { return *recorder_; }
    void destroyProducer() { producer_.reset(); }

    // Rows with n up to the limit; a delay makes the statement sleep on the server first.
    void view(int limit, double delay = 0) {
        producer().setFilter("limit", wxString::Format("\"n\" <= %d", limit));
        producer().setFilter("delay",
                             delay > 0 ? wxString::Format("(SELECT true FROM pg_sleep(%g))", delay)
                                       : wxString());
    }

    // The view sorted by n, and pause_long(seconds): a sleep the server plans as costly, so
    // that the first row waits for most of the work and a first page is read first.
    void sortByNWithACostlySleep() {
        db().execute("CREATE OR REPLACE FUNCTION pause_long(seconds DOUBLE PRECISION) RETURNS "
                     "BOOLEAN LANGUAGE plpgsql COST 1000000 AS $$ BEGIN PERFORM "
                     "pg_sleep(seconds); RETURN true; END $$");
        for (SqlUnitDef& unit : producer().units())
            unit.setSortType(unit.displayName() == "n" ? sortAscending : sortNone);
    }

    // Runs one update to its end.
    void runToEnd() {
        const int before = recorder().count("updated 0");
        producer().update();
        ASSERT_TRUE(pumpUntil([&] { return recorder().count("updated 0") > before; }));
    }

    // The numbers of the last result, read by row positions.
    std::vector<long> numbers() {
        Query result = producer().resultQuery();
        std::vector<long> values;
        for (unsigned row = 0; result.gotoRow(row); ++row)
            values.push_back(result["n"].GetLong());
        return values;
    }

    // Whether the server runs a statement holding the text on another connection to this
    // test's database (tests of other programs run at the same time on other databases).
    bool runningNow(const std::string& text, const std::string& more = "") {
        return db().query("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND "
                          "datname = current_database() AND pid <> pg_backend_pid() AND "
                          "query LIKE ?" +
                              more,
                          {"%" + text + "%"})
                   .at(0, 0)
                   .toString() != "0";
    }
    // Waits until it does.
    bool serverRuns(const std::string& text) {
        return tavelon::test::eventually([&] { return runningNow(text); });
    }
    // Waits until a statement of that text sleeps in the server: the plan asked for before it
    // names the sleep too, but never sleeps.
    bool serverSleeps(const std::string& text) {
        return tavelon::test::eventually(
            [&] { return runningNow(text, " AND wait_event = 'PgSleep'"); });
    }

    int errorsLogged(const LogCapture& log) const {
        int n = 0;
        for (const auto& [level, message] : log.records())
            n += level == wxLOG_Error && message.Contains("Cannot read the data of the view.");
        return n;
    }

private:
    std::unique_ptr<TableDefinition> table_;
    std::unique_ptr<SqlProducer> producer_;
    std::unique_ptr<SignalRecorder> recorder_;
};

TEST_F(ProducerRun, ARunReportsItsStartAndItsEndInOrder) {
    view(3);
    runToEnd();
    EXPECT_EQ(recorder().seen, (Seen{"beforeUpdate 0", "stateChanged 1", "stateChanged 1",
                                     "stateChanged 0", "updated 0"}));
    EXPECT_EQ(numbers(), (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(producer().queryString(), producer().generateSelectCommand());
    EXPECT_TRUE(producer().resultQuery().isFetched());
    EXPECT_EQ(producer().state(), 0u);
}

TEST_F(ProducerRun, DisabledUpdatesOnlyAnnounceThemselves) {
    producer().disableUpdating();
    producer().update();
    EXPECT_EQ(producer().state(), 0u);
    producer().enableUpdating();
    EXPECT_TRUE(
        holdsWhilePumping([&] { return recorder().seen == Seen{"beforeUpdate 0"}; }, 200ms));
    EXPECT_EQ(recorder().seen, (Seen{"beforeUpdate 0"}));
    EXPECT_FALSE(producer().resultQuery().isValid());

    // Counted: two disables need two enables.
    producer().disableUpdating();
    producer().disableUpdating();
    producer().enableUpdating();
    producer().update();
    EXPECT_EQ(producer().state(), 0u);
    producer().enableUpdating();
    runToEnd();
    EXPECT_EQ(recorder().updates(), 1);
}

TEST_F(ProducerRun, UpdatesDuringARunAreCoalescedIntoOneFurtherRun) {
    view(5, 2);
    producer().update();
    // The run has started: the worker's started event was handled.
    ASSERT_TRUE(pumpUntil([&] { return recorder().seen.size() == 3; }));
    ASSERT_TRUE(serverRuns("pg_sleep(2)"));
    recorder().seen.clear();

    view(4);
    producer().update();
    view(3);
    producer().update();
    view(2);
    producer().update();
    // Handing over never waited for the statement under way.
    EXPECT_TRUE(runningNow("pg_sleep(2)"));
    EXPECT_EQ(producer().state(), 2u);
    ASSERT_TRUE(pumpUntil([&] { return recorder().updates() == 1; }));
    const std::size_t signals = recorder().seen.size();
    EXPECT_TRUE(holdsWhilePumping([&] { return recorder().seen.size() == signals; }, 100ms));

    // One change to state 2, one further run for the newest statement, one end.
    EXPECT_EQ(recorder().seen,
              (Seen{"beforeUpdate 1", "stateChanged 2", "beforeUpdate 2", "beforeUpdate 2",
                    "stateChanged 1", "stateChanged 0", "updated 0"}));
    EXPECT_EQ(numbers(), (std::vector<long>{1, 2}));
    EXPECT_EQ(producer().queryString(), producer().generateSelectCommand());
}

TEST_F(ProducerRun, AStatementHandedOverAfterTheWorkersLastLookStillRuns) {
    // The worker stops after its last look until the test has handed a statement over.
    std::mutex lock;
    std::condition_variable signal;
    bool looked = false;
    bool handedOver = false;
    std::atomic<bool> first = true;
    SqlProducer::WorkerSeams seams;
    seams.nothingPending = [&] {
        if (!first.exchange(false))
            return;
        std::unique_lock guard(lock);
        looked = true;
        signal.notify_all();
        signal.wait(guard, [&] { return handedOver; });
    };
    producer().setWorkerSeams(seams);

    view(5);
    producer().update();
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(signal.wait_for(guard, 30s, [&] { return looked; }));
    }
    // The run's start, posted before the last look, is handled first.
    ASSERT_TRUE(pumpUntil([&] { return recorder().seen.size() == 3; }));
    view(1);
    producer().update();
    {
        std::lock_guard guard(lock);
        handedOver = true;
    }
    signal.notify_all();

    ASSERT_TRUE(pumpUntil([&] { return recorder().updates() == 1; }));
    const std::size_t signals = recorder().seen.size();
    EXPECT_TRUE(holdsWhilePumping([&] { return recorder().seen.size() == signals; }, 100ms));
    EXPECT_EQ(recorder().seen,
              (Seen{"beforeUpdate 0", "stateChanged 1", "stateChanged 1", "beforeUpdate 1",
                    "stateChanged 2", "stateChanged 1", "stateChanged 0", "updated 0"}));
    EXPECT_EQ(numbers(), (std::vector<long>{1}));
    EXPECT_EQ(producer().state(), 0u);
}

TEST_F(ProducerRun, AFailedRunKeepsTheRowsBeforeItAndLogsOnce) {
    view(2);
    runToEnd();
    ASSERT_EQ(numbers(), (std::vector<long>{1, 2}));

    LogCapture log;
    db().execute("ALTER TABLE \"Liczby\" DROP COLUMN \"nazwa\"");
    view(4);
    recorder().seen.clear();
    runToEnd();
    EXPECT_EQ(recorder().seen, (Seen{"beforeUpdate 0", "stateChanged 1", "stateChanged 1",
                                     "stateChanged 0", "updated 0"}));
    EXPECT_TRUE(producer().resultQuery().isValid());
    EXPECT_EQ(numbers(), (std::vector<long>{1, 2}));
    EXPECT_EQ(errorsLogged(log), 1);
    // The server's own words come with it.
    EXPECT_TRUE(log.contains(wxLOG_Error, "nazwa")) << database().lastError();
}

TEST_F(ProducerRun, AFirstRunThatFailsGivesAnInvalidResult) {
    LogCapture log;
    db().execute("ALTER TABLE \"Liczby\" DROP COLUMN \"nazwa\"");
    runToEnd();
    EXPECT_FALSE(producer().resultQuery().isValid());
    EXPECT_EQ(errorsLogged(log), 1);
}

TEST_F(ProducerRun, MoreThanOneStatementIsRefusedAndWritesNothing) {
    view(2);
    runToEnd();
    LogCapture log;
    producer().setFilter("limit", "true; DELETE FROM \"Liczby\"; SELECT 1 WHERE true");
    runToEnd();
    EXPECT_EQ(numbers(), (std::vector<long>{1, 2}));
    EXPECT_EQ(errorsLogged(log), 1);
    EXPECT_TRUE(log.contains(wxLOG_Error, "more than one statement"));
    EXPECT_EQ(database().countTableRows("Liczby"), 5);
}

TEST_F(ProducerRun, ALostConnectionFailsItsRunAndTheNextRunConnectsAgain) {
    // A first page of the rows is read before the whole statement in one case.
    sortByNWithACostlySleep();
    struct Case {
        const char* name;
        const char* delay;
        const char* sleeps;
        bool pageFirst;
    };
    for (const Case& c :
         {Case{"read whole", "(SELECT true FROM pg_sleep(30))", "pg_sleep(30)", false},
          Case{"its first page first", "(SELECT pause_long(30))", "pause_long(30)", true}}) {
        recorder().seen.clear();
        view(2);
        runToEnd();
        LogCapture log;
        view(3);
        producer().setFilter("delay", c.delay);
        producer().update();
        // The read runs once more on a new session: the server ends that one too, and no
        // third one is made.
        bool pageRead = false;
        for (int ended = 0; ended < 2; ++ended) {
            ASSERT_TRUE(serverSleeps(c.sleeps)) << c.name;
            pageRead = pageRead || runningNow("FETCH FIRST", " AND wait_event = 'PgSleep'");
            db().execute("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE "
                         "datname = current_database() AND pid <> pg_backend_pid() AND "
                         "wait_event = 'PgSleep'");
        }
        EXPECT_EQ(pageRead, c.pageFirst) << c.name;
        ASSERT_TRUE(pumpUntil([&] { return recorder().updates() == 2; })) << c.name;
        EXPECT_EQ(numbers(), (std::vector<long>{1, 2})) << c.name;
        EXPECT_EQ(errorsLogged(log), 1) << c.name;

        view(4);
        runToEnd();
        EXPECT_EQ(numbers(), (std::vector<long>{1, 2, 3, 4})) << c.name;
        EXPECT_TRUE(database().isOpen()) << c.name;
        EXPECT_EQ(errorsLogged(log), 1) << c.name;
    }
}

// The first page is read whole, not through a cursor (the server may then sort in parallel):
// a cancel still stops it on the server, and the rows shown before stay.
TEST_F(ProducerRun, ACancelWhileTheFirstPageRunsStopsItOnTheServer) {
    sortByNWithACostlySleep();
    view(2);
    runToEnd();
    LogCapture log;
    view(3);
    producer().setFilter("delay", "(SELECT pause_long(60))");
    producer().update();
    ASSERT_TRUE(tavelon::test::eventually([&] {
        return runningNow("FETCH FIRST", " AND wait_event = 'PgSleep'");
    })) << "the first page did not run";
    EXPECT_FALSE(runningNow("FETCH FIRST", " AND query ILIKE '%declare%'"))
        << "the first page is read through a cursor";
    producer().cancelRead();
    ASSERT_TRUE(pumpUntil([&] { return recorder().updates() == 2; }));

    EXPECT_FALSE(runningNow("pause_long(60)"));
    EXPECT_EQ(numbers(), (std::vector<long>{1, 2}));
    EXPECT_EQ(producer().readProgress().phase, tavelon::platform::ReadProgress::Cancelled);
    EXPECT_EQ(errorsLogged(log), 0);
    view(4);
    runToEnd();
    EXPECT_EQ(numbers(), (std::vector<long>{1, 2, 3, 4}));
}

TEST_F(ProducerRun, ASettingReadDuringARunWaitsForTheStatementAndIsRight) {
    TableIni settings(database(), "_SETTINGS");
    ASSERT_TRUE(settings.Write("/Widok/Kolumny", utf8("n, nazwa – pięć")));
    view(5, 1);
    producer().update();
    ASSERT_TRUE(serverRuns("pg_sleep(1)"));
    wxString value;
    EXPECT_TRUE(settings.Read("/Widok/Kolumny", &value));
    EXPECT_EQ(value, utf8("n, nazwa – pięć"));
    ASSERT_TRUE(pumpUntil([&] { return recorder().updates() == 1; }));
    EXPECT_EQ(numbers(), (std::vector<long>{1, 2, 3, 4, 5}));
}

TEST_F(ProducerRun, ResultRowsAreReadWhileAnotherStatementHoldsTheConnection) {
    view(5);
    runToEnd();
    Query result = producer().resultQuery();

    std::atomic<bool> done = false;
    std::thread other([&] {
        database().execQuery("SELECT pg_sleep(1)");
        done = true;
    });
    ASSERT_TRUE(serverRuns("pg_sleep(1)"));
    std::vector<wxString> names;
    while (result.next())
        names.push_back(result["nazwa"].GetString());
    const bool readFirst = !done;
    other.join();
    EXPECT_TRUE(readFirst);
    EXPECT_EQ(names, (std::vector<wxString>{"jeden", "dwa", "trzy", "cztery", utf8("pięć")}));
    // Past the last row and back, as a result read from the connection moves.
    EXPECT_FALSE(result.gotoRow(5));
    EXPECT_TRUE(result.prev());
    EXPECT_EQ(result["n"].GetLong(), 5);
    EXPECT_EQ(result.columnNameByNumber(result.columnNumberByName("nazwa")), "nazwa");
    EXPECT_EQ(result.columnTypeByNumber(result.columnNumberByName("n")), ftInteger);
}

TEST_F(ProducerRun, DestroyingDuringARunCancelsItAndJoinsTheWorker) {
    // Counted after one whole run: a runtime may start threads of its own with the first.
    runToEnd();
    const std::size_t threads = threadsOfThisProcess();
    recorder().seen.clear();
    // A sleep that counts itself when it runs to its end: a statement cancelled never does.
    db().execute("CREATE SEQUENCE \"Przespane\"");
    db().execute("CREATE FUNCTION sleep_to_end(seconds DOUBLE PRECISION) RETURNS BOOLEAN "
                 "LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(seconds); PERFORM "
                 "nextval('\"Przespane\"'); RETURN true; END $$");
    view(5);
    producer().setFilter("delay", "(SELECT sleep_to_end(60))");
    producer().update();
    ASSERT_TRUE(pumpUntil([&] { return recorder().seen.size() == 3; }));
    ASSERT_TRUE(serverSleeps("sleep_to_end(60)"));
    recorder().seen.clear();
    Seen* recorded = &recorder().seen;
    destroyProducer();
    EXPECT_TRUE(holdsWhilePumping([&] { return *recorded == Seen{"destroyed 1"}; }, 200ms));
    EXPECT_EQ(*recorded, (Seen{"destroyed 1"}));
    EXPECT_EQ(threadsOfThisProcess(), threads);
    // Cancelled, not waited for: the statement is no longer running on the server, and its
    // sleep never came to its end.
    EXPECT_FALSE(runningNow("sleep_to_end(60)"));
    EXPECT_EQ(db().query("SELECT count(*) FROM \"Przespane\" WHERE is_called").at(0, 0).toString(),
              "0");
    // The connection still works.
    EXPECT_EQ(database().countTableRows("Liczby"), 5);
}

TEST_F(ProducerRun, AWorkerThatCannotBeMadeLeavesTheProducerIdle) {
    LogCapture log;
    SqlProducer::WorkerSeams seams;
    seams.refuseThread = true;
    producer().setWorkerSeams(seams);
    producer().update();
    EXPECT_EQ(recorder().seen, (Seen{"beforeUpdate 0", "stateChanged 0"}));
    EXPECT_EQ(producer().state(), 0u);
    EXPECT_TRUE(log.contains(wxLOG_Error, "Cannot start reading the data of the view."));

    producer().setWorkerSeams({});
    runToEnd();
    EXPECT_EQ(numbers(), (std::vector<long>{1, 2, 3, 4, 5}));
}

// Something the worker's loop did not expect (memory, a driver's fault) ends the run on the
// user-interface thread's error path, never in its event loop; the rows shown stay.
TEST_F(ProducerRun, AnExceptionInTheWorkerEndsItsRunWithOneErrorAndTheViewStaysUsable) {
    struct Case {
        const char* name;
        std::function<void()> fault;
        const char* told;
    };
    const std::vector<Case> cases{
        {"memory ran out", [] { throw std::runtime_error("brak pamięci na wiersze"); },
         "brak pamięci na wiersze"},
        {"the server ended the session",
         [] {
             throw tavelon::odbc::Error("57P01", 0,
                                        "terminating connection due to administrator command");
         },
         "Utracono połączenie z serwerem bazy danych"},
    };
    for (const Case& c : cases) {
        producer().setWorkerSeams({});
        view(2);
        runToEnd();
        ASSERT_EQ(numbers(), (std::vector<long>{1, 2})) << c.name;

        LogCapture log;
        SqlProducer::WorkerSeams seams;
        seams.chunkRead = [&c](std::size_t) { c.fault(); };
        producer().setWorkerSeams(seams);
        recorder().seen.clear();
        view(4);
        producer().update();
        ASSERT_TRUE(pumpUntil([&] { return recorder().updates() == 1; })) << c.name;
        EXPECT_TRUE(holdsWhilePumping([&] { return recorder().updates() == 1; }, 100ms));
        EXPECT_EQ(recorder().seen, (Seen{"beforeUpdate 0", "stateChanged 1", "stateChanged 1",
                                         "stateChanged 0", "updated 0"}))
            << c.name;
        EXPECT_EQ(producer().state(), 0u) << c.name;
        // The first chunk came before the fault: its rows stay, their read broken.
        EXPECT_EQ(numbers(), (std::vector<long>{1, 2, 3, 4})) << c.name;
        EXPECT_EQ(producer().readProgress().phase, tavelon::platform::ReadProgress::Broken)
            << c.name;
        EXPECT_EQ(errorsLogged(log), 1) << c.name;
        EXPECT_TRUE(log.contains(wxLOG_Error, utf8(c.told))) << c.name;

        producer().setWorkerSeams({});
        view(5);
        runToEnd();
        EXPECT_EQ(numbers(), (std::vector<long>{1, 2, 3, 4, 5})) << c.name;
        EXPECT_EQ(producer().readProgress().phase, tavelon::platform::ReadProgress::Complete)
            << c.name;
        EXPECT_EQ(errorsLogged(log), 1) << c.name;
    }
}

// 50,000 numbers read in chunks: the worker holds after its first chunk until the test lets it
// go, so that what the user sees meanwhile is looked at while the read is surely under way.
class ProducerChunks : public ProducerRun {
protected:
    static constexpr std::size_t total = 50000;

    void SetUp() override {
        ProducerRun::SetUp();
        db().execute("INSERT INTO \"Liczby\" SELECT n, 'liczba ' || n FROM "
                     "generate_series(6, 50000) AS n");
        // The server's statistics, as its own maintenance keeps them: its plans decide whether a
        // sorted view's first page is read alone.
        db().execute("ANALYZE \"Liczby\"");
        SqlProducer::WorkerSeams seams;
        seams.chunkRead = [this](std::size_t rows) {
            std::unique_lock guard(lock_);
            chunks_.push_back(rows);
            // Bounded only so that a broken producer cannot hang the program.
            if (chunks_.size() == 1 && holdFirst_)
                released_.wait_for(guard, 60s, [this] { return release_; });
        };
        producer().setWorkerSeams(seams);
        producer().rowsRead.connect(this, &ProducerChunks::rowsRead);
    }
    void TearDown() override {
        letGo();
        ProducerRun::TearDown();
    }

    // Lets the worker read on past its first chunk.
    void letGo() {
        std::lock_guard guard(lock_);
        release_ = true;
        released_.notify_all();
    }
    std::vector<std::size_t> chunks() {
        std::lock_guard guard(lock_);
        return chunks_;
    }
    // Waits for the first rows on the screen's side: the producer's progress says Reading.
    bool firstRowsShown() {
        return pumpUntil([&] {
            return !progress.empty() &&
                   progress.back().phase == tavelon::platform::ReadProgress::Reading;
        });
    }
    bool readEnded() {
        return pumpUntil([&] { return producer().state() == 0 && recorder().updates() > 0; });
    }

    bool holdFirst_ = true;
    std::vector<tavelon::platform::ReadProgress> progress;

private:
    void rowsRead() { progress.push_back(producer().readProgress()); }

    std::mutex lock_;
    std::condition_variable released_;
    bool release_ = false;
    std::vector<std::size_t> chunks_;
};

TEST_F(ProducerChunks, TheFirstRowsShowBeforeTheReadEndsAndTheCountGrowsToTheTotal) {
    view(total);
    producer().update();
    ASSERT_TRUE(firstRowsShown());
    // The worker is held after its first chunk: these rows came while the read goes on.
    const Query shown = producer().resultQuery();
    EXPECT_EQ(shown.fetchedRowCount(), tavelon::platform::kFirstReadRows);
    EXPECT_EQ(producer().state(), 1u);
    EXPECT_EQ(recorder().updates(), 0);
    EXPECT_EQ(tavelon::platform::readProgressText(producer().readProgress()),
              "Wczytywanie… wierszy: 256");
    letGo();
    ASSERT_TRUE(readEnded());

    // The count only grows, through every chunk, to the whole result.
    ASSERT_GE(progress.size(), 3u);
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i].rows, progress[i - 1].rows) << i;
    EXPECT_EQ(progress.back().phase, tavelon::platform::ReadProgress::Complete);
    EXPECT_EQ(progress.back().rows, total);
    EXPECT_EQ(chunks().back(), total);
    EXPECT_EQ(tavelon::platform::readProgressText(producer().readProgress()),
              "Wierszy: 50\u00a0000");
    // The rows shown first are the same result, grown.
    EXPECT_TRUE(shown.sameResult(producer().resultQuery()));
    const std::vector<long> read = numbers();
    ASSERT_EQ(read.size(), total);
    EXPECT_EQ(read.front(), 1);
    EXPECT_EQ(read.back(), static_cast<long>(total));
    EXPECT_EQ(recorder().updates(), 1);
}

TEST_F(ProducerChunks, CancelStopsTheReadAndKeepsTheRowsReadSoFar) {
    LogCapture log;
    view(total);
    producer().update();
    ASSERT_TRUE(firstRowsShown());
    producer().cancelRead();
    letGo();
    ASSERT_TRUE(readEnded());
    EXPECT_EQ(producer().readProgress().phase, tavelon::platform::ReadProgress::Cancelled);
    EXPECT_EQ(producer().readProgress().rows, tavelon::platform::kFirstReadRows);
    EXPECT_EQ(tavelon::platform::readProgressText(producer().readProgress()),
              "Przerwano, wczytano wierszy: 256");
    EXPECT_EQ(numbers().size(), tavelon::platform::kFirstReadRows);
    // No further chunk was read, and nothing went wrong.
    EXPECT_EQ(chunks().size(), 1u);
    EXPECT_EQ(errorsLogged(log), 0);
    EXPECT_FALSE(log.contains(wxLOG_Error, ""));

    // The next refresh reads everything again.
    progress.clear();
    runToEnd();
    EXPECT_EQ(numbers().size(), total);
    EXPECT_EQ(producer().readProgress().phase, tavelon::platform::ReadProgress::Complete);
}

TEST_F(ProducerChunks, CancelWhileTheServerRunsTheStatementKeepsTheRowsShownBefore) {
    holdFirst_ = false;
    view(3);
    runToEnd();
    LogCapture log;
    view(4, 30);
    producer().update();
    // Sleeping, not only named by the plan asked for before it.
    ASSERT_TRUE(serverSleeps("pg_sleep(30)"));
    producer().cancelRead();
    ASSERT_TRUE(pumpUntil([&] { return recorder().updates() == 2; }));
    EXPECT_FALSE(runningNow("pg_sleep(30)"));
    EXPECT_EQ(numbers(), (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(producer().readProgress().phase, tavelon::platform::ReadProgress::Cancelled);
    EXPECT_EQ(producer().readProgress().rows, 3u);
    EXPECT_EQ(errorsLogged(log), 0);
}

TEST_F(ProducerChunks, ARefreshFreesTheOldResultAsItsFirstRowsCome) {
    holdFirst_ = false;
    view(total);
    runToEnd();
    ASSERT_EQ(producer().resultQuery().fetchedRowCount(), total);
    const Query::Watch old = producer().resultQuery().watch();
    ASSERT_TRUE(old.alive());

    std::vector<std::pair<bool, std::size_t>> seenAtFirstRows;
    struct Watcher {
        void changed() {
            seen->emplace_back(old->alive(), producer->resultQuery().fetchedRowCount());
        }
        const Query::Watch* old;
        SqlProducer* producer;
        std::vector<std::pair<bool, std::size_t>>* seen;
    } watcher{&old, &producer(), &seenAtFirstRows};
    producer().resultChanged.connect(&watcher, &Watcher::changed);
    runToEnd();
    producer().resultChanged.disconnect(&watcher, &Watcher::changed);

    // When the new rows first showed, only their first chunk was held and the old result
    // was gone: never two whole results at once.
    ASSERT_EQ(seenAtFirstRows.size(), 1u);
    EXPECT_FALSE(seenAtFirstRows[0].first);
    EXPECT_LT(seenAtFirstRows[0].second, total);
    EXPECT_EQ(producer().resultQuery().fetchedRowCount(), total);
}

TEST_F(ProducerChunks, ALostConnectionStopsTheReadKeepsItsRowsAndSaysSoOnce) {
    const std::string pid =
        toUtf8(database().openQuery("SELECT pg_backend_pid()")[1u].MakeString());
    LogCapture log;
    view(total);
    producer().update();
    ASSERT_TRUE(firstRowsShown());
    db().execute("SELECT pg_terminate_backend(" + pid + ", 10000)");
    letGo();
    ASSERT_TRUE(readEnded());
    const std::size_t kept = producer().readProgress().rows;
    EXPECT_EQ(producer().readProgress().phase, tavelon::platform::ReadProgress::Broken);
    EXPECT_GE(kept, tavelon::platform::kFirstReadRows);
    EXPECT_LT(kept, total);
    EXPECT_EQ(numbers().size(), kept);
    EXPECT_EQ(tavelon::platform::readProgressText(producer().readProgress()),
              "Odczyt przerwany, wczytano wierszy: " + std::to_string(kept));
    int said = 0;
    for (const auto& [level, message] : log.records())
        said += level == wxLOG_Error && message.Contains(utf8("Utracono połączenie"));
    EXPECT_EQ(said, 1);
    EXPECT_EQ(errorsLogged(log), 0);

    // The next run connects again and reads everything.
    runToEnd();
    EXPECT_EQ(numbers().size(), total);
    EXPECT_TRUE(database().isOpen());
}

// A view sorted by a column no index orders: the server sorts every row before it gives the
// first, so its first page, sorted alone, shows first; the whole result then takes the page's
// place.
class SortedChunks : public ProducerChunks {
protected:
    void sortDescendingByNumber() {
        for (SqlUnitDef& unit : producer().units())
            unit.setSortType(unit.displayName() == "n" ? sortDescending : sortNone);
    }
    int changes = 0;
    void resultChanged() { ++changes; }
    void SetUp() override {
        ProducerChunks::SetUp();
        producer().resultChanged.connect(this, &SortedChunks::resultChanged);
    }
};

TEST_F(SortedChunks, TheFirstPageShowsFirstThenTheWholeResultTakesItsPlace) {
    LogCapture log;
    view(total);
    sortDescendingByNumber();
    producer().update();
    ASSERT_TRUE(firstRowsShown());
    // Held after the page: the whole statement is not begun.
    std::vector<long> page = numbers();
    ASSERT_EQ(page.size(), tavelon::platform::kFirstReadRows);
    EXPECT_EQ(page.front(), static_cast<long>(total));
    EXPECT_EQ(page.back(), static_cast<long>(total - tavelon::platform::kFirstReadRows + 1));
    EXPECT_FALSE(producer().resultContinuesPage());
    EXPECT_EQ(producer().state(), 1u);
    letGo();
    ASSERT_TRUE(readEnded());

    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(producer().resultContinuesPage());
    const std::vector<long> read = numbers();
    ASSERT_EQ(read.size(), total);
    EXPECT_TRUE(std::equal(page.begin(), page.end(), read.begin()));
    EXPECT_EQ(read.back(), 1);
    EXPECT_EQ(chunks().front(), tavelon::platform::kFirstReadRows);
    EXPECT_EQ(progress.back().phase, tavelon::platform::ReadProgress::Complete);
    EXPECT_EQ(progress.back().rows, total);
    EXPECT_EQ(errorsLogged(log), 0);
}

TEST_F(SortedChunks, AResultShorterThanAPageIsReadOnce) {
    holdFirst_ = false;
    view(100);
    sortDescendingByNumber();
    runToEnd();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(chunks(), std::vector<std::size_t>{100});
    const std::vector<long> read = numbers();
    ASSERT_EQ(read.size(), 100u);
    EXPECT_EQ(read.front(), 100);
    EXPECT_EQ(read.back(), 1);
    EXPECT_EQ(producer().readProgress().phase, tavelon::platform::ReadProgress::Complete);
}

TEST_F(SortedChunks, CancelWhileThePageIsShownKeepsItAndReadsNoMore) {
    LogCapture log;
    view(total);
    sortDescendingByNumber();
    producer().update();
    ASSERT_TRUE(firstRowsShown());
    producer().cancelRead();
    letGo();
    ASSERT_TRUE(readEnded());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(chunks().size(), 1u);
    EXPECT_EQ(numbers().size(), tavelon::platform::kFirstReadRows);
    EXPECT_EQ(producer().readProgress().phase, tavelon::platform::ReadProgress::Cancelled);
    EXPECT_EQ(errorsLogged(log), 0);
}

} // namespace
