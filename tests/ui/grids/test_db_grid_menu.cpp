// The grid's column menu without a window: the entries enabled and checked, the name check, the
// SQL of the computed columns and the commands, answered by a scripted text entry and prompter.
#include "platform/prompter.h"
#include "tavelon/test/log_capture.h"
#include "tests/ui/core/memory_catalogue.h"
#include "ui/core/database.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/table_definition.h"
#include "ui/core/wx_utf8.h"
#include "ui/grids/db_grid_menu.h"
#include "ui/grids/sql_producer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace tavelon::ui;
using tavelon::platform::Answer;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
using tavelon::test::LogCapture;

namespace {

// Lives at namespace scope because the fixture gives its address to the producer, and it has to
// outlast every fixture object.
const SqlUnifier kPostgres("PostgreSQL Unicode");

// Answers each question with the next scripted text; nullopt, or no answer left, cancels.
class ScriptedEntry : public TextEntry {
public:
    // One question as it was put; initial is the text the field held before an answer replaced it.
    struct Asked {
        std::string message;
        std::string caption;
        std::string initial;
    };

    bool ask(const wxString& message, const wxString& caption, wxString& value) override {
        // Recorded before an answer is looked up, so cancelled questions count in asked as well.
        asked.push_back({toUtf8(message), toUtf8(caption), toUtf8(value)});
        // Running out of answers has to cancel: a command that asks again after a bad answer would
        // otherwise never end.
        if (answers.empty())
            return false;
        // Copied, not referenced, since pop_front destroys the front element.
        const std::optional<std::string> answer = answers.front();
        answers.pop_front();
        // A scripted nullopt cancels and leaves value as it was, whereas an empty string is a real
        // answer, given with OK.
        if (!answer)
            return false;
        value = fromUtf8(*answer);
        return true;
    }

    std::deque<std::optional<std::string>> answers;
    std::vector<Asked> asked;
};

// Counts the producer's updates, so a test can tell a command that changed something from one that
// gave up.
struct UpdateCounter {
    void hit() { ++count; }
    int count = 0;
};

// A producer whose updates run no query, with the grid's columns following each update.
class DbGridColumnMenu : public ::testing::Test {
protected:
    DbGridColumnMenu() {
        table.columns().reserve(8);
        // Room reserved ahead keeps the stored units where they are while up to 32 are added, so a
        // reference returned by add() outlives later calls of it. Clearing the units ends those
        // references all the same.
        producer.units().reserve(32);
        producer.setTableDef(&table);
        producer.setSqlUnifier(&kPostgres);
        producer.disableUpdating();
        // The column keys are rebuilt on each update, as a grid would do after a query. Tests can
        // therefore read columnKeys() right after run(), without calling select() again.
        producer.beforeUpdate.connect(&commands, &DbGridCommands::rebuildColumnKeys);
        producer.beforeUpdate.connect(&updates, &UpdateCounter::hit);
        commands.setProducer(&producer);
    }

    // Appends a copy and returns the stored unit, not the local one, so a caller can go on setting
    // it, as in add(...).setMasked(true). Length 0 means that no maximum length is given.
    SqlUnitDef& add(const char* name, const char* sql, FieldType type, int length = 0) {
        SqlUnitDef unit(database);
        unit.setDisplayName(fromUtf8(name));
        unit.setSql(sql);
        unit.setType(type);
        unit.stringRestrictions().setMaxLength(length);
        return producer.units().emplace_back(unit);
    }
    // Shows the units as the grid would and selects these columns; the last is the clicked one.
    void select(const std::vector<int>& columns) {
        // Units added by a test cause no update, so the keys are brought up to date here before
        // column positions are chosen by them.
        commands.rebuildColumnKeys();
        commands.setSelectedColumns(columns);
        // -1 says that no column was clicked.
        commands.setClickedColumn(columns.empty() ? -1 : columns.back());
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const SqlUnitDef& unit : producer.units())
            out.push_back(toUtf8(unit.displayName()));
        return out;
    }
    // Commands that create a column append it, so the newest one is found here. There must be at
    // least one unit.
    const SqlUnitDef& last() const { return producer.units().back(); }

