// A database an earlier version made, met by this one: what it lacks is added once, in a
// transaction, logged; a login that may not change the tables leaves it as it is and works on.

#include "Kestrel/KestrelBase/database_upgrade.h"
#include "Kestrel/KestrelBase/idatabase.h"
#include "log_text.h"
#include "program_database_fixture.h"
#include "tavelon/test/file_text.h"
#include "tavelon/test/test_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tavelon::kestrel::upgradeDatabase;
using tavelon::kestrel::upgradeSteps;

class DatabaseUpgrade : public tavelon::test::ProgramDatabaseTest {
protected:
    void TearDown() override {
        // The template's index for the next test of the database.
        db().execute(upgradeSteps().front().make);
        ProgramDatabaseTest::TearDown();
    }
    std::string indexes() {
        return db()
            .query("SELECT count(*) FROM pg_indexes WHERE indexname = 'Tavelon_Zmiana'")
            .at(0, 0)
            .toString();
    }
};

TEST_F(DatabaseUpgrade, AnEarlierDatabaseGetsTheChangeIndexOnce) {
    db().execute("DROP INDEX \"Tavelon_Zmiana\"");
    ASSERT_EQ(indexes(), "0");
    const tavelon::test::LogMark log;

    EXPECT_EQ(upgradeDatabase(*database_), 1);
    EXPECT_EQ(indexes(), "1");
    EXPECT_FALSE(database_->InTransaction());
    EXPECT_EQ(log.countStarting("The database got the index Tavelon_Zmiana"), 1);

    // Met again: nothing made, nothing logged.
    EXPECT_EQ(upgradeDatabase(*database_), 0);
    EXPECT_EQ(indexes(), "1");
    EXPECT_EQ(log.countStarting("The database got"), 1);
}

// The workstations' login of an office's server owns no table: the index stays missing, the
// transaction is gone, the connection works on, and the log says where the index comes from.
TEST_F(DatabaseUpgrade, ALoginThatMayNotChangeTheTablesWorksWithoutIt) {
    db().execute("DROP INDEX \"Tavelon_Zmiana\"");
    const std::string role = "tavelon_workstation_" + databaseName();
    db().execute("CREATE ROLE \"" + role + "\" NOLOGIN");
    db().execute("GRANT SELECT ON \"Tavelon\" TO \"" + role + "\"");
    ASSERT_TRUE(database_->execQuery("SET ROLE \"" + role + "\""));
    const tavelon::test::LogMark log;

    EXPECT_EQ(upgradeDatabase(*database_), -1);
    EXPECT_FALSE(database_->InTransaction());
    EXPECT_EQ(log.countStarting("The database could not be brought up to this version"), 1);
    EXPECT_TRUE(database_->execQuery("SELECT count(*) FROM \"Tavelon\""));

    ASSERT_TRUE(database_->execQuery("RESET ROLE"));
    db().execute("REVOKE ALL ON \"Tavelon\" FROM \"" + role + "\"");
    db().execute("DROP ROLE \"" + role + "\"");
    EXPECT_EQ(indexes(), "0");
}

// A database made before the server stamped every write: the record of deletions, the
// triggers and the office login's rights on the record come once, and then a write of that
// login is stamped by the server and its deletion recorded.
TEST_F(DatabaseUpgrade, AnEarlierDatabaseGetsTheChangeRecordOnce) {
    db().execute("DROP TRIGGER \"Tavelon_Stempel\" ON \"Tavelon\"");
    db().execute("DROP TRIGGER \"Tavelon_Usuniecie\" ON \"Tavelon\"");
    db().execute("DROP FUNCTION \"Tavelon_Stempel\"(), \"Tavelon_Usuniecie\"(), "
                 "\"Tavelon_Piszacy\"()");
    db().execute("DROP TABLE \"_Usuniete\"");
    const std::string role = "tavelon_office_" + databaseName();
    db().execute("CREATE ROLE \"" + role + "\" NOLOGIN");
    db().execute("GRANT SELECT, INSERT, UPDATE, DELETE ON \"Tavelon\" TO \"" + role + "\"");
    const tavelon::test::LogMark log;

    EXPECT_EQ(upgradeDatabase(*database_), 8);
    EXPECT_EQ(log.countStarting("The database got the rights on _Usuniete"), 1);
    EXPECT_EQ(upgradeDatabase(*database_), 0);

    ASSERT_TRUE(database_->execQuery("SET ROLE \"" + role + "\""));
    EXPECT_TRUE(database_->execQuery(
        "INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Kategoria\", \"Data Modyfikacji\", "
        "\"Czas Modyfikacji\") VALUES (77, 'a', '2001-01-01', '08:00:00')"));
    EXPECT_TRUE(database_->execQuery("DELETE FROM \"Tavelon\" WHERE \"ID Przedmiotu\" = 77"));
    ASSERT_TRUE(database_->execQuery("RESET ROLE"));
    EXPECT_EQ(db().query("SELECT CAST(\"Data Modyfikacji\" = CURRENT_DATE AS TEXT) FROM "
                         "\"_Usuniete\" WHERE \"ID Przedmiotu\" = 77")
                  .at(0, 0)
                  .toString(),
              "true");
    db().execute("DELETE FROM \"_Usuniete\"");
    db().execute("REVOKE ALL ON \"Tavelon\", \"_Usuniete\" FROM \"" + role + "\"");
    db().execute("DROP ROLE \"" + role + "\"");
}

// The office's server gets the same statements from db/upgrade/steps.sql, run by its administrator.
TEST_F(DatabaseUpgrade, TheScriptsFileHoldsTheProgramsSteps) {
    const std::string file =
        tavelon::test::readFile(tavelon::test::sourcePath("db/upgrade/steps.sql"));
    for (const auto& step : upgradeSteps())
        EXPECT_NE(file.find(std::string(step.make) + ";"), std::string::npos) << step.make;
}

} // namespace
