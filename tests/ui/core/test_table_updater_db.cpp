// The library's table updater against the real server, with a scripted properties dialog.
#include "platform/prompter.h"
#include "tests/ui/core/description_fixture.h"
#include "tests/ui/core/fake_properties_dialog.h"
#include "tests/ui/core/statement_log.h"
#include "ui/core/database.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_updater.h"
#include "ui/core/text_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::platform::Answer;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
using tavelon::test::DescriptionTest;
using tavelon::test::FakeDialogFactory;
using tavelon::test::FakePropertiesDialog;
using tavelon::test::LogCapture;
using tavelon::test::StatementLog;
using tavelon::test::utf8;

namespace {

using Strings = std::vector<std::string>;

// Fixture with a table "T" and its history table "H" on a real server. It joins four things the
// tests read together: the updater's table definition, a log of the statements that reach the
// server, a scripted answer to message boxes and a scripted properties dialog. Tests set up rows
// through db(), run a TableUpdater on def_, then compare statements() and rows() with what they
// expect.
class LibraryTableUpdater : public DescriptionTest {
protected:
    void SetUp() override {
        DescriptionTest::SetUp();
        // Both tables get the same columns in the same order, because a version is stored with
        // INSERT INTO "H" SELECT * FROM "T", which matches columns by position. Neither has a key
        // constraint on the server, so "H" can hold several versions with the same ID.
        for (const char* table : {"T", "H"})
            db().execute("CREATE TABLE " + quoted(table) +
                         " (\"ID\" INTEGER, \"A\" VARCHAR(20), \"B\" TEXT, \"C\" BYTEA, "
                         "\"D\" DATE, \"N\" NUMERIC(11,2))");
        describe("T", "#", "HistoryTable", "H");
        // Each entry is a column, a property and its value. That ID is the key is stated here and
        // not in the CREATE TABLE, so the WHERE clauses the tests expect rest on this description.
        const std::vector<Strings> rows = {
            {"ID", "Type", "integer"}, {"ID", "PrimaryKey", "1"}, {"A", "Type", "string"},
            {"B", "Type", "text"},     {"C", "Type", "blob"},     {"D", "Type", "date"},
            {"N", "Type", "currency"},
        };
        for (const Strings& row : rows)
            describe("T", row[0], row[1], row[2]);

        // Every statement on the two tables as the server received it.
        log_.emplace(db(), Strings{"T", "H"});
        // Made after the descriptions above are stored. A test that describes more afterwards
        // calls update() on the definition before it builds its updater.
        def_ = std::make_unique<TableDefinition>(database(), "T");
    }
    void TearDown() override {
        // The definition and the log were built on connections that the base class supplies, so
        // both go before the base class tears down.
        def_.reset();
        log_.reset();
        DescriptionTest::TearDown();
    }

    // The statements the server ran since the last call.
    Strings statements() { return log_->take(); }
    // "ID A" per row of a table, in ID order.
    Strings rows(const std::string& table) {
        Strings result;
        // Ordering by "A" as well keeps the versions of one record in a fixed order, so "8 x"
        // comes before "8 y" however the server stored them.
        auto rs =
            db().query("SELECT \"ID\", \"A\" FROM " + quoted(table) + " ORDER BY \"ID\", \"A\"");
        for (std::size_t r = 0; r < rs.rowCount(); ++r)
            result.push_back(rs.at(r, 0).toString() + " " +
                             (rs.at(r, 1).isNull() ? "null" : rs.at(r, 1).toString()));
        return result;
    }
    // Writes IDs 1 to count directly, without the updater, so "H" stays empty. For count 2 the
    // rows are "1 a1" and "2 a2", with N = 10 and B, C and D null. The final statements() call
    // throws away what was logged so far, so that a test sees its own statements alone.
    void insertRows(const std::string& table, int count) {
        for (int id = 1; id <= count; ++id)
            db().execute("INSERT INTO " + quoted(table) +
                             " (\"ID\", \"A\", \"N\") VALUES (?, ?, 10)",
                         {id, "a" + std::to_string(id)});
        statements();
    }
    // The name must belong to a unit, as the result of the search is dereferenced at once. The
    // reference points into the updater's own set, so a change through it takes effect in the next
    // execute().
    TableUpdaterUnit& unit(TableUpdater& updater, const char* name) {
        return *findByAlias(*updater.columns(), name);
    }
    // All columns given directly, as the import does.
    void direct(TableUpdater& updater) {
        // Units left at their initial type are the ones the dialog shows. Giving each unit
        // mtDirectValue leaves the dialog nothing to ask for, so execute() runs without one.
        for (TableUpdaterUnit& u : *updater.columns())
            u.setModifyType(mtDirectValue);
    }

