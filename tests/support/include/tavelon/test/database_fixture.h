#pragma once

#include "platform/odbc/connection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavelon::test {

// Gives each test suite a database of its own, made from db/ and dropped afterwards, reached
// through the data source "TAVELON" as the program reaches it. Each test gets a fresh connection.
class DatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    void SetUp() override;
    void TearDown() override;

    // "DSN=TAVELON;Database=<the suite's database>".
    static std::string connectionString();
    static const std::string& databaseName();
    static std::shared_ptr<odbc::Environment> environment();

    // A further connection to the suite's database, for a second user or thread.
    std::unique_ptr<odbc::Connection> connect() const;
    // The test's own connection.
    odbc::Connection& db() { return *connection_; }
    // Every row of the table as its values joined by "|", sorted: a table's content to compare.
    std::vector<std::string> tableLines(const std::string& table);

    // Keeps copies of the tables as they are now, structure and rows (for SetUpTestSuite, after
    // the suite's own scripts). Each test then starts with every kept table made again from its
    // copy, so that what one test altered, filled or dropped never reaches another, in any order.
    static void keepTables(const std::vector<std::string>& tables);

    // Runs a file of statements separated by ";" at line ends.
    static void runScript(odbc::Connection& connection, const std::string& text);
    // Runs a file of statements on the suite's database (for SetUpTestSuite of a suite); throws
    // std::runtime_error when the file cannot be read.
    static void loadScript(const std::string& file);
    // Loads the demonstration data as scripts/run does: every script of db/sample/ in file
    // order; throws std::runtime_error when there is none or one cannot be read.
    static void loadSampleData();

private:
    // The database every suite's own is copied from.
    static const std::string& schemaTemplate();

    std::unique_ptr<odbc::Connection> connection_;
};

} // namespace tavelon::test