    // The order of these members matters: table is built from database, commands from entry, and
    // scopedPrompter from prompter. Each must be declared after what it uses, which also means
    // that it is destroyed before it.
    Database database{"TAVELON"};
    TableDefinition table{database, "Historia"};
    SqlProducer producer;
    ScriptedEntry entry;
    DbGridCommands commands{entry};
    UpdateCounter updates;
    RecordingPrompter prompter;
    // Puts the recording prompter in place for the life of the fixture, so the yes/no questions of
    // the commands get scripted answers and open no dialog.
    ScopedPrompter scopedPrompter{prompter};
    LogCapture log;
};

// The default SQL "x" is for tests that look at the type or the mask and not at the expression.
SqlUnitDef unitOf(Database& database, FieldType type, bool masked = false, const char* sql = "x") {
    SqlUnitDef unit(database);
    unit.setType(type);
    unit.setMasked(masked);
    unit.setSql(sql);
    return unit;
}

TEST_F(DbGridColumnMenu, EntriesFollowTheSelectedUnits) {
    // The selections below hold pointers to these units, so they have to stay alive until the loop
    // is done.
    const SqlUnitDef amount = unitOf(database, ftCurrency);
    const SqlUnitDef count = unitOf(database, ftInteger);
    const SqlUnitDef text = unitOf(database, ftString);
    const SqlUnitDef masked = unitOf(database, ftString, true);
    const SqlUnitDef sum = unitOf(database, ftCurrency, false, "SUM(\"Kwota\")");
    SqlUnitDef descending = unitOf(database, ftCurrency);
    descending.setSortType(sortDescending);

    struct Case {
        const char* what;
        std::vector<SelectedUnit> selected;
        // 3 allows both adding and deleting columns, 0 allows neither.
        unsigned funcs;
        const char* title;
        // The rules the rows spell out: sort and oneColumn need exactly one column; link needs two
        // or more without an aggregate among them; numericLinks fails as soon as a text is
        // selected, and holds for an empty selection; mask needs a column that is shown, show
        // needs one that is masked; remove needs both a selection and the permission in funcs.
        bool sort, aggregate, oneColumn, link, numericLinks, mask, show, addColumn, remove;
    } cases[] = {
        {"one number",
         {{"Kwota", &amount}},
         3,
         "Kwota",
         true,
         true,
         true,
         false,
         true,
         true,
         false,
         true,
         true},
        {"two numbers",
         {{"Kwota", &amount}, {"Ilość", &count}},
         3,
         "Selected Columns Number: 2",
         false,
         false,
         false,
         true,
         true,
         true,
         false,
         true,
         true},
        {"a text among three",
         {{"Kwota", &amount}, {"Nazwa", &text}, {"Ilość", &count}},
         3,
         "Selected Columns Number: 3",
         false,
         false,
         false,
         true,
         false,
         true,
         false,
         true,
         true},
        {"an aggregate among two",
         {{"Kwota", &amount}, {"SUM", &sum}},
         3,
         "Selected Columns Number: 2",
         false,
         false,
         false,
         false,
         true,
         true,
         false,
         true,
         true},
        {"one aggregate",
         {{"SUM", &sum}},
         3,
         "SUM",
         true,
         false,
         true,
         false,
         true,
         true,
         false,
         true,
         true},
        {"masked and shown",
         {{"Nazwa", &text}, {"Ukryta", &masked}},
         3,
         "Selected Columns Number: 2",
         false,
         false,
         false,
         true,
         false,
         true,
         true,
         true,
         true},
        {"only masked",
         {{"Ukryta", &masked}},
         3,
         "Ukryta",
         true,
         false,
         true,
         false,
         false,
         false,
         true,
         true,
         true},
        {"no adding, no deleting",
         {{"Kwota", &amount}},
         0,
         "Kwota",
         true,
         true,
         true,
         false,
         true,
         true,
         false,
         false,
         false},
        {"nothing selected",
         {},
         3,
         "Selected Columns Number: 0",
         false,
         false,
         false,
         false,
         true,
         false,
         false,
         true,
         false},
    };
    for (const Case& c : cases) {
        const DbGridMenuState s = dbGridMenuState(c.selected, c.funcs, false, false);
        EXPECT_EQ(toUtf8(s.title), c.title) << c.what;
        EXPECT_EQ(s.sort, c.sort) << c.what;
        // None of the units in the table has a sort order, so a single column ticks the "none"
        // entry. With sorting unavailable nothing is ticked, which is 0.
        EXPECT_EQ(s.sortChecked, c.sort ? idSortNone : 0) << c.what;
        EXPECT_EQ(s.aggregate, c.aggregate) << c.what;
        EXPECT_EQ(s.oneColumn, c.oneColumn) << c.what;
        EXPECT_EQ(s.link, c.link) << c.what;
        EXPECT_EQ(s.numericLinks, c.numericLinks) << c.what;
        EXPECT_EQ(s.maskSelected, c.mask) << c.what;
        EXPECT_EQ(s.showSelected, c.show) << c.what;
        EXPECT_EQ(s.addColumn, c.addColumn) << c.what;
        EXPECT_EQ(s.deleteSelected, c.remove) << c.what;
    }

    // The cases above leave both flags off and the column unsorted; this one turns all three round
    // to show that the check marks follow them.
    const DbGridMenuState sorted = dbGridMenuState({{"Kwota", &descending}}, 3, true, true);
    EXPECT_EQ(sorted.sortChecked, idSortDescending);
    EXPECT_TRUE(sorted.totalsChecked);
    EXPECT_TRUE(sorted.showMaskedChecked);
}

