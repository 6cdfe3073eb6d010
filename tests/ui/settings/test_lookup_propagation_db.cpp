// Changed lookup values carried into the asset rows and their history, on the real server:
// which columns follow the edited table, which rows change, which get a history version, and
// that the lookup row and its assets are written or rolled back together.
#include "platform/prompter.h"
#include "tavelon/test/database_fixture.h"
#include "tavelon/test/eventually.h"
#include "tavelon/test/log_capture.h"
#include "tests/ui/core/fake_properties_dialog.h"
#include "ui/core/database.h"
#include "ui/core/query.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_updater.h"
#include "ui/settings/lookup_propagation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace tavelon::ui;
using tavelon::platform::Answer;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
using tavelon::test::DatabaseTest;
using tavelon::test::FakeDialogFactory;
using tavelon::test::FakePropertiesDialog;
using tavelon::test::LogCapture;

namespace {

using Strings = std::vector<std::string>;

// Decodes explicitly, because an implicit wxString from a char pointer goes through the current
// locale, where the Polish letters could be lost.
wxString utf8(const std::string& text) {
    return wxString::FromUTF8(text);
}

// Lookup tables of the fixture: the value first, then a key and a note.
const std::vector<std::pair<std::string, Strings>> lookupTables = {
    {"tRodzaje", {"Meble", "Sprzęt", "", "Stare"}},
    {"tWydzialy", {"Księgowość"}},
    {"tBudynki", {"Dom A"}},
    {"tPokoje_Dom_A", {"P1"}},
    {"tNazwyWspolne", {"Krzesło"}},
    {"tKontrahenci", {"Firma"}},
    {"tKody'", {"O'Brien"}},
};
// The double quotes are part of the name, so this column reaches SQL through quoted(), which
// doubles them.
const char* const quotedColumn = "Kod \"A\"";

// Two connections are at work: db() prepares and inspects the tables, while the code under test
// runs on database_. Whatever db() reads about a change has therefore been committed by the other
// side.
class LookupPropagationTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // Both tables get the column, and both as their last one, because history versions are
        // compared with asset rows position by position.
        for (const char* table : {"Tavelon", "Historia"})
            db().execute("ALTER TABLE " + quoted(table) + " ADD COLUMN " + quoted(quotedColumn) +
                         " VARCHAR(40)");
        // Each lookup table gets a companion named with a leading underscore and a trailing D, for
        // instance _tRodzajeD, whose Section, Key and Value rows describe its columns.
        for (const auto& [table, values] : lookupTables) {
            db().execute("CREATE TABLE " + quoted(table) +
                         " (\"Nazwa\" VARCHAR(40), \"ID\" INTEGER PRIMARY KEY, \"Opis\" "
                         "VARCHAR(40))");
            db().execute("CREATE TABLE " + quoted("_" + table + "D") +
                         " (\"Section\" VARCHAR(32), \"Key\" VARCHAR(32), \"Value\" VARCHAR(200))");
            // Each text is cut at its first two bars. In "ID|Type|integer" they stand at 2 and 7,
            // which gives "ID", "Type" and "integer".
            for (const char* row :
                 {"Nazwa|Type|string", "ID|Type|integer", "ID|PrimaryKey|1", "Opis|Type|string"}) {
                const std::string text = row;
                const auto first = text.find('|');
                const auto second = text.find('|', first + 1);
                db().execute("INSERT INTO " + quoted("_" + table + "D") + " VALUES (?, ?, ?)",
                             {text.substr(0, first), text.substr(first + 1, second - first - 1),
                              text.substr(second + 1)});
            }
            // IDs count from 1 in list order, so target row 0 of a query ordered by ID is the
            // first value. In tRodzaje, row 2 is the empty text with ID 3.
            for (std::size_t i = 0; i < values.size(); ++i)
                db().execute("INSERT INTO " + quoted(table) + " VALUES (?, ?, '')",
                             {values[i], static_cast<int>(i + 1)});
        }
        // ID, Rodzaj, Wydzial, Uzyczenie, Budynek, Pomieszczenie, Nazwa, Kontrahent, Kod "A";
        // "-" for null.
        const std::vector<Strings> assets = {
            {"1", "Meble", "Księgowość", "Księgowość", "Dom A", "P1", "Krzesło", "Firma",
             "O'Brien"},
            {"2", "Meble", "-", "Księgowość", "Dom A", "P1", "Krzesło", "Firma", "-"},
            {"3", "Sprzęt", "-", "-", "-", "-", "-", "-", "-"},
            {"4", "", "-", "-", "-", "-", "-", "-", "-"},
            {"5", "-", "-", "-", "-", "-", "-", "-", "-"},
        };
        // Asset 4 holds an empty Rodzaj and asset 5 a null one, so a change of the empty lookup
        // text can show whether the two are kept apart.
        for (const Strings& row : assets) {
            std::string sql = "INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Kategoria\", "
                              "\"Rodzaj\", \"Wydzial\", \"Uzyczenie\", \"Budynek\", "
                              "\"Pomieszczenie\", \"Nazwa\", \"Kontrahent\", " +
                              quoted(quotedColumn) + ") VALUES (" + row[0] + ", 'tavelon'";
            // Starts at 1 because the ID has already been written as a bare number. A "-" becomes
            // NULL, whereas an empty string goes through literal() and becomes ''.
            for (std::size_t i = 1; i < row.size(); ++i)
                sql += row[i] == "-" ? ", NULL" : ", " + literal(row[i]);
            db().execute(sql + ")");
        }

