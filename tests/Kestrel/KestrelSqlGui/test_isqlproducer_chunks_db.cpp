// A large result read in chunks against the real server: 50,000 rows made by the server, the
// first of them shown while the rest are read, the count of rows read, a read stopped by the
// user or by a lost connection keeping the rows it has, and a sort that lets the old result go
// before the new one grows. The reading thread is held at chunk boundaries by a gate, so that
// what the user sees between two chunks is looked at without timing anything.

#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "chunk_gate.h"
#include "item_producer.h"
#include "platform/prompter.h"
#include "platform/read_progress.h"
#include "tavelon/test/eventually.h"
#include "tavelon/test/queue_dispatcher.h"
#include "tavelon/test/test_paths.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "update_recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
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

namespace {

constexpr std::size_t kRows = 50000;

// Every count the producer tells its listeners, with the phase.
struct ProgressRecorder {
    explicit ProgressRecorder(ISqlProducer& p)
        : producer(p) {
        producer.OnRowsRead.connect(this, &ProgressRecorder::told);
    }
    ~ProgressRecorder() { producer.OnRowsRead.disconnect(this, &ProgressRecorder::told); }
    void told() { seen.push_back(producer.readProgress()); }

    ISqlProducer& producer;
    std::vector<TReadProgress> seen;
};

class ChunkedRead : public ProgramDatabaseTest {
protected:
    static void SetUpTestSuite() {
        ProgramDatabaseTest::SetUpTestSuite();
        loadScript(tavelon::test::sourcePath("tests/Kestrel/KestrelSqlGui/grid_fixture.sql"));
    }

    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        fillItems(db(), 50000);
        // The server's statistics, as its own maintenance keeps them: its plans decide whether a
        // sorted view's first page is read alone.
        db().execute("ANALYZE \"Przedmioty\"");
        makeItemProducer(definition_, producer_, source_, queue_);
        recorder_ = std::make_unique<UpdateRecorder>(*producer_, source_);
        progress_ = std::make_unique<ProgressRecorder>(*producer_);
    }
    void TearDown() override {
        // A thread held at the gate goes on, and is stopped with the producer.
        if (gate_)
            gate_->open();
        {
            Watchdog dog(60s, "destroying the producer");
            progress_.reset();
            producer_.reset();
        }
        recorder_.reset();
        definition_.reset();
        ProgramDatabaseTest::TearDown();
    }

    // The reading thread stops after every chunk from now on until the gate opens.
    ChunkGate& holdChunks() {
        gate_ = std::make_shared<ChunkGate>();
        producer_->setChunkSeam([gate = gate_](std::size_t rows) { gate->pass(rows); });
        return *gate_;
    }
    // Runs the steps of the user-interface thread until the next result is attached.
    void untilAttached(int attaches) {
        ASSERT_TRUE(queue_.pumpUntil(
            [&] { return recorder_->count("AfterConnectDataSource") == attaches; }, 60s))
            << "no rows were attached";
    }
    void finishRun() {
        ASSERT_TRUE(queue_.pumpUntil([&] { return producer_->state() == 0; }, 60s))
            << "the run did not end";
    }
    TDataSet& shown() {
        if (!source_.DataSet())
            throw std::runtime_error("no rows are shown");
        return *source_.DataSet();
    }
    std::string idAt(int row) {
        TDataSet& rows = shown();
        rows.setRecNo(row);
        return rows.FieldByName("ID").AsString();
    }
    // Sorted by the value alone, which no index orders (it grows with the ID).
    void sortByValueDescending() {
        TtASCollection<TSqlUnitDef>& units = producer_->Units();
        for (int i = 0; i < units.Count(); ++i)
            units.Items(i)->SortType =
                units.Items(i)->NativeName == "Wartosc Poczatkowa" ? sortDescending : sortNone;
    }
    // The bytes of every result the data source holds.
    std::size_t heldBytes() const {
        std::size_t bytes = 0;
        for (int i = 0; i < source_.ComponentCount(); ++i)
            if (auto* rows = dynamic_cast<TDataSet*>(source_.Components(i)))
                bytes += rows->memoryBytes();
        return bytes;
    }

