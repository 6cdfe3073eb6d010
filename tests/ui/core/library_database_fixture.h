#pragma once

#include "platform/sql_text.h"
#include "tavelon/test/database_fixture.h"
#include "tavelon/test/log_capture.h"
#include "ui/core/database.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavelon::test {

// A library Database on the suite's database, connected as the library connects.
class LibraryDatabaseTest : public DatabaseTest {
protected:
    // Leaves the suite's database as db/ made it, for the tests that share it.
    void TearDown() override {
        db().execute("DROP SCHEMA IF EXISTS \"inny\" CASCADE");
        for (const std::string& table : db().tables("TABLE"))
            if (table.front() != '_')
                db().execute("DROP TABLE IF EXISTS " + quoted(table) + " CASCADE");
        DatabaseTest::TearDown();
    }

    static std::string quoted(const std::string& name) { return platform::quoteIdentifier(name); }

    static std::unique_ptr<ui::Database> openDatabase() {
        auto database = std::make_unique<ui::Database>(wxString::FromUTF8(connectionString()));
        EXPECT_TRUE(database->connect("", "")) << database->lastError();
        return database;
    }
};

// The same, with a library Database opened for each test.
class OpenLibraryDatabaseTest : public LibraryDatabaseTest {
protected:
    void SetUp() override {
        LibraryDatabaseTest::SetUp();
        database_ = openDatabase();
    }
    void TearDown() override {
        closeDatabase();
        LibraryDatabaseTest::TearDown();
    }

    ui::Database& database() { return *database_; }
    // Ends the library's connection before the test's own drops what the test made.
    void closeDatabase() { database_.reset(); }

private:
    std::unique_ptr<ui::Database> database_;
};

inline wxString utf8(const char* text) {
    return wxString::FromUTF8(text);
}

} // namespace tavelon::test
