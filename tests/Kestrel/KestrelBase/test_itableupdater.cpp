// The updater's columns: made from a table definition, reached by name or alias.

#include "Kestrel/KestrelBase/iaccessmanager.h"
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/itableupdater.h"
#include "log_text.h"
#include "platform/paths.h"
#include "platform/prompter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using tavelon::test::LogMark;

namespace {

using Lines = std::vector<std::string>;

// A definition whose columns are made in code, as the server would list them.
struct Column {
    const char* name;
    // Kept apart from the name so that a lookup can be tested where one column's alias equals
    // another column's name.
    const char* alias;
    TFieldType type;
    // Decides the expected modify type together with the field type: a calculated currency or
    // float column becomes mtNone, while a calculated ftAutoInc stays mtAutoInc.
    bool calculated;
};

// Appends in list order and clears nothing first, so after one call on a fresh definition Items(i)
// is the i-th row given here. The tests index columns by that position.
void fill(ITableDefinition& definition, const std::vector<Column>& columns) {
    for (const Column& c : columns) {
        TASTableColumnDef* column = definition.columns().Add();
        column->setDisplayName(c.name);
        column->setAlias(c.alias);
        column->type = c.type;
        column->setCalculated(c.calculated);
    }
}

// Crosses field types with the calculated flag. Auto-increment wins over calculated ("Nr Dok"),
// calculated otherwise gives mtNone ("Umorzenie", "Stawka"), and the remaining kinds, ftUnknown
// included, give mtFromTable.
TEST(UpdaterColumns, OneColumnPerDefinitionWithTheModifyTypeOfItsKind) {
    ITableDefinition definition(nullptr);
    fill(definition, {
                         {"ID", "Identyfikator", ftInteger, false},
                         {"Nazwa", "", ftString, false},
                         {"Wartosc", "", ftCurrency, false},
                         {"Umorzenie", "", ftCurrency, true},
                         {"Nr", "", ftAutoInc, false},
                         {"Nr Dok", "", ftAutoInc, true},
                         {"Data", "", ftDate, false},
                         {"Godzina", "", ftTime, false},
                         {"Uwagi", "", ftMemo, false},
                         {"Ilosc", "", ftSmallint, false},
                         {"Stawka", "", ftFloat, true},
                         {"Inne", "", ftUnknown, false},
                     });
    ITableUpdater updater(nullptr);
    EXPECT_EQ(updater.caption(), "Rekordy");
    EXPECT_EQ(updater.UpdateKind, ukInsert);
    EXPECT_TRUE(updater.useHistory());
    EXPECT_TRUE(updater.verifyWithDynLibs());
    updater.SetTableDef(&definition);
    EXPECT_EQ(updater.TableDef(), &definition);

    // Paired by index with the rows passed to fill above. A row added to one list has to be added
    // to the other at the same place, and both counts of 12 changed with it.
    const struct {
        const char* name;
        TUpdaterModifyType type;
    } expected[] = {
        {"ID", mtFromTable},    {"Nazwa", mtFromTable},   {"Wartosc", mtFromTable},
        {"Umorzenie", mtNone},  {"Nr", mtAutoInc},        {"Nr Dok", mtAutoInc},
        {"Data", mtFromTable},  {"Godzina", mtFromTable}, {"Uwagi", mtFromTable},
        {"Ilosc", mtFromTable}, {"Stawka", mtNone},       {"Inne", mtFromTable},
    };
    // Asserted rather than expected, because the loop dereferences Items(i) for twelve positions.
    ASSERT_EQ(updater.Columns().Count(), 12);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(expected[i].name);
        const TTableUpdaterUnit* unit = updater.Columns().Items(i);
        EXPECT_EQ(unit->DisplayName(), expected[i].name);
        EXPECT_EQ(unit->NativeColumn, expected[i].name);
        EXPECT_EQ(unit->ModifyType, expected[i].type);
        EXPECT_TRUE(unit->UseKeyDataSource);
        EXPECT_FALSE(unit->Value().isSet());
        EXPECT_FALSE(unit->KeyValue().isSet());
        EXPECT_FALSE(unit->OnCalculate);
    }
    EXPECT_EQ(updater.Columns().Items(0)->alias(), "Identyfikator");

