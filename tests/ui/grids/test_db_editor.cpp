// The table editor's rules without its windows: the tools a mask and a table give, the history
// editor's mask, the lamps, which selected rows Edit and Delete may reach, and the texts of
// the grid window's details view.
#include "ui/core/database.h"
#include "ui/core/table_definition.h"
#include "ui/core/wx_utf8.h"
#include "ui/grids/db_editor.h"
#include "ui/grids/db_grid_details.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace tavelon::ui;

namespace {

// The same mask 0x3FF yields tools 1001 and 1002 only with a key, and 1005 only with a history
// table. Bit 0x080 asks for the view panel, while 0x100 and 0x200 become its functions 1 and 2. So
// 0x280 shows the panel with functions 2, 0x180 shows it with 1, and 0x300 gives 3 with no panel.
TEST(DbEditorPlan, ToolsFollowTheMaskTheKeyAndTheHistoryTable) {
    struct Case {
        const char* what;
        unsigned mask;
        bool key;
        bool history;
        std::vector<int> tools;
        bool toolBar;
        bool contextMenu;
        bool viewPanel;
        unsigned viewFunctions;
    } cases[] = {
        {"keyless, default mask",
         0x3FF,
         false,
         false,
         {1000, 1003, 1004, 1006},
         true,
         true,
         true,
         3},
        {"keyless with history",
         0x3FF,
         false,
         true,
         {1000, 1003, 1004, 1005, 1006},
         true,
         true,
         true,
         3},
        {"keyed with history",
         0x3FF,
         true,
         true,
         {1000, 1001, 1002, 1003, 1004, 1005, 1006},
         true,
         true,
         true,
         3},
        {"context menu alone", 0x001, true, false, {}, false, true, false, 0},
        {"context menu alone, history", 0x001, true, true, {1005}, true, true, false, 0},
        // The mask decides whether the bar shows, not the tools made.
        {"keyless, Delete alone", 0x004, false, false, {}, true, false, false, 0},
        {"deleting views only", 0x280, true, false, {}, false, false, true, 2},
        {"saving views only", 0x180, true, false, {}, false, false, true, 1},
        {"views without the panel", 0x300, true, false, {}, false, false, false, 3},
        {"export alone", 0x040, true, false, {1004}, true, false, false, 0},
    };
    // The rows share the same checks, so the trace is what tells which row failed. The tools are
    // compared as a vector, which makes their order part of the expectation.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DbEditorPlan plan = planDbEditor(c.mask, c.key, c.history);
        EXPECT_EQ(plan.tools, c.tools);
        EXPECT_EQ(plan.toolBarShown, c.toolBar);
        EXPECT_EQ(plan.contextMenu, c.contextMenu);
        EXPECT_EQ(plan.viewPanel, c.viewPanel);
        EXPECT_EQ(plan.viewPanelFunctions, c.viewFunctions);
    }
}

TEST(DbEditorPlan, StandardToolsCarryTheirTextsAndPictures) {
    const DbEditorTool* exportTool = dbEditorTool(idExportTool);
    // The test has to stop here on null, since the next lines read through the pointer.
    ASSERT_NE(exportTool, nullptr);
    EXPECT_STREQ(exportTool->label, "E&xport / Import");
    EXPECT_STREQ(exportTool->bitmap, "export_32.png");
    EXPECT_STREQ(exportTool->tooltip, "Data export / import");
    // An id that belongs to no standard tool is answered with null, not with some default tool.
    EXPECT_EQ(dbEditorTool(idRefreshButton), nullptr);
    std::vector<int> ids;
    for (const DbEditorTool& tool : dbEditorTools())
        ids.push_back(tool.id);
    EXPECT_EQ(ids, (std::vector<int>{1000, 1001, 1002, 1003, 1004, 1005, 1006}));
}