TEST_F(DbGridColumnMenu, TableColumnEntriesKeepTheirPositionPastHiddenColumns) {
    for (const char* name : {"Numer", "Klucz", "Nazwa"}) {
        TableColumnDef column(database);
        column.setDisplayName(name);
        table.columns().push_back(column);
    }
    // Hides the middle column, so that a count of visible columns and a position in the table give
    // different results for the last one.
    table.columns()[1].setHiddenForUser(true);
    const std::vector<TableColumnEntry> entries = fromDatabaseEntries(&table);
    ASSERT_EQ(entries.size(), 2u);
    // An identifier is 129 plus the column's position in the table, hidden columns included: Numer
    // at 0 gives 129, Klucz at 1 would be 130, and Nazwa at 2 gives 131. That is how run(131)
    // below finds its column without knowing which ones are hidden.
    EXPECT_EQ(entries[0].id, 129);
    EXPECT_EQ(entries[1].id, 131);
    EXPECT_EQ(toUtf8(entries[1].caption), "Nazwa");
    // Without a table there are no entries, and the call is still allowed.
    EXPECT_TRUE(fromDatabaseEntries(nullptr).empty());

    // The entry adds the table column under the name given.
    producer.units().clear();
    entry.answers = {"Nazwa środka"};
    commands.run(131);
    ASSERT_EQ(names(), std::vector<std::string>{"Nazwa środka"});
    // The name typed changes the display name alone; the native name still ties the unit to its
    // table column.
    EXPECT_EQ(toUtf8(last().nativeName()), "Nazwa");
    EXPECT_EQ(entry.asked.at(0).initial, "Nazwa");
    EXPECT_EQ(updates.count, 1);
}

