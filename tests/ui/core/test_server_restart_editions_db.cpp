// Both editions' connections when the server restarts or ends their session while the program
// runs: the next statement outside a transaction finds a new session without a new start, a read
// may run once more, a write never, and the user's message names the lost connection in Polish.
// The program owns its cluster, so that restarting it disturbs no other test program.
#include "tavelon/test/eventually.h"
#include "tavelon/test/own_cluster.h"
#include "tests/ui/core/connection_editions.h"
#include "tests/ui/core/library_database_fixture.h"
#include "ui/core/database.h"
#include "ui/core/database_failure.h"
#include "ui/core/query.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using tavelon::test::Edition;
using tavelon::test::LibraryDatabaseTest;
using tavelon::test::LibraryEdition;
using tavelon::test::ownCluster;
using tavelon::test::ProgramEdition;
using Rows = tavelon::test::Rows;

namespace {

// The texts of one column of a library result, row by row; columns are counted from 1.
std::vector<std::string> columnTexts(tavelon::ui::Query& rows, unsigned column) {
    std::vector<std::string> texts;
    for (unsigned row = 0; rows.isValid() && rows.gotoRow(row); ++row)
        texts.push_back(rows[column].MakeString().utf8_string());
    return texts;
}

// A server that takes connections on the socket and never answers them, as a hung one does.
class SilentServer {
public:
    explicit SilentServer(std::filesystem::path path)
        : path_(std::move(path))
        , socket_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = path_.string();
        if (socket_ < 0 || name.size() >= sizeof address.sun_path)
            throw std::runtime_error("silent server: no socket for " + name);
        name.copy(address.sun_path, name.size());
        if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(socket_, 64) != 0) {
            ::close(socket_);
            throw std::runtime_error("silent server: cannot listen on " + name);
        }
    }
    ~SilentServer() {
        ::close(socket_);
        std::filesystem::remove(path_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

private:
    std::filesystem::path path_;
    int socket_;
};

class ServerRestart : public LibraryDatabaseTest,
                      public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        LibraryDatabaseTest::SetUp();
        db().execute("CREATE TABLE \"Teksty\" (\"Nr\" INTEGER PRIMARY KEY, \"Tekst\" TEXT)");
        if (GetParam() == "library") {
            auto library = std::make_unique<LibraryEdition>(connectionString());
            library_ = library.get();
            edition_ = std::move(library);
        } else {
            auto program = std::make_unique<ProgramEdition>(databaseName());
            program_ = program.get();
            edition_ = std::move(program);
        }
        ASSERT_TRUE(edition_->connect());
    }
    void TearDown() override {
        edition_.reset();
        LibraryDatabaseTest::TearDown();
    }

    Edition& edition() { return *edition_; }

    std::string backend() {
        const std::optional<Rows> pid = edition().rows("SELECT pg_backend_pid()");
        return pid && pid->size() == 1 ? pid->front() : std::string();
    }
    void terminate(const std::string& pid) {
        ASSERT_FALSE(pid.empty());
        ASSERT_EQ(
            db().query("SELECT pg_terminate_backend(" + pid + ", 10000)::int").at(0, 0).integer(),
            1);
    }
    // A fast restart of the whole server; the test's own connection is made again.
    void restartServer() {
        ownCluster().restart();
        reconnectTestConnection();
    }
    void reconnectTestConnection() { tavelon::test::reconnectIfEnded(db(), connectionString()); }

    Rows stored() {
        Rows out;
        const auto rs = db().query("SELECT \"Tekst\" FROM \"Teksty\" ORDER BY \"Nr\"");
        for (std::size_t r = 0; r < rs.rowCount(); ++r)
            out.push_back(rs.at(r, 0).toString());
        return out;
    }

    // The message the user would read about the last failure.
    std::string failureMessage() {
        if (library_)
            return tavelon::ui::databaseFailureText(
                       library_->database(), wxString::FromUTF8("Nie zapisano."),
                       wxString::FromUTF8("Tekst nie został zapisany."))
                .utf8_string();
        return program_->database().serverAway()
                   ? program_->database().serverAwayMessage("Tekst nie został zapisany.")
                   : std::string();
    }

    LibraryEdition* library_ = nullptr;
    ProgramEdition* program_ = nullptr;

private:
    std::unique_ptr<Edition> edition_;
};

TEST_P(ServerRestart, TheNextStatementAfterARestartWorksWithoutANewStart) {
    const std::string before = backend();
    ASSERT_TRUE(edition().exec("INSERT INTO \"Teksty\" VALUES (1, 'przed')"));
    restartServer();

    // A write first: it meets no session of the old server and connects anew.
    EXPECT_TRUE(edition().exec("INSERT INTO \"Teksty\" VALUES (2, 'po')"));
    EXPECT_TRUE(edition().isOpen());
    EXPECT_NE(backend(), before);
    EXPECT_EQ(stored(), (Rows{"przed", "po"}));
}

