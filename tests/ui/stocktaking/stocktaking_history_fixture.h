/*
 * Gives derived tests two ways to the same data: db(), which fills and reads the tables, and
 * database(), a library object opened with the same connection string.
 */
#pragma once

// The stocktaking history on the suite's database, each test starting from it again, with a
// library Database open on it.

#include "tavelon/test/database_fixture.h"
#include "tests/ui/stocktaking/stocktaking_history.h"
#include "ui/core/database.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavelon::test {

class StocktakingHistoryTest : public DatabaseTest {
protected:
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        keepTables({"Historia", "Spisy", "_TavelonD"});
    }

    void SetUp() override {
        DatabaseTest::SetUp();
        fillStocktakingHistory(db());
        database_ = std::make_unique<ui::Database>(wxString::FromUTF8(connectionString()));
        // A failed connection ends the set-up here and the test body is not run; TearDown still
        // is.
        ASSERT_TRUE(database_->connect("", "")) << database_->lastError();
    }
    void TearDown() override {
        // The library's object goes before the base class tears down what it was connected to.
        database_.reset();
        DatabaseTest::TearDown();
    }

    // value, date and confirmed are pasted into the SQL: a literal date brings its own quotes,
    // "'2024-03-06'", an expression none, "CURRENT_DATE - 1".
    void version(int item, const std::string& name, const std::string& mark,
                 const std::string& value, const std::string& building, const std::string& room,
                 const std::string& date, const std::string& confirmed, const std::string& source) {
        addVersion(db(), item, name, mark, value, building, room, date, confirmed, source);
    }

    // The rows of the statement, each as its values joined by "|", NULL as "-".
    std::vector<std::string> rows(const std::string& sql) {
        std::vector<std::string> lines;
        const auto result = db().query(sql);
        for (std::size_t r = 0; r < result.rowCount(); ++r) {
            std::string line;
            // The values 1, NULL, A give "1|-|A"; a stored "-" reads the same as NULL.
            for (std::size_t c = 0; c < result.columnCount(); ++c)
                line += (c ? "|" : "") + (result.isNull(r, c) ? "-" : result.at(r, c).toString());
            lines.push_back(line);
        }
        return lines;
    }

    // Valid from SetUp until TearDown resets the pointer.
    ui::Database& database() { return *database_; }

private:
    std::unique_ptr<ui::Database> database_;
};

} // namespace tavelon::test
