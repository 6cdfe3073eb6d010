/*
 * Checks the library's settings tables on a real server: typed values, the form of paths,
 * deletion, batches and listings, and then the version check of Database. Each test starts with
 * empty "_SETTINGS" and "_VIEWS" tables and an open library connection. Tests change data through
 * TableIni, or with plain SQL, and look at the stored rows through the fixture's separate
 * connection, so a value is not judged by the code that wrote it. One test also sends values both
 * ways between the library and the program's ITableIni.
 */
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "platform/prompter.h"
#include "tests/ui/core/library_database_fixture.h"
#include "ui/core/database.h"
#include "ui/core/table_ini.h"

#include <gtest/gtest.h>

using tavelon::test::LibraryDatabaseTest;
using tavelon::test::LogCapture;
using tavelon::ui::Database;
using tavelon::ui::TableIni;
using namespace tavelon::platform;

namespace {

// Opens the library's database over cleaned tables and offers direct looks at the rows behind it.
class LibraryTableIni : public LibraryDatabaseTest {
protected:
    void SetUp() override {
        LibraryDatabaseTest::SetUp();
        // Emptied before each test, as the row counts below rely on starting from zero.
        db().execute("DELETE FROM \"_SETTINGS\"");
        db().execute("DELETE FROM \"_VIEWS\"");
        database_ = openDatabase();
    }
    void TearDown() override {
        // The library's connection is closed before the base fixture's own tear-down runs.
        database_.reset();
        LibraryDatabaseTest::TearDown();
    }

    // The stored value of a row, "<none>" without a row.
    std::string stored(const std::string& section, const std::string& key,
                       const std::string& table = "_SETTINGS") {
        // A table name cannot be a bound parameter, so it is put into the text; section and key
        // are bound, which lets names such as "O'Brien" through without escaping.
        auto rs = db().query("SELECT \"Value\" FROM \"" + table +
                                 "\" WHERE \"Section\" = ? AND \"Key\" = ?",
                             {section, key});
        // The marker tells a missing row from a row with an empty value.
        return rs.empty() ? "<none>" : rs.at(0, 0).toString();
    }
    long rows(const std::string& table = "_SETTINGS") {
        return static_cast<long>(
            db().query("SELECT COUNT(*) FROM \"" + table + "\"").at(0, 0).integer());
    }