// The result is the opener's mask with bits taken away. Bits 0x00E go in every case; a missing
// Filters and Print take 0x030, a missing Export / Import takes 0x040, and a hidden panel without
// view functions takes 0x380. With everything offered 0x3FF becomes 0x3F1, and 0x00F becomes
// 0x001.
TEST(DbEditorHistory, TheHistoryIsNeverEditedAndOffersNoMoreThanItsOpener) {
    const DbEditorOffer everything{true, true, true, true, 3};
    struct Case {
        const char* what;
        unsigned mask;
        DbEditorOffer offer;
        unsigned expected;
    } cases[] = {
        {"all offered", 0x3FF, everything, 0x3F1},
        {"no Filters, no Print", 0x3FF, {false, false, true, true, 3}, 0x3C1},
        {"Export / Import missing or disabled", 0x3FF, {true, true, false, true, 3}, 0x3B1},
        {"panel hidden, no view functions", 0x3FF, {true, true, true, false, 0}, 0x071},
        {"saving only", 0x3FF, {true, true, true, true, 1}, 0x1F1},
        // Restrictions accumulate: a bit already cleared never comes back.
        {"an earlier restriction", 0x001, everything, 0x001},
        {"context menu kept, editing dropped", 0x00F, everything, 0x001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(historyFunctions(c.mask, c.offer), c.expected);
    }
}

// State 2 lights both lamps, because the run that waits does so while another is still going.
// Yellow has no column in the table, as the same answer is expected for each state.
TEST(DbEditorLamps, GreenWhileRunningRedWhileARunWaitsYellowNever) {
    struct Case {
        unsigned state;
        bool green;
        bool red;
    } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const LampStates lamps = lampStates(c.state);
        EXPECT_EQ(lamps.green, c.green);
        EXPECT_EQ(lamps.red, c.red);
        EXPECT_FALSE(lamps.yellow);
    }
}

// A table keyed by "ID" and "Rok", with a name and an amount, on a connection never opened.
class DbEditorRows : public ::testing::Test {
protected:
    // The order of the names matters to the tests below, which reach the units by position: 0 is
    // ID and 1 is Rok, the two key columns. The units are made from the columns the table holds,
    // not from the local vector that ends with this constructor.
    DbEditorRows() {
        std::vector<TableColumnDef> columns;
        for (const char* name : {"ID", "Rok", "Nazwa", "Kwota"}) {
            TableColumnDef column(database);
            column.setDisplayName(name);
            column.setType(std::string(name) == "Nazwa" ? ftString : ftInteger);
            column.setKey(std::string(name) == "ID" || std::string(name) == "Rok");
            columns.push_back(column);
        }
        table.setColumns(columns);
        for (const TableColumnDef& column : table.columns())
            units.emplace_back(column);
    }

    // An unknown name is recorded as a failure, and the first unit is returned only because a
    // reference must refer to something; the test goes on.
    SqlUnitDef& unit(const char* name) {
        for (SqlUnitDef& u : units)
            if (u.displayName() == name)
                return u;
        ADD_FAILURE() << name;
        return units.front();
    }

    // Declared first because the table is constructed with it, and so destroyed last, after the
    // table and the units.
    Database database{"TAVELON"};
    TableDefinition table{database, "Srodki"};
    std::vector<SqlUnitDef> units;
};

// The changes add up: Rok is still masked when Nazwa becomes an expression. Rows count as the
// table's own as long as both ID and Rok come through as they are, since together they identify a
// record.
TEST_F(DbEditorRows, RowsAreTheTablesWhileEveryKeyColumnIsCarriedUnchangedAndNothingGroups) {
    EXPECT_TRUE(unitsYieldTableRows(units, table));

    // A masked unit is still in the statement.
    unit("Rok").setMasked(true);
    EXPECT_TRUE(unitsYieldTableRows(units, table));
    // Columns that are no keys may be anything.
    unit("Nazwa").setSql("LOWER(\"Nazwa\")");
    EXPECT_TRUE(unitsYieldTableRows(units, table));
}

