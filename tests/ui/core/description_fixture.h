#pragma once

#include "tests/ui/core/library_database_fixture.h"
#include "ui/core/database.h"

#include <memory>
#include <string>
#include <vector>

namespace tavelon::test {

// A library Database on the suite's database, with helpers that write column-description
// tables ("_<table>D") row by row, as an administrator would.
class DescriptionTest : public OpenLibraryDatabaseTest {
protected:
    void TearDown() override {
        closeDatabase();
        for (const std::string& table : described_)
            db().execute("DROP TABLE IF EXISTS " + quoted("_" + table + "D"));
        OpenLibraryDatabaseTest::TearDown();
    }

    // Makes the description table of the table when it is not there yet.
    void describeTable(const std::string& table) {
        for (const std::string& known : described_)
            if (known == table)
                return;
        described_.push_back(table);
        db().execute("CREATE TABLE " + quoted("_" + table + "D") +
                     " (\"Section\" VARCHAR(32) NOT NULL, \"Key\" VARCHAR(32) NOT NULL, "
                     "\"Value\" VARCHAR(200), PRIMARY KEY (\"Section\", \"Key\"))");
    }
    void describe(const std::string& table, const std::string& section, const std::string& key,
                  const std::string& value) {
        describeTable(table);
        db().execute("INSERT INTO " + quoted("_" + table + "D") + " VALUES (?, ?, ?)",
                     {section, key, value});
    }
    // Forgets a description table made by another way (createTable), so it is dropped too.
    void ownDescription(const std::string& table) { described_.push_back(table); }

    bool tableExists(const std::string& table) {
        for (const std::string& name : db().tables("TABLE"))
            if (name == table)
                return true;
        return false;
    }

private:
    std::vector<std::string> described_;
};

} // namespace tavelon::test
