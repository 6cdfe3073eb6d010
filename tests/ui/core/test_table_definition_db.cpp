// The library's table definitions read from column-description tables on the real server.
#include "tavelon/test/eventually.h"
#include "tests/ui/core/description_fixture.h"
#include "ui/core/table_definition.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <cfloat>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::DescriptionTest;
using tavelon::test::LogCapture;
using tavelon::test::utf8;

namespace {

// Gives the tests of real description tables a way to pick one column by name. Descriptions are
// written with describe(), the table is created with plain SQL, and a TableDefinition built
// afterwards reads both.
class LibraryTableDefinition : public DescriptionTest {
protected:
    // Finds a column by its alias or, as for "Wartosc", by its displayed name. A missing one is
    // recorded as a failure without ending the test.
    const TableColumnDef& column(const TableDefinition& def, const char* name) {
        const TableColumnDef* found = findByAlias(def.columns(), utf8(name));
        EXPECT_NE(found, nullptr) << name;
        static TableColumnDef none(database());
        return found ? *found : none;
    }
};

// Displayed names in the order of the definition's columns, so one comparison checks both the set
// and the order.
std::vector<std::string> names(const TableDefinition& def) {
    std::vector<std::string> result;
    for (const TableColumnDef& c : def.columns())
        result.push_back(c.displayName().utf8_string());
    return result;
}

std::vector<std::string> strings(const wxArrayString& array) {
    return std::vector<std::string>(array.begin(), array.end());
}

// Gives each type word a column of its own, c0 to c12, in one table. The server's type is
// VARCHAR(10) throughout, so the field type can come from the description alone. The words are
// matched by case: "integer" is known, "Integer" gives ftNone, as does an empty word.
TEST_F(LibraryTableDefinition, EveryTypeWordGivesItsFieldType) {
    struct Case {
        const char* word;
        FieldType type;
    };
    const std::vector<Case> cases = {
        {"string", ftString},   {"filename", ftFileName}, {"short", ftShort},
        {"integer", ftInteger}, {"float", ftFloat},       {"currency", ftCurrency},
        {"date", ftDate},       {"time", ftTime},         {"autoinc", ftAutoInc},
        {"text", ftText},       {"blob", ftBlob},         {"Integer", ftNone},
        {"", ftNone},
    };
    std::string columns;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The comma goes before each column but the first, which gives "c0" VARCHAR(10), "c1"
        // VARCHAR(10) and so on.
        columns += (i ? ", " : "") + quoted("c" + std::to_string(i)) + " VARCHAR(10)";
        describe("Typy", "c" + std::to_string(i), "Type", cases[i].word);
    }
    db().execute("CREATE TABLE \"Typy\" (" + columns + ")");