    std::unique_ptr<Database> database_;
};

// The stored forms, shared with the program, are tested with both editions
// (test_settings_editions_db.cpp); here what only the library's typed reads do: they say
// whether they found a value of their type.
TEST_F(LibraryTableIni, TypedReadsSayWhetherTheyFoundTheirValue) {
    TableIni ini(*database_, "_SETTINGS");
    EXPECT_TRUE(ini.Write("/Other/CheckUpdates", true));
    EXPECT_TRUE(ini.Write("/Other/Count", 42L));
    EXPECT_TRUE(ini.Write("/Other/Amount", 1234567.5));
    // The start values differ from the stored ones, so a read that returns true without setting
    // its variable is noticed.
    bool flag = false;
    long count = 0;
    double amount = 0;
    EXPECT_TRUE(ini.Read("/Other/CheckUpdates", &flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(ini.Read("/Other/Count", &count));
    EXPECT_EQ(count, 42);
    EXPECT_TRUE(ini.Read("/Other/Amount", &amount));
    EXPECT_EQ(amount, 1234567.5);

    // Written with plain SQL, because these are forms that the typed writes above do not have to
    // produce.
    db().execute("INSERT INTO \"_SETTINGS\" VALUES ('A','comma','1,5'), ('A','hex','0x10')");
    double d = 0;
    EXPECT_TRUE(ini.Read("/A/comma", &d));
    // A comma is accepted as the decimal sign when a double is read.
    EXPECT_EQ(d, 1.5);
    long l = 5;
    // Hexadecimal text is no integer here, and the result says so.
    EXPECT_FALSE(ini.Read("/A/hex", &l));
    // The row exists and was read a moment ago, yet the answer is false, so HasEntry() cannot be
    // used to ask whether a key is stored.
    EXPECT_FALSE(ini.HasEntry("/A/comma"));
}

// A path is a slash, a section, a slash and a key. The list has a missing first slash, too few
// parts, too many parts and empty text; writing and deleting return false and reading gives back
// the default.
TEST_F(LibraryTableIni, OnlyTwoPartPathsAreReadOrWritten) {
    TableIni ini(*database_, "_SETTINGS");
    for (const char* path : {"Other/Key", "/Other", "/a/b/c", "", "Other"}) {
        EXPECT_FALSE(ini.Write(path, wxString("x"))) << path;
        EXPECT_EQ(ini.Read(path, "default"), "default") << path;
        EXPECT_FALSE(ini.DeleteEntry(path)) << path;
    }
    // A refused write leaves no row behind under some other name either.
    EXPECT_EQ(rows(), 0);
    // The empty section and the empty key are names like any other.
    EXPECT_TRUE(ini.Write("//key", wxString("in empty section")));
    // The slash at the end counts: "/section/" has two parts, the second one empty, whereas
    // "/Other" has one.
    EXPECT_TRUE(ini.Write("/section/", wxString("empty key")));
    EXPECT_EQ(stored("", "key"), "in empty section");
    EXPECT_EQ(stored("section", ""), "empty key");
}

TEST_F(LibraryTableIni, DeleteEntrySaysWhetherThereWasAKey) {
    TableIni ini(*database_, "_SETTINGS");
    // Quotes in the section, the key and the value at once, which would break a statement put
    // together without binding or escaping.
    EXPECT_TRUE(ini.Write("/O'Brien/it's", wxString("a 'quoted' \"text\"")));
    EXPECT_TRUE(ini.DeleteEntry("/O'Brien/it's"));
    EXPECT_EQ(stored("O'Brien", "it's"), "<none>");
    // The row is already gone, so the same call now answers false.
    EXPECT_FALSE(ini.DeleteEntry("/O'Brien/it's"));
}

// A batch is one unit: if a write in it fails, the deletion and the writes before it are undone
// too. This matters when a group is cleared and written anew, as a half-done batch would lose the
// old values.
TEST_F(LibraryTableIni, BatchWithAFailedWriteKeepsNothing) {
    // The row that must survive the failed batch.
    db().execute("INSERT INTO \"_VIEWS\" VALUES ('Tavelon#Main','Sql0','old view')");
    TableIni ini(*database_, "_VIEWS");
    ini.setFastWritting(true);
    LogCapture log;
    ASSERT_TRUE(ini.beginBatch());
    EXPECT_TRUE(ini.DeleteGroup("Tavelon#Main"));
    EXPECT_TRUE(ini.Write("/Tavelon#Main/Sql0", wxString("new view")));
    // Longer than the 64 characters a view value may hold: held with the batch's other writes,
    // it is refused when they are sent at the batch's end.
    ini.Write("/Tavelon#Main/Filter", wxString(100, 'x'));
    // The failure shows here, which is why the result of the long write above is not checked:
    // callers must look at the result of endBatch().
    EXPECT_FALSE(ini.endBatch());
    EXPECT_TRUE(log.contains(wxLOG_Error, "no change was kept"));
    // DeleteGroup() had reported success for this row, and it is back.
    EXPECT_EQ(stored("Tavelon#Main", "Sql0", "_VIEWS"), "old view");
    // One row, so neither the new view nor the filter was left behind.
    EXPECT_EQ(rows("_VIEWS"), 1);

    // A batch without failures is committed whole, and the connection is usable afterwards.
    ASSERT_TRUE(ini.beginBatch());
    EXPECT_TRUE(ini.DeleteGroup("Tavelon#Main"));
    EXPECT_TRUE(ini.Write("/Tavelon#Main/Sql0", wxString("new view")));
    EXPECT_TRUE(ini.endBatch());
    EXPECT_EQ(stored("Tavelon#Main", "Sql0", "_VIEWS"), "new view");
}

// Sections and keys are told apart by case: "A" has three keys and "a" has one of its own.
TEST_F(LibraryTableIni, SectionListings) {
    db().execute("INSERT INTO \"_SETTINGS\" VALUES ('A','k1','v1'), ('a','k','v'), "
                 "('A','k2',''), ('B','','bare'), ('A','k3',NULL)");
    TableIni ini(*database_, "_SETTINGS");
    wxArrayString sections;
    EXPECT_TRUE(ini.readSections(sections));
    // Sorted here because the listing's order is not part of what is checked.
    sections.Sort();
    // Five rows, three sections: "A" is listed once for its three keys.
    EXPECT_EQ(sections.size(), 3u);
    EXPECT_NE(sections.Index("A", true), wxNOT_FOUND);
    EXPECT_NE(sections.Index("a", true), wxNOT_FOUND);
    wxArrayString lines;
    EXPECT_TRUE(ini.readSectionValues("B", lines));
    ASSERT_EQ(lines.size(), 1u);
    // With an empty key the line is the value alone, without "=".
    EXPECT_EQ(lines[0], "bare");
    // The array still holds the line of "B". Three lines afterwards, not four, show that the call
    // empties it first.
    EXPECT_TRUE(ini.readSectionValues("A", lines));
    lines.Sort();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "k1=v1");
    // An empty or null value leaves the key and "=".
    EXPECT_EQ(lines[1], "k2=");
    EXPECT_EQ(lines[2], "k3=");
    wxArrayString keys;
    // Gives the keys without their values, and nothing from "A".
    EXPECT_TRUE(ini.readSection("a", keys));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], "k");
}

