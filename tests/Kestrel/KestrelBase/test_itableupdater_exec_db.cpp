// The updater's insert, modification and deletion against the real server, on the tables of
// itableupdater_fixture.sql. Each test runs inside a transaction of its own that is rolled back,
// as the program's callers own theirs.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itableupdater.h"
#include "Kestrel/KestrelBase/tsysutils.h"
#include "platform/progress.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/waiting_window.h"
#include "updater_db_fixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using tavelon::test::FakePropertiesDialog;
using tavelon::test::LogMark;
using tavelon::test::Press;

namespace {

using tavelon::test::Lines;
using tavelon::test::Rows;

// Records the updater's signals in the order they come.
struct SignalRecord {
    Lines seen;
    void filled() { seen.push_back("fieldValuesFilled"); }
    void before(TUpdaterResult& result) {
        seen.push_back("beforeModify " + std::to_string(result));
    }
    void completed() { seen.push_back("updateCompleted"); }

    void watch(ITableUpdater& updater) {
        updater.fieldValuesFilled.connect(this, &SignalRecord::filled);
        updater.beforeModify.connect(this, &SignalRecord::before);
        updater.updateCompleted.connect(this, &SignalRecord::completed);
    }
};

// A beforeModify handler that answers as it is told.
struct Veto {
    int answer = 0;
    void handle(TUpdaterResult& result) { result = answer; }
};

// The server's date in the form the statements carry (the dialect's yyyymmdd).
std::string compactDate(const TDateTime& date) {
    std::string text = storedDate(date);
    std::erase(text, '-');
    return text;
}

class UpdaterExecuteTest : public tavelon::test::UpdaterDbTest {
protected:
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        loadScript(
            tavelon::test::sourcePath("tests/Kestrel/KestrelBase/itableupdater_fixture.sql"));
    }
};

TEST_F(UpdaterExecuteTest, InsertWritesTheStatementPieceByPieceAndCopiesTheRowIntoTheHistory) {
    auto table = definition("Rzeczy");
    ITableUpdater updater(nullptr);
    updater.SetTableDef(table.get());
    updater.setCaption("Nowa rzecz");
    updater.setColumnModifyType("Kat", mtDirectValue);
    updater.setColumnValue("Kat", "C");
    updater.setColumnModifyType("ID", mtDirectValue);
    updater.setColumnValue("ID", 7);
    updater.setColumnModifyType("Dodano", mtCurrDate);
    updater.setColumnModifyType("Godz", mtDirectValue);
    updater.Columns().Items(6)->Value().setTime(TDateTime::fromTime(8, 5, 0));
    updater.setColumnModifyType("Uwagi", mtNone);
    SignalRecord record;
    record.watch(updater);

    // Only Nazwa and Wartosc are left for the dialog.
    Lines fields;
    dialogs_.script({[&](FakePropertiesDialog& d) {
        for (const char* name : {"Kat", "Nazwa", "ID", "Nr", "Wartosc", "Dodano", "Godz"})
            if (d.hasField(name))
                fields.push_back(name);
        d.type("Nazwa", "Szafa 'duża'");
        d.type("Wartosc", "1234,5");
        return Press::Ok;
    }});

    const std::string today = compactDate(database_->serverDate());
    LogMark mark;
    EXPECT_EQ(updater.Execute(true), 0);

    EXPECT_EQ(fields, (Lines{"Nazwa", "Wartosc"}));
    EXPECT_EQ(dialogs_.shown, Lines{"Nowa rzecz"});
    const Lines written = statements(mark);
    const std::string insert =
        "INSERT INTO \"Rzeczy\"(\"Kat\",\"Nazwa\",\"ID\",\"Nr\",\"Wartosc\",\"Dodano\",\"Godz\") "
        "VALUES ('C','Szafa ''duża''','7','4',1234.5,'" +
        today + "','08:05:00')";
    const std::string history =
        "INSERT INTO \"RzeczyH\" SELECT * FROM \"Rzeczy\" WHERE \"Kat\"='C' AND \"ID\"='7'";
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(written[written.size() - 2], insert);
    EXPECT_EQ(written.back(), history);
    EXPECT_EQ(record.seen, (Lines{"beforeModify 0", "updateCompleted"}));
    EXPECT_TRUE(mark.saw("Emitting signal ITableUpdater::updateCompleted"));
    EXPECT_TRUE(mark.saw("Finished emitting signal ITableUpdater::beforeModify"));

    const Lines stored = {"C",        "Szafa 'duża'", "7",
                          "4",        "1234.50",      storedDate(database_->serverDate()),
                          "08:05:00", "<null>",       "<null>"};
    EXPECT_EQ(rows("SELECT * FROM \"Rzeczy\" WHERE \"Kat\"='C'"), Rows{stored});
    EXPECT_EQ(rows("SELECT * FROM \"RzeczyH\""), Rows{stored});
    EXPECT_TRUE(prompter_.calls().empty());
}