    std::unique_ptr<TableDefinition> def_;
    // Optional because the log can start only once SetUp() has created the tables it watches.
    std::optional<StatementLog> log_;
    RecordingPrompter prompter_;
    // Must stay declared after prompter_, which it refers to: members are built in order and
    // destroyed in reverse, so the prompter outlives its installation.
    ScopedPrompter installed_{prompter_};
    FakeDialogFactory dialogs_;
};

// One updater goes through all three kinds in turn, so values and keys set for one step carry over
// to the next. The record has ID 8 throughout, and each step checks the statements, the tables and
// the written keys.
TEST_F(LibraryTableUpdater, TheStatementsOfInsertModifyDeleteAndHistory) {
    TableUpdater updater(def_.get());
    direct(updater);
    // mtNone keeps a column out of the statement altogether, which is why the INSERT below names
    // ID, A and B and not C, D or N.
    updater.setColumnModifyType("C", mtNone);
    updater.setColumnModifyType("D", mtNone);
    updater.setColumnModifyType("N", mtNone);
    updater.setColumnValue("ID", 8);
    updater.setColumnValue("A", wxString("x"));
    // Holds a line break, both kinds of quotes, a backslash, a non-ASCII letter and a question
    // mark. The column is of type text, so the value is sent as a parameter and has to come back
    // unchanged at the end of the modification.
    updater.setColumnValue("B", utf8("wiersz 'pierwszy'\ndrugi \"ż\" \\ ?"));
    ASSERT_EQ(updater.execute(), 0) << database().lastError();
    EXPECT_EQ(statements(), (Strings{"INSERT INTO \"T\"(\"ID\",\"A\",\"B\") VALUES (8,'x',?)",
                                     "INSERT INTO \"H\" SELECT * FROM \"T\" WHERE \"ID\"=8"}));
    // The record's key, for the views to read it back by.
    EXPECT_EQ(updater.writtenKeys(), (std::vector<wxString>{"8"}));
    // Without a dialog nothing is asked.
    EXPECT_EQ(dialogs_.record.made, 0);

    updater.setUpdateKind(ukModify);
    // With mtNone the ID drops out of the SET list. The record is found by the unit's key value
    // instead, which is kept apart from its field value and gives WHERE "ID"=8.
    updater.setColumnModifyType("ID", mtNone);
    unit(updater, "ID").setKeyValue(wxVariant(8L));
    updater.setColumnValue("A", wxString("y"));
    ASSERT_EQ(updater.execute(), 0) << database().lastError();
    // B was not assigned again, yet it is still in the SET list: the updater keeps its value and
    // type from the insertion.
    EXPECT_EQ(statements(), (Strings{"UPDATE \"T\" SET \"A\"='y',\"B\"=? WHERE \"ID\"=8",
                                     "INSERT INTO \"H\" SELECT * FROM \"T\" WHERE \"ID\"=8"}));
    EXPECT_EQ(rows("T"), (Strings{"8 y"}));
    EXPECT_EQ(rows("H"), (Strings{"8 x", "8 y"}));
    EXPECT_EQ(updater.writtenKeys(), (std::vector<wxString>{"8"}));
    auto text = db().query("SELECT \"B\" FROM \"T\"");
    EXPECT_EQ(text.at(0, 0).toString(), "wiersz 'pierwszy'\ndrugi \"ż\" \\ ?");

    // A deletion asks first, so the answer has to be scripted before execute(). The key value 8 is
    // still the one set for the modification.
    prompter_.script({Answer::Yes});
    updater.setUpdateKind(ukDelete);
    ASSERT_EQ(updater.execute(), 0) << database().lastError();
    EXPECT_EQ(statements(),
              (Strings{"DELETE FROM \"T\" WHERE \"ID\"=8", "DELETE FROM \"H\" WHERE \"ID\"=8"}));
    EXPECT_EQ(updater.writtenKeys(), (std::vector<wxString>{"8"}));
    EXPECT_TRUE(rows("T").empty());
    // Every stored version goes with the record.
    EXPECT_TRUE(rows("H").empty());
}

// Covers each column type of "T" in one insertion. Short strings, dates and numbers appear as
// literals in the statement, while text and blob columns leave a question mark there.
TEST_F(LibraryTableUpdater, TextAndLargeObjectsTravelAsParameters) {
    TableUpdater updater(def_.get());
    direct(updater);
    std::string bytes;
    // Every byte value from 0 to 255 once, so a zero byte that ended the data early or a byte
    // changed by a character conversion would show in the comparison below.
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    updater.setColumnValue("ID", 1);
    updater.setColumnValue("A", wxString("a"));
    // Written into the statement as a plain literal, this text would close the string and start a
    // second statement. Sent as a parameter it is stored as it stands, and "H" is still there to
    // be read at the end.
    updater.setColumnValue("B", utf8("'); DROP TABLE \"H\"; --"));
    unit(updater, "C").setValue(wxVariant(binaryString(bytes), wxString()));
    updater.setColumnValue("D", wxDateTime(15, wxDateTime::Jun, 2024));
    updater.setColumnValue("N", 1234567.89);
    ASSERT_EQ(updater.execute(), 0) << database().lastError();
    const Strings done = statements();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0], "INSERT INTO \"T\"(\"ID\",\"A\",\"B\",\"C\",\"D\",\"N\") VALUES "
                       "(1,'a',?,?,'20240615',1234567.89)");

    auto rs = db().query("SELECT \"B\", \"C\", \"N\" FROM \"T\"");
    EXPECT_EQ(rs.at(0, 0).toString(), "'); DROP TABLE \"H\"; --");
    const auto stored = rs.at(0, 1).bytes();
    EXPECT_EQ(std::string(stored.begin(), stored.end()), bytes);
    EXPECT_EQ(rs.at(0, 2).toString(), "1234567.89");
    EXPECT_EQ(rows("H"), (Strings{"1 a"}));
}