    // Setting the definition again keeps the columns as they are.
    TTableUpdaterUnit* first = updater.Columns().Items(0);
    // These edits are the evidence against a rebuild: fresh columns would have "ID" back at
    // mtFromTable and "Nazwa" without its value.
    updater.setColumnModifyType("ID", mtDirectValue);
    updater.setColumnValue("Nazwa", "biurko");
    // A column made from this definition now would be mtNone, as "Umorzenie" was. That "Nazwa" is
    // still mtFromTable below shows the definition is not read again for columns that exist.
    definition.columns().Items(1)->setCalculated(true);
    updater.SetTableDef(&definition);
    ASSERT_EQ(updater.Columns().Count(), 12);
    EXPECT_EQ(updater.Columns().Items(0), first);
    EXPECT_EQ(first->ModifyType, mtDirectValue);
    EXPECT_EQ(updater.Columns().Items(1)->ModifyType, mtFromTable);
    EXPECT_EQ(updater.columnValueAsString("Nazwa"), "biurko");

    // Another definition does not rebuild them either.
    ITableDefinition other(nullptr);
    // One column against twelve, so a rebuild would show in the count. The definition pointer does
    // change, which leaves the updater holding a definition that does not describe its columns.
    fill(other, {{"Kod", "", ftString, false}});
    updater.SetTableDef(&other);
    EXPECT_EQ(updater.TableDef(), &other);
    EXPECT_EQ(updater.Columns().Count(), 12);
    // Null detaches the definition and keeps the columns. It also drops the pointer to the local
    // definition, which is destroyed before the updater because it was declared later.
    updater.SetTableDef(nullptr);
    EXPECT_EQ(updater.Columns().Count(), 12);
}

TEST(UpdaterColumns, OnlyColumnDefinitionsMakeColumns) {
    ITableDefinition definition(nullptr);
    fill(definition, {{"A", "a", ftInteger, false}, {"B", "", ftAutoInc, false}});
    ITableUpdater updater(nullptr);

    // Assigning a definition renames the column and may change its kind, nothing else.
    TTableUpdaterUnit* unit = updater.Columns().Add();
    // Gives the fields values unlike those of a fresh column, so that anything Assign resets would
    // be noticed.
    unit->ModifyType = mtDirectValue;
    unit->Value().setInteger(7);
    unit->KeyValue().setString("k");
    unit->UseKeyDataSource = false;
    unit->OnCalculate = [](TTableUpdaterUnit*) { return true; };
    // "A" is a plain integer, a kind that gives a new column mtFromTable. Here the mtDirectValue
    // set earlier survives, so this kind leaves the modify type of an existing column alone.
    unit->Assign(*definition.columns().Items(0));
    EXPECT_EQ(unit->DisplayName(), "A");
    EXPECT_EQ(unit->alias(), "a");
    EXPECT_EQ(unit->NativeColumn, "A");
    EXPECT_EQ(unit->ModifyType, mtDirectValue);
    EXPECT_EQ(unit->Value().asString(), "7");
    EXPECT_EQ(unit->KeyValue().asString(), "k");
    EXPECT_FALSE(unit->UseKeyDataSource);
    EXPECT_TRUE(unit->OnCalculate);
    // Auto-increment is the kind that does override: mtDirectValue gives way to mtAutoInc.
    unit->Assign(*definition.columns().Items(1));
    EXPECT_EQ(unit->ModifyType, mtAutoInc);

    // Another updater column, or any other item, is refused.
    TTableUpdaterUnit* second = updater.Columns().Add();
    EXPECT_THROW(second->Assign(*unit), EConvertError);
    TtASCollection<TASCollectionItem> plain(nullptr);
    EXPECT_THROW(second->Assign(*plain.Add()), EConvertError);

    // Columns from a collection of definitions replace the existing ones.
    updater.SetColumns(definition.columns());
    // Two and not four: the columns added by hand have given way to those made from A and B. The
    // pointers unit and second refer to the old ones and are not used past this point.
    ASSERT_EQ(updater.Columns().Count(), 2);
    EXPECT_EQ(updater.Columns().Items(0)->DisplayName(), "A");
    EXPECT_EQ(updater.Columns().Items(1)->ModifyType, mtAutoInc);
    ITableUpdater copy(nullptr);
    // In line with Assign above, which refuses an updater column as its source.
    EXPECT_THROW(copy.SetColumns(updater.Columns()), EConvertError);

    // SetValue and SetKeyValue copy into the column's own values.
    TASValue value;
    value.setString("x");
    updater.Columns().Items(0)->SetValue(value);
    updater.Columns().Items(0)->SetKeyValue(value);
    // Changed after both setters ran; a column that kept a reference to this object would now read
    // "y".
    value.setString("y");
    EXPECT_EQ(updater.Columns().Items(0)->Value().asString(), "x");
    EXPECT_EQ(updater.Columns().Items(0)->KeyValue().asString(), "x");
}