// The grid's read in chunks, each row one record text: whole after a restart, in the same
// process, with no row twice.
TEST_P(ServerRestart, AReadInChunksAfterARestartIsWhole) {
    if (!library_)
        GTEST_SKIP() << "the chunked read is the library's";
    db().execute("INSERT INTO \"Teksty\" SELECT n, 'wiersz ' || n FROM generate_series(1, 5000) n");
    const auto readAll = [&] {
        tavelon::ui::ChunkedFetch chunks;
        chunks.firstRows = 100;
        chunks.chunkRows = 1000;
        chunks.rowsRead = [](const tavelon::ui::Query&, bool) { return true; };
        wxString message;
        tavelon::ui::Query rows = library_->database().fetchQuery(
            "SELECT \"Nr\", \"Tekst\" FROM \"Teksty\" ORDER BY \"Nr\"", {}, &message, &chunks);
        EXPECT_TRUE(message.empty()) << message.utf8_string();
        return columnTexts(rows, 2);
    };
    ASSERT_EQ(readAll().size(), 5000u);
    restartServer();
    const std::vector<std::string> after = readAll();
    ASSERT_EQ(after.size(), 5000u);
    EXPECT_EQ(after.front(), "wiersz 1");
    EXPECT_EQ(after.back(), "wiersz 5000");
}

// A sorted view's first page, read whole without a server cursor: after a restart it comes on
// a new session, and the connection reads through a cursor again afterwards.
TEST_P(ServerRestart, AFirstPageReadWholeAfterARestartComesAndCursorsGoOn) {
    if (!library_)
        GTEST_SKIP() << "the page read of the library's grid";
    db().execute("INSERT INTO \"Teksty\" SELECT n, 'wiersz ' || n FROM generate_series(1, 3000) n");
    const auto page = [&] {
        wxString message;
        tavelon::ui::Query rows = library_->database().fetchPage(
            "SELECT \"Tekst\" FROM \"Teksty\" ORDER BY \"Tekst\" DESC, \"Nr\" "
            "OFFSET 0 ROWS FETCH FIRST 256 ROWS ONLY",
            &message);
        EXPECT_TRUE(message.empty()) << message.utf8_string();
        return columnTexts(rows, 1);
    };
    ASSERT_EQ(page().size(), 256u);
    restartServer();
    const std::vector<std::string> after = page();
    ASSERT_EQ(after.size(), 256u);
    EXPECT_EQ(after.front(), "wiersz 999");
    // The setting the page turned off is back: a read in chunks goes through a cursor.
    tavelon::ui::ChunkedFetch chunks;
    chunks.firstRows = 100;
    chunks.chunkRows = 1000;
    bool cursorSeen = false;
    chunks.rowsRead = [&](const tavelon::ui::Query&, bool) {
        cursorSeen = cursorSeen || db().query("SELECT count(*)::int FROM pg_stat_activity WHERE "
                                              "pid <> pg_backend_pid() AND query ILIKE '%fetch%' "
                                              "AND query NOT ILIKE '%fetch first%'")
                                           .at(0, 0)
                                           .integer() > 0;
        return true;
    };
    wxString message;
    tavelon::ui::Query rows = library_->database().fetchQuery(
        "SELECT \"Nr\" FROM \"Teksty\" ORDER BY \"Nr\"", {}, &message, &chunks);
    EXPECT_TRUE(message.empty()) << message.utf8_string();
    EXPECT_TRUE(rows.isValid());
    EXPECT_TRUE(cursorSeen);
}

TEST_P(ServerRestart, AReadMeetingTheRestartRunsOnceMoreOnTheNewSession) {
    const std::string before = backend();
    terminate(before);
    const std::optional<Rows> rows = edition().rows("SELECT pg_backend_pid()");
    ASSERT_TRUE(rows.has_value());
    EXPECT_NE(rows->front(), before);
}

// The register's tables learn their columns from one catalogue read at the start: that read,
// after a restart or meeting its session's end, comes whole from the new session.
TEST_P(ServerRestart, TheColumnsOfEveryTableReadAtOnceComeAfterARestart) {
    if (GetParam() != "program")
        GTEST_SKIP() << "the program's start reads every table's columns at once";
    const auto names = [this] {
        tavelon::kestrel::IDatabase::ColumnsAtOnce atOnce(program_->database());
        std::vector<std::string> out;
        for (const auto& column : program_->database().tableColumns("Teksty"))
            out.push_back(column.name);
        return out;
    };
    restartServer();
    EXPECT_EQ(names(), (std::vector<std::string>{"Nr", "Tekst"}));
    const std::string before = backend();
    terminate(before);
    EXPECT_EQ(names(), (std::vector<std::string>{"Nr", "Tekst"}));
    EXPECT_NE(backend(), before);
}