TEST_F(UpdaterExecuteTest, ModifyReadsTheStoredRowShowsItAndWritesEveryColumnButTheNumber) {
    auto table = definition("Rzeczy");
    std::unique_ptr<TmQuery> view =
        database_->openQuery("SELECT \"ID\", \"Nazwa\", \"Kat\" FROM \"Rzeczy\" ORDER BY \"Kat\"");
    ASSERT_NE(view, nullptr);
    TDataSource source;
    source.setDataSet(view.get());

    ITableUpdater updater(nullptr);
    updater.SetTableDef(table.get());
    updater.UpdateKind = ukModify;
    updater.KeyDataSource = &source;
    SignalRecord record;
    record.watch(updater);

    Lines shownValues;
    dialogs_.script({[&](FakePropertiesDialog& d) {
        for (const char* name : {"Kat", "Nazwa", "ID", "Wartosc", "Dodano", "Godz", "Uwagi"})
            shownValues.push_back(d.getValue(name));
        EXPECT_FALSE(d.hasField("Nr"));
        EXPECT_FALSE(d.hasField("Suma"));
        d.type("Nazwa", "Stół dębowy");
        return Press::Ok;
    }});
    LogMark mark;
    EXPECT_EQ(updater.Execute(true), 0);

    EXPECT_EQ(shownValues, (Lines{"A", "Stół", "1", "100,5", "2024-01-02", "08:30:00", ""}));
    EXPECT_EQ(statements(mark),
              (Lines{"SELECT * FROM \"Rzeczy\" WHERE \"Kat\"='A' AND \"ID\"='1'",
                     // The row's lock, taken through the wait another user's lock would show,
                     // then the row read again under it.
                     "SELECT * FROM \"Rzeczy\" WHERE \"Kat\"='A' AND \"ID\"='1' FOR UPDATE",
                     "SELECT * FROM \"Rzeczy\" WHERE \"Kat\"='A' AND \"ID\"='1' FOR UPDATE",
                     "UPDATE \"Rzeczy\" SET \"Kat\"='A',\"Nazwa\"='Stół dębowy',\"ID\"=1,"
                     "\"Wartosc\"=100.5,\"Dodano\"='20240102',\"Godz\"='08:30:00',\"Uwagi\"='' "
                     "WHERE \"Kat\"='A' AND \"ID\"='1'",
                     "INSERT INTO \"RzeczyH\" SELECT * FROM \"Rzeczy\" WHERE \"Kat\"='A' AND "
                     "\"ID\"=1"}));
    EXPECT_EQ(record.seen, (Lines{"fieldValuesFilled", "beforeModify 0", "updateCompleted"}));
    EXPECT_EQ(rows("SELECT \"Nazwa\", \"Nr\", \"Uwagi\" FROM \"RzeczyH\""),
              (Rows{{"Stół dębowy", "1", ""}}));
}

// Two users edit one record: this dialog was built from a version the other user replaced
// while it was open. Nothing of either is lost: the dialog asks again over the newer version
// with this user's change still in it and says what the other user changed; OK writes it.
TEST_F(UpdaterExecuteTest, ARowChangedByAnotherUserWhileTheDialogIsOpenIsAskedAgainOverIt) {
    auto table = definition("Rzeczy");
    std::unique_ptr<TmQuery> view =
        database_->openQuery("SELECT \"ID\", \"Kat\" FROM \"Rzeczy\" WHERE \"Kat\"='B'");
    ASSERT_NE(view, nullptr);
    TDataSource source;
    source.setDataSet(view.get());
    ITableUpdater updater(nullptr);
    updater.SetTableDef(table.get());
    updater.UpdateKind = ukModify;
    updater.KeyDataSource = &source;
    const std::string stored =
        "SELECT \"Nazwa\", \"Uwagi\" FROM \"Rzeczy\" WHERE \"Kat\"='B' AND \"ID\"=1";
    const std::string where = " WHERE \"Kat\"='B' AND \"ID\"=1";
    struct Case {
        const char* name;
        const char* otherChange;
        Rows written;
        const char* told;
    };
    const Case cases[] = {
        // A field this user left alone takes the other user's value.
        {"another field", "\"Uwagi\"='zmienione'", Rows{{"Krzesło biurowe", "zmienione"}},
         "Uwagi: „drugie” → „zmienione”"},
        // The field both changed keeps what this user typed, and the message says so.
        {"the same field", "\"Nazwa\"='Fotel'", Rows{{"Krzesło biurowe", "drugie"}},
         "Nazwa: „Krzesło” → „Fotel” (zostaje Twoja wartość „Krzesło biurowe”)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        anotherUserCommits({"UPDATE \"Rzeczy\" SET \"Nazwa\"='Krzesło', "
                            "\"Uwagi\"='drugie'" +
                            where});
        if (!database_->InTransaction())
            database_->StartTransaction();
        prompter_.clear();
        Lines askedAgain;
        dialogs_.script({[&](FakePropertiesDialog& d) {
                             d.type("Nazwa", "Krzesło biurowe");
                             anotherUserCommits(
                                 {std::string("UPDATE \"Rzeczy\" SET ") + c.otherChange + where});
                             return Press::Ok;
                         },
                         [&](FakePropertiesDialog& d) {
                             askedAgain = {d.getValue("Nazwa"), d.getValue("Uwagi")};
                             return Press::Ok;
                         }});
        EXPECT_EQ(updater.Execute(true), 0);
        EXPECT_TRUE(updater.changedMeanwhile());
        const Lines told = shownTexts();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].rfind(kChangedMeanwhileAsked, 0), 0u) << told[0];
        EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
        EXPECT_EQ(askedAgain, (Lines{"Krzesło biurowe", c.written[0][1]}));
        EXPECT_EQ(rows(stored), c.written);
        EXPECT_EQ(rows("SELECT \"Nazwa\", \"Uwagi\" FROM \"RzeczyH\""), c.written);
        database_->Rollback();
        database_->execQuery("DELETE FROM \"RzeczyH\"");
    }

    // Without a change meanwhile the same edit is written at once.
    anotherUserCommits({"UPDATE \"Rzeczy\" SET \"Nazwa\"='Krzesło', \"Uwagi\"='drugie'" + where});
    database_->StartTransaction();
    prompter_.clear();
    dialogs_.script({[&](FakePropertiesDialog& d) {
        d.type("Nazwa", "Krzesło biurowe");
        return Press::Ok;
    }});
    EXPECT_EQ(updater.Execute(true), 0);
    EXPECT_FALSE(updater.changedMeanwhile());
    EXPECT_EQ(rows(stored), (Rows{{"Krzesło biurowe", "drugie"}}));
    EXPECT_TRUE(shownTexts().empty());
}