TEST(UpdaterColumns, ByNameAccessorsTakeTheAliasFirst) {
    ITableDefinition definition(nullptr);
    // "Opis" is the alias of the first column and the name of the second.
    fill(definition, {{"Nazwa", "Opis", ftString, false},
                      {"Opis", "", ftString, false},
                      {"Data", "", ftDate, false},
                      {"Kwota", "", ftCurrency, false}});
    ITableUpdater updater(nullptr);
    updater.SetTableDef(&definition);
    // Fetched by position, since lookup by name is what is being tested.
    TTableUpdaterUnit* nazwa = updater.Columns().Items(0);
    TTableUpdaterUnit* opis = updater.Columns().Items(1);

    updater.setColumnValue("Opis", std::string("krzesło"));
    EXPECT_EQ(nazwa->Value().asString(), "krzesło");
    EXPECT_FALSE(opis->Value().isSet());
    updater.setColumnModifyType("Opis", mtNone);
    EXPECT_EQ(nazwa->ModifyType, mtNone);
    EXPECT_EQ(opis->ModifyType, mtFromTable);
    // "Nazwa" is no column's alias, so the lookup falls back to the name and reaches the same
    // column that "Opis" reached by alias.
    EXPECT_TRUE(updater.columnValueAssigned("Nazwa"));
    EXPECT_FALSE(updater.columnValueAssigned("Data"));

    updater.setColumnValue("Kwota", 1234.5);
    EXPECT_DOUBLE_EQ(updater.columnValueAsDouble("Kwota"), 1234.5);
    EXPECT_EQ(updater.columnValueAsString("Kwota"), "1234,5");
    // The stored type follows the argument, not the column's ftCurrency: an int replaces the
    // earlier double and reads back as "12".
    updater.setColumnValue("Kwota", 12);
    EXPECT_EQ(updater.Columns().Items(3)->Value().asVariant().VarType(), varInteger);
    EXPECT_EQ(updater.columnValueAsString("Kwota"), "12");
    const TDateTime day = TDateTime::fromDateAndTime(2024, 2, 29, 13, 5, 0);
    updater.setColumnValue("Data", day);
    // The value holds 13:05 as well as the day, yet counts as a date. Its text is therefore cut to
    // "2024-02-29", while columnValueAsDate returns it with the time intact.
    EXPECT_FALSE(updater.Columns().Items(2)->Value().isTime());
    EXPECT_EQ(updater.columnValueAsDate("Data"), day);
    EXPECT_EQ(updater.columnValueAsString("Data"), "2024-02-29");
    updater.clearColumnValue("Data");
    EXPECT_FALSE(updater.columnValueAssigned("Data"));
    EXPECT_EQ(updater.columnValueAsString("Data"), "");
    // Sets the key of the second column, the one named "Opis". Reading "Opis" by name goes to the
    // first column through its alias, so the result stays empty until that column's own key is
    // set.
    updater.Columns().Items(1)->KeyValue().setInteger(5);
    EXPECT_EQ(updater.keyValueAsString("Opis"), "");
    EXPECT_EQ(updater.keyValueAsString("Nazwa"), "");
    opis->KeyValue().setString("klucz");
    EXPECT_EQ(updater.keyValueAsString("Opis"), "");
    nazwa->KeyValue().setString("klucz");
    EXPECT_EQ(updater.keyValueAsString("Opis"), "klucz");

    // A name of no column: a warning, no change, the neutral result.
    const tavelon::test::DetailedLog detailed;
    LogMark log;
    updater.setColumnValue("Brak", std::string("x"));
    updater.setColumnValue("Brak", 1);
    updater.setColumnValue("Brak", 1.5);
    updater.setColumnValue("Brak", day);
    updater.setColumnModifyType("Brak", mtNone);
    updater.clearColumnValue("Brak");
    EXPECT_FALSE(updater.columnValueAssigned("Brak"));
    EXPECT_EQ(updater.columnValueAsString("Brak"), "");
    EXPECT_EQ(updater.columnValueAsDouble("Brak"), 0.0);
    EXPECT_EQ(updater.columnValueAsDate("Brak"), TDateTime(0.0));
    EXPECT_EQ(updater.keyValueAsString("Brak"), "");
    // One warning per call above: four setColumnValue overloads, setColumnModifyType,
    // clearColumnValue and five reads make 11. A call added to this block changes the count.
    EXPECT_EQ(log.countStarting("Warning: column Brak not exist"), 11);
    EXPECT_TRUE(log.saw("item not found"));
    EXPECT_EQ(nazwa->Value().asString(), "krzesło");
}

