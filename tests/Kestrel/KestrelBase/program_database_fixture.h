#pragma once

// The program's own connection (IDatabase) to the suite's database, made as start-up makes
// it: the data source "TAVELON", pointed at the suite's database.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itranslation.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "Kestrel/KestrelBase/tstrings.h"
#include "tavelon/test/database_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavelon::test {

inline std::unique_ptr<tavelon::kestrel::IDatabase> connectProgram(const std::string& database) {
    auto connection = std::make_unique<tavelon::kestrel::IDatabase>();
    connection->setDataBaseName("TAVELON");
    connection->Params().Add("Database=" + database);
    connection->connect();
    return connection;
}

// The lines of a string list, for comparing with a table of expected lines.
inline std::vector<std::string> linesOf(const tavelon::kestrel::TStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i]);
    return out;
}

// Rolls the program connection's transaction back unless it was committed or ended.
class ProgramTransaction {
public:
    explicit ProgramTransaction(tavelon::kestrel::IDatabase& database)
        : database_(database) {
        database_.StartTransaction();
    }
    ~ProgramTransaction() {
        if (database_.InTransaction())
            database_.Rollback();
    }
    ProgramTransaction(const ProgramTransaction&) = delete;
    ProgramTransaction& operator=(const ProgramTransaction&) = delete;

    void commit() { database_.Commit(); }

private:
    tavelon::kestrel::IDatabase& database_;
};

// Translations live in process-wide maps: each test starts and ends without any.
class ProgramDatabaseTest : public tavelon::test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        tavelon::kestrel::clearTranslations();
        database_ = connectProgram(databaseName());
        ASSERT_EQ(tavelon::kestrel::IDatabase::global(), database_.get());
    }
    void TearDown() override {
        tavelon::kestrel::clearTranslations();
        database_.reset();
        DatabaseTest::TearDown();
    }

    // Another user's connection runs the statements, each committed at once.
    void anotherUserCommits(const std::vector<std::string>& statements) {
        std::unique_ptr<tavelon::kestrel::IDatabase> other = connectProgram(databaseName());
        EXPECT_TRUE(other->execQuery("SET lock_timeout = '2s'"));
        for (const std::string& sql : statements)
            EXPECT_TRUE(other->execQuery(sql)) << sql;
    }

    // What the program's own connection sees, uncommitted changes included: each cell as text,
    // "<null>" for null. A query that does not open fails the test and gives no rows.
    std::vector<std::vector<std::string>> rows(const std::string& sql) {
        std::vector<std::vector<std::string>> out;
        std::unique_ptr<tavelon::kestrel::TmQuery> query = database_->openQuery(sql);
        EXPECT_NE(query, nullptr) << sql;
        for (; query && !query->Eof(); query->Next()) {
            std::vector<std::string> row;
            for (int i = 0; i < query->FieldCount(); ++i)
                row.push_back(query->Fields(i).IsNull() ? "<null>" : query->Fields(i).AsString());
            out.push_back(row);
        }
        return out;
    }

    std::unique_ptr<tavelon::kestrel::IDatabase> database_;
};

} // namespace tavelon::test
