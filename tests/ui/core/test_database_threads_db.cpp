// Two threads on one library Database at once, as the grid's worker thread and the
// user-interface thread share the library's one connection.
//
// Run once under ThreadSanitizer, in a build folder of its own (scripts/test reuses a folder
// that is configured already):
//   cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
//         -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread
//         -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
//   TAVELON_BUILD_DIR=$PWD/build-tsan scripts/test
// The unit and db labels must pass; a sanitizer report fails its test. The gui label reports
// races inside GTK and fontconfig, which are not instrumented.
#include "tavelon/test/eventually.h"
#include "tests/ui/core/library_database_fixture.h"
#include "ui/core/database.h"
#include "ui/core/query.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::LibraryDatabaseTest;

namespace {

class LibraryDatabaseThreads : public LibraryDatabaseTest {};

wxString number(long value) {
    return wxString::Format("%ld", value);
}

wxString rowText(int thread, int row) {
    return wxString::Format(wxString::FromUTF8("wątek %d, wiersz %d: zażółć"), thread, row);
}

TEST_F(LibraryDatabaseThreads, TwoThreadsQueryOneDatabaseAtOnce) {
    auto database = openDatabase();
    ASSERT_TRUE(database->execQuery(
        "CREATE TABLE \"Watki\" (\"watek\" INTEGER, \"n\" INTEGER, \"tekst\" TEXT)"));
    constexpr int rounds = 120;
    // The first thread hands each result over through this handle, as the grid's worker does;
    // the second takes copies of it and reads them.
    Query handedOver;

    auto work = [&](int thread) {
        for (int n = 0; n < rounds; ++n) {
            if (!database->execQuery("INSERT INTO \"Watki\" VALUES (?, ?, ?)",
                                     {{number(thread)}, {number(n)}, {rowText(thread, n)}}))
                ADD_FAILURE() << "insert " << thread << "/" << n << ": " << database->lastError();

            Query own = database->openQuery(
                "SELECT \"n\", \"tekst\" FROM \"Watki\" WHERE \"watek\" = ? ORDER BY \"n\"",
                {{number(thread)}});
            long rows = 0;
            while (own.next()) {
                if (own[1].GetLong() != rows || own["tekst"].GetString() != rowText(thread, rows))
                    ADD_FAILURE() << "row " << rows << " of thread " << thread;
                ++rows;
            }
            if (rows != n + 1)
                ADD_FAILURE() << "thread " << thread << " saw " << rows << " rows, not " << n + 1;
            // Past the end, prev() comes back to the last row.
            if (!own.prev() || own[1].GetLong() != n)
                ADD_FAILURE() << "prev() of thread " << thread;

            if (thread == 0) {
                handedOver = own;
            } else {
                Query copy(handedOver);
                if (copy.isValid() && (!copy.gotoRow(0) || copy[1].GetLong() != 0 ||
                                       copy[2].GetString() != rowText(0, 0)))
                    ADD_FAILURE() << "the handed-over result";
            }
            if (database->countQueryRows("SELECT * FROM \"Watki\" WHERE \"watek\" = " +
                                         number(thread)) != n + 1)
                ADD_FAILURE() << "count of thread " << thread;
            if (!database->serverDate().IsValid())
                ADD_FAILURE() << "server date";
        }
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();
    handedOver.release();

    EXPECT_EQ(database->countTableRows("Watki"), 2 * rounds);

    // Both threads move and read one result at once: each call sees a whole row, though the
    // other thread may move the cursor between two calls (so every move keeps a row current).
    Query shared = database->openQuery(
        "SELECT \"n\", \"tekst\" FROM \"Watki\" WHERE \"watek\" = 0 ORDER BY \"n\"");
    auto browse = [&](int thread) {
        Query mine(shared);
        for (int i = 0; i < 4 * rounds; ++i) {
            const unsigned row = static_cast<unsigned>((i * 7 + thread * 13) % rounds);
            if (!mine.gotoRow(row))
                ADD_FAILURE() << "move of thread " << thread;
            const long n = mine[1].GetLong();
            if (n < 0 || n >= rounds)
                ADD_FAILURE() << "value " << n << " in thread " << thread;
            const wxString text = mine[2].GetString();
            if (!text.StartsWith(wxString::FromUTF8("wątek 0, wiersz ")))
                ADD_FAILURE() << "text in thread " << thread;
        }
    };
    std::thread third(browse, 0);
    std::thread fourth(browse, 1);
    third.join();
    fourth.join();
    shared.release();
    EXPECT_TRUE(database->errorHistory().IsEmpty()) << database->lastError();
}

TEST_F(LibraryDatabaseThreads, AStatementIsCancelledFromAnotherThreadOnlyWhenItIsTheOneAsked) {
    using namespace std::chrono_literals;
    auto database = openDatabase();
    std::atomic<bool> ended = false;
    bool ran = true;
    wxString failure;
    std::thread sleeper([&] {
        ran = database->fetchQuery("SELECT pg_sleep(60)", {}, &failure).isValid();
        ended = true;
    });
    // The sleeper holds the lock meanwhile: another thread's statement waits for it.
    const std::thread::id other = std::this_thread::get_id();
    EXPECT_TRUE(tavelon::test::keepsHolding(
        [&] { return !database->cancelRunningStatement(other) && !ended; }, 1000ms));
    EXPECT_FALSE(ended);
    // Asked again until it ends: a request before the statement reached the server is lost.
    const std::thread::id runner = sleeper.get_id();
    EXPECT_TRUE(tavelon::test::eventually([&] {
        database->cancelRunningStatement(runner);
        return ended.load();
    }));
    sleeper.join();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(failure.Contains("cancel")) << failure;
    EXPECT_FALSE(database->cancelRunningStatement());
    // The connection goes on working.
    EXPECT_EQ(database->countQueryRows("SELECT 1"), 1);
}

TEST_F(LibraryDatabaseThreads, ReconnectMakesALostSessionAgainAsTheLastConnectDid) {
    Database never(wxString::FromUTF8(connectionString()));
    EXPECT_FALSE(never.reconnect());

    auto database = openDatabase();
    const wxString before = database->openQuery("SELECT pg_backend_pid()")[1].MakeString();
    EXPECT_TRUE(database->reconnect()) << "open: nothing to do";
    EXPECT_EQ(database->openQuery("SELECT pg_backend_pid()")[1].MakeString(), before);
    const SqlUnifier* dialect = database->sqlUnifier();
    db().execute("SELECT pg_terminate_backend(" + before.utf8_string() + ", 10000)");
    // A read runs once more on a new session; this one ends that one too.
    EXPECT_FALSE(database->execQuery("SELECT pg_terminate_backend(pg_backend_pid())"));
    EXPECT_FALSE(database->isOpen());

    ASSERT_TRUE(database->reconnect()) << database->lastError();
    EXPECT_NE(database->openQuery("SELECT pg_backend_pid()")[1].MakeString(), before);
    // Whoever holds the dialect still reads the same object.
    EXPECT_EQ(database->sqlUnifier(), dialect);
}

// A statement refused before it reaches the server names why, not an earlier entry of the
// history: here the refused login before it.
TEST_F(LibraryDatabaseThreads, AFailureOnAClosedConnectionDoesNotRepeatAnEarlierError) {
    Database never(wxString::FromUTF8(connectionString()));
    EXPECT_FALSE(never.connect("nobody_here", "x"));
    wxString failure;
    EXPECT_FALSE(never.fetchQuery("SELECT 1", {}, &failure).isValid());
    EXPECT_EQ(failure, "the connection is closed");
    EXPECT_FALSE(failure.Contains("nobody_here")) << failure;
}

} // namespace