// The row deleted by another user while the dialog is open: nothing to ask again over, the
// user is told and nothing is written.
TEST_F(UpdaterExecuteTest, ARowDeletedByAnotherUserWhileTheDialogIsOpenIsNotWritten) {
    auto table = definition("Rzeczy");
    std::unique_ptr<TmQuery> view =
        database_->openQuery("SELECT \"ID\", \"Kat\" FROM \"Rzeczy\" WHERE \"Kat\"='B'");
    ASSERT_NE(view, nullptr);
    TDataSource source;
    source.setDataSet(view.get());
    ITableUpdater updater(nullptr);
    updater.SetTableDef(table.get());
    updater.UpdateKind = ukModify;
    updater.KeyDataSource = &source;
    const std::string where = " WHERE \"Kat\"='B' AND \"ID\"=1";
    dialogs_.script({[&](FakePropertiesDialog& d) {
        d.type("Nazwa", "Krzesło biurowe");
        anotherUserCommits({"DELETE FROM \"Rzeczy\"" + where});
        return Press::Ok;
    }});
    EXPECT_EQ(updater.Execute(true), 2);
    EXPECT_TRUE(updater.changedMeanwhile());
    EXPECT_EQ(shownTexts(), Lines{kRemovedMeanwhile});
    EXPECT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM \"RzeczyH\""), Rows{{"0"}});
    database_->Rollback();
    // The fixture's row back for the other tests.
    anotherUserCommits({"INSERT INTO \"Rzeczy\" VALUES ('B', 'Krzesło', 1, 2, 20.00, "
                        "'2024-02-29', '23:59:59', 'drugie', NULL)"});
    database_->StartTransaction();
}

TEST_F(UpdaterExecuteTest, ModifyWithoutDialogWritesDatesAndTimesBackAsTheyWereRead) {
    // A time read from the stored row stays a time: written as a date it would be 1899-12-30.
    auto table = definition("Rzeczy");
    ITableUpdater updater(nullptr);
    updater.SetTableDef(table.get());
    updater.UpdateKind = ukModify;
    for (int i = 0; i < updater.Columns().Count(); ++i)
        if (updater.Columns().Items(i)->ModifyType == mtFromTable)
            updater.Columns().Items(i)->ModifyType = mtDirectFromTable;
    updater.Columns().Items(0)->KeyValue().setString("B");
    updater.Columns().Items(2)->KeyValue().setInteger(1);
    updater.setColumnModifyType("Uwagi", mtDirectValue);
    updater.setColumnValue("Uwagi", "zmienione");

    LogMark mark;
    EXPECT_EQ(updater.Execute(true), 0);
    EXPECT_EQ(dialogs_.created, 0);
    EXPECT_TRUE(ran(mark, "UPDATE \"Rzeczy\" SET \"Kat\"='B',\"Nazwa\"='Krzesło',\"ID\"='1',"
                          "\"Wartosc\"=20.00,\"Dodano\"='20240229',\"Godz\"='23:59:59',"
                          "\"Uwagi\"='zmienione' WHERE \"Kat\"='B' AND \"ID\"='1'"))
        << ::testing::PrintToString(statements(mark));
    EXPECT_EQ(rows("SELECT \"Dodano\", \"Godz\", \"Wartosc\" FROM \"Rzeczy\" WHERE \"Kat\"='B'"),
              (Rows{{"2024-02-29", "23:59:59", "20.00"}}));
}