TEST_F(DbGridColumnMenu, NamesMustHaveTheFormAndBeNewAmongEveryUnit) {
    // While this object lives, "Amount" is shown to the user as "Kwota". That makes one unit
    // occupy two names, the stored one and the translated one.
    const tavelon::test::MemoryTranslations catalogue({{"Amount", "Kwota"}});
    ASSERT_TRUE(catalogue.loaded());
    add("Amount", "a", ftCurrency);
    // A masked column is out of sight but keeps its name taken.
    add("Ukryta", "u", ftString).setMasked(true);
    // The longest name allowed; one more letter in the cases below tips it over the limit.
    const std::string thirty(30, 'k');
    struct Case {
        std::string name;
        const char* problem;
    } cases[] = {
        {"", "Column name must not be empty!"},
        {"1 kolumna", "The first character of the table name must be a letter!"},
        {"Żaba", ""},
        {thirty, ""},
        {thirty + "k", "Length of the column name must not exceed 30 characters"},
        {"Ukryta", "Column with this name already exists!"},
        {"Amount", "Column with this name already exists!"},
        // The name as the user sees it, translated, is taken as well.
        {"Kwota", "Column with this name already exists!"},
        {"kwota", ""},
    };
    // An empty problem text means that the name is accepted. "kwota" passes beside "Kwota" because
    // the comparison minds the case, and "Żaba" passes because its first character counts as a
    // letter though it is not ASCII.
    for (const Case& c : cases)
        EXPECT_EQ(toUtf8(columnNameProblem(fromUtf8(c.name), producer.units())), c.problem)
            << c.name;
}

TEST(DbGridExpressions, TheExamplesOfLinkedColumns) {
    Database database{"TAVELON"};
    SqlUnitDef a = unitOf(database, ftCurrency, false, "a");
    SqlUnitDef b = unitOf(database, ftFloat, false, "b");
    // Each source is put in parentheses, so an operator inside one cannot bind to its neighbour. A
    // currency times a float takes the wider type, ftFloat.
    const LinkedExpression product = linkExpression({&a, &b}, "*", kPostgres);
    EXPECT_EQ(toUtf8(product.sql), "(a) * (b)");
    EXPECT_EQ(product.type, ftFloat);

    SqlUnitDef t = unitOf(database, ftString, false, "t");
    t.stringRestrictions().setMaxLength(40);
    t.setConst(true);
    SqlUnitDef d = unitOf(database, ftDate, false, "d");
    const LinkedExpression joined = linkExpression({&t, &d}, "||", kPostgres);
    EXPECT_EQ(toUtf8(joined.sql), "(t) || CAST((d) AS VARCHAR(10))");
    EXPECT_EQ(joined.type, ftString);
    // The lengths add up: 40 for the text and 10 for the date cast to VARCHAR(10). The result is
    // not constant, since only one of its two sources is.
    EXPECT_EQ(joined.maxLength, 50);
    EXPECT_FALSE(joined.isConst);
    // The other dialect's concatenation.
    EXPECT_EQ(toUtf8(linkExpression({&t, &d}, "||", SqlUnifier("SQL Server")).sql),
              "(t) + CAST((d) AS VARCHAR(10))");

    // A number as text: its decimals, the longer bound's digits and the separator.
    SqlUnitDef n = unitOf(database, ftCurrency, false, "n");
    n.setNumberRestrictions(NumberRestrictions(-999.5f, 99999.0f, 2));
    // Traced: 2 decimals, 5 characters for "99999" against 4 for "-999", and 1 for the separator
    // make 8. The minus sign counts as a character of its bound.
    EXPECT_EQ(linkedTextLength(n), 8);
    EXPECT_EQ(toUtf8(aggregateExpression("SUM", n)), "SUM(n)");
}

// The bounds' whole parts as decimal text, however large: a column without Min or Max has the
// float's extremes, 39 digits each.
TEST(DbGridExpressions, ANumberAsTextCountsEveryDigitOfItsBounds) {
    Database database{"TAVELON"};
    struct Case {
        float min, max;
        int precision;
        // Written as decimals + longer whole part + separator. -FLT_MAX takes 40 characters, 39
        // digits and the sign. The separator is counted even at precision 0, so {0, FLT_MAX, 0}
        // gives 39 + 1.
        int length;
    } cases[] = {
        {-FLT_MAX, FLT_MAX, 2, 2 + 40 + 1}, {0.0f, FLT_MAX, 0, 39 + 1},
        {-FLT_MAX, 0.0f, 4, 4 + 40 + 1},    {-1e20f, 1e19f, 0, 22 + 1}, // "-100000002004087734272"
        {-0.75f, 0.5f, 1, 1 + 1 + 1}, // cut toward zero: "0", never "-0"
        {-999.5f, 99999.0f, 2, 8},
    };
    for (const Case& c : cases) {
        SqlUnitDef unit = unitOf(database, ftFloat, false, "n");
        unit.setNumberRestrictions(NumberRestrictions(c.min, c.max, c.precision));
        EXPECT_EQ(linkedTextLength(unit), c.length) << c.min << " " << c.max;
    }
}

