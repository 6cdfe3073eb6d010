// A session setting changed for a while: the value holds while the scope lives, the session's
// own comes back after, and what cannot be set or put back is told, not hidden.
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/server_setting.h"
#include "tavelon/test/database_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tavelon::odbc;
using tavelon::test::DatabaseTest;

namespace {

class ServerSetting : public DatabaseTest {
protected:
    std::string current(const std::string& name) {
        return db().query("SELECT current_setting(?)", {Value(name)}).at(0, 0).toString();
    }
};

TEST_F(ServerSetting, HoldsItsValueForItsLifeAndPutsTheSessionsOwnBack) {
    struct Case {
        const char* name;
        const char* value;
    };
    for (const Case& c :
         {Case{"jit", "off"}, Case{"cursor_tuple_fraction", "1"}, Case{"work_mem", "65MB"}}) {
        SCOPED_TRACE(c.name);
        const std::string before = current(c.name);
        ASSERT_NE(before, c.value);
        {
            ScopedServerSetting setting(db(), c.name, c.value);
            EXPECT_EQ(current(c.name), c.value);
        }
        EXPECT_EQ(current(c.name), before);
    }
}

TEST_F(ServerSetting, AnUnknownSettingRaisesAndLeavesTheSessionUsable) {
    EXPECT_THROW(ScopedServerSetting(db(), "no_such_setting", "1"), Error);
    EXPECT_EQ(db().query("SELECT 1").at(0, 0).integer(), 1);
}

TEST_F(ServerSetting, ASessionEndedMeanwhileIsToldWhenTheValueCannotGoBack) {
    auto c = connect();
    const std::int64_t pid = c->query("SELECT pg_backend_pid()").at(0, 0).integer();
    std::optional<std::string> told;
    {
        ScopedServerSetting setting(*c, "jit", "off", [&](const Error& e) { told = e.what(); });
        ASSERT_EQ(db().query("SELECT pg_terminate_backend(?, 10000)::int", {Value(pid)})
                      .at(0, 0)
                      .integer(),
                  1);
    }
    EXPECT_TRUE(told.has_value());
    EXPECT_FALSE(c->connected());
}

} // namespace