// Both editions work on one table over separate connections, so a value passes through its stored
// form in each direction.
TEST_F(LibraryTableIni, TheProgramsSettingsTableReadsTheSameValues) {
    tavelon::kestrel::IDatabase program;
    program.setDataBaseName("TAVELON");
    program.Params().Add("Database=" + databaseName());
    program.connect();
    tavelon::kestrel::ITableIni programIni(&program, "_SETTINGS");
    TableIni libraryIni(*database_, "_SETTINGS");

    // Written by the program, read by the library.
    programIni.WriteBool("Other", "SortedLookups", true);
    programIni.WriteInteger("Labels", "Copies", -3);
    // Must come back as the same double, so the stored text needs enough digits.
    programIni.WriteFloat("Calculations", "Rate", 1234567.891);
    bool flag = false;
    long number = 0;
    double real = 0;
    EXPECT_TRUE(libraryIni.Read("/Other/SortedLookups", &flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(libraryIni.Read("/Labels/Copies", &number));
    EXPECT_EQ(number, -3);
    EXPECT_TRUE(libraryIni.Read("/Calculations/Rate", &real));
    EXPECT_EQ(real, 1234567.891);

    // Written by the library, read by the program.
    EXPECT_TRUE(libraryIni.Write("/Other/CheckUpdates", false));
    EXPECT_TRUE(libraryIni.Write("/Labels/Width", 250L));
    // The sum is 0.30000000000000004 and not 0.3, so a form with fewer than 17 significant digits
    // would fail the exact comparison below.
    EXPECT_TRUE(libraryIni.Write("/Calculations/Coefficient", 0.1 + 0.2));
    // The default is the opposite of the stored value, so a missed row would show.
    EXPECT_FALSE(programIni.ReadBool("Other", "CheckUpdates", true));
    EXPECT_EQ(programIni.ReadInteger("Labels", "Width", 0), 250);
    EXPECT_EQ(programIni.ReadFloat("Calculations", "Coefficient", 0), 0.1 + 0.2);
}

// The version check, with the user's answer scripted.
class AppVersionCheck : public LibraryTableIni {
protected:
    // Leaves "_SYSTEM" with one version row, or with none for a null version.
    void storeVersion(const char* version) {
        db().execute("DELETE FROM \"_SYSTEM\"");
        if (version)
            db().execute("INSERT INTO \"_SYSTEM\" VALUES ('Application','Version',?)",
                         {std::string(version)});
    }
    RecordingPrompter prompter_;
};

// The stored version is compared with the running version 1.9.30 and the oldest one that can be
// upgraded, 1.9.25. The user is asked only between the two, and the stored version changes only
// after Ok.
TEST_F(AppVersionCheck, EveryCase) {
    struct Case {
        const char* stored;
        std::vector<Answer> answers;
        bool result;
        bool asked;
        const char* storedAfter;
        const char* error;
    };
    // The limits matter: 1.9.25 can still be upgraded, 1.9.24 cannot, and an ending such as
    // "-beta" is ignored. Parts are compared as numbers: 1.10.0 is newer than 1.9.30, although as
    // text it would sort before it. A missing row counts as an empty version, hence the two spaces
    // in its message.
    const Case cases[] = {
        {"1.9.30", {}, true, false, "1.9.30", nullptr},
        {"1.9.30-beta", {}, true, false, "1.9.30-beta", nullptr},
        {"1.9.27", {Answer::Ok}, true, true, "1.9.30", nullptr},
        {"1.9.27", {Answer::Cancel}, false, true, "1.9.27", nullptr},
        {"1.9.25", {Answer::Ok}, true, true, "1.9.30", nullptr},
        {"1.9.24",
         {},
         false,
         false,
         "1.9.24",
         "The database structure (prepared for version 1.9.24 of application) is incompatible "
         "with version 1.9.30 of application"},
        {"1.10.0",
         {},
         false,
         false,
         "1.10.0",
         "The database structure has been already upgraded to version 1.10.0 of application. "
         "You are currently running version 1.9.30 which is an older version."},
        {nullptr,
         {},
         false,
         false,
         "<none>",
         "(prepared for version  of application) is incompatible with version 1.9.30"},
    };
    // Puts the recording prompter in place for the whole loop, so the answers come from the
    // script.
    ScopedPrompter use(prompter_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no row");
        storeVersion(c.stored);
        // Removes the calls of the case before, as the number of questions is counted for each
        // case.
        prompter_.clear();
        for (Answer a : c.answers)
            prompter_.script({a});
        // A new capture for each case, so an earlier case's error cannot satisfy or spoil this
        // one.
        LogCapture log;
        EXPECT_EQ(database_->checkAppVersionAndUpdate("1.9.30", "1.9.25"), c.result);
        auto calls = prompter_.calls();
        EXPECT_EQ(calls.size(), c.asked ? 1u : 0u);
        // The second condition keeps calls[0] from being read when the expected question did not
        // come; the count above has already reported that.
        if (c.asked && !calls.empty()) {
            EXPECT_EQ(calls[0].caption, "Upgrading database structure");
            EXPECT_EQ(calls[0].text, std::string("The database structure (prepared for version ") +
                                         c.stored +
                                         " of application) will be upgraded to version 1.9.30.");
            EXPECT_EQ(calls[0].buttons, ButtonOk | ButtonCancel);
        }
        // Checked after refusals too: Cancel and both errors must leave the stored version as it
        // was.
        EXPECT_EQ(stored("Application", "Version", "_SYSTEM"), c.storedAfter);
        if (c.error)
            EXPECT_TRUE(log.contains(wxLOG_Error, c.error));
        else
            EXPECT_FALSE(log.contains(wxLOG_Error, "database structure"));
    }
}

TEST_F(AppVersionCheck, FailedUpgradeWriteIsReported) {
    storeVersion("1.9.27");
    // A version text longer than the column holds cannot be written.
    ScopedPrompter use(prompter_);
    LogCapture log;
    // 1.9.27 lies between 1.9.25 and the new version, so the check gets as far as storing the new
    // text, and a failure there makes the whole check fail.
    EXPECT_FALSE(database_->checkAppVersionAndUpdate("1.9.30-a-very-long-build-name-x", "1.9.25"));
    EXPECT_TRUE(log.contains(wxLOG_Error, "Upgrading database structure failed."));
    // The failed write leaves the old version in place, so a later start finds the same state.
    EXPECT_EQ(stored("Application", "Version", "_SYSTEM"), "1.9.27");
}

} // namespace
