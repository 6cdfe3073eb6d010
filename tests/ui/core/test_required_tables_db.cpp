// Tables the library creates, with their column-description tables, on the real server.
#include "tests/ui/core/description_fixture.h"
#include "ui/core/required_tables.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/table_definition.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::DescriptionTest;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Checks the tables that the library creates from a TableDef: the text of the CREATE TABLE
// statement, what the server then holds, and the description rows written beside the table. Tests
// fill a definition, call createTable() or createRequiredTables(), and compare the outcome through
// the fixture's helpers, which query the server's catalogue directly and not through the library.
// One test also reads the descriptions back with TableDefinition, so writer and reader are held to
// the same format. The failure tests pin down which tables remain when creation stops halfway.
class LibraryRequiredTables : public DescriptionTest {
protected:
    // The rows of a settings table in the order they were written.
    Rows rowsInOrder(const std::string& table) {
        Rows rows;
        // ctid is a row's physical position. It matches the order of writing as long as the table
        // has just been filled and no row was updated or deleted; the settings tables have no
        // column that records that order.
        auto rs = db().query("SELECT \"Section\", \"Key\", \"Value\" FROM " + quoted(table) +
                             " ORDER BY ctid");
        for (std::size_t r = 0; r < rs.rowCount(); ++r)
            rows.push_back(
                {rs.at(r, 0).toString(), rs.at(r, 1).toString(), rs.at(r, 2).toString()});
        return rows;
    }
    // "name type NOT NULL" per column, as the server's catalogue has them.
    std::vector<std::string> catalogue(const std::string& table) {
        // The table name is compared as a plain value here, so it is passed without quotes, unlike
        // in the other two helpers.
        std::vector<std::string> columns;
        auto rs =
            db().query("SELECT column_name, data_type, character_maximum_length, is_nullable FROM "
                       "information_schema.columns WHERE table_name = ? ORDER BY ordinal_position",
                       {table});
        for (std::size_t r = 0; r < rs.rowCount(); ++r) {
            std::string text = rs.at(r, 0).toString() + " " + rs.at(r, 1).toString();
            // The length is NULL for types without one, such as integer and text. NUMERIC(11,2)
            // also shows as plain "numeric", so its digits have to be checked in the statement
            // text.
            if (!rs.at(r, 2).isNull())
                text += "(" + rs.at(r, 2).toString() + ")";
            if (rs.at(r, 3).toString() == "NO")
                text += " NOT NULL";
            columns.push_back(text);
        }
        return columns;
    }
    std::vector<std::string> primaryKey(const std::string& table) {
        std::vector<std::string> columns;
        // The regclass cast parses its text as an identifier and would fold an unquoted name to
        // lower case, hence quoted(). Sorting by attnum gives the columns in table order, not in
        // the order the key lists them.
        auto rs = db().query("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON "
                             "a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) WHERE "
                             "i.indisprimary AND i.indrelid = ?::regclass ORDER BY a.attnum",
                             {quoted(table)});
        for (std::size_t r = 0; r < rs.rowCount(); ++r)
            columns.push_back(rs.at(r, 0).toString());
        return columns;
    }
    const SqlUnifier& unifier() { return *database().sqlUnifier(); }
};

TEST_F(LibraryRequiredTables, RequiredTablesWithTheExactStatementsAndTheVersion) {
    // createRequiredTables() stops when it finds _SYSTEM, so the existing tables have to go first.
    db().execute("DROP TABLE \"_SYSTEM\"");
    db().execute("DROP TABLE \"_VIEWS\"");
    ASSERT_TRUE(database().createRequiredTables("1.9.30")) << database().lastError();

    Database::TableDef system;
    system.name = "_SYSTEM";
    // The key is one string of quoted names. It is copied into the PRIMARY KEY clause as it stands
    // and also searched to decide which columns are NOT NULL.
    system.primaryKey = "\"Section\", \"Key\"";
    for (const char* name : {"Section", "Key", "Value"})
        system.columns.emplace_back(name, ftString, 30);
    // The comparison is exact, down to the two spaces before the closing parenthesis that follow a
    // key clause; a statement without a key ends with one space.
    EXPECT_EQ(createTableStatement(system, unifier()),
              "CREATE TABLE \"_SYSTEM\" ( \"Section\" VARCHAR(30) NOT NULL, \"Key\" VARCHAR(30) "
              "NOT NULL, \"Value\" VARCHAR(30), PRIMARY KEY(\"Section\", \"Key\")  )");

    EXPECT_EQ(catalogue("_SYSTEM"),
              (std::vector<std::string>{"Section character varying(30) NOT NULL",
                                        "Key character varying(30) NOT NULL",
                                        "Value character varying(30)"}));
    EXPECT_EQ(primaryKey("_SYSTEM"), (std::vector<std::string>{"Section", "Key"}));
    EXPECT_EQ(catalogue("_VIEWS"),
              (std::vector<std::string>{"Section character varying(50) NOT NULL",
                                        "Key character varying(30) NOT NULL",
                                        "Value character varying(64)"}));
    EXPECT_EQ(primaryKey("_VIEWS"), (std::vector<std::string>{"Section", "Key"}));
    // The version passed in is stored as an ordinary settings row, the one that appVersion() is
    // expected to return.
    EXPECT_EQ(rowsInOrder("_SYSTEM"), (Rows{{"Application", "Version", "1.9.30"}}));
    EXPECT_EQ(database().appVersion(), "1.9.30");

    // A second run finds _SYSTEM there and stops at once.
    EXPECT_FALSE(database().createRequiredTables("2.0.0"));
    // The refused run must leave the stored version alone.
    EXPECT_EQ(database().appVersion(), "1.9.30");
}

