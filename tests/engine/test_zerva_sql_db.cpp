/*
 * Runs templates whose sql() calls reach a real PostgreSQL database. Two connections are at work:
 * db() prepares the table and checks the effects from outside, while the extension has its own,
 * opened by the first statement and not by ext_sql_init. Most tests render through the fixture's
 * context; the one for an unknown data source makes another.
 */
#include "tavelon/test/database_fixture.h"
#include "tavelon/test/eventually.h"
#include "zerva_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using tavelon::test::ZervaApi;
using tavelon::test::ZervaContext;

const std::string nbsp = "\xC2\xA0";

// A context with the sql extension open on the suite's database, and a few rows to report.
class ZervaSql : public tavelon::test::DatabaseTest {
protected:
    // The base class goes first because db() and connectionString() come from it. The table is
    // dropped before it is made, so rows from an earlier run do not count. The rows carry the
    // cases the tests need: markup and quotes to escape, a NULL, an amount that needs grouping and
    // a record in another dzial for the filter to leave out.
    void SetUp() override {
        DatabaseTest::SetUp();
        db().execute("DROP TABLE IF EXISTS zasoby");
        db().execute("CREATE TABLE zasoby (id integer PRIMARY KEY, nazwa text, "
                     "wartosc numeric(12, 2), uwagi text, dzial text)");
        db().execute("INSERT INTO zasoby VALUES "
                     "(1, 'Łódź & <Syrenka>', 1234.5, NULL, 'A'), "
                     "(2, 'Wózek \"widłowy\"', 0.5, 'sprawny', 'A'), "
                     "(3, 'Inny', 10, 'x', 'B')");
        context_ = std::make_unique<ZervaContext>(api);
        ASSERT_EQ(api.ext_sql_init(context_->get(), connectionString().c_str(), "", ""), 0);
    }
    // The extension is closed while its context still exists, and the context goes before the base
    // class. After the test that closes sql itself this is a second close on the same context, so
    // ext_sql_close has to accept that.
    void TearDown() override {
        api.ext_sql_close(context_->get());
        context_.reset();
        DatabaseTest::TearDown();
    }

    tavelon::test::RunResult render(const std::string& source) { return context_->render(source); }

    // Declared before context_ and so destroyed after it: the context is made from these
    // functions.
    ZervaApi api;
    std::unique_ptr<ZervaContext> context_;
};

// One table row per record, as the SQL list report lays them out.
const char* const reportTemplate =
    "{q = sql('SELECT id, nazwa, wartosc, uwagi FROM zasoby WHERE dzial = ? ORDER BY id', "
    "dzial)}\\\n"
    "<table>\n"
    "<tr>{for c = 0, number(q.fields) - 1 do}<th>{escape_html(q.fields[c])}</th>{end}</tr>\n"
    "{for r = 0, number(q) - 1 do}\\\n"
    "<tr>{for c = 0, number(q[r]) - 1 do}\\\n"
    "{local v = q[r][c]}{local t = q.fields[c].type}\\\n"
    "<td>{if v == nil or v == '' then}&nbsp;{elseif t == 'numeric' then}{format(\"%'.2f\", v)}"
    "{else}{escape_html(v)}{end}</td>{end}</tr>\n"
    "{end}\\\n"
    "</table>\n";

// The template picks a cell's form by value, then by column type: NULL or empty text gives &nbsp;,
// a numeric column goes through format, anything else is escaped. So 1234.5 is grouped while the
// int4 id stays plain. A backslash at a line's end keeps that line break out of the output.
TEST_F(ZervaSql, ReportRendersOneRowPerRecordWithABoundParameter) {
    context_->set("dzial", "A");
    auto result = render(reportTemplate);
    EXPECT_EQ(result.status, ZERVA_OK) << result.error;
    EXPECT_EQ(result.text, "<table>\n"
                           "<tr><th>id</th><th>nazwa</th><th>wartosc</th><th>uwagi</th></tr>\n"
                           "<tr><td>1</td><td>Łódź &amp; &lt;Syrenka&gt;</td><td>1" +
                               nbsp +
                               "234,50</td><td>&nbsp;</td></tr>\n"
                               "<tr><td>2</td><td>Wózek &quot;widłowy&quot;</td><td>0,50</td>"
                               "<td>sprawny</td></tr>\n"
                               "</table>\n");
}

