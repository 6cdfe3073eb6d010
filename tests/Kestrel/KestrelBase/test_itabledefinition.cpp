// Table definitions, lookup lists and row operations against the real server, on the small
// schema of itabledefinition_fixture.sql.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itranslation.h"
#include "log_text.h"
#include "platform/prompter.h"
#include "program_database_fixture.h"
#include "read_witness.h"
#include "tavelon/test/database_fixture.h"
#include "tavelon/test/test_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
using tavelon::test::LogMark;
using tavelon::test::readFile;

using tavelon::test::linesOf;

namespace {

using Lines = std::vector<std::string>;

TStringList listOf(const Lines& lines) {
    TStringList list;
    for (const auto& line : lines)
        list.Add(line);
    return list;
}

Lines columnNames(const ITableDefinition& definition) {
    Lines out;
    for (int i = 0; i < definition.columns().Count(); ++i)
        out.push_back(definition.columns().Items(i)->DisplayName());
    return out;
}

// Counts the destructions of the definitions it watches.
struct DestroyCounter {
    int count = 0;
    void destroyed() { ++count; }
};

class TableDefinitionTest : public tavelon::test::ProgramDatabaseTest {
protected:
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        loadScript(
            tavelon::test::sourcePath("tests/Kestrel/KestrelBase/itabledefinition_fixture.sql"));
        // What the tests change, each test gets back as the fixture made it.
        keepTables({"_SrodkiD", "_TRANSLATIONS", "Klucze", "Poz_1", "PozX1"});
    }