TEST_F(LibraryRequiredTables, NotNullFollowsTheQuotedNamesOfThePrimaryKey) {
    Database::TableDef def;
    def.name = "T";
    def.columns.emplace_back("A", ftInteger, 0);
    def.columns.emplace_back("Key", ftString, 10);
    // Without a key no column is NOT NULL and the PRIMARY KEY clause is dropped. The length 0
    // given for an integer does not appear in its type.
    EXPECT_EQ(createTableStatement(def, unifier()),
              "CREATE TABLE \"T\" ( \"A\" INTEGER, \"Key\" VARCHAR(10) )");
    // The closing quote is part of the search: "KeyA" does not name Key.
    def.primaryKey = "\"A\",\"KeyA\"";
    // KeyA is not a column of the table, yet it is copied into the clause. The statement is only
    // built here, never run.
    EXPECT_EQ(createTableStatement(def, unifier()),
              "CREATE TABLE \"T\" ( \"A\" INTEGER NOT NULL, \"Key\" VARCHAR(10), "
              "PRIMARY KEY(\"A\",\"KeyA\")  )");
}

TEST_F(LibraryRequiredTables, ADescribedTableIsMadeAndReadBackAsWritten) {
    Database::TableDef def;
    def.name = "Wyposazenie";
    def.primaryKey = "\"ID\"";
    def.historyTable = "HistWyposazenia";
    def.editable = false;
    auto& id = def.columns.emplace_back("ID", ftInteger, 0);
    // The flag produces the PrimaryKey description row, while def.primaryKey above produces the
    // server's constraint. Neither sets the other, so a definition needs both.
    id.primaryKeyFlag = true;
    id.typeText = "integer";
    auto& name = def.columns.emplace_back("N", ftString, 40);
    // Required is a matter for the description alone: the column stays nullable on the server.
    name.required = true;
    name.alias = "A";
    auto& value = def.columns.emplace_back("Wartość", ftCurrency, 0);
    value.typeText = "currency";
    value.min = 0;
    value.max = 1234567.5f;
    // No Precision row is expected for this 2, though the statement uses it as the scale of
    // NUMERIC(11,2). The 4 of Stawka does get a row.
    value.precision = 2;
    value.calculated = true;
    auto& rate = def.columns.emplace_back("Stawka", ftFloat, 0);
    rate.typeText = "float";
    // 0.1f has no exact binary form. It is written as 0.10000000149011612, the digits of the float
    // widened to double, so that reading it back gives the same float.
    rate.min = 0.1f;
    rate.max = 99.9f;
    rate.precision = 4;
    rate.defaultValue = "1.5";
    auto& kind = def.columns.emplace_back("Rodzaj", ftString, 20);
    kind.typeText = "string";
    kind.charRestr = "alpha";
    kind.attributes = "NK";
    kind.lookupTable = "Rodzaje";
    kind.lookupTableSuffixField = "N";
    kind.lookupFallbackTable = "RodzajeInne";
    kind.chooseDllFile = "wybor.so";
    kind.chooseDllFunc = "wybierz";
    kind.verifyDllFile = "test.so";
    kind.verifyDllFunc = "sprawdz";
    kind.condEnblField = "N";
    // The empty part between the commas counts: the value is read back as three entries.
    kind.condEnblVal = "a,,b";
    kind.condReqField = "N";
    kind.condReqVal = "x";
    auto& note = def.columns.emplace_back("Uwagi", ftText, 0);
    // A lookup may be a whole SELECT instead of a table name; the reader then returns it through
    // GetLookupSQL(). The column has no typeText, so no Type row is written and its type reads
    // back as ftNone.
    note.lookupTable = "SELECT \"Uwaga\", \"Opis\" FROM \"Uwagi\"";
    ownDescription("Wyposazenie");

    ASSERT_TRUE(database().createTable(&def)) << database().lastError();
    EXPECT_EQ(createTableStatement(def, unifier()),
              "CREATE TABLE \"Wyposazenie\" ( \"ID\" INTEGER NOT NULL, \"N\" VARCHAR(40), "
              "\"Wartość\" NUMERIC(11,2), \"Stawka\" FLOAT, \"Rodzaj\" VARCHAR(20), "
              "\"Uwagi\" TEXT, PRIMARY KEY(\"ID\")  )");
    EXPECT_EQ(catalogue("Wyposazenie"),
              (std::vector<std::string>{"ID integer NOT NULL", "N character varying(40)",
                                        "Wartość numeric", "Stawka double precision",
                                        "Rodzaj character varying(20)", "Uwagi text"}));
    EXPECT_EQ(primaryKey("Wyposazenie"), (std::vector<std::string>{"ID"}));
    // The description table's name is the table's own with "_" before it and "D" after it.
    EXPECT_EQ(catalogue("_WyposazenieD"),
              (std::vector<std::string>{"Section character varying(32) NOT NULL",
                                        "Key character varying(32) NOT NULL",
                                        "Value character varying(200)"}));

    // Members at their defaults are not written; numbers keep every digit they have.
    EXPECT_EQ(rowsInOrder("_WyposazenieD"),
              (Rows{
                  {"#", "HistoryTable", "HistWyposazenia"},
                  {"#", "EditableTable", "0"},
                  {"ID", "PrimaryKey", "1"},
                  {"ID", "Type", "integer"},
                  {"N", "Alias", "A"},
                  {"N", "Required", "1"},
                  {"Wartość", "Min", "0"},
                  {"Wartość", "Max", "1234567.5"},
                  {"Wartość", "Calculated", "1"},
                  {"Wartość", "Type", "currency"},
                  {"Stawka", "Min", "0.10000000149011612"},
                  {"Stawka", "Max", "99.9000015258789"},
                  {"Stawka", "Precision", "4"},
                  {"Stawka", "Default", "1.5"},
                  {"Stawka", "Type", "float"},
                  {"Rodzaj", "CharRestr", "alpha"},
                  {"Rodzaj", "Attributes", "NK"},
                  {"Rodzaj", "LookupTable", "Rodzaje"},
                  {"Rodzaj", "LookupTableSuffixField", "N"},
                  {"Rodzaj", "LookupFallbackTable", "RodzajeInne"},
                  {"Rodzaj", "ChooseDllFile", "wybor.so"},
                  {"Rodzaj", "ChooseDllFunc", "wybierz"},
                  {"Rodzaj", "VerifyDllFile", "test.so"},
                  {"Rodzaj", "VerifyDllFunc", "sprawdz"},
                  {"Rodzaj", "CondEnblField", "N"},
                  {"Rodzaj", "CondEnblVal", "a,,b"},
                  {"Rodzaj", "CondReqField", "N"},
                  {"Rodzaj", "CondReqVal", "x"},
                  {"Rodzaj", "Type", "string"},
                  {"Uwagi", "LookupTable", "SELECT \"Uwaga\", \"Opis\" FROM \"Uwagi\""},
              }));

    // The library's reader sees what was written.
    TableDefinition read(database(), "Wyposazenie");
    EXPECT_FALSE(read.editable());
    EXPECT_EQ(read.historyTable(), "HistWyposazenia");
    ASSERT_EQ(read.columns().size(), 6u);
    const auto& c = read.columns();
    EXPECT_EQ(c[0].displayName(), "ID");
    EXPECT_TRUE(c[0].key());
    EXPECT_EQ(c[0].type(), ftInteger);
    EXPECT_EQ(c[1].alias(), "A");
    EXPECT_TRUE(c[1].required());
    EXPECT_EQ(c[2].displayName(), tavelon::test::utf8("Wartość"));
    EXPECT_EQ(c[2].numberRestrictions().min(), 0.0f);
    EXPECT_EQ(c[2].numberRestrictions().max(), 1234567.5f);
    EXPECT_TRUE(c[2].calculated());
    EXPECT_EQ(c[3].numberRestrictions().min(), 0.1f);
    EXPECT_EQ(c[3].numberRestrictions().max(), 99.9f);
    EXPECT_EQ(c[3].numberRestrictions().precision(), 4);
    EXPECT_EQ(c[3].defaultValue().GetString(), "1.5");
    EXPECT_EQ(c[4].stringRestrictions().charRestrictions(), crLetters);
    EXPECT_EQ(c[4].lookupTable(), "Rodzaje");
    EXPECT_EQ(c[4].lookupTableSuffixField(), "N");
    EXPECT_EQ(c[4].lookupFallbackTable(), "RodzajeInne");
    EXPECT_EQ(c[4].condEnblVal().size(), 3u);
    EXPECT_EQ(c[4].chooseDynLibFunc(), "wybierz");
    EXPECT_EQ(c[5].type(), ftNone);
    EXPECT_EQ(c[5].GetLookupSQL(), "SELECT \"Uwaga\", \"Opis\" FROM \"Uwagi\"");
}