TEST(DbGridExpressions, SubstringLimitsAndConstantTexts) {
    Database database{"TAVELON"};
    struct Case {
        FieldType type;
        int length;
        int limit;
    } cases[] = {
        {ftString, 0, 21},
        {ftString, 40, 40},
        {ftFileName, 12, 12},
        {ftInteger, 40, 21},
    };
    for (const Case& c : cases) {
        SqlUnitDef unit = unitOf(database, c.type);
        // A maximum length is used for text types only. The integer with 40 set still gets 21, the
        // same limit as a text without a length.
        unit.stringRestrictions().setMaxLength(c.length);
        EXPECT_EQ(substringLimit(unit), c.limit) << c.type << " " << c.length;
    }
    // The apostrophe is doubled inside the literal. For SQL Server the literal is the whole
    // expression, while for PostgreSQL it begins at offset 5 of a longer one.
    EXPECT_EQ(toUtf8(constantTextExpression("it's", SqlUnifier("SQL Server"))), "'it''s'");
    EXPECT_EQ(toUtf8(constantTextExpression("it's", kPostgres)).find("'it''s'"), 5u);
}

TEST_F(DbGridColumnMenu, RenamingToTheOwnNameIsRefusedAndAskedAgain) {
    add("Kwota", "\"kwota\"", ftCurrency);
    add("Nazwa", "\"nazwa\"", ftString, 40);
    select({0});
    // The column's own name is refused just like another column's, each time with an error and a
    // new question; the nullopt then cancels. That makes three questions, two errors and no
    // update.
    entry.answers = {"Kwota", "Nazwa", std::nullopt};
    commands.run(idRename);
    EXPECT_EQ(names(), (std::vector<std::string>{"Kwota", "Nazwa"}));
    EXPECT_EQ(updates.count, 0);
    EXPECT_EQ(entry.asked.size(), 3u);
    // Every question starts again from the name the column had.
    for (const ScriptedEntry::Asked& asked : entry.asked) {
        EXPECT_EQ(asked.initial, "Kwota");
        EXPECT_EQ(asked.message, "Change Columns Name");
    }
    EXPECT_EQ(log.records().size(), 2u);
    EXPECT_TRUE(log.contains(wxLOG_Error, "Column with this name already exists!"));

    // The cancelled run left the selection in place, so the command can be repeated without
    // selecting again.
    entry.answers = {"Wartość"};
    commands.run(idRename);
    EXPECT_EQ(names(), (std::vector<std::string>{"Wartość", "Nazwa"}));
    EXPECT_EQ(updates.count, 1);
}