// Long texts and bytes: an unset value is written as NULL, an empty one as empty, also when a
// modification writes the stored row back as it was read.
TEST_F(UpdaterExecuteTest, NullTextAndBytesStayNullAndEmptyOnesStayEmpty) {
    for (const char* sql :
         {"CREATE TABLE \"Notatki\" (\"ID\" INTEGER PRIMARY KEY, \"Tekst\" TEXT, \"Dane\" BYTEA)",
          "CREATE TABLE \"_NotatkiD\" (\"Section\" VARCHAR(64), \"Key\" VARCHAR(64), "
          "\"Value\" VARCHAR(4000))",
          "INSERT INTO \"_NotatkiD\" VALUES ('ID', 'Type', 'integer'), ('ID', 'PrimaryKey', '1'), "
          "('Tekst', 'Type', 'text')",
          "INSERT INTO \"Notatki\" VALUES (10, NULL, NULL), (11, '', '')"})
        ASSERT_TRUE(database_->execQuery(sql)) << sql;
    auto table = definition("Notatki");
    for (const char* text : {"<unset>", ""}) {
        ITableUpdater insert(nullptr);
        insert.SetTableDef(table.get());
        insert.setColumnModifyType("ID", mtDirectValue);
        insert.setColumnValue("ID", text[0] ? 1 : 2);
        insert.setColumnModifyType("Tekst", mtDirectValue);
        if (!text[0])
            insert.setColumnValue("Tekst", text);
        insert.setColumnModifyType("Dane", mtDirectValue);
        EXPECT_EQ(insert.Execute(true), 0) << text;
    }
    for (int id : {10, 11}) {
        ITableUpdater modify(nullptr);
        modify.SetTableDef(table.get());
        modify.UpdateKind = ukModify;
        modify.setColumnModifyType("Tekst", mtDirectFromTable);
        modify.setColumnModifyType("Dane", mtDirectFromTable);
        modify.setColumnModifyType("ID", mtNone);
        modify.Columns().Items(0)->KeyValue().setInteger(id);
        EXPECT_EQ(modify.Execute(true), 0) << id;
    }
    EXPECT_EQ(rows("SELECT \"ID\", \"Tekst\", encode(\"Dane\", 'hex') FROM \"Notatki\" "
                   "ORDER BY \"ID\""),
              (Rows{{"1", "<null>", "<null>"},
                    {"2", "", "<null>"},
                    {"10", "<null>", "<null>"},
                    {"11", "", ""}}));
}

