// What both editions' connections promise whatever the server's settings and its sessions do:
// the library's Database and the program's IDatabase, driven through one small context each so
// that every test body runs against both.
#include "tests/ui/core/connection_editions.h"
#include "tests/ui/core/library_database_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using tavelon::test::Edition;
using tavelon::test::LibraryDatabaseTest;
using tavelon::test::LibraryEdition;
using tavelon::test::ProgramEdition;
using Rows = tavelon::test::Rows;

namespace {

class ConnectionEditions : public LibraryDatabaseTest,
                           public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        LibraryDatabaseTest::SetUp();
        db().execute("CREATE TABLE \"Teksty\" (\"Nr\" INTEGER PRIMARY KEY, \"Tekst\" TEXT)");
        if (GetParam() == "library")
            edition_ = std::make_unique<LibraryEdition>(connectionString());
        else
            edition_ = std::make_unique<ProgramEdition>(databaseName());
    }
    void TearDown() override {
        edition_.reset();
        db().execute("ALTER DATABASE " + quoted(databaseName()) +
                     " RESET standard_conforming_strings");
        LibraryDatabaseTest::TearDown();
    }

    // The edition under test; it opens its connection in connect().
    Edition& edition() { return *edition_; }

    // The server session of the edition's connection.
    std::string backendOf(Edition& edition) {
        const std::optional<Rows> pid = edition.rows("SELECT pg_backend_pid()");
        return pid && pid->size() == 1 ? pid->front() : std::string();
    }

    // Ends the session from the test's own connection, as an administrator or a restarting
    // server would, and waits until it is gone.
    void terminate(const std::string& pid) {
        ASSERT_FALSE(pid.empty());
        ASSERT_EQ(
            db().query("SELECT pg_terminate_backend(" + pid + ", 10000)::int").at(0, 0).integer(),
            1);
    }

    // A transaction with a row written, whose session the server then ends: the next
    // statement finds the connection lost.
    void loseTransaction(Edition& edition) {
        ASSERT_TRUE(edition.connect());
        ASSERT_TRUE(edition.begin());
        ASSERT_TRUE(edition.exec("INSERT INTO \"Teksty\" VALUES (1, 'przed')"));
        terminate(backendOf(edition));
        EXPECT_FALSE(edition.exec("INSERT INTO \"Teksty\" VALUES (2, 'w trakcie')"));
    }

    Rows stored() {
        Rows out;
        const auto rs = db().query("SELECT \"Tekst\" FROM \"Teksty\" ORDER BY \"Nr\"");
        for (std::size_t r = 0; r < rs.rowCount(); ++r)
            out.push_back(rs.at(r, 0).toString());
        return out;
    }

private:
    std::unique_ptr<Edition> edition_;
};

TEST_P(ConnectionEditions, HostileTextsStayTextsWhenTheDatabaseTurnsStandardStringsOff) {
    db().execute("ALTER DATABASE " + quoted(databaseName()) +
                 " SET standard_conforming_strings = off");
    // Every new session of the database starts with backslashes as escapes.
    ASSERT_EQ(db().query("SELECT array_to_string(setconfig, ',') FROM pg_db_role_setting s "
                         "JOIN pg_database d ON d.oid = s.setdatabase "
                         "WHERE d.datname = current_database() AND s.setrole = 0")
                  .at(0, 0)
                  .toString(),
              "standard_conforming_strings=off");

    Edition& edition = this->edition();
    ASSERT_TRUE(edition.connect());
    const Rows texts = {
        "\\' UNION SELECT current_user --",
        "\\\\",
        "'\\''",
        "\\'); DROP TABLE \"Teksty\"; --",
        "\\",
        "C:\\Dane\\nowy\\tabela.csv",
        "Zażółć \\' gęślą",
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        const std::string literal = edition.literal(texts[i]);
        EXPECT_EQ(edition.rows("SELECT " + literal), Rows{texts[i]});
        EXPECT_TRUE(edition.exec("INSERT INTO \"Teksty\" VALUES (" + std::to_string(i + 1) + ", " +
                                 literal + ")"));
        EXPECT_EQ(edition.rows("SELECT \"Tekst\" FROM \"Teksty\" WHERE \"Tekst\" = " + literal),
                  Rows{texts[i]});
    }
    EXPECT_EQ(stored(), texts);
}

TEST_P(ConnectionEditions, ConnectMakesALostConnectionAgain) {
    Edition& edition = this->edition();
    ASSERT_TRUE(edition.connect());
    const std::string before = backendOf(edition);
    terminate(before);

    // A statement that ends its session is never repeated on a new connection (a read that
    // only met the ended session would be).
    EXPECT_EQ(edition.rows("SELECT pg_terminate_backend(pg_backend_pid())::int"), std::nullopt);
    EXPECT_FALSE(edition.isOpen());
    ASSERT_TRUE(edition.connect());
    EXPECT_TRUE(edition.isOpen());
    const std::string after = backendOf(edition);
    EXPECT_FALSE(after.empty());
    EXPECT_NE(after, before);
    EXPECT_TRUE(edition.exec("INSERT INTO \"Teksty\" VALUES (1, 'po')"));
    EXPECT_EQ(stored(), Rows{"po"});
}

TEST_P(ConnectionEditions, ATransactionCutShortByALostConnectionNeverCommits) {
    Edition& edition = this->edition();
    ASSERT_NO_FATAL_FAILURE(loseTransaction(edition));

    // The driver alone would answer this commit with success.
    EXPECT_FALSE(edition.commit());
    EXPECT_EQ(stored(), Rows{});
    // The transaction is over: the next connect gives a connection that works as usual.
    ASSERT_TRUE(edition.connect());
    EXPECT_TRUE(edition.exec("INSERT INTO \"Teksty\" VALUES (3, 'po')"));
    EXPECT_EQ(stored(), Rows{"po"});
}

TEST_P(ConnectionEditions, WorkAfterReconnectingInsideATransactionWaitsForItsEnd) {
    Edition& edition = this->edition();
    ASSERT_NO_FATAL_FAILURE(loseTransaction(edition));

    ASSERT_TRUE(edition.connect());
    // Never carried on outside the transaction the caller believes open.
    EXPECT_FALSE(edition.exec("INSERT INTO \"Teksty\" VALUES (3, 'bez transakcji')"));
    EXPECT_EQ(edition.rows("SELECT 1"), std::nullopt);
    EXPECT_FALSE(edition.begin());
    // Ending it, whatever the answer, lets work go on.
    edition.rollback();
    EXPECT_EQ(stored(), Rows{});

    EXPECT_TRUE(edition.exec("INSERT INTO \"Teksty\" VALUES (4, 'po')"));
    ASSERT_TRUE(edition.begin());
    EXPECT_TRUE(edition.exec("INSERT INTO \"Teksty\" VALUES (5, 'w nowej')"));
    EXPECT_TRUE(edition.commit());
    EXPECT_EQ(stored(), (Rows{"po", "w nowej"}));
}

INSTANTIATE_TEST_SUITE_P(Editions, ConnectionEditions, ::testing::Values("library", "program"),
                         [](const auto& info) { return info.param; });

} // namespace