    RecordingPrompter prompter_;
    ScopedPrompter scoped_{prompter_};
    QueueDispatcher queue_;
    TDataSource source_;
    std::unique_ptr<ITableDefinition> definition_;
    std::unique_ptr<ISqlProducer> producer_;
    std::unique_ptr<UpdateRecorder> recorder_;
    std::unique_ptr<ProgressRecorder> progress_;
    std::shared_ptr<ChunkGate> gate_;
};

TEST_F(ChunkedRead, TheFirstRowsAreShownWhileTheRestAreReadAndTheCountGrowsToTheTotal) {
    ChunkGate& gate = holdChunks();
    producer_->Update();
    untilAttached(1);

    // Shown, with the read still under way: the thread waits at the gate after its first chunk.
    EXPECT_EQ(producer_->state(), 1);
    const int first = shown().RecordCount();
    EXPECT_GT(first, 40);
    EXPECT_LT(first, static_cast<int>(kRows));
    EXPECT_EQ(idAt(0), "1");
    ASSERT_EQ(progress_->seen.size(), 1u);
    EXPECT_EQ(progress_->seen[0].phase, TReadProgress::Reading);
    EXPECT_EQ(progress_->seen[0].rows, static_cast<std::size_t>(first));
    EXPECT_EQ(readProgressText(producer_->readProgress()),
              "Wczytywanie… wierszy: " + std::to_string(first));

    gate.open();
    finishRun();
    // Attached once; every later chunk appended to the same rows, each told with a larger count.
    EXPECT_EQ(recorder_->count("AfterConnectDataSource"), 1);
    EXPECT_EQ(source_.ComponentCount(), 1);
    ASSERT_GE(progress_->seen.size(), 4u);
    for (std::size_t i = 1; i + 1 < progress_->seen.size(); ++i) {
        EXPECT_EQ(progress_->seen[i].phase, TReadProgress::Reading);
        EXPECT_GT(progress_->seen[i].rows, progress_->seen[i - 1].rows);
    }
    EXPECT_EQ(progress_->seen.back().phase, TReadProgress::Complete);
    EXPECT_EQ(progress_->seen.back().rows, kRows);
    EXPECT_EQ(readProgressText(producer_->readProgress()), "Wierszy: 50\u00a0000");
    EXPECT_EQ(shown().RecordCount(), static_cast<int>(kRows));
    // The rows stand in the statement's order across the chunks.
    for (int row : {0, first - 1, first, 20000, static_cast<int>(kRows) - 1})
        EXPECT_EQ(idAt(row), std::to_string(row + 1)) << row;
    EXPECT_TRUE(prompter_.calls().empty());
}

TEST_F(ChunkedRead, AStoppedReadKeepsTheRowsReadSoFarAndSaysSo) {
    ChunkGate& gate = holdChunks();
    producer_->Update();
    untilAttached(1);
    const int first = shown().RecordCount();
    producer_->cancelRead();
    gate.open();
    finishRun();

    EXPECT_EQ(shown().RecordCount(), first);
    EXPECT_EQ(idAt(first - 1), std::to_string(first));
    EXPECT_EQ(producer_->readProgress().phase, TReadProgress::Cancelled);
    EXPECT_EQ(readProgressText(producer_->readProgress()),
              "Przerwano, wczytano wierszy: " + std::to_string(first));
    // One chunk was handed over: the thread read no further.
    EXPECT_EQ(gate.counts().size(), 1u);
    // Stopped by the user: no error box.
    EXPECT_TRUE(prompter_.calls().empty());

    // The next refresh reads the whole result again.
    producer_->setChunkSeam(nullptr);
    producer_->Update();
    finishRun();
    EXPECT_EQ(shown().RecordCount(), static_cast<int>(kRows));
    EXPECT_EQ(producer_->readProgress().phase, TReadProgress::Complete);
}

TEST_F(ChunkedRead, ASortLetsTheOldResultGoBeforeTheNewOneGrows) {
    producer_->Update();
    finishRun();
    ASSERT_EQ(shown().RecordCount(), static_cast<int>(kRows));
    const std::size_t whole = heldBytes();

    ChunkGate& gate = holdChunks();
    producer_->Units().Items(0)->SortType = sortDescending;
    producer_->Update();
    untilAttached(2);
    // Between two chunks of the new read: the old result is gone, the new holds its first rows.
    EXPECT_EQ(source_.ComponentCount(), 1);
    EXPECT_EQ(producer_->state(), 1);
    EXPECT_EQ(idAt(0), "50000");
    EXPECT_LT(heldBytes(), whole / 10);

    gate.open();
    finishRun();
    EXPECT_EQ(source_.ComponentCount(), 1);
    EXPECT_EQ(shown().RecordCount(), static_cast<int>(kRows));
    EXPECT_EQ(idAt(static_cast<int>(kRows) - 1), "1");
    // The same rows take no more room than before.
    EXPECT_LE(heldBytes(), whole);
}