TEST_P(ServerRestart, AWriteCutOffIsReportedAsTheLostConnectionAndNotRepeated) {
    // The session ends while the write runs.
    EXPECT_FALSE(edition().exec("INSERT INTO \"Teksty\" SELECT 1, 'utracony' FROM (SELECT "
                                "pg_terminate_backend(pg_backend_pid())) AS x"));
    EXPECT_EQ(stored(), Rows{});
    const std::string message = failureMessage();
    EXPECT_NE(message.find("Utracono połączenie z serwerem bazy danych"), std::string::npos)
        << message;
    EXPECT_NE(message.find("TAVELON"), std::string::npos) << message;
    EXPECT_NE(message.find("Tekst nie został zapisany."), std::string::npos) << message;
    // The driver's own text only below the Polish headline.
    EXPECT_EQ(message.find("\n\n") == std::string::npos, false) << message;

    EXPECT_TRUE(edition().exec("INSERT INTO \"Teksty\" VALUES (2, 'następny')"));
    EXPECT_EQ(stored(), Rows{"następny"});
}

// A transaction left idle past the server's limit ends its session with 25P03, like any other
// end of the session: the user reads the lost connection, nothing of the transaction is kept,
// and once its owner ends it the next statement runs on a new session.
TEST_P(ServerRestart, AnIdleTransactionTheServerTimedOutIsTheLostConnection) {
    const std::string before = backend();
    ASSERT_TRUE(edition().begin());
    ASSERT_TRUE(edition().exec("SET LOCAL idle_in_transaction_session_timeout = '50ms'"));
    ASSERT_TRUE(edition().exec("INSERT INTO \"Teksty\" VALUES (1, 'porzucony')"));
    ASSERT_TRUE(tavelon::test::eventually([&] {
        return db().query("SELECT count(*) FROM pg_stat_activity WHERE pid = " + before)
                   .at(0, 0)
                   .integer() == 0;
    })) << "the server never ended the idle transaction";
    EXPECT_FALSE(edition().exec("INSERT INTO \"Teksty\" VALUES (2, 'po czasie')"));
    const std::string message = failureMessage();
    EXPECT_NE(message.find("Utracono połączenie z serwerem bazy danych"), std::string::npos)
        << message;
    EXPECT_NE(message.find("Tekst nie został zapisany."), std::string::npos) << message;
    edition().rollback();
    EXPECT_TRUE(edition().exec("INSERT INTO \"Teksty\" VALUES (3, 'nowa sesja')"));
    EXPECT_EQ(stored(), Rows{"nowa sesja"});
}

TEST_P(ServerRestart, AStoppedServerIsNamedAndTheProgramGoesOnOnceItIsBack) {
    ownCluster().stop();
    const std::optional<Rows> rows = edition().rows("SELECT 1");
    const std::string message = failureMessage();
    ownCluster().start();
    reconnectTestConnection();

    EXPECT_EQ(rows, std::nullopt);
    EXPECT_NE(message.find("TAVELON"), std::string::npos) << message;
    EXPECT_EQ(message.find("Naruszony warunek"), std::string::npos) << message;
    EXPECT_EQ(edition().rows("SELECT 5"), Rows{"5"});
}

// A server that takes the connection but never answers: the next action gives up within the
// driver's login timeout (without one it would wait for ever) and names the data source; once
// the server is back the program goes on.
TEST_P(ServerRestart, AServerThatNeverAnswersIsNamedWithinTheLoginTimeout) {
    ownCluster().stop();
    std::optional<Rows> rows;
    std::string message;
    {
        const SilentServer silent(ownCluster().socketPath());
        rows = edition().rows("SELECT 1");
        message = failureMessage();
    }
    ownCluster().start();
    reconnectTestConnection();

    EXPECT_EQ(rows, std::nullopt);
    // The session lost, or no new one made: either headline names the data source.
    EXPECT_TRUE(
        message.starts_with("Nie można połączyć się z serwerem bazy danych (źródło "
                            "danych „TAVELON”)") ||
        message.starts_with("Utracono połączenie z serwerem bazy danych (źródło danych „TAVELON”)"))
        << message;
    EXPECT_EQ(edition().rows("SELECT 5"), Rows{"5"});
}

TEST_P(ServerRestart, ATransactionLostInARestartLeavesNothingAndTheNextOneWorks) {
    ASSERT_TRUE(edition().begin());
    ASSERT_TRUE(edition().exec("INSERT INTO \"Teksty\" VALUES (1, 'w transakcji')"));
    restartServer();
    // Never carried on outside the transaction the caller believes open.
    EXPECT_FALSE(edition().exec("INSERT INTO \"Teksty\" VALUES (2, 'bez transakcji')"));
    EXPECT_EQ(edition().rows("SELECT 1"), std::nullopt);
    EXPECT_FALSE(edition().commit());
    EXPECT_EQ(stored(), Rows{});

    ASSERT_TRUE(edition().begin());
    EXPECT_TRUE(edition().exec("INSERT INTO \"Teksty\" VALUES (3, 'po')"));
    EXPECT_TRUE(edition().commit());
    EXPECT_EQ(stored(), Rows{"po"});
}

INSTANTIATE_TEST_SUITE_P(Editions, ServerRestart, ::testing::Values("library", "program"),
                         [](const auto& info) { return info.param; });

} // namespace