    TASTableColumnDef& column(ITableDefinition& definition, const std::string& name) {
        TASTableColumnDef* found = findByAlias(definition.columns(), name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    std::unique_ptr<TmQuery> view(const std::string& sql) {
        auto query = database_->openQuery(sql);
        EXPECT_NE(query, nullptr) << sql;
        return query;
    }
};

// --- Reading the description ---

TEST_F(TableDefinitionTest, ReadsEveryKeyOfTheDescriptionWithItsDefaults) {
    LogMark log;
    ITableDefinition definition(nullptr);
    definition.setTableName("Srodki");
    ASSERT_EQ(columnNames(definition),
              (Lines{"ID", "Nazwa", "Grupa", "Rodzaj", "Wartosc", "Ilosc", "Stawka", "Kod", "Data",
                     "Godzina", "Opis", "Nr", "Status", "Znak", "Bez opisu"}));

    // One statement reads the whole description; every column is logged with its alias.
    EXPECT_EQ(log.countStarting("Opening query SELECT * FROM \"_SrodkiD\""), 1);
    const Lines messages = log.messages();
    const auto reading = std::find(messages.begin(), messages.end(), "Reading fields description");
    ASSERT_NE(reading, messages.end());
    const auto field = std::find(reading, messages.end(), "Field: ID");
    ASSERT_NE(field, messages.end());
    const auto alias = std::find_if(
        field, messages.end(), [](const std::string& m) { return m.rfind("Alias: ", 0) == 0; });
    ASSERT_NE(alias, messages.end());
    EXPECT_EQ(*alias, "Alias: Identyfikator");

    struct Expected {
        const char* name;
        const char* alias;
        TFieldType type;
        bool required;
        bool key;
        float min;
        float max;
        int precision;
        int minLength;
        int maxLength;
        TASCharRestrictions characters;
    };
    const float lo = -1000000000.0f;
    const float hi = 1000000000.0f;
    const Expected table[] = {
        {"ID", "Identyfikator", ftInteger, true, true, 1, 10, 0, 1, 10, crNone},
        {"Nazwa", "", ftString, true, false, 0, 9999, 2, 3, 60, crLetters},
        {"Grupa", "Grp", ftString, false, false, 0, 9999, 2, -1, -1, crNone},
        {"Rodzaj", "", ftString, false, false, 0, 9999, 2, -1, -1, crLettersAndDigits},
        // A fractional limit is a number but no text length.
        {"Wartosc", "", ftCurrency, false, false, 1.5f, hi, 2, -1, -1, crNone},
        // Precision counts only for float and currency columns.
        {"Ilosc", "", ftSmallint, false, false, lo, hi, 0, -1, -1, crNone},
        // "," reads as the decimal separator too.
        {"Stawka", "", ftFloat, false, false, lo, 99.5f, 2, -1, -1, crNone},
        // Hexadecimal integers are read as such.
        {"Kod", "", ftString, false, false, 0, 9999, 2, -1, 10, crDigits},
        {"Data", "", ftDate, false, false, 0, 9999, 2, -1, -1, crNone},
        {"Godzina", "", ftTime, false, false, 0, 9999, 2, -1, -1, crNone},
        // Character restrictions are compared exactly: "Alpha" is none.
        {"Opis", "", ftMemo, false, false, 0, 9999, 2, -1, -1, crNone},
        {"Nr", "", ftAutoInc, false, false, lo, hi, 0, -1, -1, crNone},
        // "Integer" with a capital is no type word; "tak" is no boolean.
        {"Status", "", ftUnknown, false, false, 0, 9999, 2, -1, -1, crNone},
        // "blob" is the dialog library's word only.
        {"Znak", "", ftUnknown, false, false, 0, 9999, 2, -1, -1, crNone},
        {"Bez opisu", "", ftUnknown, false, false, 0, 9999, 2, -1, -1, crNone},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.name);
        const TASTableColumnDef& c = column(definition, e.name);
        EXPECT_EQ(c.DisplayName(), e.name);
        EXPECT_EQ(c.alias(), e.alias);
        EXPECT_EQ(c.type, e.type);
        EXPECT_EQ(c.required, e.required);
        EXPECT_EQ(c.PrimaryKey, e.key);
        EXPECT_EQ(c.numberRestrictions().Min, e.min);
        EXPECT_EQ(c.numberRestrictions().Max, e.max);
        EXPECT_EQ(c.numberRestrictions().Precision, e.precision);
        EXPECT_EQ(c.stringRestrictions().minLength(), e.minLength);
        EXPECT_EQ(c.stringRestrictions().maxLength(), e.maxLength);
        EXPECT_EQ(c.stringRestrictions().charRestrictions(), e.characters);
        EXPECT_EQ(c.lookupIndex(), 0);
        EXPECT_FALSE(c.hiddenForUser());
    }

    const TASTableColumnDef& nazwa = column(definition, "Nazwa");
    EXPECT_TRUE(nazwa.DefaultValue.isSet());
    EXPECT_EQ(nazwa.DefaultValue.asString(), "Nowy środek");
    EXPECT_EQ(nazwa.Attributes, "LE");
    EXPECT_EQ(nazwa.chooseDllFile(), "wybor.so");
    EXPECT_EQ(nazwa.chooseDllFunc(), "wybierz");
    EXPECT_EQ(nazwa.verifyDllFile(), "spr.so");
    EXPECT_EQ(nazwa.verifyDllFunc(), "sprawdz");
    EXPECT_FALSE(nazwa.calculated());
    // An empty default is none.
    EXPECT_FALSE(column(definition, "Wartosc").DefaultValue.isSet());
    EXPECT_FALSE(column(definition, "Bez opisu").DefaultValue.isSet());
    const TASTableColumnDef& rodzaj = column(definition, "Rodzaj");
    EXPECT_EQ(rodzaj.LookupTable, "L");
    EXPECT_EQ(rodzaj.lookupTableSuffixField(), "Grp");
    EXPECT_EQ(rodzaj.lookupFallbackTable(), "L_Inne");
    EXPECT_TRUE(column(definition, "Nr").calculated());
    const TASTableColumnDef& status = column(definition, "Status");
    EXPECT_EQ(status.condEnblField(), "Rodzaj");
    EXPECT_EQ(linesOf(status.condEnblVal()), (Lines{"a", "b", "", "c"}));
    EXPECT_EQ(status.condReqField(), "Grupa");
    EXPECT_EQ(linesOf(status.condReqVal()), (Lines{"a"}));
    const TASTableColumnDef& empty = column(definition, "Bez opisu");
    EXPECT_EQ(empty.LookupTable, "");
    EXPECT_EQ(empty.Attributes, "");
    EXPECT_EQ(empty.condEnblVal().Count(), 0);

    EXPECT_TRUE(definition.hasPrimaryKey());
    EXPECT_TRUE(definition.editable());
    EXPECT_EQ(definition.resolveAlias("Grp"), "Grupa");
    EXPECT_EQ(definition.resolveAlias("Identyfikator"), "ID");
    EXPECT_EQ(definition.resolveAlias("Nazwa"), "Nazwa");
    EXPECT_EQ(definition.resolveAlias("nazwa"), "nazwa");

    // The history table is described by a definition of its own.
    EXPECT_EQ(definition.historyTable(), "SrodkiH");
    ITableDefinition* history = definition.historyTableDef();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->Owner(), &definition);
    EXPECT_EQ(history->tableName(), "SrodkiH");
    EXPECT_EQ(columnNames(*history), (Lines{"ID", "Wersja", "Nazwa"}));
    EXPECT_EQ(column(*history, "Wersja").type, ftInteger);
    EXPECT_FALSE(history->editable());
    EXPECT_FALSE(history->hasPrimaryKey());
    EXPECT_EQ(history->historyTableDef(), nullptr);
}