TEST_F(DbGridColumnMenu, AggregateAsksWhetherToDeleteItsSource) {
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        // Both rounds share one fixture, so the units, the recorded prompts and the recorded
        // questions are reset before each of them.
        producer.units().clear();
        add("Kwota", "\"kwota\"", ftCurrency);
        add("Nazwa", "\"nazwa\"", ftString, 40);
        select({0});
        prompter.clear();
        prompter.script({answer});
        entry.asked.clear();
        entry.answers = {""};
        // An empty answer gives up: nothing is added or asked.
        commands.run(idSum);
        EXPECT_EQ(producer.units().size(), 2u);
        EXPECT_TRUE(prompter.calls().empty());

        // The scripted Yes or No is still unused here, because the run above stopped at the empty
        // name, before the prompter was reached.
        entry.answers = {"Suma kwot"};
        commands.run(idSum);
        EXPECT_EQ(entry.asked.back().initial, "SUM: Kwota");
        EXPECT_EQ(entry.asked.back().message, "Agregate Column - operator SUM");
        ASSERT_EQ(prompter.calls().size(), 1u);
        EXPECT_EQ(prompter.calls()[0].text, "Delete source column?");
        EXPECT_EQ(prompter.calls()[0].buttons,
                  unsigned{tavelon::platform::ButtonYes | tavelon::platform::ButtonNo});
        // Yes removes the source and No keeps it; in both cases the new column comes last.
        const std::vector<std::string> expected =
            answer == Answer::Yes ? std::vector<std::string>{"Nazwa", "Suma kwot"}
                                  : std::vector<std::string>{"Kwota", "Nazwa", "Suma kwot"};
        EXPECT_EQ(names(), expected);
        EXPECT_EQ(toUtf8(last().sql()), "SUM(\"kwota\")");
        EXPECT_EQ(last().type(), ftCurrency);
        // A computed column does not count as native, even though its type is taken over from the
        // source.
        EXPECT_FALSE(last().native());
    }
}

TEST_F(DbGridColumnMenu, SubstringRangesComeFromTheSourceLength) {
    // Length 0 gives the fallback limit of 21, from which the ranges in the questions below are
    // worked out.
    add("Nazwa", "\"nazwa\"", ftString, 0);
    select({0});
    // Not a number is asked again; a length beyond the range ends the command.
    entry.answers = {"pięć", "5", "18"};
    commands.run(idSubstring);
    EXPECT_EQ(producer.units().size(), 1u);
    ASSERT_EQ(entry.asked.size(), 3u);
    EXPECT_EQ(entry.asked[0].message, "Start index (1-21):");
    EXPECT_EQ(entry.asked[0].initial, "1");
    EXPECT_EQ(entry.asked[2].message, "Substring length (1-17):");
    EXPECT_TRUE(log.contains(wxLOG_Error, "You must enter correct numeric expression."));
    EXPECT_TRUE(log.contains(wxLOG_Error, "Length must be in the given range."));

    // One past the limit of 21: the command ends at the first question and never asks for a
    // length.
    entry.answers = {"22"};
    commands.run(idSubstring);
    EXPECT_TRUE(log.contains(wxLOG_Error, "Start index must be in the given range."));
    EXPECT_EQ(updates.count, 0);

    prompter.script({Answer::No});
    entry.asked.clear();
    // The largest length allowed from start 5; it becomes the maximum length of the new column.
    entry.answers = {"5", "17", "Fragment"};
    commands.run(idSubstring);
    ASSERT_EQ(producer.units().size(), 2u);
    EXPECT_EQ(entry.asked.back().initial, "SUBSTR: Nazwa");
    EXPECT_EQ(toUtf8(last().sql()), toUtf8(kPostgres.subString("\"nazwa\"", 5, 17)));
    EXPECT_EQ(last().type(), ftString);
    EXPECT_EQ(last().stringRestrictions().maxLength(), 17);
    EXPECT_EQ(updates.count, 1);
}

TEST_F(DbGridColumnMenu, LinkedColumnsJoinTheSelectionInGridOrder) {
    add("Nazwa", "\"nazwa\"", ftString, 40);
    add("Kwota", "\"kwota\"", ftCurrency).setNumberRestrictions(NumberRestrictions(0, 999, 2));
    add("Data", "\"data\"", ftDate);
    // Selected from right to left, yet the SQL below starts with "nazwa": the order comes from the
    // columns' places in the grid and not from the order of selection.
    select({2, 0});
    prompter.script({Answer::Yes});
    entry.answers = {"Opis"};
    commands.run(idLinkStrings);
    EXPECT_EQ(entry.asked.at(0).message, "Merge columns with operator ||");
    // Yes removes both sources, Nazwa and Data. Kwota was not selected and stays, ahead of the new
    // column.
    EXPECT_EQ(names(), std::vector<std::string>({"Kwota", "Opis"}));
    EXPECT_EQ(toUtf8(last().sql()), "(\"nazwa\") || CAST((\"data\") AS VARCHAR(10))");
    EXPECT_EQ(last().stringRestrictions().maxLength(), 50);
    EXPECT_EQ(prompter.calls().at(0).text, "Delete source columns?");
}