// The whole string is compared with dzial and matches no record. number(q) is then 0, the row loop
// runs from 0 to -1, that is not at all, and only the header remains, since the fields are known
// even without rows.
TEST_F(ZervaSql, AParameterHoldingSqlStaysAValue) {
    context_->set("dzial", "A' OR '1'='1");
    auto result = render(reportTemplate);
    EXPECT_EQ(result.status, ZERVA_OK) << result.error;
    EXPECT_EQ(result.text, "<table>\n"
                           "<tr><th>id</th><th>nazwa</th><th>wartosc</th><th>uwagi</th></tr>\n"
                           "</table>\n");

    context_->set("dzial", "'; DROP TABLE zasoby; --");
    render("{sql('SELECT count(*) FROM zasoby WHERE dzial = ?', dzial)[0][0]}");
    // Counted over the other connection, so the result does not depend on what the script's
    // session reports.
    EXPECT_EQ(db().query("SELECT count(*) FROM zasoby").at(0, 0).integer(), 3);
}

// Index 3 of a record is uwagi, NULL in the first one and so nil; q[3] is nil because three
// records end at index 2. A numeric keeps its column's scale, 10.00, while an int4 arrives as a
// Lua integer.
TEST_F(ZervaSql, ResultsCountFromZeroAndDescribeTheirFields) {
    auto result = render("{q = sql('SELECT id, nazwa, wartosc, uwagi FROM zasoby ORDER BY id')}"
                         "{number(q)}|{number(q.fields)}|{number(q[0])}|"
                         "{q.fields[0].name}:{q.fields[0].type}|{q.fields[1].type}|"
                         "{q.fields[2].type}|{q[0].nazwa}|{q[0][3] == nil}|{q[2].wartosc}|"
                         "{math.type(q[1].id)}|{q[3] == nil}");
    EXPECT_EQ(result.status, ZERVA_OK) << result.error;
    EXPECT_EQ(result.text, "3|4|4|id:int4|text|numeric|Łódź & <Syrenka>|true|10.00|integer|true");
}

// A nil is bound as NULL, which is why coalesce falls through to its second parameter.
TEST_F(ZervaSql, ParametersOfEveryKindAreBound) {
    auto result = render("{sql('SELECT ? + 1', 41)[0][0]}|"
                         "{sql('SELECT coalesce(?, ?)', nil, 'brak')[0][0]}|"
                         "{sql('SELECT ? || ?', 'Zażółć ', 'gęślą')[0][0]}|"
                         "{sql('SELECT nazwa FROM zasoby WHERE wartosc = ?', 10)[0][0]}");
    EXPECT_EQ(result.status, ZERVA_OK) << result.error;
    EXPECT_EQ(result.text, "42|brak|Zażółć gęślą|Inny");
}

TEST_F(ZervaSql, StatementsWithoutRowsGiveTheCountTheyChanged) {
    auto result = render("{sql('UPDATE zasoby SET uwagi = ? WHERE dzial = ?', 'przegląd', 'A')}");
    EXPECT_EQ(result.status, ZERVA_OK) << result.error;
    EXPECT_EQ(result.text, "2");
    // Read through db(), so the update must already be committed when render() returns.
    EXPECT_EQ(db().query("SELECT uwagi FROM zasoby WHERE id = 1").at(0, 0).text(), "przegląd");
}