TEST_F(TableDefinitionTest, ConditionValuesAreSplitAtCommasAndTranslated) {
    db().execute("INSERT INTO \"_TRANSLATIONS\" VALUES ('a', 'Alfa'), ('c', 'Cezar')");
    loadTranslations();
    ITableDefinition definition(nullptr);
    definition.setTableName("Srodki");
    const TASTableColumnDef& status = column(definition, "Status");
    EXPECT_EQ(linesOf(status.condEnblVal()), (Lines{"Alfa", "b", "", "Cezar"}));
    EXPECT_EQ(linesOf(status.condReqVal()), (Lines{"Alfa"}));
}

TEST_F(TableDefinitionTest, TheHistoryDefinitionFollowsTheDescription) {
    ITableDefinition definition(nullptr);
    definition.setTableName("Srodki");
    ITableDefinition* history = definition.historyTableDef();
    ASSERT_NE(history, nullptr);
    DestroyCounter destroyed;
    history->OnDestroy.connect(&destroyed, &DestroyCounter::destroyed);

    // Read again: the same definition is read again.
    definition.update();
    EXPECT_EQ(definition.historyTableDef(), history);
    EXPECT_EQ(destroyed.count, 0);

    // Emptying the key deletes it; the editable flag follows its key.
    db().execute("UPDATE \"_SrodkiD\" SET \"Value\"='' WHERE \"Section\"='#'");
    db().execute("INSERT INTO \"_SrodkiD\" VALUES ('#', 'EditableTable', '0')");
    definition.update();
    EXPECT_EQ(definition.historyTableDef(), nullptr);
    EXPECT_EQ(definition.historyTable(), "");
    EXPECT_EQ(destroyed.count, 1);
    EXPECT_EQ(definition.ComponentCount(), 0);
    EXPECT_FALSE(definition.editable());

    db().execute("UPDATE \"_SrodkiD\" SET \"Value\"='SrodkiH' WHERE \"Key\"='HistoryTable'");
    definition.update();
    ASSERT_NE(definition.historyTableDef(), nullptr);
    EXPECT_EQ(columnNames(*definition.historyTableDef()), (Lines{"ID", "Wersja", "Nazwa"}));
}