TEST(UpdaterColumns, DestructionLogsEveryColumn) {
    ITableDefinition definition(nullptr);
    fill(definition, {{"A", "", ftString, false}, {"B", "", ftString, false}});
    // Held by pointer so that the test picks the moment of destruction, after the log mark is set.
    // The updater's own line comes first, then one per column.
    auto updater = std::make_unique<ITableUpdater>(nullptr);
    updater->SetTableDef(&definition);
    LogMark log;
    updater.reset();
    EXPECT_EQ(log.messages(),
              (Lines{"ITableUpdater::~ITableUpdater()", "TTableUpdaterUnit::~TTableUpdaterUnit()",
                     "TTableUpdaterUnit::~TTableUpdaterUnit()"}));
    // The definition is not the updater's.
    EXPECT_EQ(definition.columns().Count(), 2);
}

// No connection names a server here, so none is known to store 'NaN': the statement is never
// built, nothing is run, and the user is told why.
TEST(UpdaterColumns, AValueTheServerCannotStoreIsRefusedBeforeAnyStatement) {
    ITableDefinition definition(nullptr);
    definition.setTableName("Odczyty");
    fill(definition, {{"ID", "", ftInteger, false}, {"Wynik", "", ftFloat, false}});
    IDatabase unconnected;
    // The case depends on this object being the global database, so the test stops here if it is
    // not.
    ASSERT_EQ(IDatabase::global(), &unconnected);
    tavelon::platform::RecordingPrompter prompter;
    // Declared after the prompter it refers to, so it is destroyed first and does not outlast it.
    tavelon::platform::ScopedPrompter shown(prompter);
    for (double value : {NAN, INFINITY, -INFINITY}) {
        prompter.clear();
        ITableUpdater updater(nullptr);
        updater.SetTableDef(&definition);
        // Setting a value does not change the modify type, as "Nazwa" showed in the first test, so
        // the columns are switched to mtDirectValue explicitly.
        for (int i = 0; i < updater.Columns().Count(); ++i)
            updater.Columns().Items(i)->ModifyType = mtDirectValue;
        updater.setColumnValue("ID", 1);
        updater.setColumnValue("Wynik", value);
        LogMark log;
        // 2 is the result for a refused record. The checks below tie it to no executed query, one
        // log line and one prompt.
        EXPECT_EQ(updater.Execute(true), 2) << value;
        // Counts messages that contain the part anywhere, not just at the start; each comparison
        // adds 0 or 1.
        auto logged = [&](const std::string& part) {
            int n = 0;
            for (const std::string& message : log.messages())
                n += message.find(part) != std::string::npos;
            return n;
        };
        EXPECT_EQ(logged("Executing query"), 0) << value;
        EXPECT_EQ(logged("ITableUpdater::Execute: the value "), 1) << value;
        // Asserted because calls()[0] is read next. The count is per value, as the prompter is
        // cleared at the top of the loop.
        ASSERT_EQ(prompter.calls().size(), 1u) << value;
        EXPECT_EQ(prompter.calls()[0].text,
                  "Nie można zapisać rekordu tabeli Odczyty: serwer bazy danych nie przyjmuje "
                  "wartości, która nie jest liczbą skończoną (NaN, nieskończoność).");
    }
}

// The callback has no context parameter, so it reaches the running test's list through this
// pointer. It is dereferenced unchecked and must be set before an updater is created under an
// access manager.
std::vector<std::string>* registrations = nullptr;
void recordRegistration(const char* group, const char* name, const wxBitmap* bitmap,
                        const char* caption) {
    registrations->push_back(std::string(group) + " / " + name + " / " +
                             (bitmap ? "bitmap" : "none") + " / " + caption);
}

TEST(UpdaterColumns, EveryUpdaterRegistersTheLookupRightWhenRightsAreManaged) {
    std::vector<std::string> seen;
    registrations = &seen;
    { ITableUpdater withoutManager(nullptr); }
    // With no access manager alive, creating an updater registers nothing.
    EXPECT_TRUE(seen.empty());
    IAccessManager access(nullptr, recordRegistration, nullptr, nullptr);
    ITableUpdater first(nullptr);
    ITableUpdater second(nullptr);
    // Two entries per updater, the group before the right that belongs to it. The second updater
    // repeats both, so the callback has to expect duplicates.
    EXPECT_EQ(seen,
              (Lines{"System / Funkcje administracyjne / none / ",
                     "Funkcje administracyjne / Uzupełnianie tabel pomocnicznych / none / ",
                     "System / Funkcje administracyjne / none / ",
                     "Funkcje administracyjne / Uzupełnianie tabel pomocnicznych / none / "}));
    // The list is local to this test, so the pointer is cleared before the list goes away.
    registrations = nullptr;
}

} // namespace