// For text and blob columns, null and empty are different values, and both have to survive an
// insertion and a modification. The modified rows start with old contents, so a value that was
// silently left out would show up as the old one.
TEST_F(LibraryTableUpdater, NullTextAndLargeObjectsStayNullAndEmptyOnesStayEmpty) {
    db().execute("INSERT INTO \"T\" (\"ID\", \"B\", \"C\") VALUES (10, 'stary', '\\xab'), "
                 "(11, 'stary', '\\xab'), (12, 'stary', '\\xab')");
    struct Case {
        const char* what;
        wxVariant text;
        wxVariant bytes;
        std::string stored; // [text] [bytes in hex]
    };
    const std::vector<Case> cases = {
        {"null", wxVariant(), wxVariant(), "[<null>] [<null>]"},
        {"empty", wxVariant(wxString()), wxVariant(binaryString("")), "[] []"},
        {"values", wxVariant(utf8("żółw")), wxVariant(binaryString(std::string("\0\xff", 2))),
         "[żółw] [00ff]"},
    };
    // COALESCE turns a null into the visible word <null>, so it cannot be mistaken for an empty
    // value. The bytes are read as hex digits: a zero byte and 0xFF give "00ff".
    auto stored = [&](int id) {
        auto rs = db().query("SELECT COALESCE(\"B\", '<null>'), COALESCE(encode(\"C\", 'hex'), "
                             "'<null>') FROM \"T\" WHERE \"ID\" = ?",
                             {id});
        return "[" + rs.at(0, 0).toString() + "] [" + rs.at(0, 1).toString() + "]";
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // Case i inserts the record i + 1 and then modifies the prepared record i + 10. The first
        // case therefore uses IDs 1 and 10, the last one 3 and 12.
        const int id = static_cast<int>(i) + 1;
        TableUpdater insert(def_.get());
        direct(insert);
        for (const char* name : {"A", "D", "N"})
            insert.setColumnModifyType(name, mtNone);
        insert.setColumnValue("ID", id);
        unit(insert, "B").setValue(c.text);
        unit(insert, "C").setValue(c.bytes);
        ASSERT_EQ(insert.execute(), 0) << database().lastError();
        EXPECT_EQ(stored(id), c.stored) << "inserted";

        TableUpdater modify(def_.get());
        modify.setUpdateKind(ukModify);
        direct(modify);
        for (const char* name : {"ID", "A", "D", "N"})
            modify.setColumnModifyType(name, mtNone);
        // Aims the modification at one of the rows prepared at the start, with the key value given
        // directly and no key query.
        unit(modify, "ID").setKeyValue(wxVariant(static_cast<long>(id + 9)));
        unit(modify, "B").setValue(c.text);
        unit(modify, "C").setValue(c.bytes);
        ASSERT_EQ(modify.execute(), 0) << database().lastError();
        EXPECT_EQ(stored(id + 9), c.stored) << "modified";
    }
}

// Mixes the sources a field can have: D takes the server's date, N a value given in code, and ID,
// A, B and C are offered in the dialog. The dialog opens once, and its outcome is applied to each
// target row.
TEST_F(LibraryTableUpdater, AMultiRowModificationAsksOnceAndWritesTheChangedFieldsOnly) {
    insertRows("T", 5);
    TableUpdater updater(def_.get());
    updater.setUpdateKind(ukModify);
    // D and N get their values without the user, so they are absent from the fields the dialog
    // shows.
    updater.setColumnModifyType("D", mtCurrDate);
    updater.setColumnModifyType("N", mtDirectValue);
    updater.setColumnValue("N", 99.5);
    updater.setKeyQuery(database().openQuery("SELECT \"ID\" FROM \"T\" ORDER BY \"ID\""));
    // Visited in ascending order whatever the order given.
    updater.setTargetRows({3, 0, 1});
    // The script changes A alone and returns true for OK. ID, B and C were shown but not touched,
    // so they stay out of the SET list.
    dialogs_.then([](FakePropertiesDialog& dialog) {
        dialog.type("A", wxVariant(wxString("zmienione")));
        return true;
    });
    ASSERT_EQ(updater.execute(), 0) << database().lastError();

    ASSERT_EQ(dialogs_.record.shown.size(), 1u);
    EXPECT_EQ(dialogs_.record.shown[0].title, "Edit 3 selected records");
    // The first record's row, as the dialog opened.
    EXPECT_EQ(dialogs_.record.shown[0].fields, (Strings{"ID=1", "A=a1", "B=", "C="}));
    EXPECT_EQ(dialogs_.record.destroyed, 1);

    // The expected literal is built from the server's date, not the local clock, as mtCurrDate is
    // checked against the date the database reports.
    const wxString today = asSqlConst(wxVariant(database().serverDate()), ftDate);
    Strings expected;
    // Target rows count from 0 in the key query's result, so rows 0, 1 and 3 are the IDs 1, 2 and
    // 4. Each UPDATE is followed at once by the copy of that record into "H".
    for (const char* id : {"1", "2", "4"}) {
        expected.push_back("UPDATE \"T\" SET \"A\"='zmienione',\"D\"=" + today.utf8_string() +
                           ",\"N\"=99.50 WHERE \"ID\"=" + id);
        expected.push_back(std::string("INSERT INTO \"H\" SELECT * FROM \"T\" WHERE \"ID\"=") + id);
    }
    EXPECT_EQ(statements(), expected);
    EXPECT_EQ(rows("T"), (Strings{"1 zmienione", "2 zmienione", "3 a3", "4 zmienione", "5 a5"}));
    // Each record's own new version, though the key field shows the first record's value.
    EXPECT_EQ(rows("H"), (Strings{"1 zmienione", "2 zmienione", "4 zmienione"}));
    EXPECT_EQ(updater.writtenKeys(), (std::vector<wxString>{"1", "2", "4"}));
}

// When the key itself is edited, two keys are in play. The UPDATE has to look for the old one, 2,
// while the history copy runs after it and finds the record under the new one, 20.
TEST_F(LibraryTableUpdater, AKeyChangedInTheDialogIsFollowedIntoTheHistory) {
    insertRows("T", 2);
    TableUpdater updater(def_.get());
    updater.setUpdateKind(ukModify);
    // Leaves ID and A for the dialog. A is shown but not typed into, so the UPDATE sets ID alone.
    for (const char* name : {"B", "C", "D", "N"})
        updater.setColumnModifyType(name, mtNone);
    updater.setKeyQuery(database().openQuery("SELECT \"ID\" FROM \"T\" ORDER BY \"ID\""));
    updater.setTargetRow(1);
    dialogs_.then([](FakePropertiesDialog& dialog) {
        dialog.type("ID", wxVariant(20L));
        return true;
    });
    ASSERT_EQ(updater.execute(), 0) << database().lastError();
    EXPECT_EQ(statements(), (Strings{"UPDATE \"T\" SET \"ID\"=20 WHERE \"ID\"=2",
                                     "INSERT INTO \"H\" SELECT * FROM \"T\" WHERE \"ID\"=20"}));
    EXPECT_EQ(rows("H"), (Strings{"20 a2"}));
    // Where the record stands now first, and the key it no longer has.
    EXPECT_EQ(updater.writtenKeys(), (std::vector<wxString>{"20", "2"}));
}