TEST_F(TableDefinitionTest, AHistoryChainThatComesBackStopsAtTheFirstRepeat) {
    LogMark log;
    ITableDefinition a(nullptr);
    a.setTableName("HistA");
    ITableDefinition* b = a.historyTableDef();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->tableName(), "HistB");
    EXPECT_EQ(columnNames(*b), (Lines{"ID", "Kiedy"}));
    // HistB names HistA, which is already in the chain.
    EXPECT_EQ(b->historyTable(), "HistA");
    EXPECT_EQ(b->historyTableDef(), nullptr);
    EXPECT_TRUE(log.saw("History table HistA of HistB is already in the chain of history "
                        "tables: not followed"));

    // Reading again ends the same way.
    a.update();
    ASSERT_NE(a.historyTableDef(), nullptr);
    EXPECT_EQ(a.historyTableDef()->historyTableDef(), nullptr);

    // A table that names itself.
    log.reset();
    ITableDefinition c(nullptr);
    c.setTableName("HistC");
    EXPECT_EQ(c.historyTable(), "HistC");
    EXPECT_EQ(c.historyTableDef(), nullptr);
    EXPECT_EQ(columnNames(c), Lines{"ID"});
    EXPECT_TRUE(log.saw("History table HistC of HistC is already in the chain of history "
                        "tables: not followed"));
}