// A float column may hold values that are no finite numbers; they travel in the server's quoted
// form, so such a row can be changed and such a value written.
TEST_F(UpdaterExecuteTest, FloatsThatAreNoFiniteNumbersAreWrittenInTheServersQuotedForm) {
    auto table = definition("Odczyty");
    struct Case {
        int id;
        const char* stored;
    };
    const Case cases[] = {{1, "NaN"}, {2, "Infinity"}, {3, "-Infinity"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ITableUpdater updater(nullptr);
        updater.SetTableDef(table.get());
        updater.UpdateKind = ukModify;
        for (int i = 0; i < updater.Columns().Count(); ++i)
            updater.Columns().Items(i)->ModifyType = mtDirectFromTable;
        updater.Columns().Items(0)->KeyValue().setInteger(c.id);
        updater.setColumnModifyType("Uwagi", mtDirectValue);
        updater.setColumnValue("Uwagi", "zmienione");
        LogMark mark;
        EXPECT_EQ(updater.Execute(true), 0);
        const Lines written = statements(mark);
        ASSERT_FALSE(written.empty());
        EXPECT_NE(written.back().find(",\"Wynik\"='" + std::string(c.stored) + "',"),
                  std::string::npos)
            << written.back();
        EXPECT_EQ(rows("SELECT CAST(\"Wynik\" AS VARCHAR), \"Uwagi\" FROM \"Odczyty\" WHERE "
                       "\"ID\"=" +
                       std::to_string(c.id)),
                  (Rows{{c.stored, "zmienione"}}));
    }

    ITableUpdater insert(nullptr);
    insert.SetTableDef(table.get());
    for (int i = 0; i < insert.Columns().Count(); ++i)
        insert.Columns().Items(i)->ModifyType = mtDirectValue;
    insert.setColumnValue("ID", 4);
    insert.setColumnValue("Wynik", -std::numeric_limits<double>::infinity());
    insert.setColumnValue("Uwagi", "nowy");
    EXPECT_EQ(insert.Execute(true), 0);
    EXPECT_EQ(rows("SELECT CAST(\"Wynik\" AS VARCHAR) FROM \"Odczyty\" WHERE \"ID\"=4"),
              (Rows{{"-Infinity"}}));
    EXPECT_TRUE(prompter_.calls().empty());
}

// An operation of the program: its own class name goes into the log of its signals.
class TUsuwanieTestowe : public ITableUpdater {
public:
    using ITableUpdater::ITableUpdater;
};

TEST_F(UpdaterExecuteTest, DeleteShowsNoDialogCopiesNothingAndEmitsBeforeAndAfter) {
    auto table = definition("Rzeczy");
    std::unique_ptr<TmQuery> view =
        database_->openQuery("SELECT * FROM \"Rzeczy\" WHERE \"Kat\"='B'");
    ASSERT_NE(view, nullptr);
    TDataSource source;
    source.setDataSet(view.get());
    TUsuwanieTestowe updater(nullptr);
    updater.SetTableDef(table.get());
    updater.UpdateKind = ukDelete;
    updater.KeyDataSource = &source;
    SignalRecord record;
    record.watch(updater);

    LogMark mark;
    EXPECT_EQ(updater.Execute(true), 0);
    EXPECT_TRUE(mark.saw("Emitting signal TUsuwanieTestowe::updateCompleted"));
    EXPECT_EQ(dialogs_.created, 0);
    EXPECT_EQ(statements(mark), Lines{"DELETE FROM \"Rzeczy\" WHERE \"Kat\"='B' AND \"ID\"='1'"});
    EXPECT_EQ(record.seen, (Lines{"beforeModify 0", "updateCompleted"}));
    EXPECT_TRUE(rows("SELECT * FROM \"Rzeczy\" WHERE \"Kat\"='B'").empty());
    EXPECT_TRUE(rows("SELECT * FROM \"RzeczyH\"").empty());
}

TEST_F(UpdaterExecuteTest, NumbersOfAnEmptyTableStartAtOneUnderATableLock) {
    auto table = definition("Puste");
    ITableUpdater updater(nullptr);
    updater.SetTableDef(table.get());
    updater.setColumnModifyType("Nazwa", mtDirectValue);
    updater.setColumnValue("Nazwa", "pierwszy");

    LogMark mark;
    EXPECT_EQ(updater.Execute(true), 0);
    EXPECT_EQ(statements(mark),
              (Lines{"LOCK TABLE \"Puste\" IN EXCLUSIVE MODE", "SELECT MAX(\"ID\") FROM \"Puste\"",
                     "INSERT INTO \"Puste\"(\"ID\",\"Nazwa\") VALUES "
                     "('1','pierwszy')"}));
}

TEST_F(UpdaterExecuteTest, CurrentDateAndTimeComeFromTheServer) {
    // A session fourteen hours ahead: the server's clock, not this machine's, gives the values.
    ASSERT_TRUE(database_->execQuery("SET TIME ZONE 'Etc/GMT-14'"));
    auto things = definition("Rzeczy");
    ITableUpdater updater(nullptr);
    updater.SetTableDef(things.get());
    for (int i = 0; i < updater.Columns().Count(); ++i)
        updater.Columns().Items(i)->ModifyType = mtDirectValue;
    updater.setColumnValue("Kat", "T");
    updater.setColumnValue("Nazwa", "z zegarem");
    updater.setColumnValue("ID", 5);
    updater.setColumnModifyType("Dodano", mtCurrDate);
    updater.setColumnModifyType("Godz", mtCurrDate);

    const std::string before =
        rows("SELECT CAST(date_trunc('second', CAST(clock_timestamp() AS TIMESTAMP)) AS TEXT)")
            .at(0)
            .at(0);
    LogMark mark;
    EXPECT_EQ(updater.Execute(true), 0);

    // The date and the time asked at once, as the row is written: never two moments either
    // side of midnight, never the start of a transaction the write comes long after.
    EXPECT_TRUE(ran(mark, "SELECT CAST (statement_timestamp() AS TIMESTAMP)"));
    EXPECT_FALSE(ran(mark, "SELECT CAST (statement_timestamp() AS DATE)"));
    EXPECT_TRUE(updater.Columns().Items(6)->Value().isTime());
    EXPECT_EQ(
        rows("SELECT CASE WHEN \"Dodano\" + \"Godz\" BETWEEN CAST('" + before +
             "' AS TIMESTAMP) AND CAST(clock_timestamp() AS TIMESTAMP) + INTERVAL '1 second' THEN "
             "'tak' ELSE 'nie' "
             "END FROM \"Rzeczy\" WHERE \"Kat\"='T'"),
        (Rows{{"tak"}}));
}

TEST_F(UpdaterExecuteTest, BeforeModifyHandlersVetoWithTheirResult) {
    for (int answer : {1, 2}) {
        SCOPED_TRACE(answer);
        auto table = definition("Rzeczy");
        ITableUpdater updater(nullptr);
        updater.SetTableDef(table.get());
        updater.setColumnValue("Kat", "V");
        updater.setColumnValue("ID", answer);
        SignalRecord record;
        record.watch(updater);
        Veto veto{answer};
        updater.beforeModify.connect(&veto, &Veto::handle);
        // The user confirms the dialog; the handler still decides.
        dialogs_.script({[](FakePropertiesDialog& d) {
            d.type("Nazwa", "odrzucona");
            return Press::Ok;
        }});
        LogMark mark;
        EXPECT_EQ(updater.Execute(true), answer);
        EXPECT_FALSE(ran(mark, "INSERT"));
        EXPECT_EQ(record.seen, Lines{"beforeModify 0"});
        EXPECT_TRUE(rows("SELECT * FROM \"Rzeczy\" WHERE \"Kat\"='V'").empty());
    }
}

TEST_F(UpdaterExecuteTest, CancelledDialogIsResultOneWithNothingWritten) {
    auto table = definition("Rzeczy");
    ITableUpdater updater(nullptr);
    updater.SetTableDef(table.get());
    SignalRecord record;
    record.watch(updater);
    dialogs_.script({[](FakePropertiesDialog&) { return Press::Cancel; }});
    LogMark mark;
    EXPECT_EQ(updater.Execute(true), 1);
    EXPECT_TRUE(record.seen.empty());
    EXPECT_FALSE(ran(mark, "INSERT"));
}

TEST_F(UpdaterExecuteTest, ExecuteFalseRunsEveryStepButTheWrite) {
    auto table = definition("Rzeczy");
    ITableUpdater updater(nullptr);
    updater.SetTableDef(table.get());
    updater.setColumnValue("Kat", "F");
    updater.setColumnValue("ID", 3);
    updater.setColumnModifyType("Dodano", mtCurrDate);
    int calculated = 0;
    updater.Columns().Items(8)->ModifyType = mtDirectValue;
    updater.Columns().Items(8)->OnCalculate = [&](TTableUpdaterUnit* unit) {
        ++calculated;
        unit->Value().setFloat(2.5);
        return true;
    };
    SignalRecord record;
    record.watch(updater);
    dialogs_.script({[](FakePropertiesDialog& d) {
        d.type("Nazwa", "na próbę");
        return Press::Ok;
    }});

    LogMark mark;
    EXPECT_EQ(updater.Execute(false), 0);
    EXPECT_EQ(dialogs_.created, 1);
    EXPECT_EQ(calculated, 1);
    EXPECT_EQ(record.seen, Lines{"beforeModify 0"});
    EXPECT_EQ(updater.columnValueAsString("Nazwa"), "na próbę");
    EXPECT_EQ(updater.columnValueAsString("Nr"), "4");
    EXPECT_TRUE(updater.columnValueAssigned("Dodano"));
    EXPECT_FALSE(ran(mark, "INSERT"));
    EXPECT_TRUE(rows("SELECT * FROM \"Rzeczy\" WHERE \"Kat\"='F'").empty());
}

TEST_F(UpdaterExecuteTest, AFailingCalculationStopsBeforeLaterOnesAndWritesNothing) {
    auto table = definition("Puste");
    ITableUpdater updater(nullptr);
    updater.SetTableDef(table.get());
    updater.setColumnModifyType("Nazwa", mtDirectValue);
    int later = 0;
    updater.Columns().Items(0)->OnCalculate = [](TTableUpdaterUnit*) { return false; };
    updater.Columns().Items(1)->OnCalculate = [&](TTableUpdaterUnit*) {
        ++later;
        return true;
    };
    LogMark mark;
    EXPECT_EQ(updater.Execute(true), 2);
    EXPECT_EQ(later, 0);
    EXPECT_TRUE(mark.saw("Error calculating all"));
    EXPECT_FALSE(ran(mark, "INSERT"));
}

TEST_F(UpdaterExecuteTest, ProgrammingErrorsRaiseTheirTexts) {
    auto things = definition("Rzeczy");
    auto unnamed = std::make_unique<ITableDefinition>(nullptr);
    struct Case {
        const char* what;
        std::function<void(ITableUpdater&)> prepare;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no definition", [](ITableUpdater&) {}, "ITableUpdater::Insert: TableDef is NULL"},
        {"no table name", [&](ITableUpdater& u) { u.SetTableDef(unnamed.get()); },
         "ITableUpdater::Insert: TableDef->TableName is empty"},
        {"current date of a text column",
         [&](ITableUpdater& u) {
             u.SetTableDef(things.get());
             for (int i = 0; i < u.Columns().Count(); ++i)
                 u.Columns().Items(i)->ModifyType = mtNone;
             u.setColumnModifyType("Uwagi", mtCurrDate);
         },
         "ITableUpdater::InsertCurrDates: Unit type must be Date or Time for mtCurrDate modify "
         "type"},
        {"key clause over a column without definition",
         [&](ITableUpdater& u) {
             u.SetTableDef(things.get());
             u.UpdateKind = ukDelete;
             u.Columns().Items(0)->KeyValue().setString("A");
             u.Columns().Items(2)->KeyValue().setInteger(1);
             u.Columns().Items(4)->NativeColumn = "Brak";
         },
         "ITableUpdater::CreatePropDialog: Cannot find native columnBrak"},
        {"key data source over a column without definition",
         [&](ITableUpdater& u) {
             u.SetTableDef(things.get());
             u.UpdateKind = ukDelete;
             u.Columns().Items(4)->NativeColumn = "Brak";
         },
         "ITableUpdater::FillKeyValues(): Cannot find native columnBrak"},
    };
    std::unique_ptr<TmQuery> view = database_->openQuery("SELECT * FROM \"Rzeczy\"");
    ASSERT_NE(view, nullptr);
    TDataSource source;
    source.setDataSet(view.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ITableUpdater updater(nullptr);
        c.prepare(updater);
        if (std::string(c.what).find("data source") != std::string::npos)
            updater.KeyDataSource = &source;
        LogMark mark;
        try {
            updater.Execute(true);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_FALSE(ran(mark, "DELETE"));
        EXPECT_FALSE(ran(mark, "INSERT"));
    }
    ITableUpdater updater(nullptr);
    try {
        updater.Dialog();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "ITableUpdater::Dialog: TableDef is NULL");
    }
}

TEST_F(UpdaterExecuteTest, AnEmptyKeyDataSetIsResultTwoWithoutAnyStatement) {
    auto table = definition("Rzeczy");
    std::unique_ptr<TmQuery> view =
        database_->openQuery("SELECT * FROM \"Rzeczy\" WHERE \"Kat\"='nikt'");
    ASSERT_NE(view, nullptr);
    TDataSource source;
    source.setDataSet(view.get());
    for (TUpdateKind kind : {ukModify, ukDelete}) {
        ITableUpdater updater(nullptr);
        updater.SetTableDef(table.get());
        updater.UpdateKind = kind;
        updater.KeyDataSource = &source;
        LogMark mark;
        EXPECT_EQ(updater.Execute(true), 2);
        EXPECT_TRUE(mark.saw("Error filling key values"));
        EXPECT_TRUE(statements(mark).empty());
    }
}

// --- What the updater no longer lets through ---

TEST_F(UpdaterExecuteTest, AFailedHistoryCopyFailsTheOperation) {
    auto table = definition("Zle");
    ITableUpdater updater(nullptr);
    updater.SetTableDef(table.get());
    updater.setColumnModifyType("ID", mtDirectValue);
    updater.setColumnValue("ID", 1);
    updater.setColumnModifyType("Nazwa", mtDirectValue);
    updater.setColumnValue("Nazwa", "bez historii");
    SignalRecord record;
    record.watch(updater);

    LogMark mark;
    EXPECT_EQ(updater.Execute(true), 2);
    EXPECT_TRUE(ran(mark, "INSERT INTO \"ZleH\" SELECT * FROM \"Zle\" WHERE \"ID\"='1'"));
    EXPECT_EQ(record.seen, Lines{"beforeModify 0"});
    EXPECT_EQ(shownTexts(), Lines{"Nie udało się zapisać rekordu tabeli Zle w tabeli historii "
                                  "ZleH."});
    // The caller rolls back: the row goes with its missing history.
    database_->Rollback();
    EXPECT_TRUE(rows("SELECT * FROM \"Zle\"").empty());
}

TEST_F(UpdaterExecuteTest, AStatementThatTouchesNoRowIsAnError) {
    auto table = definition("Rzeczy");
    // The row the user picked, then deleted by someone else before the deletion runs.
    std::unique_ptr<TmQuery> view =
        database_->openQuery("SELECT * FROM \"Rzeczy\" WHERE \"Kat\"='X'");
    ASSERT_NE(view, nullptr);
    TDataSource source;
    source.setDataSet(view.get());
    db().execute("DELETE FROM \"Rzeczy\" WHERE \"Kat\"='X'");

    struct Case {
        TUpdateKind kind;
        const char* statement;
        const char* message;
        Lines signals;
    };
    const Case cases[] = {
        {ukDelete,
         "DELETE FROM \"Rzeczy\" WHERE \"Kat\"='X' AND \"ID\"='9'",
         "Nie usunięto rekordu tabeli Rzeczy: nie ma go już w tabeli (mógł go zmienić lub "
         "usunąć inny użytkownik).",
         {"beforeModify 0"}},
        {ukModify,
         "UPDATE \"Rzeczy\" SET \"Nazwa\"='nowa' WHERE \"Kat\"='X' AND \"ID\"='9'",
         "Nie zmieniono rekordu tabeli Rzeczy: nie ma go już w tabeli (mógł go zmienić lub "
         "usunąć inny użytkownik).",
         {"fieldValuesFilled", "beforeModify 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        prompter_.clear();
        ITableUpdater updater(nullptr);
        updater.SetTableDef(table.get());
        updater.UpdateKind = c.kind;
        updater.KeyDataSource = &source;
        for (int i = 0; i < updater.Columns().Count(); ++i)
            updater.Columns().Items(i)->ModifyType = mtNone;
        updater.setColumnModifyType("Nazwa", mtDirectValue);
        updater.setColumnValue("Nazwa", "nowa");
        SignalRecord record;
        record.watch(updater);
        LogMark mark;
        EXPECT_EQ(updater.Execute(true), 2);
        EXPECT_TRUE(ran(mark, c.statement)) << ::testing::PrintToString(statements(mark));
        EXPECT_FALSE(ran(mark, "INSERT INTO \"RzeczyH\""));
        EXPECT_EQ(record.seen, c.signals);
        EXPECT_EQ(shownTexts(), Lines{c.message});
    }
    // Put back for the tests that run after this one in the same database.
    db().execute("INSERT INTO \"Rzeczy\" VALUES ('X', 'Do usunięcia', 9, 3, 1.00, '2023-12-31', "
                 "'12:00:00', NULL, NULL)");
}

TEST_F(UpdaterExecuteTest, AnUnsetKeyValueIsRefusedBeforeAnyStatement) {
    auto table = definition("Rzeczy");
    struct Case {
        const char* what;
        TUpdateKind kind;
        bool kategoria;
    };
    const Case cases[] = {
        {"modification, no key value", ukModify, false},
        {"deletion, no key value", ukDelete, false},
        {"deletion, the second key value missing", ukDelete, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter_.clear();
        ITableUpdater updater(nullptr);
        updater.SetTableDef(table.get());
        updater.UpdateKind = c.kind;
        if (c.kategoria)
            updater.Columns().Items(0)->KeyValue().setString("A");
        SignalRecord record;
        record.watch(updater);
        LogMark mark;
        EXPECT_EQ(updater.Execute(true), 2);
        EXPECT_TRUE(statements(mark).empty()) << ::testing::PrintToString(statements(mark));
        EXPECT_EQ(dialogs_.created, 0);
        EXPECT_TRUE(record.seen.empty());
        EXPECT_EQ(shownTexts(),
                  Lines{std::string("Nie można zapisać rekordu tabeli Rzeczy: brak wartości "
                                    "klucza głównego w kolumnie ") +
                        (c.kategoria ? "ID" : "Kat") + "."});
    }
    EXPECT_EQ(rows("SELECT COUNT(*) FROM \"Rzeczy\""), Rows{{"3"}});
}

TEST_F(UpdaterExecuteTest, ANewRowWithoutKeyValueIsNotWrittenWhenItsHistoryNeedsTheKey) {
    auto table = definition("Rzeczy");
    ITableUpdater updater(nullptr);
    updater.SetTableDef(table.get());
    for (int i = 0; i < updater.Columns().Count(); ++i)
        if (updater.Columns().Items(i)->ModifyType == mtFromTable)
            updater.Columns().Items(i)->ModifyType = mtDirectValue;
    updater.setColumnValue("ID", 12);
    updater.setColumnValue("Nazwa", "bez kategorii");
    LogMark mark;
    EXPECT_EQ(updater.Execute(true), 2);
    EXPECT_FALSE(ran(mark, "INSERT"));
    EXPECT_EQ(shownTexts(), Lines{"Nie można zapisać rekordu tabeli Rzeczy: brak wartości klucza "
                                  "głównego w kolumnie Kat."});
}

TEST_F(UpdaterExecuteTest, ATableWithoutKeyIsRefusedWhereTheRowMustBeFound) {
    auto keyless = definition("BezKlucza");
    auto loose = definition("Luzne");
    struct Case {
        const char* what;
        ITableDefinition* table;
        TUpdateKind kind;
        int result;
    };
    const Case cases[] = {
        {"modification", keyless.get(), ukModify, 2},
        {"deletion", keyless.get(), ukDelete, 2},
        {"insert with a history copy", keyless.get(), ukInsert, 2},
        {"insert without history", loose.get(), ukInsert, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter_.clear();
        ITableUpdater updater(nullptr);
        updater.SetTableDef(c.table);
        updater.UpdateKind = c.kind;
        updater.setColumnModifyType("Nazwa", mtDirectValue);
        updater.setColumnValue("Nazwa", "jeden");
        updater.setColumnModifyType("Ile", mtDirectValue);
        updater.setColumnValue("Ile", 1);
        LogMark mark;
        EXPECT_EQ(updater.Execute(true), c.result);
        if (c.result == 2) {
            EXPECT_TRUE(statements(mark).empty());
            EXPECT_EQ(shownTexts(),
                      Lines{"Tabela BezKlucza nie ma klucza głównego: nie można w niej zmienić, "
                            "usunąć ani zapisać w historii żadnego rekordu."});
        } else {
            EXPECT_EQ(statements(mark),
                      Lines{"INSERT INTO \"Luzne\"(\"Nazwa\",\"Ile\") VALUES ('jeden','1')"});
        }
    }
    EXPECT_EQ(rows("SELECT COUNT(*) FROM \"BezKlucza\""), Rows{{"1"}});
}

// Another user's unfinished write holds the table whose numbers are taken: the wait is on the
// progress window at once, and its Cancel ends it with no number taken and nothing written.
TEST_F(UpdaterExecuteTest, AWaitForTheNumbersLockIsShownAndItsCancelWritesNothing) {
    auto table = definition("Puste");
    ITableUpdater updater(nullptr);
    updater.SetTableDef(table.get());
    updater.setCaption("Nowy rekord");
    updater.setColumnModifyType("Nazwa", mtDirectValue);
    updater.setColumnValue("Nazwa", "pierwszy");
    const std::string backend = rows("SELECT pg_backend_pid()").at(0).at(0);
    auto other = connect();
    // A write that never answered while it waited still ends, and fails, once the server ends
    // the other session.
    other->execute("SET idle_in_transaction_session_timeout = '60s'");
    other->setAutoCommit(false);
    other->execute("INSERT INTO \"Puste\" (\"ID\", \"Nazwa\") VALUES (7, 'cudzy')");
    auto observer = connect();
    tavelon::test::WaitingWindow window;
    bool sawWaiting = false;
    window.goesOn = [&] {
        sawWaiting = sawWaiting || observer->query("SELECT count(*) FROM pg_locks WHERE NOT "
                                                   "granted AND pid = " +
                                                   backend)
                                           .at(0, 0)
                                           .toString() != "0";
        return !sawWaiting;
    };
    const tavelon::platform::ScopedProgressSink shownOn(window);

    LogMark mark;
    EXPECT_EQ(updater.Execute(true), 1);
    EXPECT_TRUE(sawWaiting) << "cancelled before the lock waited on the server";
    ASSERT_EQ(window.shown.size(), 1u);
    EXPECT_EQ(window.shown[0].title, "Nowy rekord");
    EXPECT_EQ(window.shown[0].message.rfind(
                  "Oczekiwanie na innego użytkownika, który używa tabeli Puste.", 0),
              0u)
        << window.shown[0].message;
    EXPECT_EQ(window.ended, 1);
    EXPECT_EQ(statements(mark), Lines{"LOCK TABLE \"Puste\" IN EXCLUSIVE MODE"});
    const auto calls = prompter_.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text,
              "Przerwano: inny użytkownik używa tabeli Puste. Nic nie zostało zapisane.");
    other->rollback();
}

TEST_F(UpdaterExecuteTest, NumbersAreTakenOnlyInsideTheCallersTransaction) {
    database_->Rollback();
    auto table = definition("Puste");
    ITableUpdater updater(nullptr);
    updater.SetTableDef(table.get());
    updater.setColumnModifyType("Nazwa", mtDirectValue);
    LogMark mark;
    try {
        updater.Execute(true);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "ITableUpdater::InsertAutoIncValues: automatic numbers of Puste "
                               "need the caller's transaction");
    }
    EXPECT_FALSE(ran(mark, "INSERT"));
}

} // namespace