TEST_F(LibraryRequiredTables, AnExistingTableFailsBeforeAnythingIsWritten) {
    db().execute("CREATE TABLE \"Istnieje\" (\"X\" INTEGER)");
    Database::TableDef def;
    def.name = "Istnieje";
    def.historyTable = "H";
    // The required flag and the history table give the definition something to describe, so a
    // missing _IstniejeD shows that the failure came before the description was started.
    def.columns.emplace_back("X", ftInteger, 0).required = true;
    EXPECT_FALSE(database().createTable(&def));
    EXPECT_FALSE(tableExists("_IstniejeD"));
    EXPECT_EQ(catalogue("Istnieje"), (std::vector<std::string>{"X integer"}));

    // An existing description table: the table is made, its rows are not.
    describeTable("Nowa");
    def.name = "Nowa";
    // The failure does not undo the table already made, so a false result does not mean that the
    // database is unchanged.
    EXPECT_FALSE(database().createTable(&def));
    EXPECT_TRUE(tableExists("Nowa"));
    EXPECT_TRUE(rowsInOrder("_NowaD").empty());
}

TEST_F(LibraryRequiredTables, AColumnNameWithASlashCannotBeDescribed) {
    Database::TableDef def;
    def.name = "Ukosnik";
    def.columns.emplace_back("a/b", ftInteger, 0);
    ownDescription("Ukosnik");
    // With nothing to describe, the name does not matter.
    EXPECT_TRUE(database().createTable(&def));

    def.name = "Ukosnik2";
    // Now the column needs a Required row, and its section would be "a/b". Creation fails at that
    // point, after both tables have been made, and leaves them behind with no rows.
    def.columns.back().required = true;
    ownDescription("Ukosnik2");
    EXPECT_FALSE(database().createTable(&def));
    EXPECT_TRUE(tableExists("Ukosnik2"));
    EXPECT_TRUE(tableExists("_Ukosnik2D"));
    EXPECT_TRUE(rowsInOrder("_Ukosnik2D").empty());
}