TEST_F(TableDefinitionTest, TheColumnsAreThoseOfExactlyThatTable) {
    // "_" and "%" are catalogue patterns; here they are plain characters of a name.
    const struct {
        const char* table;
        Lines columns;
    } cases[] = {
        {"Poz_1", {"a", "b"}}, {"PozX1", {"c"}},      {"Poz%", {"d"}},
        {"Pozycje", {"e"}},    {"Nieistniejaca", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        ITableDefinition definition(nullptr);
        definition.setTableName(c.table);
        EXPECT_EQ(columnNames(definition), c.columns);
        // Without a description every key has its default.
        EXPECT_TRUE(definition.editable());
        EXPECT_FALSE(definition.hasPrimaryKey());
        EXPECT_EQ(definition.historyTableDef(), nullptr);
        for (int i = 0; i < definition.columns().Count(); ++i)
            EXPECT_EQ(definition.columns().Items(i)->type, ftUnknown);
    }
}

// --- Lookup lists ---
// What both editions read alike (suffix tables, the fallback, hostile suffixes, the union over
// all suffixes, looping suffix fields) runs against both in test_lookup_list_editions_db.cpp;
// here the program's own: letter case, sorting, its log and names with quotes.

TEST_F(TableDefinitionTest, LookupListOfOneSuffixedTable) {
    ITableDefinition definition(nullptr);
    definition.setTableName("Srodki");
    TASTableColumnDef& rodzaj = column(definition, "Rodzaj");
    TStringList list;
    list.Add("stare");

    // Blank and point both become "_"; duplicates, also in other letter case, appear once
    // (the first wins), in the rows' order.
    LogMark log;
    rodzaj.GetLookupList(&list, "Gr. 1");
    EXPECT_EQ(linesOf(list), (Lines{"Stół", "krzesło", "Biurko", "Ława"}));
    EXPECT_TRUE(log.saw("Getting lookup values: lookup table=L, lookup table suffix field: Grp, "
                        "table suffix: Gr. 1"));
    EXPECT_TRUE(log.saw("Opening query SELECT * FROM \"L_Gr__1\""));

    definition.setSortedLookups(true);
    rodzaj.GetLookupList(&list, "Gr. 1");
    EXPECT_EQ(linesOf(list), (Lines{"Biurko", "krzesło", "Ława", "Stół"}));
    definition.setSortedLookups(false);

    // An empty suffix gives an empty list without a statement.
    log.reset();
    rodzaj.GetLookupList(&list, "");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(log.countStarting("Opening query"), 0);

    // A table that is not there: the fallback, without a failing statement.
    log.reset();
    rodzaj.GetLookupList(&list, "Brak");
    EXPECT_EQ(linesOf(list), (Lines{"Inne", "Ąmbona"}));
    EXPECT_EQ(log.countStarting("Opening query SELECT * FROM \"L_Brak\""), 0);
    EXPECT_EQ(log.countStarting("Query failed"), 0);

    // A typed value never makes a name with quotes, even of a table that exists.
    const char* const unsafe[] = {"B'", "x\"; DROP TABLE \"L_B\"; --", "B/../B", "B\\x"};
    for (const char* suffix : unsafe) {
        SCOPED_TRACE(suffix);
        log.reset();
        rodzaj.GetLookupList(&list, suffix);
        EXPECT_EQ(linesOf(list), (Lines{"Inne", "Ąmbona"}));
        EXPECT_EQ(log.countStarting("Opening query SELECT * FROM \"L_B"), 0);
    }
    EXPECT_EQ(db().query("SELECT COUNT(*) FROM \"L_B\"").at(0, 0).toString(), "3");

    // A column without suffix field reads its table; one that cannot be read gives nothing.
    TASTableColumnDef& grupa = column(definition, "Grupa");
    grupa.GetLookupList(&list, "ignored");
    EXPECT_EQ(linesOf(list), (Lines{"Gr. 1", "B", "Brak"}));
    grupa.LookupTable = "Nie ma";
    log.reset();
    grupa.GetLookupList(&list, "");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(log.countStarting("Query failed"), 1);
}

// A lookup list takes every row of its table: read whole as the statement runs, one round trip,
// where a cursor of the driver's on the server would take a second to close.
TEST_F(TableDefinitionTest, ALookupListIsReadWholeWithoutACursor) {
    ITableDefinition definition(nullptr);
    definition.setTableName("Srodki");
    struct Case {
        const char* column;
        const char* suffix;
        const char* table;
        Lines values;
    };
    const Case cases[] = {
        {"Grupa", "", "Grupy", {"Gr. 1", "B", "Brak"}},
        {"Rodzaj", "Gr. 1", "L_Gr__1", {"Stół", "krzesło", "Biurko", "Ława"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const tavelon::test::ReadWitness witness(db(), c.table);
        database_->openQuery("SELECT set_config('tavelon.read_by', 'nothing read', false)");
        TStringList list;
        column(definition, c.column).GetLookupList(&list, c.suffix);
        EXPECT_EQ(linesOf(list), c.values);
        auto asked = database_->openQuery(tavelon::test::ReadWitness::question());
        ASSERT_TRUE(asked && !asked->Eof());
        const std::string sent = asked->Fields(0).AsString();
        EXPECT_NE(sent.find(c.table), std::string::npos) << sent;
        EXPECT_EQ(sent.find("declare"), std::string::npos) << sent;
    }
}

TEST_F(TableDefinitionTest, FullLookupListIsTheUnionOverAllSuffixes) {
    ITableDefinition definition(nullptr);
    definition.setTableName("Srodki");
    TASTableColumnDef& rodzaj = column(definition, "Rodzaj");

    TStringList list;
    list.Add("stare");
    rodzaj.GetFullLookupList(&list);
    EXPECT_EQ(linesOf(list),
              (Lines{"Stół", "krzesło", "Biurko", "Ława", "Szafa", "Regał", "Inne", "Ąmbona"}));

    // Sorted, the suffixes come in another order too (B first), so "biurko" wins over
    // "Biurko".
    definition.setSortedLookups(true);
    rodzaj.GetFullLookupList(&list);
    EXPECT_EQ(linesOf(list),
              (Lines{"Ąmbona", "biurko", "Inne", "krzesło", "Ława", "Regał", "Stół", "Szafa"}));

    // Without suffix field the full list is the table's list.
    TStringList groups;
    column(definition, "Grupa").GetFullLookupList(&groups);
    EXPECT_EQ(linesOf(groups), (Lines{"B", "Brak", "Gr. 1"}));

    // A suffix column without a lookup table of its own gives no suffixes.
    rodzaj.setLookupTableSuffixField("Nazwa");
    rodzaj.GetFullLookupList(&list);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(TableDefinitionTest, SuffixFieldsThatLoopOrNameNoColumnGiveEmptyLists) {
    ITableDefinition definition(nullptr);
    definition.setTableName("Petla");
    LogMark log;
    TStringList list;
    list.Add("stare");
    // X takes its suffixes from Y, Y from X.
    column(definition, "X").GetFullLookupList(&list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(log.saw("Lookup suffix fields of column X lead back to it: no suffixes"));

    list.Add("stare");
    column(definition, "Z").GetFullLookupList(&list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(log.saw("Lookup suffix field Nieznana of column Z is no column of the table"));
}

// --- Row operations ---

TEST_F(TableDefinitionTest, OpenCurrentRowWithIntegerTextDateAndTimeKeys) {
    ITableDefinition definition(nullptr);
    definition.setTableName("Klucze");
    auto grid = view("SELECT \"Opis\", \"Godz\", \"Dzien\", \"Kod\", \"Nr\" FROM \"Klucze\" "
                     "ORDER BY \"Nr\", \"Godz\"");
    grid->Next();
    LogMark log;
    auto handedIn = std::make_unique<TmQuery>();
    TmQuery* handedInQuery = handedIn.get();
    auto row = definition.openCurrentRow(grid.get(), std::move(handedIn));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row.get(), handedInQuery);
    // Numbers and texts are quoted; the date and the time go in as quoted literals.
    EXPECT_TRUE(log.saw("Opening query SELECT * FROM \"Klucze\" WHERE \"Nr\"='2' AND "
                        "\"Kod\"='O''Brien' AND \"Dzien\"='20240229' AND \"Godz\"='13:05:00'"));
    ASSERT_EQ(row->RecordCount(), 1);
    EXPECT_EQ(row->FieldByName("Opis").AsString(), "przestępny");

    // The same key one second later is another row.
    grid->Next();
    row = definition.openCurrentRow(grid.get());
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->RecordCount(), 1);
    EXPECT_EQ(row->FieldByName("Opis").AsString(), "sekundę później");
    grid->Next();
    row = definition.openCurrentRow(grid.get());
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->RecordCount(), 1);
    EXPECT_EQ(row->FieldByName("Opis").AsString(), "ostatni");

    // The whole table.
    auto all = definition.openTable();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->RecordCount(), 4);
}

TEST_F(TableDefinitionTest, OpenCurrentRowWithoutRowsKeysOrValues) {
    RecordingPrompter prompter;
    ScopedPrompter use(prompter);
    ITableDefinition definition(nullptr);
    definition.setTableName("Klucze");

    // An empty data set opens nothing.
    auto none = view("SELECT * FROM \"Klucze\" WHERE \"Nr\" < 0");
    LogMark log;
    EXPECT_EQ(definition.openCurrentRow(none.get()), nullptr);
    EXPECT_EQ(log.countStarting("Opening query SELECT * FROM \"Klucze\" WHERE"), 0);

    // A view without a key column: the user is told.
    auto noTime = view("SELECT \"Nr\", \"Kod\", \"Dzien\" FROM \"Klucze\"");
    log.reset();
    EXPECT_EQ(definition.openCurrentRow(noTime.get()), nullptr);
    EXPECT_EQ(log.countStarting("Opening query"), 0);
    const auto calls = prompter.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, tavelon::platform::MessageKind::Information);
    EXPECT_EQ(calls[0].caption, "Tavelon");
    EXPECT_EQ(calls[0].text,
              "Brak wymaganej kolumny <Godz> wchodzących w skład klucza głównego tabeli.\n"
              "Obiekt na ktorym chcesz wykonac operacje jest identyfikowany po wartosciach pol \n"
              "wchodzacych w sklad klucza glownego, kolumny te musza wystepowac w widoku aby\n"
              "dokonac jakiejkolwiek operacji zwiazacych z wyborem konkretnego obiektu.");

    // A null key value is written as null.
    auto nullTime = view("SELECT \"Nr\", \"Kod\", \"Dzien\", CAST(NULL AS TIME) AS \"Godz\" "
                         "FROM \"Klucze\" ORDER BY \"Nr\"");
    log.reset();
    auto row = definition.openCurrentRow(nullTime.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->RecordCount(), 0);
    EXPECT_TRUE(log.saw("Opening query SELECT * FROM \"Klucze\" WHERE \"Nr\"='1' AND "
                        "\"Kod\"='A' AND \"Dzien\"='20240131' AND \"Godz\"=null"));

    // A table without key columns opens all its rows.
    db().execute("INSERT INTO \"Poz_1\" VALUES (1, 2), (3, 4)");
    ITableDefinition noKeys(nullptr);
    noKeys.setTableName("Poz_1");
    auto some = view("SELECT \"b\" FROM \"Poz_1\"");
    log.reset();
    row = noKeys.openCurrentRow(some.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->RecordCount(), 2);
    EXPECT_TRUE(log.saw("Opening query SELECT * FROM \"Poz_1\""));
    EXPECT_EQ(prompter.calls().size(), 1u);

    // A table that is gone: nothing opens.
    db().execute("DROP TABLE \"PozX1\"");
    ITableDefinition gone(nullptr);
    gone.setTableName("PozX1");
    EXPECT_EQ(gone.openTable(), nullptr);
    EXPECT_EQ(gone.openCurrentRow(some.get()), nullptr);
}

TEST_F(TableDefinitionTest, GetIdentThenLocateAfterANewRunFindsTheSameRow) {
    ITableDefinition definition(nullptr);
    definition.setTableName("Klucze");
    auto grid = view("SELECT * FROM \"Klucze\" ORDER BY \"Opis\"");
    // ostatni, pierwszy, przestępny, sekundę później
    grid->Next();
    grid->Next();
    ASSERT_EQ(grid->FieldByName("Opis").AsString(), "przestępny");
    TStringList ident;
    ident.Add("stare");
    definition.getIdent(grid.get(), &ident);
    EXPECT_EQ(linesOf(ident), (Lines{"2", "O'Brien", "2024-02-29", "13:05:00"}));

    // A row that sorts first appears; the query runs again and starts on its first row.
    db().execute("INSERT INTO \"Klucze\" VALUES (0, 'Z', '2020-01-01', '00:00:00', 'aaa')");
    grid->Open();
    ASSERT_EQ(grid->RecNo(), 0);
    definition.locate(grid.get(), &ident);
    EXPECT_EQ(grid->RecNo(), 3);
    EXPECT_EQ(grid->FieldByName("Opis").AsString(), "przestępny");
    EXPECT_FALSE(grid->ControlsDisabled());

    // Values of no row: back to the first row.
    TStringList other = listOf({"2", "O'Brien", "2024-02-29", "13:05:02"});
    definition.locate(grid.get(), &other);
    EXPECT_EQ(grid->RecNo(), 0);
    EXPECT_FALSE(grid->ControlsDisabled());

    // Fewer values than key columns: the search stops on the first row, even though the
    // values given match a later row.
    grid->Last();
    TStringList shorter = listOf({"2", "O'Brien"});
    definition.locate(grid.get(), &shorter);
    EXPECT_EQ(grid->RecNo(), 0);

    // A view without a key column: no identity, and the search ends quietly.
    auto noTime = view("SELECT \"Nr\", \"Kod\", \"Dzien\", \"Opis\" FROM \"Klucze\" "
                       "ORDER BY \"Opis\"");
    noTime->Last();
    definition.getIdent(noTime.get(), &ident);
    EXPECT_EQ(ident.Count(), 0);
    TStringList full = listOf({"2", "O'Brien", "2024-02-29", "13:05:00"});
    definition.locate(noTime.get(), &full);
    EXPECT_EQ(noTime->RecNo(), 0);
    EXPECT_FALSE(noTime->ControlsDisabled());

    // A row deleted meanwhile is not found.
    db().execute("DELETE FROM \"Klucze\" WHERE \"Opis\"='przestępny'");
    grid->Open();
    grid->Last();
    definition.locate(grid.get(), &full);
    EXPECT_EQ(grid->RecNo(), 0);
}

} // namespace
