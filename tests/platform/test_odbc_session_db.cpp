// The owner of a session's connection when the server ends the session or restarts: a read runs
// again on a new connection, a write or a transaction never does, and the next use outside a
// transaction works in the same process. The program owns its cluster, so it may restart it.
#include "platform/odbc/session.h"
#include "platform/odbc/statement.h"
#include "tavelon/test/own_cluster.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace odbc = tavelon::odbc;
using tavelon::test::ownCluster;

namespace {

class SessionLoss : public ::testing::Test {
protected:
    void SetUp() override {
        ownCluster();
        env_ = odbc::Environment::create();
        admin_ = std::make_unique<odbc::Connection>(env_);
        admin_->connect(tavelon::test::OwnCluster::connectionString());
        table_ = "session_loss_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
        admin_->execute("DROP TABLE IF EXISTS " + table_);
        admin_->execute("CREATE TABLE " + table_ + " (n INTEGER PRIMARY KEY)");
        session_ = std::make_unique<odbc::Session>(
            env_, tavelon::test::OwnCluster::connectionString(), odbc::Isolation::ReadCommitted);
        session_->setReconnected([this] { ++reconnections_; });
        session_->connect();
    }
    void TearDown() override {
        session_.reset();
        reconnectAdmin();
        admin_->execute("DROP TABLE IF EXISTS " + table_);
    }

    // Ends the session's backend from the test's own connection, as an administrator would.
    void endSession() {
        const std::string pid = backend();
        ASSERT_EQ(admin_->query("SELECT pg_terminate_backend(" + pid + ", 10000)::int")
                      .at(0, 0)
                      .integer(),
                  1);
    }
    std::string backend() {
        auto use = session_->use();
        return use->query("SELECT pg_backend_pid()").at(0, 0).toString();
    }
    std::int64_t rows() {
        return admin_->query("SELECT count(*) FROM " + table_).at(0, 0).integer();
    }
    void restartServer() {
        ownCluster().restart();
        reconnectAdmin();
    }
    // The test's own connection went with the server as well.
    void reconnectAdmin() {
        tavelon::test::reconnectIfEnded(*admin_, tavelon::test::OwnCluster::connectionString());
    }