        // Opened after the lookup tables and the extra column exist, so the asset definition built
        // on it meets the finished schema.
        database_ = std::make_unique<Database>(wxString::FromUTF8(connectionString()));
        ASSERT_TRUE(database_->connect("", "")) << database_->lastError();
        assets_ = std::make_unique<TableDefinition>(*database_, "Tavelon");
        // Lookup settings that the definition brought along are cleared on each column first, so
        // the branches below alone decide which columns follow which table.
        for (TableColumnDef& column : assets_->columns()) {
            column.setLookupTable("");
            column.SetLookupSQL("");
            column.setLookupTableSuffixField("");
            column.setLookupFallbackTable("");
            const wxString name = column.displayName();
            if (name == "Rodzaj") {
                column.setLookupTable("tRodzaje");
            } else if (name == "Wydzial" || name == "Uzyczenie") {
                // Two columns share this table, so one changed value here has to be carried into
                // the assets twice.
                column.setLookupTable("tWydzialy");
            } else if (name == "Budynek") {
                column.setLookupTable("tBudynki");
            } else if (name == "Pomieszczenie") {
                // The table name is completed from the asset's Budynek: "Dom A" leads to
                // tPokoje_Dom_A, with the blank turned into an underscore.
                column.setLookupTable("tPokoje");
                column.setLookupTableSuffixField("Budynek");
            } else if (name == "Nazwa") {
                // The fixture creates no tNazwy table for "Dom A", so assets in that building take
                // their names from the fallback table.
                column.setLookupTable("tNazwy");
                column.setLookupTableSuffixField("Budynek");
                column.setLookupFallbackTable("tNazwyWspolne");
            } else if (name == "Kontrahent") {
                // This column has a statement instead of a table name. Although the statement
                // reads tKontrahenci, a change of that table is expected to leave the column
                // alone.
                column.SetLookupSQL("SELECT \"Nazwa\" FROM \"tKontrahenci\"");
            } else if (name == utf8(quotedColumn)) {
                column.setLookupTable("tKody'");
            }
        }
    }
    // Also called in the middle of a test, between the cases of the modify test, so it has to
    // leave the database ready for another SetUp().
    void TearDown() override {
        // The definition was built on the connection, so it goes first. Closing the connection
        // before the statements below also keeps it from holding locks on tables about to be
        // altered or dropped.
        assets_.reset();
        database_.reset();
        // The trigger goes before its function, since PostgreSQL refuses to drop a function that a
        // trigger still depends on. IF EXISTS covers the tests that create neither.
        db().execute("DROP TRIGGER IF EXISTS refuse_history ON \"Historia\"");
        db().execute("DROP FUNCTION IF EXISTS refuse_history()");
        db().execute("DELETE FROM \"Historia\"");
        db().execute("DELETE FROM \"Tavelon\"");
        for (const char* table : {"Tavelon", "Historia"})
            db().execute("ALTER TABLE " + quoted(table) + " DROP COLUMN " + quoted(quotedColumn));
        for (const auto& [table, values] : lookupTables) {
            db().execute("DROP TABLE " + quoted(table));
            db().execute("DROP TABLE " + quoted("_" + table + "D"));
        }
        DatabaseTest::TearDown();
    }

    // Makes an SQL identifier by doubling inner double quotes: Kod "A" becomes "Kod ""A""".
    // Quoting also keeps the capital letters, which PostgreSQL would otherwise fold to lower case.
    static std::string quoted(const std::string& name) {
        std::string result = "\"";
        for (char c : name)
            result += c == '"' ? std::string("\"\"") : std::string(1, c);
        return result + "\"";
    }
    // Makes an SQL text literal by doubling apostrophes: O'Brien becomes 'O''Brien'.
    static std::string literal(const std::string& text) {
        std::string result = "'";
        for (char c : text)
            result += c == '\'' ? std::string("''") : std::string(1, c);
        return result + "'";
    }

    // "ID|value|operation|user" per asset row; "-" for null.
    Strings assetRows(const std::string& column) {
        // After the ID and the value come four bookkeeping columns, in the order in which the
        // constants changed and untouched spell them. Reordering the columns here means reordering
        // those texts too.
        return rows("SELECT \"ID Przedmiotu\", " + quoted(column) +
                    ", \"Typ Operacji\", \"Zrodlo Danych\", \"Osoba Modyfikujaca\", "
                    "\"Typ Dokumentu\" FROM \"Tavelon\" ORDER BY 1");
    }
    // "ID|value" per history row.
    Strings historyRows(const std::string& column) {
        // The value is a second sort key because one asset may have several versions, whose order
        // would otherwise be left to the server.
        return rows("SELECT \"ID Przedmiotu\", " + quoted(column) +
                    " FROM \"Historia\" ORDER BY 1, 2");
    }
    // Joins the fields of each row with bars and shows null as "-". Nothing is escaped, so test
    // data holding a bar or a lone "-" would be ambiguous. An empty text stays visible as nothing
    // between two bars.
    Strings rows(const std::string& sql) {
        Strings result;
        auto rs = db().query(sql);
        for (std::size_t r = 0; r < rs.rowCount(); ++r) {
            std::string line;
            for (std::size_t c = 0; c < rs.columnCount(); ++c)
                line += (c ? "|" : "") +
                        (rs.at(r, c).isNull() ? std::string("-") : rs.at(r, c).toString());
            result.push_back(line);
        }
        return result;
    }

    // Runs one change of the lookup table through an updater with the propagation attached:
    // the updater's result; each refresh records what another connection sees of the assets.
    int run(const std::string& table, UpdateKind kind, std::set<int> targets,
            const std::vector<std::pair<std::string, std::string>>& typed) {
        // The definition, propagation and updater are built anew for each call, so nothing pending
        // in them can pass from one run to the next.
        TableDefinition lookup(*database_, utf8(table));
        LookupPropagation propagation(*assets_, "tester", [this] {
            // The count goes through db(), a different connection, so a refresh fired before the
            // commit would record a smaller number than one fired after it.
            refreshes_.push_back(rows("SELECT count(*) FROM \"Tavelon\" WHERE \"Typ Operacji\" "
                                      "IS NOT NULL")[0]);
        });
        TableUpdater updater(&lookup);
        updater.setUpdateKind(kind);
        propagation.attach(updater);
        // An insert takes its values directly from here. ID 99 is clear of the fixture's IDs,
        // which end at 4.
        if (kind == ukInsert) {
            for (TableUpdaterUnit& unit : *updater.columns())
                unit.setModifyType(mtDirectValue);
            updater.setColumnValue("Nazwa", wxString("Nowy"));
            updater.setColumnValue("ID", 99);
            updater.setColumnValue("Opis", wxString(""));
        } else {
            // Target rows are zero-based positions in this result, so the ordering by ID is what
            // ties a position to a known lookup row.
            updater.setKeyQuery(database_->openQuery("SELECT \"ID\" FROM " + utf8(quoted(table)) +
                                                     " ORDER BY \"ID\""));
            updater.setTargetRows(targets);
        }
        // Scripts the answer to the properties dialog: type the given values, then accept by
        // returning true. The list is captured by copy, so the stored answer does not depend on
        // the caller's argument.
        dialogs_.then([typed](FakePropertiesDialog& dialog) {
            for (const auto& [name, value] : typed)
                dialog.type(utf8(name), wxVariant(utf8(value)));
            return true;
        });
        // The tests rely on three results: 0 for a completed change, 1 for one refused by a
        // handler and 2 for one that failed in the database.
        return updater.execute();
    }

    std::unique_ptr<Database> database_;
    std::unique_ptr<TableDefinition> assets_;
    // Grows by one entry per refresh and is not emptied by SetUp(), so a test that repeats the
    // fixture has to clear it.
    Strings refreshes_;
    RecordingPrompter prompter_;
    // Must stay below prompter_: members are built in order of declaration and destroyed in
    // reverse, so the prompter exists for as long as it is installed.
    ScopedPrompter installed_{prompter_};
    FakeDialogFactory dialogs_;
};

