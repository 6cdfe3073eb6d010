// Programs started for the first time at once, each its own process over the same user tables.
#include "platform/odbc/statement.h"
#include "tests/ui/users/user_tables_fixture.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

class FirstStarts : public tavelon::test::UserTablesTest {
protected:
    static pid_t start(const std::string& connection) {
        std::string program = FIRST_START_CHILD;
        std::string argument = connection;
        char* argv[] = {program.data(), argument.data(), nullptr};
        pid_t pid = 0;
        EXPECT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);
        return pid;
    }
    static int exitCode(pid_t pid) {
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int waitingWriters() {
        auto result = db().query("SELECT COUNT(*) FROM pg_locks l JOIN pg_class c ON "
                                 "c.oid = l.relation WHERE c.relname = 'USERS' AND NOT l.granted");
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
        children.push_back(start(connectionString()));
    for (int i = 0; i < 600 && waitingWriters() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(waitingWriters(), 4);
    holder->commit();

    std::vector<int> codes;
    for (pid_t child : children)
        codes.push_back(exitCode(child));
    EXPECT_EQ(codes, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(tableLines("USERS").size(), 1u);
    EXPECT_EQ(tableLines("GROUP_MEMBERS").size(), 1u);
}

} // namespace
