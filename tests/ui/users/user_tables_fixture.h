#pragma once

// The user tables of db/ on the suite's database, emptied for each test, with a library
// Database open on them and helpers to see and refuse what reaches them.

#include "tavelon/test/database_fixture.h"
#include "ui/core/database.h"
#include "ui/users/user_manager_sql_data_provider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace tavelon::test {

using Strings = std::vector<std::string>;

inline const char* const userTables[] = {"USERS", "GROUPS", "GROUP_MEMBERS", "PERMISSIONS"};

class UserTablesTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        for (const char* table : userTables)
            db().execute(std::string("DELETE FROM \"") + table + "\"");
        database_ = std::make_unique<ui::Database>(wxString::FromUTF8(connectionString()));
        ASSERT_TRUE(database_->connect("", "")) << database_->lastError();
    }
    void TearDown() override {
        database_.reset();
        // Undone in reverse, so the next test finds the tables as db/ made them.
        for (auto undo = undo_.rbegin(); undo != undo_.rend(); ++undo)
            db().execute(*undo);
        DatabaseTest::TearDown();
    }

    ui::Database& database() { return *database_; }
    std::unique_ptr<ui::UserManagerSqlDataProvider> makeStore() {
        return std::make_unique<ui::UserManagerSqlDataProvider>(*database_);
    }
    std::unique_ptr<ui::UserManagerSqlDataProvider> loadedStore() {
        auto store = makeStore();
        store->load();
        return store;
    }

    // Runs the statement now and its undo when the test ends.
    void change(const std::string& statement, const std::string& undo) {
        db().execute(statement);
        undo_.push_back(undo);
    }

    // Records every statement that reaches the user tables, as the server received it.
    void recordStatements() {
        change("CREATE TABLE \"Dziennik\" (\"n\" SERIAL, \"q\" TEXT)", "DROP TABLE \"Dziennik\"");
        change("CREATE FUNCTION \"zapisz\"() RETURNS trigger LANGUAGE plpgsql AS $$ "
               "BEGIN INSERT INTO \"Dziennik\"(\"q\") VALUES (current_query()); "
               "RETURN NULL; END $$",
               "DROP FUNCTION \"zapisz\"() CASCADE");
        for (const char* table : userTables)
            db().execute(std::string("CREATE TRIGGER \"zapisz\" AFTER INSERT OR UPDATE OR DELETE "
                                     "ON \"") +
                         table + "\" FOR EACH STATEMENT EXECUTE FUNCTION \"zapisz\"()");
    }
    // The statements since the last call, without the transaction commands the driver sends
    // with them.
    Strings statements() {
        static const std::regex driverCommands("(^|;)(BEGIN|SAVEPOINT \\w+|RELEASE \\w+)(?=;|$)");
        static const std::regex separators("^;+|;+$");
        Strings result;
        auto rs = db().query("SELECT \"q\" FROM \"Dziennik\" ORDER BY \"n\"");
        for (std::size_t r = 0; r < rs.rowCount(); ++r)
            result.push_back(std::regex_replace(
                std::regex_replace(rs.at(r, 0).toString(), driverCommands, ""), separators, ""));
        db().execute("DELETE FROM \"Dziennik\"");
        return result;
    }

    // Refuses, with an error, the statements of one kind on a table for rows matching when.
    void refuse(const std::string& table, const std::string& operation, const std::string& when) {
        const std::string name = "odmowa_" + std::to_string(undo_.size());
        change("CREATE FUNCTION \"" + name +
                   "\"() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION "
                   "'refused'; END $$",
               "DROP FUNCTION \"" + name + "\"() CASCADE");
        db().execute("CREATE TRIGGER \"" + name + "\" BEFORE " + operation + " ON \"" + table +
                     "\" FOR EACH ROW WHEN (" + when + ") EXECUTE FUNCTION \"" + name + "\"()");
    }

    Strings rows(const std::string& table) { return tableLines(table); }
    std::vector<Strings> allRows() {
        std::vector<Strings> result;
        for (const char* table : userTables)
            result.push_back(rows(table));
        return result;
    }

    // A user in group G with a permission on System, and G with one of its own.
    void storeUserInGroup(const char* login) {
        db().execute("INSERT INTO \"USERS\" VALUES (?, 'Jan', 'Kowalski', '')", {login});
        db().execute("INSERT INTO \"GROUPS\" VALUES ('G', '') ON CONFLICT DO NOTHING");
        db().execute("INSERT INTO \"GROUP_MEMBERS\" VALUES ('G', 'User', ?)", {login});
        db().execute("INSERT INTO \"PERMISSIONS\" VALUES (?, 'User', 'System', 'Allow')", {login});
        db().execute("INSERT INTO \"PERMISSIONS\" VALUES ('G', 'Group', 'System', 'Deny') "
                     "ON CONFLICT DO NOTHING");
    }

private:
    std::unique_ptr<ui::Database> database_;
    Strings undo_;
};

} // namespace tavelon::test