// A sort shows its first page in place of the rows shown: those are freed off the window
// thread, while the whole new result is still to come; the page goes the same way after it.
TEST_F(ChunkedRead, TheReplacedRowsAreFreedOffTheWindowThreadBeforeTheWholeResultComes) {
    producer_->Update();
    finishRun();
    ASSERT_EQ(shown().RecordCount(), static_cast<int>(kRows));

    // The thread and the count of every release.
    struct Freed {
        std::mutex lock;
        std::vector<std::pair<std::thread::id, std::size_t>> seen;
        std::size_t count() {
            std::lock_guard guard(lock);
            return seen.size();
        }
    };
    auto freed = std::make_shared<Freed>();
    producer_->setReleaseSeam([freed](std::size_t rows) {
        std::lock_guard guard(freed->lock);
        freed->seen.emplace_back(std::this_thread::get_id(), rows);
    });
    ChunkGate& gate = holdChunks();
    sortByValueDescending();
    producer_->Update();
    untilAttached(2);
    // The reading thread waits after the page: the whole statement is not begun.
    ASSERT_TRUE(queue_.pumpUntil([&] { return !gate.counts().empty(); }, 60s));
    const std::size_t page = tavelon::platform::kFirstReadRows;
    EXPECT_EQ(shown().RecordCount(), static_cast<int>(page));
    ASSERT_TRUE(eventually([&] { return freed->count() == 1; }))
        << "the rows replaced by the page were not freed while it is shown";
    {
        std::lock_guard guard(freed->lock);
        EXPECT_EQ(freed->seen[0].second, kRows);
        EXPECT_NE(freed->seen[0].first, std::this_thread::get_id());
    }

    gate.open();
    finishRun();
    EXPECT_EQ(shown().RecordCount(), static_cast<int>(kRows));
    EXPECT_EQ(idAt(0), "9");
    ASSERT_TRUE(eventually([&] { return freed->count() == 2; })) << "the page was not freed";
    std::lock_guard guard(freed->lock);
    EXPECT_EQ(freed->seen[1].second, page);
    EXPECT_NE(freed->seen[1].first, std::this_thread::get_id());
}

TEST_F(ChunkedRead, TheRowTheUserWasOnIsFoundAmongLaterChunks) {
    producer_->Update();
    finishRun();
    shown().setRecNo(41);
    ASSERT_EQ(shown().FieldByName("ID").AsString(), "42");

    producer_->Units().Items(0)->SortType = sortDescending;
    producer_->Update();
    finishRun();
    EXPECT_EQ(shown().RecNo(), static_cast<int>(kRows) - 42);
    EXPECT_EQ(shown().FieldByName("ID").AsString(), "42");
}

TEST_F(ChunkedRead, ALostConnectionStopsTheReadKeepsItsRowsAndSaysSoOnce) {
    ChunkGate& gate = holdChunks();
    producer_->Update();
    untilAttached(1);
    const int first = shown().RecordCount();
    // The producer's own session, waiting between two fetches of its cursor: the one session
    // of this database inside a transaction, the cursor's.
    db().execute(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
        "current_database() AND pid <> pg_backend_pid() AND state = 'idle in transaction'");
    gate.open();
    finishRun();

    EXPECT_GE(shown().RecordCount(), first);
    EXPECT_LT(shown().RecordCount(), static_cast<int>(kRows));
    EXPECT_EQ(idAt(0), "1");
    EXPECT_EQ(producer_->readProgress().phase, TReadProgress::Broken);
    EXPECT_EQ(readProgressText(producer_->readProgress()),
              "Odczyt przerwany, wczytano wierszy: " + std::to_string(shown().RecordCount()));
    const auto calls = prompter_.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].text.find("Odczyt danych widoku został przerwany"), std::string::npos)
        << calls[0].text;

    // A refresh reads everything again on a new connection.
    prompter_.clear();
    producer_->setChunkSeam(nullptr);
    producer_->Update();
    finishRun();
    EXPECT_EQ(shown().RecordCount(), static_cast<int>(kRows));
    EXPECT_TRUE(prompter_.calls().empty());
}

