#pragma once

#include "platform/sql_text.h"
#include "tests/support/database_fixture.h"
#include "ui/core/database.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tavelon::test {

// Records what is logged through the toolkit's log while it lives (from any thread).
class LogCapture : public wxLog {
public:
    LogCapture()
        : previous_(wxLog::SetActiveTarget(this)) {}
    ~LogCapture() override { wxLog::SetActiveTarget(previous_); }

    std::vector<std::pair<wxLogLevel, wxString>> records() const {
        std::lock_guard guard(lock_);
        return records_;
    }
    // Whether some record of this level holds the text.
    bool contains(wxLogLevel level, const wxString& text) const {
        for (const auto& [recordLevel, message] : records())
            if (recordLevel == level && message.Contains(text))
                return true;
        return false;
    }
    bool anyContains(const wxString& text) const {
        for (const auto& record : records())
            if (record.second.Contains(text))
                return true;
        return false;
    }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
        std::lock_guard guard(lock_);
        records_.emplace_back(level, message);
    }

private:
    wxLog* previous_;
    mutable std::mutex lock_;
    std::vector<std::pair<wxLogLevel, wxString>> records_;
};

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
