// A session setting changed for a while: the value holds while the scope lives, the session's
// own comes back after, and what cannot be set or put back is told, not hidden.
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/server_setting.h"
#include "tavelon/test/database_fixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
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
    // Among others: none of them is set.
    const std::string jit = current("jit");
    EXPECT_THROW(
        ScopedServerSetting(db(), {{"jit", jit == "on" ? "off" : "on"}, {"no_such_setting", "1"}}),
        Error);
    EXPECT_EQ(current("jit"), jit);
}

// Across a network every statement costs a round trip, and one read through the driver's
// cursor a second to close it: settings are read and set in one statement read whole, and put
// back in one more, whatever their number. The server's record of the session's last
// statement shows it.
TEST_F(ServerSetting, SeveralAreSetInOneStatementAndPutBackInAnother) {
    auto c = connect();
    const std::int64_t pid = c->query("SELECT pg_backend_pid()").at(0, 0).integer();
    const auto last = [&] {
        return db()
            .query("SELECT query FROM pg_stat_activity WHERE pid = ?", {Value(pid)})
            .at(0, 0)
            .toString();
    };
    const auto count = [](const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos;
             at = text.find(part, at + part.size()))
            ++n;
        return n;
    };
    const auto setting = [&](const std::string& name) {
        return c->query("SELECT current_setting(?)", {Value(name)}).at(0, 0).toString();
    };
    const std::string fraction = setting("cursor_tuple_fraction");
    const std::string memory = setting("work_mem");
    {
        ScopedServerSetting settings(*c, {{"cursor_tuple_fraction", "1"}, {"work_mem", "65MB"}});
        const std::string set = last();
        EXPECT_EQ(count(set, "set_config("), 2u) << set;
        EXPECT_EQ(count(set, "current_setting("), 2u) << set;
        EXPECT_EQ(set.find("declare"), std::string::npos) << set;
        EXPECT_EQ(setting("cursor_tuple_fraction"), "1");
        EXPECT_EQ(setting("work_mem"), "65MB");
        c->query("SELECT 1");
    }
    const std::string putBack = last();
    EXPECT_EQ(count(putBack, "set_config("), 2u) << putBack;
    EXPECT_EQ(putBack.find("declare"), std::string::npos) << putBack;
    EXPECT_EQ(setting("cursor_tuple_fraction"), fraction);
    EXPECT_EQ(setting("work_mem"), memory);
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