// The end of an assetRows() line for an asset the propagation wrote: operation, data source,
// modifying person and a document type left null.
const std::string changed = "edycja listy pomocniczej|tester|tester|-";
// The same four columns still null, as the fixture inserted them. This also shows that an asset
// was not rewritten with an equal value.
const std::string untouched = "-|-|-|-";

TEST_F(LookupPropagationTest, ModifiesCarryTheFirstColumnIntoTheAssetsThatFollowTheTable) {
    struct Case {
        const char* what;
        std::string table;
        UpdateKind kind;
        std::set<int> targets;
        std::vector<std::pair<std::string, std::string>> typed;
        std::string column;
        Strings assets;
        Strings history;
        // What another connection saw of the changed assets at each refresh.
        Strings refreshes;
    };
    // Lacks the ID, which each expected line puts in front: "1" + meble gives "1|Meble|-|-|-|-".
    const std::string meble = "|Meble|" + untouched;
    // Refresh entries count the assets visible as changed once the run is committed. When Meble
    // and Sprzęt are merged, the first row touches assets 1 and 2 and the second asset 3. Both
    // refreshes come after the commit, so each sees 3 and the list is {"3", "3"}. A case in which
    // no asset changes expects no refresh at all.
    const std::vector<Case> cases = {
        {"the first column changed",
         "tRodzaje",
         ukModify,
         {0},
         {{"Nazwa", "Meble biurowe"}},
         "Rodzaj",
         {"1|Meble biurowe|" + changed, "2|Meble biurowe|" + changed, "3|Sprzęt|" + untouched,
          "4||" + untouched, "5|-|" + untouched},
         {"1|Meble biurowe", "2|Meble biurowe"},
         {"2"}},
        {"other columns only",
         "tRodzaje",
         ukModify,
         {0},
         {{"Opis", "zmieniony"}},
         "Rodzaj",
         {"1" + meble, "2" + meble, "3|Sprzęt|" + untouched, "4||" + untouched, "5|-|" + untouched},
         {},
         {}},
        {"the same text",
         "tRodzaje",
         ukModify,
         {0},
         {{"Nazwa", "Meble"}},
         "Rodzaj",
         {"1" + meble, "2" + meble, "3|Sprzęt|" + untouched, "4||" + untouched, "5|-|" + untouched},
         {},
         {}},
        {"a change of letter case",
         "tRodzaje",
         ukModify,
         {0},
         {{"Nazwa", "MEBLE"}},
         "Rodzaj",
         {"1|MEBLE|" + changed, "2|MEBLE|" + changed, "3|Sprzęt|" + untouched, "4||" + untouched,
          "5|-|" + untouched},
         {"1|MEBLE", "2|MEBLE"},
         {"2"}},
        {"an empty old text beside null",
         "tRodzaje",
         ukModify,
         {2},
         {{"Nazwa", "Inne"}},
         "Rodzaj",
         {"1" + meble, "2" + meble, "3|Sprzęt|" + untouched, "4|Inne|" + changed,
          "5|-|" + untouched},
         {"4|Inne"},
         {"1"}},
        {"quotes in names and values",
         "tKody'",
         ukModify,
         {0},
         {{"Nazwa", "O'Neil \"B\""}},
         quotedColumn,
         {"1|O'Neil \"B\"|" + changed, "2|-|" + untouched, "3|-|" + untouched, "4|-|" + untouched,
          "5|-|" + untouched},
         {"1|O'Neil \"B\""},
         {"1"}},
        {"a new text already in use",
         "tRodzaje",
         ukModify,
         {1},
         {{"Nazwa", "Meble"}},
         "Rodzaj",
         {"1" + meble, "2" + meble, "3|Meble|" + changed, "4||" + untouched, "5|-|" + untouched},
         {"3|Meble"},
         {"1"}},
        {"two rows merged into one text",
         "tRodzaje",
         ukModify,
         {0, 1},
         {{"Nazwa", "Wyposażenie"}},
         "Rodzaj",
         {"1|Wyposażenie|" + changed, "2|Wyposażenie|" + changed, "3|Wyposażenie|" + changed,
          "4||" + untouched, "5|-|" + untouched},
         {"1|Wyposażenie", "2|Wyposażenie", "3|Wyposażenie"},
         {"3", "3"}},
        {"a suffixed table from a value with a blank",
         "tPokoje_Dom_A",
         ukModify,
         {0},
         {{"Nazwa", "P2"}},
         "Pomieszczenie",
         {"1|P2|" + changed, "2|P2|" + changed, "3|-|" + untouched, "4|-|" + untouched,
          "5|-|" + untouched},
         {"1|P2", "2|P2"},
         {"2"}},
        {"a fallback table",
         "tNazwyWspolne",
         ukModify,
         {0},
         {{"Nazwa", "Fotel"}},
         "Nazwa",
         {"1|Fotel|" + changed, "2|Fotel|" + changed, "3|-|" + untouched, "4|-|" + untouched,
          "5|-|" + untouched},
         {"1|Fotel", "2|Fotel"},
         {"2"}},
        {"a lookup statement follows no table",
         "tKontrahenci",
         ukModify,
         {0},
         {{"Nazwa", "Firma 2"}},
         "Kontrahent",
         {"1|Firma|" + untouched, "2|Firma|" + untouched, "3|-|" + untouched, "4|-|" + untouched,
          "5|-|" + untouched},
         {},
         {}},
        {"an insert",
         "tRodzaje",
         ukInsert,
         {},
         {},
         "Rodzaj",
         {"1" + meble, "2" + meble, "3|Sprzęt|" + untouched, "4||" + untouched, "5|-|" + untouched},
         {},
         {}},
        {"a delete",
         "tRodzaje",
         ukDelete,
         {0},
         {},
         "Rodzaj",
         {"1" + meble, "2" + meble, "3|Sprzęt|" + untouched, "4||" + untouched, "5|-|" + untouched},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already called SetUp() once, so each case tears that state down and
        // builds a new one. The framework's own TearDown() then matches the last SetUp() here.
        TearDown();
        SetUp();
        refreshes_.clear();
        prompter_.script({Answer::Yes});
        // A failed run ends the whole test, since comparing rows after it would only add noise.
        ASSERT_EQ(run(c.table, c.kind, c.targets, c.typed), 0) << database_->lastError();
        EXPECT_EQ(assetRows(c.column), c.assets);
        EXPECT_EQ(historyRows(c.column), c.history);
        EXPECT_EQ(refreshes_, c.refreshes);
    }
}

TEST_F(LookupPropagationTest, TwoFollowingColumnsGiveTwoUpdatesAndTwoRefreshesAfterTheCommit) {
    ASSERT_EQ(run("tWydzialy", ukModify, {0}, {{"Nazwa", "Kadry"}}), 0);
    // Asset 2 has no Wydzial, yet it is marked as changed because its Uzyczenie followed the same
    // table.
    EXPECT_EQ(assetRows("Wydzial"),
              (Strings{"1|Kadry|" + changed, "2|-|" + changed, "3|-|" + untouched,
                       "4|-|" + untouched, "5|-|" + untouched}));
    EXPECT_EQ(rows("SELECT \"ID Przedmiotu\", \"Uzyczenie\" FROM \"Tavelon\" ORDER BY 1"),
              (Strings{"1|Kadry", "2|Kadry", "3|-", "4|-", "5|-"}));
    // The first copy takes asset 1 once; the second takes assets 1 and 2 again.
    EXPECT_EQ(rows("SELECT \"ID Przedmiotu\", \"Wydzial\", \"Uzyczenie\" FROM \"Historia\" "
                   "ORDER BY 1, 3"),
              (Strings{"1|Kadry|Kadry", "1|Kadry|Księgowość", "2|-|Kadry"}));
    // Asset 1 alone has the old text in Wydzial, so a refresh between the two updates could see at
    // most 1. Two entries of 2 mean that both ran after everything was committed.
    EXPECT_EQ(refreshes_, (Strings{"2", "2"}));
}

TEST_F(LookupPropagationTest, AFailedHistoryCopyLeavesTheLookupRowAndTheAssetsAsTheyWere) {
    // Makes the server itself refuse the history copy, the step that follows the lookup row and
    // the asset update, so both of those are already written when the error comes.
    db().execute("CREATE FUNCTION refuse_history() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                 "'refused'; END $$ LANGUAGE plpgsql");
    db().execute("CREATE TRIGGER refuse_history BEFORE INSERT ON \"Historia\" FOR EACH ROW "
                 "EXECUTE FUNCTION refuse_history()");
    // Taken before the run, so the later comparison covers the bookkeeping columns as well as the
    // value.
    const Strings before = assetRows("Rodzaj");
    LogCapture log;
    EXPECT_EQ(run("tRodzaje", ukModify, {0}, {{"Nazwa", "Meble biurowe"}}), 2);
    EXPECT_TRUE(log.contains(wxLOG_Error, utf8("Problem z aktualizacją danych o przedmiotach.")));
    // The lookup row was changed successfully before the copy failed, so finding the old text here
    // shows that it shares one transaction with the assets.
    EXPECT_EQ(rows("SELECT \"Nazwa\" FROM \"tRodzaje\" ORDER BY \"ID\""),
              (Strings{"Meble", "Sprzęt", "", "Stare"}));
    EXPECT_EQ(assetRows("Rodzaj"), before);
    EXPECT_TRUE(historyRows("Rodzaj").empty());
    EXPECT_TRUE(refreshes_.empty());
    // The connection is back in auto-commit: the next change stays.
    db().execute("DROP TRIGGER refuse_history ON \"Historia\"");
    // The same change is repeated. The history is read through db(), so its rows can be found only
    // if this run was committed.
    EXPECT_EQ(run("tRodzaje", ukModify, {0}, {{"Nazwa", "Meble biurowe"}}), 0);
    EXPECT_EQ(historyRows("Rodzaj"), (Strings{"1|Meble biurowe", "2|Meble biurowe"}));
}

// An asset committed with the old text while the propagation runs is changed with the others
// and gets its history version too. Another connection inserts it while holding the asset table
// in SHARE mode, which lets reads through but makes the propagation's update wait; the insert
// is committed only once that wait is seen on the server.
TEST_F(LookupPropagationTest, AnAssetCommittedMeanwhileGetsItsHistoryVersion) {
    // The extra connections are used by the committer thread once it has started, while this
    // thread keeps to database_ and db(). No connection serves two threads at the same time.
    const std::unique_ptr<tavelon::odbc::Connection> other = connect();
    other->setAutoCommit(false);
    // An UPDATE needs ROW EXCLUSIVE, which conflicts with another session's SHARE lock. The
    // holder's own insert below is not blocked by it.
    other->execute("LOCK TABLE \"Tavelon\" IN SHARE MODE");
    other->execute("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Kategoria\", \"Rodzaj\") "
                   "VALUES (6, 'tavelon', 'Meble')");
    const std::unique_ptr<tavelon::odbc::Connection> watcher = connect();
    // Written by the thread and read after join(), which orders the two accesses, so a plain bool
    // is enough.
    bool waitSeen = false;
    // Started before the run, because the run blocks this thread until the other connection
    // commits.
    std::thread committer([&] {
        waitSeen = tavelon::test::eventually(
            [&] {
                // Looks for a lock request on the asset table that has not been granted. The inner
                // quotes keep the capital letter of the name, and the database condition is needed
                // because relation numbers are unique only within one database.
                return watcher
                           ->query("SELECT count(*) FROM pg_locks WHERE NOT granted AND "
                                   "relation = '\"Tavelon\"'::regclass AND database = (SELECT "
                                   "oid FROM pg_database WHERE datname = current_database())")
                           .at(0, 0)
                           .integer() > 0;
            },
            std::chrono::seconds(60));
        // Reached even when no wait was seen within the minute, so the run is released and the
        // test fails on waitSeen instead of hanging.
        other->commit();
    });
    // The result is kept and checked after the join. Leaving the test by an assertion while the
    // thread is still joinable would end the whole program.
    const int result = run("tRodzaje", ukModify, {0}, {{"Nazwa", "Meble biurowe"}});
    committer.join();
    EXPECT_TRUE(waitSeen);
    EXPECT_EQ(result, 0) << database_->lastError();
    EXPECT_EQ(rows("SELECT \"ID Przedmiotu\", \"Rodzaj\", \"Typ Operacji\" FROM \"Tavelon\" "
                   "WHERE \"ID Przedmiotu\" = 6"),
              (Strings{"6|Meble biurowe|edycja listy pomocniczej"}));
    // A list of asset IDs read before the update began to wait would lack 6, so its version shows
    // that the copy follows the rows actually updated.
    EXPECT_EQ(historyRows("Rodzaj"),
              (Strings{"1|Meble biurowe", "2|Meble biurowe", "6|Meble biurowe"}));
}

// Many changed assets: one history version each, equal column for column to its asset row as
// written, and equal to what a copy naming the keys one by one writes for a sample of them.
// Rows that held the new text already get none.
TEST_F(LookupPropagationTest, ManyChangedAssetsGetExactlyTheirHistoryVersions) {
    // The range holds 20400 assets, 204 full hundreds. In each hundred one asset already has the
    // new text, one has Sprzęt and 98 have Meble.
    db().execute("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Kategoria\", \"Rodzaj\") "
                 "SELECT g, 'tavelon', CASE WHEN g % 100 = 0 THEN 'Meble biurowe' WHEN g % 100 = "
                 "1 THEN 'Sprzęt' ELSE 'Meble' END FROM generate_series(1001, 21400) g");
    // Counted before the run, as no asset holds the old text afterwards. The sum is 204 * 98 =
    // 19992 generated assets plus assets 1 and 2, hence 19994.
    const std::string changedCount =
        rows("SELECT count(*) FROM \"Tavelon\" WHERE \"Rodzaj\" = 'Meble'")[0];
    ASSERT_EQ(changedCount, "19994");
    ASSERT_EQ(run("tRodzaje", ukModify, {0}, {{"Nazwa", "Meble biurowe"}}), 0)
        << database_->lastError();

    // Equal totals of rows and of distinct IDs rule out a second version for any asset.
    EXPECT_EQ(rows("SELECT count(*), count(DISTINCT \"ID Przedmiotu\") FROM \"Historia\""),
              (Strings{changedCount + "|" + changedCount}));
    // Every version is its asset row as written, and no row that held the new text has one.
    EXPECT_EQ(rows("SELECT count(*) FROM \"Historia\" h JOIN \"Tavelon\" t USING "
                   "(\"ID Przedmiotu\") WHERE ROW(h.*) IS NOT DISTINCT FROM ROW(t.*)"),
              (Strings{changedCount}));
    // Remainder 0 marks the assets that already had the new text and remainder 1 those with
    // Sprzęt. The lower bound leaves out asset 1, which has remainder 1 but rightly has a version.
    EXPECT_EQ(rows("SELECT count(*) FROM \"Historia\" WHERE \"ID Przedmiotu\" > 1000 AND \"ID "
                   "Przedmiotu\" % 100 IN (0, 1)"),
              (Strings{"0"}));

    // The key-by-key copy for every hundredth changed asset, read instead of written.
    std::string named;
    // Runs over 1002, 1102 and so on up to 21302, which is 204 IDs, all of them with Meble before
    // the run. The conditions are chained with OR, each in its own parentheses.
    for (int id = 1002; id < 21400; id += 100)
        named += (named.empty() ? "(" : " OR (") + std::string("\"ID Przedmiotu\"='") +
                 std::to_string(id) + "')";
    const Strings byKeys = rows("SELECT * FROM \"Tavelon\" WHERE \"Rodzaj\" = 'Meble biurowe' "
                                "AND (" +
                                named + ") ORDER BY \"ID Przedmiotu\"");
    // Guards the comparison below, which two empty results would also satisfy.
    ASSERT_EQ(byKeys.size(), 204u);
    // Remainder 2 picks the same IDs as the loop above, and the lower bound keeps out asset 2.
    // Both queries order by ID, so the lists can be compared line by line.
    EXPECT_EQ(rows("SELECT * FROM \"Historia\" WHERE \"ID Przedmiotu\" % 100 = 2 AND "
                   "\"ID Przedmiotu\" > 1000 ORDER BY \"ID Przedmiotu\""),
              byKeys);
}

// A handler for the updater's signal before a modify. Setting a nonzero result stops the change,
// and execute() returns that result.
struct Veto {
    void refuse(TableUpdater*, int& result) { result = 1; }
};

// Unlike run(), this keeps one updater and one propagation for both executions, because a change
// remembered from the refused one could only show up in the next run of the same objects.
TEST_F(LookupPropagationTest, ARefusedModifyPropagatesNothingThenOrLater) {
    TableDefinition lookup(*database_, "tRodzaje");
    LookupPropagation propagation(*assets_, "tester", [this] { refreshes_.push_back("refresh"); });
    TableUpdater updater(&lookup);
    updater.setUpdateKind(ukModify);
    propagation.attach(updater);
    // Refused after the row's new values were taken.
    Veto veto;
    // Connected after the propagation was attached, so the propagation's handlers are already in
    // place when the refusal comes.
    updater.beforeModify.connect(&updater, &veto, &Veto::refuse);
    updater.setKeyQuery(database_->openQuery("SELECT \"ID\" FROM \"tRodzaje\" ORDER BY \"ID\""));
    updater.setTargetRow(0);
    dialogs_.then([](FakePropertiesDialog& dialog) {
        dialog.type("Nazwa", wxVariant(wxString("Meble biurowe")));
        return true;
    });
    EXPECT_EQ(updater.execute(), 1);
    // Without this the second execution would be refused as well, and the test could not tell a
    // forgotten change from a blocked one.
    updater.beforeModify.disconnect(&veto, &Veto::refuse);
    // The next run changes only the note: the refused row's change must not come back.
    dialogs_.then([](FakePropertiesDialog& dialog) {
        dialog.type("Opis", wxVariant(wxString("x")));
        return true;
    });
    EXPECT_EQ(updater.execute(), 0);
    // The second run was really stored, as the note shows, while the name typed in the refused run
    // is gone.
    EXPECT_EQ(rows("SELECT \"Nazwa\", \"Opis\" FROM \"tRodzaje\" WHERE \"ID\" = 1"),
              (Strings{"Meble|x"}));
    // Assets 1 and 2 keep the old text. Had the refused change been remembered, the successful
    // second run would have carried it into them.
    EXPECT_EQ(rows("SELECT count(*) FROM \"Tavelon\" WHERE \"Rodzaj\" = 'Meble'"), (Strings{"2"}));
    EXPECT_TRUE(historyRows("Rodzaj").empty());
    EXPECT_TRUE(refreshes_.empty());
}

} // namespace