    std::shared_ptr<odbc::Environment> env_;
    std::unique_ptr<odbc::Connection> admin_;
    std::unique_ptr<odbc::Session> session_;
    std::string table_;
    // How often the session told that it connected anew after an outage.
    int reconnections_ = 0;
};

TEST_F(SessionLoss, AReadRunsOnceMoreOnANewConnection) {
    const std::string before = backend();
    endSession();
    int runs = 0;
    // A Use that only reads does not ask first: its read meets the ended session.
    auto use = session_->use(odbc::Session::Intent::Read);
    const auto result = use.read([&](odbc::Connection& c) {
        ++runs;
        return c.query("SELECT pg_backend_pid()");
    });
    EXPECT_EQ(runs, 2);
    EXPECT_NE(result.at(0, 0).toString(), before);
    EXPECT_TRUE(session_->connected());
    EXPECT_EQ(reconnections_, 1);
}

TEST_F(SessionLoss, AWriteIsNeverRepeatedButTheNextUseConnectsAgain) {
    {
        auto use = session_->use();
        try {
            // The session ends while the write runs.
            use->execute("INSERT INTO " + table_ +
                         " SELECT 1 FROM (SELECT pg_terminate_backend(pg_backend_pid())) AS x");
            ADD_FAILURE() << "a write on an ended session succeeded";
        } catch (const odbc::Error& e) {
            EXPECT_TRUE(e.connectionEnded()) << e.what();
        }
    }
    EXPECT_FALSE(session_->connected());
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(reconnections_, 0);
    // The next statement outside a transaction finds a new session, and tells it once.
    auto use = session_->use();
    EXPECT_EQ(reconnections_, 1);
    EXPECT_EQ(use->execute("INSERT INTO " + table_ + " VALUES (2)"), 1);
    EXPECT_EQ(rows(), 1);
    // The session's settings came back with it.
    EXPECT_EQ(use->isolation(), odbc::Isolation::ReadCommitted);
    EXPECT_TRUE(use->autoCommit());
}

// A new connection is made as the lost one was: the server's own default isolation and an unset
// setting would not show a new connection that skipped them.
TEST_F(SessionLoss, ANewConnectionKeepsTheIsolationAndTheSettings) {
    const std::pair<odbc::Isolation, const char*> cases[] = {
        {odbc::Isolation::RepeatableRead, "repeatable read"},
        {odbc::Isolation::Serializable, "serializable"},
    };
    for (const auto& [isolation, shown] : cases) {
        SCOPED_TRACE(shown);
        session_ = std::make_unique<odbc::Session>(
            env_, tavelon::test::OwnCluster::connectionString(), isolation);
        session_->connect();
        session_->addSetting("SET application_name = 'tavelon session loss'");
        const std::string before = backend();
        endSession();
        auto use = session_->use();
        EXPECT_NE(use->query("SELECT pg_backend_pid()").at(0, 0).toString(), before);
        EXPECT_EQ(use->query("SHOW transaction_isolation").at(0, 0).toString(), shown);
        EXPECT_EQ(use->query("SHOW application_name").at(0, 0).toString(), "tavelon session loss");
    }
}

TEST_F(SessionLoss, ALostTransactionRefusesEveryStatementUntilItsOwnerEndsIt) {
    {
        auto use = session_->use();
        use.beginTransaction();
        use->execute("INSERT INTO " + table_ + " VALUES (1)");
    }
    endSession();
    {
        auto use = session_->use();
        // Within a transaction not even a read runs again.
        int runs = 0;
        EXPECT_THROW(use.read([&](odbc::Connection& c) {
            ++runs;
            return c.query("SELECT 1");
        }),
                     odbc::Error);
        EXPECT_EQ(runs, 1);
    }
    // Nothing runs as if the transaction were still open, not even on a new connection.
    EXPECT_THROW((void)session_->use(), odbc::Error);
    EXPECT_THROW((void)session_->use(), odbc::Error);
    EXPECT_TRUE(session_->transactionLost());
    try {
        session_->commit();
        ADD_FAILURE() << "a lost transaction was committed";
    } catch (const odbc::Error& e) {
        EXPECT_EQ(e.sqlstate(), "08S01");
        EXPECT_NE(std::string(e.what()).find("TAVELON"), std::string::npos) << e.what();
    }
    EXPECT_EQ(rows(), 0);
    auto use = session_->use();
    EXPECT_EQ(use->execute("INSERT INTO " + table_ + " VALUES (3)"), 1);
    EXPECT_EQ(rows(), 1);
}

TEST_F(SessionLoss, AWriteAfterTheSessionEndedBetweenUsesRunsOnANewOne) {
    const std::string before = backend();
    endSession();
    {
        auto use = session_->use();
        EXPECT_EQ(use->execute("INSERT INTO " + table_ + " VALUES (1)"), 1);
    }
    EXPECT_NE(backend(), before);
    EXPECT_EQ(rows(), 1);
}

TEST_F(SessionLoss, TheNextUseAfterAServerRestartWorks) {
    const std::string before = backend();
    restartServer();
    {
        auto use = session_->use();
        EXPECT_EQ(use->execute("INSERT INTO " + table_ + " VALUES (1)"), 1);
    }
    EXPECT_NE(backend(), before);
    EXPECT_EQ(rows(), 1);
}

TEST_F(SessionLoss, AStoppedServerAnswersAtOnceNamingTheDataSource) {
    ownCluster().stop();
    std::string message;
    try {
        auto use = session_->use();
        use.read([](odbc::Connection& c) { return c.query("SELECT 1"); });
    } catch (const odbc::Error& e) {
        message = e.what();
    }
    ownCluster().start();
    reconnectAdmin();
    EXPECT_NE(message.find("TAVELON"), std::string::npos) << message;
    EXPECT_EQ(reconnections_, 0);
    auto use = session_->use();
    EXPECT_EQ(use->query("SELECT 7").at(0, 0).integer(), 7);
    EXPECT_EQ(reconnections_, 1);
}

struct ReadCase {
    const char* sql;
    bool read;
};

TEST(PlainRead, OnlyASelectThatChangesNothingMayRunAgain) {
    const ReadCase cases[] = {
        {"SELECT * FROM \"Tavelon\"", true},
        {"  select count(*) from t", true},
        {"(SELECT 1)", true},
        {"SELECT \"Formatted\" FROM t", true},
        // Words in quoted texts and names are no commands.
        {"SELECT 1 WHERE p NOT IN ('INSERT', 'UPDATE', 'DELETE')", true},
        {"SELECT \"Update\", 'it''s for' FROM \"Into\"", true},
        {"SELECT 'a''b' || nextval('s')", false},
        {"SELECT \"x\"\"y\" FROM t FOR UPDATE", false},
        {"SELECT nextval('s')", false},
        {"SELECT * FROM t FOR UPDATE", false},
        {"SELECT * INTO copy FROM t", false},
        {"INSERT INTO t VALUES (1)", false},
        {"UPDATE t SET a = 1", false},
        {"WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d", false},
        {"SELECTED", false},
        {"", false},
        // A plan runs nothing, whatever its statement; EXPLAIN ANALYZE runs it.
        {"EXPLAIN DECLARE p CURSOR FOR SELECT * FROM t", true},
        {"explain UPDATE t SET a = 1", true},
        {"EXPLAIN ANALYZE UPDATE t SET a = 1", false},
        {"EXPLAIN (ANALYZE, BUFFERS) SELECT nextval('s')", false},
        {"explain analyse SELECT * FROM t FOR UPDATE", false},
        {"EXPLAINED", false},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(odbc::isPlainRead(c.sql), c.read) << c.sql;
}

TEST(PlainRead, TheDataSourceIsNamedFromTheConnectionString) {
    EXPECT_EQ(odbc::dataSourceName("TAVELON"), "TAVELON");
    EXPECT_EQ(odbc::dataSourceName("DSN=TAVELON;Database=x"), "TAVELON");
    EXPECT_EQ(odbc::dataSourceName("Database=x; dsn = Biuro ;UID=a"), "Biuro");
    EXPECT_EQ(odbc::dataSourceName("Driver={PostgreSQL Unicode};Servername=/tmp"),
              "{PostgreSQL Unicode}");
}

} // namespace
