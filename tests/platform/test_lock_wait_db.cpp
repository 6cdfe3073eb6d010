// A lock another session holds, taken through the wait the user sees: a free lock without a
// window, a held one named on the window at once, its Cancel ending the statement on the server
// and leaving the caller's transaction as it was, and the lock taken once the other session ends.

#include "platform/lock_wait.h"
#include "platform/odbc/connection.h"
#include "tavelon/test/database_fixture.h"
#include "tavelon/test/waiting_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::platform;
namespace odbc = tavelon::odbc;
using tavelon::test::DatabaseTest;

namespace {

class LockWaitDb : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        db().execute("CREATE TABLE \"Pozycje \"\"A\"\"\" (n INTEGER PRIMARY KEY)");
        db().execute("INSERT INTO \"Pozycje \"\"A\"\"\" VALUES (1), (2)");
        backend_ = db().query("SELECT pg_backend_pid()").at(0, 0).toString();
        observer_ = connect();
        db().setAutoCommit(false);
        // The caller's own patience, which the wait must leave as it found it.
        db().execute("SET LOCAL lock_timeout = '7s'");
    }
    void TearDown() override {
        if (other_)
            other_->rollback();
        db().rollback();
        db().setAutoCommit(true);
        db().execute("DROP TABLE IF EXISTS \"Pozycje \"\"A\"\"\"");
        DatabaseTest::TearDown();
    }

    // Another user's open transaction holding row 1 for change, under a program's name.
    void anotherUserHoldsARow() {
        other_ = connect();
        other_->execute("SET application_name = 'Kadry'");
        // A wait that never answered still ends, and fails, once the server ends this session.
        other_->execute("SET idle_in_transaction_session_timeout = '60s'");
        otherLogin_ = other_->query("SELECT current_user").at(0, 0).toString();
        other_->setAutoCommit(false);
        other_->execute("SELECT 1 FROM \"Pozycje \"\"A\"\"\" WHERE n = 1 FOR UPDATE");
    }

    LockOutcome take(const std::string& statement) {
        return takeLock([this](const ConnectionWork& work) { work(db()); },
                        {statement, "Pozycje \"A\"", "Zakup", "tabeli pozycji"}, window_);
    }
    std::string count(const std::string& sql) { return observer_->query(sql).at(0, 0).toString(); }
    bool waiting() {
        return count("SELECT count(*) FROM pg_locks WHERE NOT granted AND pid = " + backend_) !=
               "0";
    }
    std::string tableLocks() {
        return count("SELECT count(*) FROM pg_locks WHERE granted AND mode = 'ExclusiveLock' "
                     "AND relation = to_regclass('\"Pozycje \"\"A\"\"\"') AND pid = " +
                     backend_);
    }

    static constexpr const char* kExclusive = "LOCK TABLE \"Pozycje \"\"A\"\"\" IN EXCLUSIVE MODE";
    tavelon::test::WaitingWindow window_;
    std::string backend_;
    std::string otherLogin_;
    std::unique_ptr<odbc::Connection> other_;
    std::unique_ptr<odbc::Connection> observer_;
};

TEST_F(LockWaitDb, AFreeLockIsTakenWithoutAWindowAndHeldToTheTransactionsEnd) {
    EXPECT_EQ(take(kExclusive), LockOutcome::taken);
    EXPECT_TRUE(window_.shown.empty());
    EXPECT_EQ(tableLocks(), "1");
    EXPECT_EQ(db().query("SHOW lock_timeout").at(0, 0).toString(), "7s");
    db().commit();
    EXPECT_EQ(tableLocks(), "0");
}

TEST_F(LockWaitDb, AHeldLockIsShownAtOnceAndItsCancelLeavesTheTransactionAsItWas) {
    // The caller's own write before the lock stays in its transaction.
    db().execute("INSERT INTO \"Pozycje \"\"A\"\"\" VALUES (3)");
    anotherUserHoldsARow();
    bool sawWaiting = false;
    window_.goesOn = [&] {
        sawWaiting = sawWaiting || waiting();
        return !sawWaiting;
    };
    EXPECT_EQ(take(kExclusive), LockOutcome::cancelled);
    EXPECT_TRUE(sawWaiting) << "cancelled before the statement waited on the server";
    ASSERT_EQ(window_.shown.size(), 1u);
    EXPECT_EQ(window_.shown[0].title, "Zakup");
    EXPECT_EQ(window_.shown[0].message,
              "Oczekiwanie na innego użytkownika, który używa tabeli pozycji.\nUżytkownik: " +
                  otherLogin_ +
                  " (Kadry).\nAnuluj przerywa oczekiwanie; nic nie zostanie zapisane.");
    EXPECT_TRUE(window_.shown[0].cancellable);
    EXPECT_EQ(window_.ended, 1);
    EXPECT_FALSE(waiting());
    EXPECT_EQ(tableLocks(), "0");
    // Still usable: neither aborted nor rolled back, its setting as it was.
    EXPECT_EQ(db().query("SELECT count(*) FROM \"Pozycje \"\"A\"\"\"").at(0, 0).toString(), "3");
    EXPECT_EQ(db().query("SHOW lock_timeout").at(0, 0).toString(), "7s");
}

TEST_F(LockWaitDb, TheLockIsTakenOnceTheOtherUserEndsAndTheWindowGoes) {
    anotherUserHoldsARow();
    bool sawWaiting = false;
    window_.goesOn = [&] {
        if (!sawWaiting && waiting()) {
            sawWaiting = true;
            other_->commit();
        }
        return true;
    };
    EXPECT_EQ(take(kExclusive), LockOutcome::taken);
    EXPECT_TRUE(sawWaiting);
    EXPECT_EQ(window_.shown.size(), 1u);
    EXPECT_EQ(window_.ended, 1);
    EXPECT_EQ(tableLocks(), "1");
    EXPECT_EQ(db().query("SHOW lock_timeout").at(0, 0).toString(), "7s");
}

TEST_F(LockWaitDb, AnotherFailureIsRaisedAndTheTransactionGoesOn) {
    struct Case {
        const char* statement;
        const char* state;
    };
    for (const Case& c :
         {Case{"LOCK TABLE \"Nie ma\" IN EXCLUSIVE MODE", "42P01"}, Case{"SELECT 1/0", "22012"}}) {
        SCOPED_TRACE(c.statement);
        try {
            take(c.statement);
            ADD_FAILURE() << "no failure raised";
        } catch (const odbc::Error& error) {
            EXPECT_EQ(error.sqlstate(), c.state);
        }
        EXPECT_EQ(db().query("SELECT count(*) FROM \"Pozycje \"\"A\"\"\"").at(0, 0).toString(),
                  "2");
        EXPECT_EQ(db().query("SHOW lock_timeout").at(0, 0).toString(), "7s");
    }
    EXPECT_TRUE(window_.shown.empty());
}

} // namespace