// A server that reports a created table as failed with nothing but a notice to say.
TEST_F(LibraryRequiredTables, AFailureThatIsOnlyANoticeCountsAsCreated) {
    // Both branches raise a real exception, so the server reports an error either way and only the
    // message text tells them apart. LIKE is case-sensitive: '%Uwaga%' matches the table's name
    // but not "tylko_uwaga" in the statements that drop the trigger and the function.
    db().execute("CREATE FUNCTION \"tylko_uwaga\"() RETURNS event_trigger LANGUAGE plpgsql AS $$ "
                 "BEGIN IF current_query() LIKE '%Uwaga%' THEN "
                 "RAISE EXCEPTION 'NOTICE: tylko uwaga'; END IF; "
                 "IF current_query() LIKE '%Blad%' THEN RAISE EXCEPTION 'prawdziwy blad'; END IF; "
                 "END $$");
    // An event trigger acts on the DDL of the whole database, not on one table, so it must not
    // outlive this test.
    db().execute("CREATE EVENT TRIGGER \"tylko_uwaga\" ON ddl_command_end "
                 "EXECUTE FUNCTION \"tylko_uwaga\"()");
    Database::TableDef def;
    def.name = "Uwaga";
    def.columns.emplace_back("X", ftInteger, 0);
    const bool noticeOnly = database().createTable(&def);
    def.name = "Blad";
    const bool realError = database().createTable(&def);
    // The results are kept in variables so that the clean-up runs before they are checked. The
    // trigger goes first, because the server refuses to drop a function that a trigger still
    // depends on.
    db().execute("DROP EVENT TRIGGER \"tylko_uwaga\"");
    db().execute("DROP FUNCTION \"tylko_uwaga\"()");
    EXPECT_TRUE(noticeOnly);
    EXPECT_FALSE(realError);
}

} // namespace