TEST_F(ZervaSql, DatabaseErrorsAreRunTimeErrorsOfTheirLine) {
    const struct {
        const char* source;
        const char* message;
    } cases[] = {
        {"a\n{sql('SELECT * FROM brak_tabeli')}", "sql: [42P01]"},
        {"a\n{sql('SELECT ?', {})}", "bad argument #2 to 'sql'"},
        {"a\n{sql()}", "bad argument #1 to 'sql'"},
    };
    for (const auto& c : cases) {
        auto result = render(c.source);
        EXPECT_EQ(result.status, ZERVA_RUNTIME_ERROR) << c.source;
        EXPECT_EQ(result.error.rfind("template:2: ", 0), 0u) << result.error;
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
        // What was rendered before the failing tag is kept.
        EXPECT_EQ(result.text, "a\n");
    }
    // The connection goes on after a failed statement.
    EXPECT_EQ(render("{sql('SELECT 1')[0][0]}").text, "1");
}

TEST_F(ZervaSql, AnUnknownDataSourceFailsAtTheFirstStatementNotAtInit) {
    ZervaContext other(api);
    ASSERT_EQ(api.ext_sql_init(other.get(), "BRAK_ZRODLA_DANYCH", "", ""), 0);
    // Compiling and running are separate steps here, to show that compiling does not touch the
    // data source either.
    ASSERT_FALSE(other.compile("{sql('SELECT 1')}"));
    auto result = other.run();
    EXPECT_EQ(result.status, ZERVA_RUNTIME_ERROR);
    EXPECT_EQ(result.error.rfind("template:1: sql: ", 0), 0u) << result.error;
    // TearDown closes only the fixture's context, so this one is closed by hand before it goes out
    // of scope.
    api.ext_sql_close(other.get());
}

// The extension's connection is owned like every other of the program: after the server ended
// the session (a restart between two reports), a read and a write run on a new session.
TEST_F(ZervaSql, StatementsAfterTheServerEndedTheSessionRunOnANewOne) {
    const auto backend = [&] { return render("{sql('SELECT pg_backend_pid()')[0][0]}"); };
    // The server waits up to 10000 ms for the process to end and answers true, cast to 1, once it
    // is gone. The next statement therefore surely meets a dead session.
    const auto end = [&](const std::string& pid) {
        ASSERT_FALSE(pid.empty());
        ASSERT_EQ(
            db().query("SELECT pg_terminate_backend(" + pid + ", 10000)::int").at(0, 0).integer(),
            1);
    };
    const std::string first = backend().text.value_or("");
    end(first);
    const auto read = backend();
    EXPECT_EQ(read.status, ZERVA_OK) << read.error;
    // Missing text falls back to the first pid and so fails the comparison too.
    EXPECT_NE(read.text.value_or(first), first);

    // The read has already renewed the connection, so the new session is ended as well; otherwise
    // the write would never meet a broken one.
    end(read.text.value_or(""));
    const auto write = render("{sql('UPDATE zasoby SET uwagi = ? WHERE id = 3', 'po')}");
    EXPECT_EQ(write.status, ZERVA_OK) << write.error;
    EXPECT_EQ(write.text, "1");
    EXPECT_EQ(db().query("SELECT uwagi FROM zasoby WHERE id = 3").at(0, 0).text(), "po");
}

TEST_F(ZervaSql, CloseEndsTheConnectionAndTakesSqlAway) {
    // Counts every client session on this database, db() included, so the comparisons hold only
    // while no other client comes or goes.
    auto sessions = [&] {
        return db()
            .query("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                   "AND backend_type = 'client backend'")
            .at(0, 0)
            .integer();
    };
    // Taken before the first statement: the extension was set up in SetUp but has not connected
    // yet, so the next call adds exactly one session.
    std::int64_t before = sessions();
    ASSERT_EQ(render("{sql('SELECT 1')[0][0]}").text, "1");
    EXPECT_EQ(sessions(), before + 1);
    api.ext_sql_close(context_->get());
    // The server ends a session's process a moment after the client has said goodbye.
    tavelon::test::eventually([&] { return sessions() == before; }, std::chrono::seconds(10));
    EXPECT_EQ(sessions(), before);
    EXPECT_EQ(render("{type(sql)}").text, "nil");
}

} // namespace
