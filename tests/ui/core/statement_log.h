#pragma once

// What an updater really sent: a statement trigger on each watched table copies the text the
// server received into a log table of the test's database.

#include "platform/odbc/connection.h"
#include "platform/sql_text.h"

#include <gtest/gtest.h>

#include <exception>
#include <regex>
#include <string>
#include <vector>

namespace tavelon::test {

class StatementLog {
public:
    StatementLog(odbc::Connection& connection, const std::vector<std::string>& tables)
        : connection_(connection) {
        connection_.execute("CREATE TABLE \"Dziennik\" (\"n\" SERIAL, \"q\" TEXT)");
        connection_.execute("CREATE FUNCTION \"zapisz\"() RETURNS trigger LANGUAGE plpgsql AS $$ "
                            "BEGIN INSERT INTO \"Dziennik\"(\"q\") VALUES (current_query()); "
                            "RETURN NULL; END $$");
        for (const std::string& table : tables)
            connection_.execute("CREATE TRIGGER \"zapisz\" AFTER INSERT OR UPDATE OR DELETE ON " +
                                platform::quoteIdentifier(table) +
                                " FOR EACH STATEMENT EXECUTE FUNCTION \"zapisz\"()");
    }
    // The function outlives the tables a test drops: without it gone, the next test on the same
    // database could not make it again.
    ~StatementLog() {
        try {
            connection_.execute("DROP FUNCTION IF EXISTS \"zapisz\"() CASCADE");
            connection_.execute("DROP TABLE IF EXISTS \"Dziennik\"");
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the statement log stays: " << e.what();
        }
    }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    // The statements since the last call, bound parameters shown as "?" (the driver marks
    // binary ones with a cast), without the transaction and savepoint commands the driver puts
    // before them.
    std::vector<std::string> take() {
        static const std::regex driverPrefix("^((BEGIN|SAVEPOINT \\w+|RELEASE \\w+);)*");
        static const std::regex marker("\\$[0-9]+(::bytea)?");
        std::vector<std::string> result;
        auto rs = connection_.query("SELECT \"q\" FROM \"Dziennik\" ORDER BY \"n\"");
        for (std::size_t r = 0; r < rs.rowCount(); ++r)
            result.push_back(std::regex_replace(
                std::regex_replace(rs.at(r, 0).toString(), driverPrefix, ""), marker, "?"));
        connection_.execute("DELETE FROM \"Dziennik\"");
        return result;
    }

private:
    odbc::Connection& connection_;
};

} // namespace tavelon::test