TEST_F(DbEditorRows, AGroupingOrAMissingOrChangedKeyColumnMakesThemNoRowsOfTheTable) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture the fixture; the cases that
        // build a new unit get the database as an argument instead.
        void (*change)(std::vector<SqlUnitDef>&, Database&);
    } cases[] = {
        {"a key unit renamed",
         [](std::vector<SqlUnitDef>& u, Database&) { u[1].setDisplayName("Rok obrotowy"); }},
        {"a key unit deleted", [](std::vector<SqlUnitDef>& u, Database&) { u.erase(u.begin()); }},
        {"a computed unit under the key's name",
         [](std::vector<SqlUnitDef>& u, Database&) { u[0].setSql("\"ID\" + 1"); }},
        {"a sum column",
         [](std::vector<SqlUnitDef>& u, Database& database) {
             // Both key units are still present and unchanged here. The aggregate alone is enough,
             // because a row of the result may then stand for several records.
             SqlUnitDef sum(database);
             sum.setDisplayName("Razem");
             sum.setSql("SUM(\"Kwota\")");
             u.push_back(sum);
         }},
        {"a count column",
         [](std::vector<SqlUnitDef>& u, Database& database) {
             SqlUnitDef count(database);
             count.setDisplayName("Ile");
             count.setSql("COUNT(*)");
             u.push_back(count);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case works on its own copy, so a unit erased or renamed by one does not affect the
        // next.
        std::vector<SqlUnitDef> changed = units;
        c.change(changed, database);
        EXPECT_FALSE(unitsYieldTableRows(changed, table));
    }
}

// The row count includes the totals row, which is the last one. With 5 rows and totals the records
// are 0 to 3, so selecting 3 and 4 leaves 3. An empty result with totals has 1 row, and its row 0
// is no record. Negative indexes and those at or past the count are dropped.
TEST(DbEditorRecordRows, TheTotalsRowAndRowsOutsideTheResultAreNeverTargets) {
    struct Case {
        const char* what;
        std::set<int> selected;
        int rows;
        bool totals;
        std::set<int> expected;
    } cases[] = {
        {"plain rows", {0, 2, 4}, 5, false, {0, 2, 4}},
        {"the totals row alone", {4}, 5, true, {}},
        {"a record and the totals row", {3, 4}, 5, true, {3}},
        {"rows beyond the result", {1, 7, -1}, 3, false, {1}},
        {"an empty result with totals", {0}, 1, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(recordRows(c.selected, c.rows, c.totals), c.expected);
    }
}

// The number flag decides the form: as a number "1234.50" loses its trailing zero and gets a
// decimal comma, while "1.50" marked as text stays as it is. A zero left with a minus sign loses
// it, and text that does not parse is shown unchanged. The value with 16 digits must come out
// whole, though a double guarantees only 15.
TEST(DbGridDetails, NumbersShowInTheirPlainPolishFormEverythingElseAsInTheGrid) {
    const wxDateTime date(5, wxDateTime::Mar, 2024);
    struct Case {
        const char* what;
        wxVariant value;
        FieldType type;
        bool number;
        const char* text;
    } cases[] = {
        {"a whole double", wxVariant(3.0), ftFloat, true, "3"},
        {"a double with a fraction", wxVariant(1234.5), ftFloat, true, "1234,5"},
        {"a long", wxVariant(42L), ftInteger, true, "42"},
        {"an exact decimal", wxVariant("1234.50"), ftCurrency, true, "1234,5"},
        {"an exact whole decimal", wxVariant("3.00"), ftCurrency, true, "3"},
        {"a negative fraction", wxVariant("-0.50"), ftCurrency, true, "-0,5"},
        {"a negative zero", wxVariant("-0.00"), ftCurrency, true, "0"},
        {"every digit kept", wxVariant("12345678901234.99"), ftCurrency, true, "12345678901234,99"},
        {"no number at all", wxVariant("n/d"), ftCurrency, true, "n/d"},
        {"null", wxVariant(), ftCurrency, true, ""},
        {"a text", wxVariant("1.50"), ftString, false, "1.50"},
        {"a date", wxVariant(date), ftDate, false, "05.03.2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(toUtf8(detailsValueText(c.value, c.type, c.number)), c.text);
    }
}

// Rows count from 0, so row 2 of 3 is the last and has no next. An empty result has -1 as its
// current row; the step after it would be row 0, which does not exist, so both buttons are off.
TEST(DbGridDetails, RecordButtonsLeadOnlyToRowsThatExist) {
    struct Case {
        int current;
        int rows;
        bool previous;
        bool next;
    } cases[] = {
        {0, 3, false, true},  {1, 3, true, true},    {2, 3, true, false},
        {0, 1, false, false}, {-1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " of " + std::to_string(c.rows));
        const DetailsSteps steps = detailsSteps(c.current, c.rows);
        EXPECT_EQ(steps.previous, c.previous);
        EXPECT_EQ(steps.next, c.next);
    }
}

} // namespace
