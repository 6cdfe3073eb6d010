// Column definitions and table definitions without a server.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "log_text.h"
#include "program_database_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavelon::kestrel;
using tavelon::test::LogMark;

using tavelon::test::linesOf;

namespace {

using Lines = std::vector<std::string>;

// Checks the parts of column and table definitions that work with no connection: type words,
// condition lists, copying of columns, alias lookup and signals. Columns live in a TtASCollection,
// either a free one or the one a table definition holds. Setting the table name or calling update
// makes the definition build its columns again and then emit OnUpdate, while its destructor emits
// OnDestroy. Listener records those signals, and LogMark gives the messages logged around them.
TEST(TableColumnDef, TypeWordsAreExactAndOnlyTheProgramsOwn) {
    const struct {
        const char* word;
        TFieldType type;
    } cases[] = {
        {"string", ftString},    {"short", ftSmallint},    {"integer", ftInteger},
        {"float", ftFloat},      {"currency", ftCurrency}, {"date", ftDate},
        {"time", ftTime},        {"autoinc", ftAutoInc},   {"text", ftMemo},
        {"filename", ftUnknown}, {"blob", ftUnknown},      {"Integer", ftUnknown},
        {"STRING", ftUnknown},   {" string", ftUnknown},   {"", ftUnknown},
        {"memo", ftUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fieldTypeOfWord(c.word), c.type) << '"' << c.word << '"';
}

// A comma ends a piece, and what follows the last comma counts only if it is not empty. So "a,,"
// gives "a" and one empty piece, "," gives one empty piece, and the empty text gives none. Blanks
// around a piece are kept.
TEST(TableColumnDef, ConditionValuesAreThePiecesBetweenCommas) {
    const struct {
        const char* text;
        Lines values;
    } cases[] = {
        {"a,b,,c", {"a", "b", "", "c"}},
        {"a,", {"a"}},
        {"a,,", {"a", ""}},
        {",", {""}},
        {"", {}},
        {" a , b", {" a ", " b"}},
        {"jeden", {"jeden"}},
    };
    TtASCollection<TASTableColumnDef> columns(nullptr);
    TASTableColumnDef* column = columns.Add();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A value left from before must vanish, which shows that the setter replaces the list and
        // does not append to it. The required list gets the same check from the previous case's
        // values, as one column serves all cases.
        column->condEnblVal().Add("poprzednia");
        column->setCondEnblVal(c.text);
        EXPECT_EQ(linesOf(column->condEnblVal()), c.values);
        column->setCondReqVal(c.text);
        EXPECT_EQ(linesOf(column->condReqVal()), c.values);
    }
}

// Assign between columns takes the plain unit items, the key flag, the lookup settings and the
// default value. The source gets a value for the other items too, so that copying one of them by
// accident would show.
TEST(TableColumnDef, StartsEmptyAndAssignCopiesTheKeyAndLookupItemsOnly) {
    TtASCollection<TASTableColumnDef> columns(nullptr);
    TASTableColumnDef* source = columns.Add();
    EXPECT_FALSE(source->PrimaryKey);
    EXPECT_EQ(source->LookupTable, "");
    EXPECT_EQ(source->lookupIndex(), 0);
    EXPECT_FALSE(source->DefaultValue.isSet());
    EXPECT_FALSE(source->calculated());
    EXPECT_FALSE(source->hiddenForUser());
    EXPECT_EQ(source->condEnblVal().Count(), 0);
    // The collection was made without a table definition, so its columns have none to name.
    EXPECT_EQ(source->tableDefinition(), nullptr);

    source->setDisplayName("Rodzaj");
    source->setAlias("R");
    source->type = ftString;
    source->required = true;
    source->stringRestrictions().setMaxLength(30);
    source->PrimaryKey = true;
    source->LookupTable = "L";
    source->setLookupTableSuffixField("Grupa");
    source->setLookupFallbackTable("L_Inne");
    source->DefaultValue.setString("krzesło");
    source->Attributes = "LE";
    source->setCalculated(true);
    source->setHiddenForUser(true);
    source->setCondEnblField("Grupa");
    source->setCondEnblVal("a,b");
    source->setCondReqField("Grupa");
    source->setCondReqVal("c");
    source->setChooseDllFile("w.so");
    source->setChooseDllFunc("w");
    source->setVerifyDllFile("s.so");
    source->setVerifyDllFunc("s");

    TASTableColumnDef* copy = columns.Add();
    copy->Assign(*source);
    EXPECT_EQ(copy->DisplayName(), "Rodzaj");
    EXPECT_EQ(copy->alias(), "R");
    EXPECT_EQ(copy->type, ftString);
    EXPECT_TRUE(copy->required);
    EXPECT_EQ(copy->stringRestrictions().maxLength(), 30);
    EXPECT_TRUE(copy->PrimaryKey);
    EXPECT_EQ(copy->LookupTable, "L");
    EXPECT_EQ(copy->lookupTableSuffixField(), "Grupa");
    EXPECT_EQ(copy->lookupFallbackTable(), "L_Inne");
    EXPECT_EQ(copy->DefaultValue.asString(), "krzesło");
    // From here to the last check on this copy come the items that Assign does not carry over;
    // they still have their starting values.
    EXPECT_EQ(copy->Attributes, "");
    EXPECT_FALSE(copy->calculated());
    EXPECT_FALSE(copy->hiddenForUser());
    EXPECT_EQ(copy->condEnblField(), "");
    EXPECT_EQ(copy->condEnblVal().Count(), 0);
    EXPECT_EQ(copy->condReqField(), "");
    EXPECT_EQ(copy->condReqVal().Count(), 0);
    EXPECT_EQ(copy->chooseDllFile(), "");
    EXPECT_EQ(copy->verifyDllFunc(), "");

    // From a plain unit definition only what that holds.
    TtASCollection<TASUnitDef> units(nullptr);
    TASUnitDef* unit = units.Add();
    unit->setDisplayName("Inna");
    unit->type = ftDate;
    copy->Assign(*unit);
    EXPECT_EQ(copy->DisplayName(), "Inna");
    EXPECT_EQ(copy->type, ftDate);
    // These two come from the earlier Assign: a unit definition has no key or lookup items, and
    // assigning one does not reset them.
    EXPECT_TRUE(copy->PrimaryKey);
    EXPECT_EQ(copy->LookupTable, "L");
}

// Records what the definition's signals send.
struct Listener {
    // Senders in the order of arrival, so a test can check both how often the signal came and from
    // whom.
    std::vector<TObject*> updates;
    int destroys = 0;
    // Starts at -1 so that a signal that never came differs from one that came when the columns
    // were already gone, which would give 0.
    int columnsAtDestroy = -1;
    // Must point to a living definition before OnDestroy can fire, because destroyed reads the
    // columns through it.
    ITableDefinition* watched = nullptr;
    void updated(TObject* sender) { updates.push_back(sender); }
    void destroyed() {
        ++destroys;
        columnsAtDestroy = watched->columns().Count();
    }
};

TEST(TableDefinition, WithoutAConnectionItHasNoColumnsAndStillTellsItsUsers) {
    // The test relies on there being no global connection; with one, setting the table name could
    // read real columns.
    ASSERT_EQ(IDatabase::global(), nullptr);
    Listener listener;
    ITableDefinition definition(nullptr);
    EXPECT_EQ(definition.tableName(), "");
    EXPECT_EQ(definition.columns().Count(), 0);
    EXPECT_FALSE(definition.editable());
    EXPECT_FALSE(definition.sortedLookups());
    definition.OnUpdate.connect(&listener, &Listener::updated);

    LogMark log;
    definition.setTableName("Tavelon");
    EXPECT_EQ(definition.tableName(), "Tavelon");
    EXPECT_EQ(definition.columns().Count(), 0);
    EXPECT_FALSE(definition.editable());
    EXPECT_EQ(definition.historyTableDef(), nullptr);
    // Exactly one update arrives, with the definition itself as sender, although no column could
    // be read.
    EXPECT_EQ(listener.updates, std::vector<TObject*>{&definition});
    EXPECT_EQ(log.messages(), (Lines{"Emitting signal ITableDefinition::OnUpdate",
                                     "Finished emitting signal ITableDefinition::OnUpdate"}));

    // Columns put in by code are found by alias first, then by name.
    TASTableColumnDef* a = definition.columns().Add();
    a->setDisplayName("Nazwa");
    a->setAlias("Opis");
    TASTableColumnDef* b = definition.columns().Add();
    b->setDisplayName("Opis");
    EXPECT_EQ(a->tableDefinition(), &definition);
    EXPECT_FALSE(definition.hasPrimaryKey());
    // The answer follows the columns as they are now, so setting the flag is enough and no update
    // is needed.
    b->PrimaryKey = true;
    EXPECT_TRUE(definition.hasPrimaryKey());
    // "Opis" is both the alias of the first column and the name of the second. The alias wins, so
    // the result is "Nazwa"; a search by name first would give "Opis".
    EXPECT_EQ(definition.resolveAlias("Opis"), "Nazwa");
    EXPECT_EQ(definition.resolveAlias("Nazwa"), "Nazwa");
    // A text that matches no column comes back unchanged, so the result alone does not prove that
    // the column exists.
    EXPECT_EQ(definition.resolveAlias("Brak"), "Brak");

    // Lookups and the row operations need the connection: they give nothing without it.
    a->LookupTable = "L";
    TStringList list;
    // An old entry shows that the list is emptied even when there is nothing to fill it with.
    list.Add("stare");
    a->GetLookupList(&list, "");
    EXPECT_EQ(list.Count(), 0);
    // Callers have to expect null here when there is no connection.
    EXPECT_EQ(definition.openTable(), nullptr);

    // Reading again drops the columns put in by code.
    definition.update();
    // The definition no longer holds the columns behind a and b, so neither pointer may be used
    // from here on.
    EXPECT_EQ(definition.columns().Count(), 0);
    EXPECT_EQ(listener.updates.size(), 2u);
}

TEST(TableDefinition, DestructionTellsItsUsersBeforeAnythingIsFreed) {
    Listener listener;
    // Held by a pointer so that reset sets the moment of destruction, and the results can be
    // checked afterwards.
    auto definition = std::make_unique<ITableDefinition>(nullptr);
    listener.watched = definition.get();
    definition->OnDestroy.connect(&listener, &Listener::destroyed);
    definition->columns().Add()->setDisplayName("A");
    definition->columns().Add()->setDisplayName("B");
    LogMark log;
    definition.reset();
    EXPECT_EQ(listener.destroys, 1);
    // Both columns were still there when the signal came, so a listener may read the definition
    // one last time.
    EXPECT_EQ(listener.columnsAtDestroy, 2);
    // The signal has to fall between the destructor's opening and closing messages.
    EXPECT_EQ(log.messages(), (Lines{"ITableDefinition::~ITableDefinition()",
                                     "Emitting signal ITableDefinition::OnDestroy",
                                     "Finished emitting signal ITableDefinition::OnDestroy",
                                     "ITableDefinition::~ITableDefinition() END"}));

    // An owner deletes the definitions it owns.
    {
        TComponent owner;
        auto* owned = new ITableDefinition(&owner);
        // The first definition is gone by now, so the listener must be pointed at the new one
        // before its signal fires.
        listener.watched = owned;
        owned->OnDestroy.connect(&listener, &Listener::destroyed);
        EXPECT_EQ(owner.ComponentCount(), 1);
    }
    // The count rises from 1 to 2 when the owner leaves its block, with no delete in the test.
    EXPECT_EQ(listener.destroys, 2);
}

} // namespace