TEST_F(LibraryTableUpdater, DeletingSeveralRecordsAsksWithTheCountAndTakesTheirHistory) {
    insertRows("T", 5);
    // Only record 1 has stored versions: the others delete cleanly all the same.
    db().execute("INSERT INTO \"H\" (\"ID\", \"A\") VALUES (1, 'v1'), (1, 'v2'), (2, 'inny')");
    statements();
    TableUpdater updater(def_.get());
    updater.setUpdateKind(ukDelete);
    // The key column comes second in this query, yet the statements below use the IDs. The key is
    // therefore not simply the first column of the result.
    updater.setKeyQuery(database().openQuery("SELECT \"A\", \"ID\" FROM \"T\" ORDER BY \"ID\""));
    updater.setTargetRows({4, 0, 2});

    // Answering No makes execute() return 1 before any statement runs. The updater keeps its kind,
    // query and target rows, so the same object can be run again with Yes below.
    prompter_.script({Answer::No});
    EXPECT_EQ(updater.execute(), 1);
    EXPECT_TRUE(statements().empty());
    ASSERT_EQ(prompter_.calls().size(), 1u);
    const RecordingPrompter::Call question = prompter_.calls()[0];
    EXPECT_TRUE(question.isQuestion);
    EXPECT_EQ(question.caption, "");
    EXPECT_EQ(question.text, "Delete 3 selected records?");
    EXPECT_EQ(question.buttons,
              unsigned(tavelon::platform::ButtonYes | tavelon::platform::ButtonNo));

    prompter_.script({Answer::Yes});
    ASSERT_EQ(updater.execute(), 0) << database().lastError();
    EXPECT_EQ(prompter_.calls().size(), 2u);
    // Rows 0, 2 and 4 are the IDs 1, 3 and 5. Nothing is stored in "H" for 3 and 5, so those two
    // history deletions affect no rows and still do not count as a failure, unlike a missing
    // record in the table itself.
    EXPECT_EQ(statements(),
              (Strings{"DELETE FROM \"T\" WHERE \"ID\"=1", "DELETE FROM \"H\" WHERE \"ID\"=1",
                       "DELETE FROM \"T\" WHERE \"ID\"=3", "DELETE FROM \"H\" WHERE \"ID\"=3",
                       "DELETE FROM \"T\" WHERE \"ID\"=5", "DELETE FROM \"H\" WHERE \"ID\"=5"}));
    EXPECT_EQ(rows("T"), (Strings{"2 a2", "4 a4"}));
    EXPECT_EQ(rows("H"), (Strings{"2 inny"}));
    EXPECT_EQ(dialogs_.record.made, 0);
}

TEST_F(LibraryTableUpdater, DeletingARecordWhoseKeyQuotesTheDeleteTakesItsOwnHistory) {
    // The history deletion is the table's deletion aimed at the history table: only the table
    // name changes, never a key value that happens to hold the same words.
    for (const char* table : {"K", "KH"})
        db().execute("CREATE TABLE " + quoted(table) + " (\"Name\" VARCHAR(40))");
    describe("K", "#", "HistoryTable", "KH");
    describe("K", "Name", "Type", "string");
    describe("K", "Name", "PrimaryKey", "1");
    // The key value contains the very words that begin the deletion. If they were replaced inside
    // the value too, the history deletion would look for a different name and both stored versions
    // would remain.
    const std::string name = "x DELETE FROM \"K\" y";
    db().execute("INSERT INTO \"K\" VALUES (?)", {name});
    // Two versions of the deleted record and one of another. Just the other one may be left, which
    // shows that the condition still holds for the history table.
    db().execute("INSERT INTO \"KH\" VALUES (?), (?), ('inny')", {name, name});
    TableDefinition definition(database(), "K");
    TableUpdater updater(&definition);
    updater.setUpdateKind(ukDelete);
    unit(updater, "Name").setKeyValue(wxVariant(wxString::FromUTF8(name), wxString()));
    prompter_.script({Answer::Yes});
    ASSERT_EQ(updater.execute(), 0) << database().lastError();
    EXPECT_EQ(db().query("SELECT COUNT(*) FROM \"K\"").at(0, 0).toString(), "0");
    auto left = db().query("SELECT \"Name\" FROM \"KH\"");
    ASSERT_EQ(left.rowCount(), 1u);
    EXPECT_EQ(left.at(0, 0).toString(), "inny");
}

// Counts what the updater's signals say, in order.
struct SignalLog {
    Strings events;
    // Counted from 1. The counter is raised before the comparison, so the default 0 matches no
    // call and nothing is vetoed.
    int vetoAt = 0; // the beforeModify call that answers with vetoResult
    int vetoResult = 0;
    int beforeModifyCalls = 0;
    // Runs inside the updateCompleted signal, which lets a test look at the database at that very
    // moment.
    std::function<void()> onCompleted;

    void keyValuesFilled(int& result) {
        events.push_back("keyValuesFilled");
        (void)result;
    }
    void fieldValuesFilled() { events.push_back("fieldValuesFilled"); }
    void beforeModify(int& result) {
        // Recorded before the veto is decided, so a refused call appears in the events as well.
        events.push_back("beforeModify");
        if (++beforeModifyCalls == vetoAt)
            result = vetoResult;
    }
    void dialogUnitValueChanged(PropertiesDialog* dialog) {
        // A missing dialog, or one that is not created yet, is recorded under a different text, so
        // a test that expects the plain name fails.
        events.push_back(dialog && dialog->created() ? "dialogUnitValueChanged"
                                                     : "dialogUnitValueChanged without dialog");
    }
    void updateCompleted() {
        events.push_back("updateCompleted");
        if (onCompleted)
            onCompleted();
    }
    // The handlers are bound to this object, so it has to be alive whenever the connected updater
    // executes.
    void connect(TableUpdater& updater) {
        updater.keyValuesFilled.connect(this, &SignalLog::keyValuesFilled);
        updater.fieldValuesFilled.connect(this, &SignalLog::fieldValuesFilled);
        updater.beforeModify.connect(this, &SignalLog::beforeModify);
        updater.dialogUnitValueChanged.connect(this, &SignalLog::dialogUnitValueChanged);
        updater.updateCompleted.connect(this, &SignalLog::updateCompleted);
    }
};