TEST_F(DbGridColumnMenu, ConstantTextIsAValueWhateverItHolds) {
    add("Nazwa", "\"nazwa\"", ftString, 40);
    select({0});
    const std::string text = "Żółw it's'); DROP TABLE";
    // The text is asked first and the column's name second.
    entry.answers = {text, "Stała"};
    commands.run(idConstString);
    ASSERT_EQ(producer.units().size(), 2u);
    EXPECT_EQ(last().type(), ftString);
    EXPECT_TRUE(last().isConst());
    // Both apostrophes of the text are doubled, so the literal runs on to its closing quote and
    // DROP TABLE stays part of the value. The literal is searched for, not compared whole, since
    // the dialect puts other SQL around it.
    EXPECT_NE(toUtf8(last().sql()).find("'Żółw it''s''); DROP TABLE'"), std::string::npos);
    // Characters as typed, not bytes.
    EXPECT_EQ(last().stringRestrictions().maxLength(), 23);
    EXPECT_EQ(updates.count, 1);

    // Giving no text ends the command before a name is asked.
    entry.asked.clear();
    entry.answers = {""};
    commands.run(idConstString);
    EXPECT_EQ(entry.asked.size(), 1u);
    EXPECT_EQ(producer.units().size(), 2u);
}

TEST_F(DbGridColumnMenu, ColumnSetCommands) {
    add("A", "a", ftInteger);
    add("B", "b", ftInteger);
    add("C", "c", ftInteger);
    // Positions 0 and 2 are A and C, so masking them leaves B as the one column shown.
    select({0, 2});
    commands.run(idMaskSelected);
    EXPECT_TRUE(producer.units()[0].masked());
    EXPECT_TRUE(producer.units()[2].masked());
    EXPECT_EQ(commands.columnKeys(), std::vector<wxString>{"B"});

    // Show masked toggles its check mark at every use; the masked columns come back.
    commands.run(idShowMasked);
    EXPECT_TRUE(commands.menuState().showMaskedChecked);
    EXPECT_EQ(commands.columnKeys().size(), 3u);
    // All three columns are shown at this point, so 0 and 1 mean A and B. B was never masked and
    // is unaffected, and C stays masked, which is why it disappears again when masked columns are
    // switched off.
    select({0, 1});
    commands.run(idShowSelected);
    EXPECT_FALSE(producer.units()[0].masked());
    commands.run(idShowMasked);
    EXPECT_FALSE(commands.menuState().showMaskedChecked);
    EXPECT_EQ(commands.columnKeys(), (std::vector<wxString>{"A", "B"}));

    select({1});
    commands.run(idSortDescending);
    EXPECT_EQ(producer.units()[1].sortType(), sortDescending);
    commands.run(idTotalsRow);
    EXPECT_TRUE(producer.totalsRowEnabled());
    select({0, 1});
    // Deletes A and B, the two shown columns. C is still masked and survives, because deleting
    // goes by the selection.
    commands.run(idDeleteSelected);
    EXPECT_EQ(names(), std::vector<std::string>{"C"});

    entry.answers = {"Ilość"};
    commands.run(idCountColumn);
    EXPECT_EQ(entry.asked.back().initial, "Count");
    EXPECT_EQ(toUtf8(last().sql()), "COUNT(*)");
    EXPECT_EQ(last().type(), ftInteger);
    // One update for each of the eight commands run: mask, show masked twice, show selected, sort,
    // totals, delete and count.
    EXPECT_EQ(updates.count, 8);
}

} // namespace
