// Programs started for the first time at once, each its own process over the same user tables.
#include "platform/odbc/statement.h"
#include "tavelon/test/child_process.h"
#include "tavelon/test/eventually.h"
#include "tavelon/test/test_paths.h"
#include "tests/ui/users/user_tables_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

class FirstStarts : public tavelon::test::UserTablesTest {
protected:
    int waitingWriters() {
        // Locks of this test's database only: the others' tables may have the same numbers.
        auto result = db().query(
            "SELECT COUNT(*) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation WHERE "
            "c.relname = 'USERS' AND NOT l.granted AND l.database = (SELECT oid FROM "
            "pg_database WHERE datname = current_database())");
        return static_cast<int>(result.at(0, 0).integer());
    }
};

// Four programs find no users at once and each stores the administrator: one store stands, the
// other three are refused, and every program still lets the administrator log in.
TEST_F(FirstStarts, FourAtOnceAllLetTheOneAdministratorLogIn) {
    // Readers pass, writers of the users wait: all four have read the empty list before any
    // of them can store the administrator.
    auto holder = connect();
    holder->setAutoCommit(false);
    tavelon::odbc::Statement(*holder).executeDirect("LOCK TABLE \"USERS\" IN SHARE MODE");
    std::vector<pid_t> children;
    for (int i = 0; i < 4; ++i)
        children.push_back(tavelon::test::startProgram(
            {tavelon::test::builtFile("first_start_child"), connectionString()}));
    tavelon::test::eventually([this] { return waitingWriters() >= 4; });
    EXPECT_EQ(waitingWriters(), 4);
    holder->commit();

    std::vector<int> codes;
    for (pid_t child : children)
        codes.push_back(tavelon::test::exitCode(child));
    EXPECT_EQ(codes, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(tableLines("USERS").size(), 1u);
    EXPECT_EQ(tableLines("GROUP_MEMBERS").size(), 1u);
}

} // namespace