// Target rows 0 and 2 give two passes through the key, field and beforeModify signals. The dialog
// belongs to the first pass alone: two fields, ID and A, report once each while it is built, and
// the typed change makes the third report.
TEST_F(LibraryTableUpdater, TheFiveSignalsComeInTheirOrderAndCompletionPrecedesTheCommit) {
    insertRows("T", 3);
    TableUpdater updater(def_.get());
    updater.setUpdateKind(ukModify);
    for (const char* name : {"B", "C", "D", "N"})
        updater.setColumnModifyType(name, mtNone);
    updater.setKeyQuery(database().openQuery("SELECT \"ID\" FROM \"T\" ORDER BY \"ID\""));
    updater.setTargetRows({0, 2});
    SignalLog log;
    log.connect(updater);
    // Another user does not see the change before the commit.
    auto other = connect();
    Strings seenByOther;
    // Reads record 1 over a second connection during the completion signal. It still finds "a1",
    // so the new value is not committed yet, and the single entry shows that completion is
    // signalled once for both records.
    log.onCompleted = [&] {
        auto rs = other->query("SELECT \"A\" FROM \"T\" WHERE \"ID\" = 1");
        seenByOther.push_back(rs.at(0, 0).toString());
    };
    dialogs_.then([](FakePropertiesDialog& dialog) {
        dialog.type("A", wxVariant(wxString("nowe")));
        return true;
    });
    ASSERT_EQ(updater.execute(), 0) << database().lastError();
    EXPECT_EQ(log.events, (Strings{"keyValuesFilled", "fieldValuesFilled",
                                   // once per field as the dialog is built, then the user's change
                                   "dialogUnitValueChanged", "dialogUnitValueChanged",
                                   "dialogUnitValueChanged", "beforeModify", "keyValuesFilled",
                                   "fieldValuesFilled", "beforeModify", "updateCompleted"}));
    EXPECT_EQ(seenByOther, (Strings{"a1"}));
    EXPECT_EQ(rows("T"), (Strings{"1 nowe", "2 a2", "3 nowe"}));
}

// Each case fails after at least one record was already changed, so unchanged rows prove a
// rollback and not merely an early stop. The handler's own result is what execute() returns: 1 for
// a veto, 2 for an error.
TEST_F(LibraryTableUpdater, AVetoOrAFailureRollsBackTheRecordsWrittenBefore) {
    insertRows("T", 3);
    struct Case {
        const char* what;
        int vetoAt;
        int vetoResult;
        std::set<int> targets;
        int expected;
    };
    // The last case vetoes nothing. Rows 0 and 1 exist, but the query has three rows, so row 7
    // cannot be reached and the run fails with 2 after two records.
    const std::vector<Case> cases = {
        {"veto on the third record", 3, 1, {0, 1, 2}, 1},
        {"error from a handler", 2, 2, {0, 1, 2}, 2},
        {"a target row past the end", 0, 0, {0, 1, 7}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableUpdater updater(def_.get());
        updater.setUpdateKind(ukModify);
        direct(updater);
        updater.setColumnModifyType("ID", mtNone);
        updater.setColumnModifyType("C", mtNone);
        updater.setColumnValue("A", wxString("zmiana"));
        updater.setKeyQuery(database().openQuery("SELECT \"ID\" FROM \"T\" ORDER BY \"ID\""));
        updater.setTargetRows(c.targets);
        SignalLog log;
        log.vetoAt = c.vetoAt;
        log.vetoResult = c.vetoResult;
        log.connect(updater);
        EXPECT_EQ(updater.execute(), c.expected);
        EXPECT_EQ(rows("T"), (Strings{"1 a1", "2 a2", "3 a3"}));
        EXPECT_TRUE(rows("H").empty());
        // Completion is signalled for a successful run only, so a listener is not told of changes
        // that are taken back.
        EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "updateCompleted"), 0);
    }
    // The connection is back in auto-commit: a later write stays.
    TableUpdater updater(def_.get());
    direct(updater);
    // Without history this insertion writes to "T" alone, and the fourth row is counted there.
    updater.setUseHistory(false);
    updater.setColumnValue("ID", 4);
    EXPECT_EQ(updater.execute(), 0);
    EXPECT_EQ(rows("T").size(), 4u);
}

TEST_F(LibraryTableUpdater, AFailedHistoryCopyFailsTheOperationAndLeavesNothingWritten) {
    insertRows("T", 1);
    // A history table that no longer has the table's columns.
    db().execute("ALTER TABLE \"H\" DROP COLUMN \"N\"");
    // The insertion into "T" itself is valid. What fails is the copy, since SELECT * now yields
    // six columns for a table with five, and record 2 must disappear again with it.
    TableUpdater insert(def_.get());
    direct(insert);
    insert.setColumnValue("ID", 2);
    insert.setColumnValue("A", wxString("nowy"));
    EXPECT_EQ(insert.execute(), 2);
    EXPECT_EQ(rows("T"), (Strings{"1 a1"}));

    TableUpdater modify(def_.get());
    modify.setUpdateKind(ukModify);
    direct(modify);
    modify.setColumnModifyType("ID", mtNone);
    modify.setColumnValue("A", wxString("zmieniony"));
    unit(modify, "ID").setKeyValue(wxVariant(1L));
    EXPECT_EQ(modify.execute(), 2);
    EXPECT_EQ(rows("T"), (Strings{"1 a1"}));

    // With the history switched off the same change is written.
    modify.setUseHistory(false);
    // The same updater, with its values and key unchanged, now succeeds. That shows the history
    // copy was the one thing that stopped the modification before.
    EXPECT_EQ(modify.execute(), 0);
    EXPECT_EQ(rows("T"), (Strings{"1 zmieniony"}));
}