    // The constructor reads the definition at once, so the table and its description rows must be
    // there before this line.
    TableDefinition def(database(), "Typy");
    // Stops here on a wrong count, since the loop below indexes the columns by case number.
    ASSERT_EQ(def.columns().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(def.columns()[i].type(), cases[i].type) << "\"" << cases[i].word << "\"";
}

// Describes one table with as many keys as possible and checks what each becomes. Several columns
// carry a key that must be ignored or read in two ways, so the rows and the checks further down
// have to be changed together.
TEST_F(LibraryTableDefinition, ReadsEveryKeyOfAColumnAndOfTheTable) {
    db().execute("CREATE TABLE \"Srodki\" (\"Nazwa\" VARCHAR(40), \"ID\" INTEGER, "
                 "\"Wartosc\" NUMERIC(15,2), \"Stawka\" REAL, \"Ilosc\" INTEGER, "
                 "\"Kategoria\" VARCHAR(20), \"Opis\" TEXT, \"Zdjecie\" BYTEA, \"a/b\" INTEGER, "
                 "\"Bez opisu\" VARCHAR(5))");
    // Each row is a section, a key and a value. The section is the column's name, or "#" for the
    // keys of the table as a whole.
    const std::vector<std::vector<std::string>> rows = {
        {"#", "HistoryTable", ""},
        {"#", "EditableTable", "0"},
        {"Nazwa", "Type", "string"},
        {"Nazwa", "Alias", "Name"},
        {"Nazwa", "Required", "1"},
        {"Nazwa", "Min", "3"},
        {"Nazwa", "Max", "40"},
        {"Nazwa", "CharRestr", "alnum"},
        {"Nazwa", "Default", "brak"},
        {"Nazwa", "Attributes", "NK"},
        {"Nazwa", "CondEnblField", "Kategoria"},
        {"Nazwa", "CondEnblVal", "a,,b"},
        {"Nazwa", "CondReqField", "Kategoria"},
        {"Nazwa", "CondReqVal", "x,y,,"},
        {"Nazwa", "ChooseDllFile", "wybor.so"},
        {"Nazwa", "ChooseDllFunc", "wybierz"},
        {"Nazwa", "VerifyDllFile", "test.so"},
        {"Nazwa", "VerifyDllFunc", "sprawdz"},
        {"ID", "Type", "integer"},
        {"ID", "PrimaryKey", "1"},
        {"ID", "Precision", "3"},
        {"Wartosc", "Type", "currency"},
        {"Wartosc", "Min", "0"},
        {"Wartosc", "Max", "1234567.5"},
        {"Wartosc", "Calculated", "5"},
        {"Stawka", "Type", "float"},
        {"Stawka", "Min", "1,5"},
        {"Stawka", "Precision", "4"},
        {"Ilosc", "Type", "integer"},
        {"Kategoria", "Type", "string"},
        {"Kategoria", "LookupTable", "SELECT a, b FROM t"},
        {"Kategoria", "LookupTableSuffixField", "Nazwa"},
        {"Opis", "Type", "text"},
        {"Opis", "LookupTable", "select a from t"},
        {"Opis", "LookupTableSuffixField", "Kategoria"},
        {"Opis", "LookupFallbackTable", "Opisy"},
        {"Zdjecie", "Type", "blob"},
        {"a/b", "Type", "integer"},
        {"a/b", "Required", "1"},
    };
    // Rows go in before the definition is built below, as it reads them in its constructor.
    for (const auto& row : rows)
        describe("Srodki", row[0], row[1], row[2]);

    TableDefinition def(database(), "Srodki");
    // The columns come from the server's table in its own order, so "Bez opisu" is listed although
    // no row describes it.
    EXPECT_EQ(names(def),
              (std::vector<std::string>{"Nazwa", "ID", "Wartosc", "Stawka", "Ilosc", "Kategoria",
                                        "Opis", "Zdjecie", "a/b", "Bez opisu"}));
    EXPECT_FALSE(def.editable());
    // "HistoryTable" is present but empty, which counts as no history: there is no name and no
    // second definition.
    EXPECT_EQ(def.historyTable(), "");
    EXPECT_EQ(def.historyTableDef(), nullptr);
    // True because of the "PrimaryKey" row of "ID"; the CREATE TABLE above declares no key on the
    // server.
    EXPECT_TRUE(def.keyExists());

    // Found by its alias; the displayed name stays the server's column name.
    const TableColumnDef& nazwa = column(def, "Name");
    EXPECT_EQ(nazwa.displayName(), "Nazwa");
    EXPECT_EQ(nazwa.alias(), "Name");
    EXPECT_EQ(def.resolveAlias("Name"), "Nazwa");
    // A name that is no alias comes back unchanged, so callers may pass plain column names too.
    EXPECT_EQ(def.resolveAlias("Nieznana"), "Nieznana");
    EXPECT_TRUE(nazwa.required());
    EXPECT_FALSE(nazwa.key());
    EXPECT_EQ(nazwa.stringRestrictions().minLength(), 3);
    EXPECT_EQ(nazwa.stringRestrictions().maxLength(), 40);
    // The word "alnum" of "CharRestr" is turned into the enumeration's value.
    EXPECT_EQ(nazwa.stringRestrictions().charRestrictions(), crLettersAndDigits);
    // The default is held as a variant of type string with no name of its own.
    EXPECT_EQ(nazwa.defaultValue().GetType(), "string");
    EXPECT_EQ(nazwa.defaultValue().GetString(), "brak");
    EXPECT_EQ(nazwa.defaultValue().GetName(), "");
    EXPECT_EQ(nazwa.attribs(), "NK");
    EXPECT_EQ(nazwa.condEnblField(), "Kategoria");
    // Untranslated; the empty middle value stays, empty values at the end do not.
    EXPECT_EQ(strings(nazwa.condEnblVal()), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(strings(nazwa.condReqVal()), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(nazwa.chooseDynLibFile(), "wybor.so");
    EXPECT_EQ(nazwa.chooseDynLibFunc(), "wybierz");
    EXPECT_EQ(nazwa.verifyDynLibFile(), "test.so");
    EXPECT_EQ(nazwa.verifyDynLibFunc(), "sprawdz");
    // None of the lookup keys is described for this column.
    EXPECT_FALSE(nazwa.HasLookup());

    const TableColumnDef& id = column(def, "ID");
    EXPECT_TRUE(id.key());
    EXPECT_EQ(id.type(), ftInteger);
    // Only float and currency columns have decimals; no "Min" means no lower limit.
    EXPECT_EQ(id.numberRestrictions().precision(), 0);
    EXPECT_EQ(id.numberRestrictions().min(), -FLT_MAX);
    EXPECT_EQ(id.numberRestrictions().max(), FLT_MAX);
    // No "Default" row leaves the variant null, which differs from a default that is an empty
    // string.
    EXPECT_TRUE(id.defaultValue().IsNull());

    const TableColumnDef& wartosc = column(def, "Wartosc");
    EXPECT_EQ(wartosc.numberRestrictions().min(), 0.0f);
    // The limits are floats. 1234567.5 is exactly representable, being 2469135 halves and so below
    // 2^24 units, which is why plain equality works here.
    EXPECT_EQ(wartosc.numberRestrictions().max(), 1234567.5f);
    // No "Precision" is described for this column: a currency column has two decimals by itself.
    EXPECT_EQ(wartosc.numberRestrictions().precision(), 2);
    EXPECT_TRUE(wartosc.calculated());
    // "Min" and "Max" are text lengths too.
    EXPECT_EQ(wartosc.stringRestrictions().minLength(), 0);

    const TableColumnDef& stawka = column(def, "Stawka");
    // The description says "1,5": a comma is accepted as the decimal sign.
    EXPECT_FLOAT_EQ(stawka.numberRestrictions().min(), 1.5f);
    EXPECT_EQ(stawka.numberRestrictions().precision(), 4);
    // A fractional length is no length.
    EXPECT_EQ(stawka.stringRestrictions().minLength(), -1);

    const TableColumnDef& kategoria = column(def, "Kategoria");
    // The value of "LookupTable" is a query here, so it moves to the lookup SQL and the table name
    // stays empty. The suffix field described with it, "Nazwa", is dropped as well.
    EXPECT_EQ(kategoria.GetLookupSQL(), "SELECT a, b FROM t");
    EXPECT_EQ(kategoria.lookupTable(), "");
    EXPECT_EQ(kategoria.lookupTableSuffixField(), "");
    EXPECT_TRUE(kategoria.HasLookup());

    const TableColumnDef& opis = column(def, "Opis");
    EXPECT_EQ(opis.type(), ftText);
    EXPECT_EQ(opis.GetLookupSQL(), "");
    // For this column the text stays in the table name, the lookup SQL is empty, and the suffix
    // field is kept.
    EXPECT_EQ(opis.lookupTable(), "select a from t");
    EXPECT_EQ(opis.lookupTableSuffixField(), "Kategoria");
    EXPECT_EQ(opis.lookupFallbackTable(), "Opisy");

    EXPECT_EQ(column(def, "Zdjecie").type(), ftBlob);

    // A name with "/" cannot be a section: all its keys take their defaults.
    const TableColumnDef& slash = column(def, "a/b");
    // The rows above give this column "integer" and "Required" 1, and neither arrives.
    EXPECT_EQ(slash.type(), ftNone);
    EXPECT_FALSE(slash.required());

    const TableColumnDef& bare = column(def, "Bez opisu");
    EXPECT_EQ(bare.type(), ftNone);
    EXPECT_EQ(bare.alias(), "");
    // -1 stands for no length limit; 0 would be a real limit, as the minimum of "Wartosc" shows.
    EXPECT_EQ(bare.stringRestrictions().maxLength(), -1);
    EXPECT_EQ(bare.stringRestrictions().charRestrictions(), crNone);
    EXPECT_FALSE(bare.HasLookup());
}

// Separates what comes from the server from what comes from the description: names and order from
// the server, the rest from defaults. A table is editable unless its description says otherwise.
TEST_F(LibraryTableDefinition, WithoutADescriptionEveryKeyTakesItsDefault) {
    db().execute("CREATE TABLE \"Goly\" (\"A\" INTEGER, \"B\" VARCHAR(3))");
    TableDefinition def(database(), "Goly");
    EXPECT_EQ(names(def), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(def.editable());
    EXPECT_FALSE(def.keyExists());
    EXPECT_EQ(def.historyTableDef(), nullptr);
    for (const TableColumnDef& c : def.columns()) {
        // Even a server column declared INTEGER has no field type without a type word.
        EXPECT_EQ(c.type(), ftNone);
        EXPECT_FALSE(c.key());
        EXPECT_FALSE(c.calculated());
    }

    // A table the server does not have gives no columns; its description is still read.
    describe("Brak", "#", "EditableTable", "0");
    // The missing table causes no failure in the constructor, and the "0" just described still
    // makes the definition read-only.
    TableDefinition missing(database(), "Brak");
    EXPECT_TRUE(missing.columns().empty());
    EXPECT_FALSE(missing.editable());
}

// Counts the signals of a definition.
struct SignalCounter {
    int updates = 0;
    int destroys = 0;
    void onUpdate() { ++updates; }
    void onDestroy() { ++destroys; }
};

// Follows one definition from its first read to its destruction: the history definition is built,
// dropped after a change in the description, and the update and destroy signals are counted on the
// way.
TEST_F(LibraryTableDefinition, HistoryDefinitionFollowsTheDescriptionAcrossUpdates) {
    db().execute("CREATE TABLE \"Rzeczy\" (\"ID\" INTEGER, \"Nazwa\" VARCHAR(10))");
    db().execute("CREATE TABLE \"HistRzeczy\" (\"ID\" INTEGER, \"Nazwa\" VARCHAR(10))");
    describe("Rzeczy", "#", "HistoryTable", "HistRzeczy");
    // A description of the history table itself, so that the type checked below can only come from
    // reading that table's own rows.
    describe("HistRzeczy", "ID", "Type", "integer");

    // Declared outside the block because the destroy signal comes when def goes out of scope, and
    // the counter must still exist then and afterwards.
    SignalCounter counter;
    {
        TableDefinition def(database(), "Rzeczy");
        // Connected after construction, so the first read is not counted.
        def.onUpdate.connect(&counter, &SignalCounter::onUpdate);
        def.onDestroy.connect(&counter, &SignalCounter::onDestroy);
        // The history definition is dereferenced below, so a null one has to end the test here.
        ASSERT_NE(def.historyTableDef(), nullptr);
        EXPECT_EQ(def.historyTable(), "HistRzeczy");
        EXPECT_EQ(def.historyTableDef()->tableName(), "HistRzeczy");
        EXPECT_EQ(def.historyTableDef()->columns()[0].type(), ftInteger);

        const wxDateTime before = def.lastModificationTime();
        EXPECT_TRUE(before.IsValid());
        // A later time than the one read, however coarse the clock.
        tavelon::test::eventually([&] { return wxDateTime::UNow() > before; });
        def.updateLastModificationTime();
        EXPECT_TRUE(def.lastModificationTime() > before);

        // Emptying the history table and reading again drops the history definition.
        db().execute("UPDATE \"_RzeczyD\" SET \"Value\"='' WHERE \"Key\"='HistoryTable'");
        // The row was changed in the database alone; update() brings the change into def.
        def.update();
        EXPECT_EQ(def.historyTableDef(), nullptr);
        // One signal in total for updateLastModificationTime() and update() together.
        EXPECT_EQ(counter.updates, 1);

        // An empty name: no columns, the rest stays, and the signal still comes.
        def.setTableName("");
        // setTableName() reads again by itself; no separate update() is called.
        EXPECT_TRUE(def.columns().empty());
        EXPECT_EQ(counter.updates, 2);
    }
    // Leaving the block destroyed def, which signalled exactly once.
    EXPECT_EQ(counter.destroys, 1);
}

// With HistoryRead::nameOnly the history table is known by name but its description is not read.
// The table's own columns and their limits are read as usual.
TEST_F(LibraryTableDefinition, TheHistoryTablesNameAloneLeavesItsDefinitionUnread) {
    db().execute("CREATE TABLE \"Rzeczy\" (\"ID\" INTEGER, \"Nazwa\" VARCHAR(10))");
    db().execute("CREATE TABLE \"HistRzeczy\" (\"ID\" INTEGER, \"Nazwa\" VARCHAR(10))");
    describe("Rzeczy", "#", "HistoryTable", "HistRzeczy");
    describe("Rzeczy", "Nazwa", "Max", "10");

    TableDefinition def(database(), "Rzeczy", TableDefinition::HistoryRead::nameOnly);
    EXPECT_EQ(def.historyTable(), "HistRzeczy");
    EXPECT_EQ(def.historyTableDef(), nullptr);
    // Guards the index 1 used next.
    ASSERT_EQ(def.columns().size(), 2u);
    EXPECT_EQ(def.columns()[1].stringRestrictions().maxLength(), 10);
    // Read again, it still leaves the history's definition unread.
    def.update();
    EXPECT_EQ(def.historyTable(), "HistRzeczy");
    EXPECT_EQ(def.historyTableDef(), nullptr);
}

// Each definition builds the one of its history table, so a loop in the descriptions would never
// end without a check. Reading stops at the first table already met: the name is kept, the
// definition is null and a warning names both tables.
TEST_F(LibraryTableDefinition, ALoopingHistoryChainStopsAtTheFirstRepeat) {
    for (const char* table : {"A", "B", "C", "Sam"})
        db().execute("CREATE TABLE " + quoted(table) + " (\"ID\" INTEGER)");
    // A -> B -> C -> A, and a table that is its own history.
    describe("A", "#", "HistoryTable", "B");
    describe("B", "#", "HistoryTable", "C");
    describe("C", "#", "HistoryTable", "A");
    describe("Sam", "#", "HistoryTable", "Sam");

    // Set up before the first definition, because the warning is written while the constructor
    // reads.
    LogCapture log;
    TableDefinition a(database(), "A");
    ASSERT_NE(a.historyTableDef(), nullptr);
    const TableDefinition* b = a.historyTableDef();
    ASSERT_NE(b->historyTableDef(), nullptr);
    const TableDefinition* c = b->historyTableDef();
    EXPECT_EQ(c->tableName(), "C");
    // C still reports "A" as its history table; just the definition behind the name is left out.
    EXPECT_EQ(c->historyTable(), "A");
    EXPECT_EQ(c->historyTableDef(), nullptr);
    // The warning quotes the repeated table first and the table that names it second.
    EXPECT_TRUE(log.contains(wxLOG_Warning, "\"A\" of table \"C\""));

    // Reading again keeps the same chain.
    a.update();
    // Fetched from a afresh, since b and c were taken before the update.
    ASSERT_NE(a.historyTableDef(), nullptr);
    ASSERT_NE(a.historyTableDef()->historyTableDef(), nullptr);
    EXPECT_EQ(a.historyTableDef()->historyTableDef()->historyTableDef(), nullptr);

    // The shortest loop: the table is already in its own chain, so the very first step stops.
    TableDefinition self(database(), "Sam");
    EXPECT_EQ(self.historyTable(), "Sam");
    EXPECT_EQ(self.historyTableDef(), nullptr);
    EXPECT_TRUE(log.contains(wxLOG_Warning, "\"Sam\" of table \"Sam\""));
}

// Copy construction and assignment differ on purpose-made values: the constructor puts the lookup
// field back to 0 and the hidden flag to false, while assignment keeps both. Code that stores
// columns by copy loses these two settings.
TEST_F(LibraryTableDefinition, CopiesKeepTheLookupsAndTheConstructorResetsTheLookupField) {
    db().execute("CREATE TABLE \"Kopie\" (\"K\" VARCHAR(10))");
    describe("Kopie", "K", "LookupTable", "Kategorie");
    describe("Kopie", "K", "LookupFallbackTable", "Inne");
    TableDefinition def(database(), "Kopie");
    // A reference into def's own columns. It is not used after setColumns() below, which replaces
    // them.
    TableColumnDef& original = def.columns()[0];
    // Values other than the defaults, so a reset can be told from a copy.
    original.setLookupField(2);
    original.setHiddenForUser(true);

    TableColumnDef copy(original);
    EXPECT_EQ(copy.lookupTable(), "Kategorie");
    EXPECT_EQ(copy.lookupFallbackTable(), "Inne");
    // 2 in the original, 0 in the copy.
    EXPECT_EQ(copy.lookupField(), 0u);
    EXPECT_FALSE(copy.hiddenForUser());

    TableColumnDef assigned(database());
    assigned = original;
    EXPECT_EQ(assigned.lookupTable(), "Kategorie");
    EXPECT_EQ(assigned.lookupField(), 2u);
    EXPECT_TRUE(assigned.hiddenForUser());
    EXPECT_EQ(assigned.displayName(), "K");

    // Deep copies: changing one leaves the other alone.
    assigned.setLookupTable("Zmienione");
    assigned.condEnblVal().Add("x");
    EXPECT_EQ(original.lookupTable(), "Kategorie");
    // The "x" went into the assigned column's array; the original's is still empty, so the two
    // share no storage.
    EXPECT_TRUE(original.condEnblVal().IsEmpty());

    // setColumns copies through the copy constructor.
    std::vector<TableColumnDef> replaced;
    replaced.push_back(assigned);
    // push_back copied the column and so reset its lookup field. It is set to 3 here to show that
    // the 0 found after setColumns() comes from another copy.
    replaced[0].setLookupField(3);
    def.setColumns(replaced);
    // The changed table name survives both copies, unlike the lookup field.
    EXPECT_EQ(def.columns()[0].lookupTable(), "Zmienione");
    EXPECT_EQ(def.columns()[0].lookupField(), 0u);
}

} // namespace