// A view sorted by a column no index orders: the server sorts every row before it gives the
// first, so a page of the first rows, sorted alone, is shown first; the whole result then takes
// its place, the user staying on the row they moved to meanwhile.
TEST_F(ChunkedRead, ASortedViewShowsItsFirstPageUntilTheWholeResultReplacesIt) {
    ChunkGate& gate = holdChunks();
    sortByValueDescending();
    producer_->Update();
    untilAttached(1);

    // The page alone, with the whole statement not begun: the thread waits after the page (it
    // reaches the gate just after handing the page over).
    ASSERT_TRUE(queue_.pumpUntil([&] { return !gate.counts().empty(); }, 60s))
        << "the reading thread did not reach the gate";
    EXPECT_EQ(gate.counts(), std::vector<std::size_t>{tavelon::platform::kFirstReadRows});
    // The fixture's server (ID 9) is worth the most; the generated items grow with their ID.
    const int page = static_cast<int>(tavelon::platform::kFirstReadRows);
    EXPECT_EQ(shown().RecordCount(), page);
    EXPECT_EQ(idAt(0), "9");
    EXPECT_EQ(idAt(page - 1), std::to_string(50002 - page));
    EXPECT_EQ(producer_->state(), 1);
    EXPECT_EQ(producer_->readProgress().phase, TReadProgress::Reading);
    shown().setRecNo(10);

    gate.open();
    finishRun();
    EXPECT_EQ(recorder_->count("AfterConnectDataSource"), 2);
    // The page went as the whole result came.
    EXPECT_EQ(source_.ComponentCount(), 1);
    EXPECT_EQ(shown().RecordCount(), static_cast<int>(kRows));
    EXPECT_EQ(shown().RecNo(), 10);
    EXPECT_EQ(shown().FieldByName("ID").AsString(), "49991");
    EXPECT_EQ(idAt(0), "9");
    for (int row : {1, page - 1, page, 30000})
        EXPECT_EQ(idAt(row), std::to_string(50001 - row)) << row;
    EXPECT_EQ(idAt(static_cast<int>(kRows) - 1), "10");
    EXPECT_EQ(producer_->readProgress().phase, TReadProgress::Complete);
    EXPECT_EQ(producer_->readProgress().rows, kRows);
    EXPECT_TRUE(prompter_.calls().empty());
}

TEST_F(ChunkedRead, ASortedResultShorterThanAPageIsReadOnce) {
    sortByValueDescending();
    // Every row scanned, few kept: the server's work before the first row is the whole scan.
    producer_->AdditionalFilter = "\"Wartosc Poczatkowa\" BETWEEN 1500 AND 1648.5";
    producer_->Update();
    finishRun();
    // Attached once: the page was the whole result, and nothing was read again.
    EXPECT_EQ(recorder_->count("AfterConnectDataSource"), 1);
    EXPECT_EQ(shown().RecordCount(), 100);
    EXPECT_EQ(idAt(0), "1099");
    EXPECT_EQ(idAt(99), "1000");
    EXPECT_EQ(producer_->readProgress().phase, TReadProgress::Complete);
    EXPECT_EQ(producer_->readProgress().rows, 100u);
    EXPECT_TRUE(prompter_.calls().empty());
}

TEST_F(ChunkedRead, AReadStoppedWhileThePageIsShownKeepsThePageAndBeginsNothingMore) {
    ChunkGate& gate = holdChunks();
    sortByValueDescending();
    producer_->Update();
    untilAttached(1);
    producer_->cancelRead();
    gate.open();
    finishRun();

    const int page = static_cast<int>(tavelon::platform::kFirstReadRows);
    EXPECT_EQ(recorder_->count("AfterConnectDataSource"), 1);
    EXPECT_EQ(shown().RecordCount(), page);
    EXPECT_EQ(idAt(0), "9");
    EXPECT_EQ(producer_->readProgress().phase, TReadProgress::Cancelled);
    EXPECT_EQ(readProgressText(producer_->readProgress()),
              "Przerwano, wczytano wierszy: " + std::to_string(page));
    // Only the page was handed over.
    EXPECT_EQ(gate.counts().size(), 1u);
    EXPECT_TRUE(prompter_.calls().empty());
}

} // namespace