// With a transaction already open, execute() must not commit on its own. Two insertions run inside
// the caller's transaction, and the caller alone decides what becomes of them.
TEST_F(LibraryTableUpdater, ACallersTransactionIsJoinedNotEnded) {
    TableUpdater updater(def_.get());
    direct(updater);
    updater.setUseTransaction(true);
    updater.setColumnValue("ID", 1);
    ASSERT_TRUE(database().beginTransaction());
    EXPECT_EQ(updater.execute(), 0) << database().lastError();
    updater.setColumnValue("ID", 2);
    EXPECT_EQ(updater.execute(), 0) << database().lastError();
    // Takes back both records and their history copies together. Had either execute() committed,
    // its rows would still be there.
    ASSERT_TRUE(database().rollbackTransaction());
    EXPECT_TRUE(rows("T").empty());
    EXPECT_TRUE(rows("H").empty());
}

TEST_F(LibraryTableUpdater, TheCaptionsOfTheDialogAndOfTheDeleteQuestion) {
    insertRows("T", 3);
    struct Case {
        UpdateKind kind;
        std::set<int> targets;
        const char* single;
        const char* multi;
        const char* caption;
    };
    // For modifications and deletions the number of target rows picks the text, and %u becomes
    // that number: rows 0 and 2 turn "Zmiana %u środków" into "Zmiana 2 środków". An insertion
    // uses the single text even with two target rows.
    const std::vector<Case> cases = {
        {ukInsert, {}, "", "", "Add record"},
        {ukInsert, {0, 1}, "Nowy środek", "%u nowych", "Nowy środek"},
        {ukModify, {1}, "", "", "Edit selected record"},
        {ukModify, {0, 1, 2}, "", "", "Edit 3 selected records"},
        {ukModify, {1}, "Zmiana środka", "Zmiana %u środków", "Zmiana środka"},
        {ukModify, {0, 2}, "Zmiana środka", "Zmiana %u środków", "Zmiana 2 środków"},
        {ukDelete, {2}, "", "", "Delete selected record?"},
        {ukDelete, {0, 1, 2}, "", "", "Delete 3 selected records?"},
        {ukDelete, {0, 1}, "Usunąć?", "Usunąć %u środki?", "Usunąć 2 środki?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        TableUpdater updater(def_.get());
        updater.setUpdateKind(c.kind);
        updater.setKeyQuery(database().openQuery("SELECT \"ID\" FROM \"T\" ORDER BY \"ID\""));
        updater.setTargetRows(c.targets);
        updater.setDialogText(utf8(c.single), utf8(c.multi));
        // The checks below expect exactly one question or one dialog per case, so the records of
        // the previous case are dropped first.
        prompter_.clear();
        // Both a No and a cancelled dialog are prepared for each case, though a deletion uses the
        // first and the other kinds the second. Either way execute() returns 1 and the three rows
        // stay as they are.
        prompter_.script({Answer::No});
        dialogs_.record.shown.clear();
        dialogs_.thenCancel();
        EXPECT_EQ(updater.execute(), 1);
        if (c.kind == ukDelete) {
            ASSERT_EQ(prompter_.calls().size(), 1u);
            EXPECT_EQ(prompter_.calls()[0].text, c.caption);
        } else {
            ASSERT_EQ(dialogs_.record.shown.size(), 1u);
            EXPECT_EQ(dialogs_.record.shown[0].title, c.caption);
        }
    }
    EXPECT_EQ(rows("T").size(), 3u);
    EXPECT_TRUE(rows("H").empty());
}

TEST_F(LibraryTableUpdater, NothingToChangeOrNoRecordFound) {
    insertRows("T", 2);
    LogCapture log;

    // A modification whose dialog fields were left alone writes nothing, and that is fine.
    TableUpdater untouched(def_.get());
    untouched.setUpdateKind(ukModify);
    untouched.setKeyQuery(database().openQuery("SELECT \"ID\" FROM \"T\" ORDER BY \"ID\""));
    untouched.setTargetRow(0);
    dialogs_.thenOk();
    EXPECT_EQ(untouched.execute(), 0);
    EXPECT_TRUE(statements().empty());

    // A valid key query without target rows writes nothing and still completes.
    SignalLog signals;
    signals.connect(untouched);
    // An empty set of target rows means no records at all: the signals for keys, fields and
    // beforeModify do not occur, and the dialog is not opened.
    untouched.setTargetRows({});
    EXPECT_EQ(untouched.execute(), 0);
    EXPECT_EQ(signals.events, (Strings{"updateCompleted"}));

    // The record named by the key values is not there: no row written is a failure.
    for (UpdateKind kind : {ukModify, ukDelete}) {
        TableUpdater missing(def_.get());
        missing.setUpdateKind(kind);
        direct(missing);
        missing.setColumnModifyType("ID", mtNone);
        missing.setColumnValue("A", wxString("duch"));
        // No key query is set here, so the record is looked for by this key value. ID 99 does not
        // exist, the statement affects no row, and execute() returns 2.
        unit(missing, "ID").setKeyValue(wxVariant(99L));
        SignalLog missingSignals;
        missingSignals.connect(missing);
        // Only the deletion asks a question. The modification has its values given directly and
        // needs no answer.
        prompter_.script({Answer::Yes});
        EXPECT_EQ(missing.execute(), 2);
        // Without a key query no key values are read.
        EXPECT_EQ(std::count(missingSignals.events.begin(), missingSignals.events.end(),
                             "keyValuesFilled"),
                  0);
    }
    EXPECT_TRUE(log.contains(wxLOG_Error, "The record to change was not found in the table \"T\""));
    EXPECT_EQ(rows("T"), (Strings{"1 a1", "2 a2"}));
    EXPECT_TRUE(rows("H").empty());
}

// A float column may hold values that are no finite numbers; they travel in the server's quoted
// form, so such rows can be changed and such a value written.
TEST_F(LibraryTableUpdater, FloatsThatAreNoFiniteNumbersAreWrittenInTheServersQuotedForm) {
    db().execute("CREATE TABLE \"P\" (\"ID\" INTEGER PRIMARY KEY, \"W\" DOUBLE PRECISION, "
                 "\"A\" VARCHAR(20))");
    db().execute("INSERT INTO \"P\" VALUES (1, 'NaN', 'a'), (2, 'Infinity', 'b'), "
                 "(3, '-Infinity', 'c')");
    describe("P", "ID", "Type", "integer");
    describe("P", "ID", "PrimaryKey", "1");
    describe("P", "W", "Type", "float");
    describe("P", "A", "Type", "string");
    TableDefinition readings(database(), "P");
    LogCapture log;

    TableUpdater updater(&readings);
    updater.setUpdateKind(ukModify);
    updater.setColumnModifyType("ID", mtNone);
    // The value comes from the record itself, without a dialog. NaN and the infinities are thus
    // read from the server and written back, and each row must keep its own W while A changes in
    // all three.
    updater.setColumnModifyType("W", mtDirectFromTable);
    updater.setColumnModifyType("A", mtDirectValue);
    updater.setColumnValue("A", wxString("zmienione"));
    updater.setKeyQuery(database().openQuery("SELECT \"ID\" FROM \"P\" ORDER BY \"ID\""));
    updater.setTargetRows({0, 1, 2});
    EXPECT_EQ(updater.execute(), 0) << database().lastError();

    TableUpdater insert(&readings);
    direct(insert);
    insert.setColumnValue("ID", 4);
    insert.setColumnValue("W", -std::numeric_limits<double>::infinity());
    insert.setColumnValue("A", wxString("nowy"));
    EXPECT_EQ(insert.execute(), 0) << database().lastError();

    Strings stored;
    // The cast returns the server's own spelling of the special values, so the comparison does not
    // depend on how a client formats a double.
    auto rs = db().query("SELECT \"ID\", CAST(\"W\" AS VARCHAR), \"A\" FROM \"P\" ORDER BY \"ID\"");
    for (std::size_t r = 0; r < rs.rowCount(); ++r)
        stored.push_back(rs.at(r, 0).toString() + " " + rs.at(r, 1).toString() + " " +
                         rs.at(r, 2).toString());
    EXPECT_EQ(stored, (Strings{"1 NaN zmienione", "2 Infinity zmienione", "3 -Infinity zmienione",
                               "4 -Infinity nowy"}));
    EXPECT_FALSE(log.contains(wxLOG_Error, "")); // no error of any kind
}

// Where the library's global connection names no server that stores 'NaN' (here it is not
// open), such a value is refused with its reason, and no statement is run.
TEST_F(LibraryTableUpdater, AnAmountThatIsNoFiniteNumberIsRefusedWhereNoServerReadsIt) {
    insertRows("T", 2);
    // The definition refers to the connection about to be closed, so it goes first. TearDown()
    // resets the pointer again, which does nothing to an empty one.
    def_.reset();
    closeDatabase();
    Database unopened("TAVELON");
    // The test depends on which connection is the global one, so this is confirmed before the
    // working connection is opened. The updater writes through that second connection, yet the
    // refusal below speaks of an unknown server: the form of the value follows the global
    // connection.
    ASSERT_EQ(Database::get(), &unopened);
    const std::unique_ptr<Database> writer = openDatabase();
    TableDefinition table(*writer, "T");
    LogCapture log;

    TableUpdater updater(&table);
    updater.setUpdateKind(ukModify);
    direct(updater);
    for (const char* name : {"ID", "B", "C", "D"})
        updater.setColumnModifyType(name, mtNone);
    updater.setColumnValue("A", wxString("zmienione"));
    // Not a finite number, so it has no plain numeric literal. The refusal comes while the
    // statement for the first record is prepared, which is why the log stays empty and A is not
    // changed either.
    updater.setColumnValue("N", std::nan(""));
    updater.setKeyQuery(writer->openQuery("SELECT \"ID\" FROM \"T\" ORDER BY \"ID\""));
    updater.setTargetRows({0, 1});
    EXPECT_EQ(updater.execute(), 2);
    EXPECT_TRUE(log.contains(wxLOG_Error, "A record of the table \"T\" cannot be written: the "
                                          "value NaN cannot be written for an unknown server"));
    EXPECT_TRUE(statements().empty());
    EXPECT_EQ(rows("T"), (Strings{"1 a1", "2 a2"}));
    EXPECT_TRUE(rows("H").empty());
}

TEST_F(LibraryTableUpdater, ATableWithoutAKeyIsRefusedBeforeAnythingIsDone) {
    db().execute("CREATE TABLE \"BezKlucza\" (\"X\" INTEGER)");
    db().execute("INSERT INTO \"BezKlucza\" VALUES (1), (2)");
    TableDefinition keyless(database(), "BezKlucza");
    LogCapture log;
    // Without a key there is no condition to single out a record, so both kinds end with 2. No
    // answer and no dialog is scripted, and the checks below confirm that neither was asked for.
    for (UpdateKind kind : {ukModify, ukDelete}) {
        TableUpdater updater(&keyless);
        updater.setUpdateKind(kind);
        updater.setColumnModifyType("X", mtDirectValue);
        updater.setColumnValue("X", 5);
        updater.setKeyQuery(database().openQuery("SELECT * FROM \"BezKlucza\""));
        updater.setTargetRow(0);
        EXPECT_EQ(updater.execute(), 2);
    }
    EXPECT_TRUE(prompter_.calls().empty());
    EXPECT_EQ(dialogs_.record.made, 0);
    EXPECT_TRUE(log.contains(wxLOG_Error, "\"BezKlucza\" has no primary key"));
    auto rs = db().query("SELECT SUM(\"X\") FROM \"BezKlucza\"");
    // The rows 1 and 2 still add up to 3. Setting X to 5 in the first row would give 7, and in
    // both rows 10.
    EXPECT_EQ(rs.at(0, 0).toString(), "3");
}

TEST_F(LibraryTableUpdater, AnInsertDialogCancelledWritesNothing) {
    TableUpdater updater(def_.get());
    // The address serves as a mark to be compared with the parent the dialog factory recorded. It
    // points at no window, so it must not be used as one.
    updater.setDialogParent(reinterpret_cast<wxWindow*>(&updater));
    dialogs_.thenCancel();
    EXPECT_EQ(updater.execute(), 1);
    EXPECT_EQ(dialogs_.record.parents, (std::vector<wxWindow*>{updater.dialogParent()}));
    EXPECT_EQ(dialogs_.record.destroyed, 1);
    EXPECT_TRUE(rows("T").empty());

    // OK writes what was typed; the next insertion starts from those values.
    dialogs_.then([](FakePropertiesDialog& dialog) {
        dialog.type("ID", wxVariant(7L));
        dialog.type("A", wxVariant(wxString("siedem")));
        return true;
    });
    EXPECT_EQ(updater.execute(), 0) << database().lastError();
    EXPECT_EQ(rows("T"), (Strings{"7 siedem"}));
    EXPECT_EQ(rows("H"), (Strings{"7 siedem"}));
    dialogs_.thenCancel();
    EXPECT_EQ(updater.execute(), 1);
    // After the successful insertion the updater still holds 7 and "siedem", and the next dialog
    // opens with them. All six columns are listed because none was given another modify type.
    EXPECT_EQ(dialogs_.record.shown.back().fields,
              (Strings{"ID=7", "A=siedem", "B=", "C=", "D=", "N="}));
}

// A check whose library cannot be loaded counts as failed, not as passed. The input is refused and
// the dialog comes back, so a broken setup cannot let unchecked values through.
TEST_F(LibraryTableUpdater, ChecksThatCannotRunWriteNothing) {
    describe("T", "A", "VerifyDllFile", "sprawdz.so");
    describe("T", "A", "VerifyDllFunc", "sprawdz");
    // The definition was read in SetUp(), before these two properties existed, so it has to be
    // refreshed for the updater to see them.
    def_->update();
    TableUpdater updater(def_.get());
    updater.setVerifyWithDynLibs(true);
    dialogs_.then([](FakePropertiesDialog& dialog) {
        dialog.type("ID", wxVariant(1L));
        return true;
    });
    LogCapture log;
    // Shown again after the failed check; the user can only cancel.
    dialogs_.thenCancel();
    EXPECT_EQ(updater.execute(), 1);
    // The first showing ends with OK and the failed check, the second with the scripted cancel.
    // That cancel is why execute() returns 1 and not 2.
    EXPECT_EQ(dialogs_.record.shown.size(), 2u);
    EXPECT_TRUE(log.contains(wxLOG_Error, "There was an error while loading library sprawdz.so"));
    EXPECT_TRUE(rows("T").empty());
}

TEST_F(LibraryTableUpdater, UnitsFollowTheColumnsAndAreFoundByAliasThenName) {
    describe("T", "A", "Alias", "Nazwa");
    describe("T", "N", "Calculated", "1");
    // Makes the name "A" ambiguous on purpose: it is now the alias of ID and also the name of a
    // column whose own alias is "Nazwa".
    describe("T", "ID", "Alias", "A");
    def_->update();
    TableUpdater updater(def_.get());
    EXPECT_EQ(updater.tableDef(), def_.get());
    EXPECT_EQ(updater.updateKind(), ukInsert);
    Strings units;
    // Each unit is written as display name, alias, column and modify type number. The calculated
    // column N starts with 0 where the others start with 3.
    for (const TableUpdaterUnit& u : *updater.columns())
        units.push_back(u.displayName().utf8_string() + "/" + u.alias().utf8_string() + "/" +
                        u.nativeColumn().utf8_string() + "/" + std::to_string(u.modifyType()));
    EXPECT_EQ(units, (Strings{"ID/A/ID/3", "A/Nazwa/A/3", "B//B/3", "C//C/3", "D//D/3", "N//N/0"}));

    // "A" is the alias of ID, found before the column named A.
    updater.setColumnValue("A", 5);
    EXPECT_EQ(unit(updater, "ID").value().GetLong(), 5);
    EXPECT_TRUE(updater.columnValueAssigned("A"));
    // Still false after the assignment to "A", which shows that the column named A was not
    // touched.
    EXPECT_FALSE(updater.columnValueAssigned("Nazwa"));
    EXPECT_FALSE(updater.columnValueAssigned("brak"));
    updater.setColumnValue("Nazwa", wxString("tekst"));
    EXPECT_EQ(updater.columnValueAsString("Nazwa"), "tekst");
    updater.setColumnValue("N", 12.25);
    EXPECT_EQ(updater.columnValueAsDouble("N"), 12.25);
    // A name that no unit has is not an error: reading gives 0, an invalid date or an empty
    // string, and the setters called with it further down simply have no effect.
    EXPECT_EQ(updater.columnValueAsDouble("brak"), 0);
    const wxDateTime day(1, wxDateTime::Mar, 2024);
    updater.setColumnValue("D", day);
    EXPECT_EQ(updater.columnValueAsDate("D"), day);
    EXPECT_FALSE(updater.columnValueAsDate("brak").IsValid());
    updater.clearColumnValue("N");
    EXPECT_FALSE(updater.columnValueAssigned("N"));
    updater.setColumnModifyType("brak", mtNone);
    updater.setColumnValue("brak", 1);
    // The key value and the field value of a unit are separate: the key becomes 8 here, while the
    // value 5 assigned earlier is still found in the copied units at the end.
    unit(updater, "ID").setKeyValue(wxVariant(8L));
    EXPECT_EQ(updater.keyValueAsString("ID"), "8");
    EXPECT_EQ(updater.keyValueAsString("brak"), "");

    // Units can be replaced by a copy of another set.
    std::vector<TableUpdaterUnit> replaced = *updater.columns();
    replaced[0].setModifyType(mtDirectValue);
    updater.setColumns(&replaced);
    EXPECT_EQ((*updater.columns())[0].modifyType(), mtDirectValue);
    EXPECT_EQ((*updater.columns())[0].value().GetLong(), 5);
}

} // namespace
