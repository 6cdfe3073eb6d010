// The data grid's rules without a window: the row selection, the keys, where a label press
// lands, a dragged label's move over masked units, the cell texts and the label overlays.
#include <wx/arrstr.h>

#include "tests/ui/core/memory_catalogue.h"
#include "ui/core/database.h"
#include "ui/core/wx_utf8.h"
#include "ui/grids/db_grid.h"

#include <wx/defs.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace tavelon::ui;

namespace {

// One press on a row: add stands for Ctrl held, range for Shift held.
struct Click {
    int row;
    bool add;
    bool range;
};

// A range covers the rows from the current one to the clicked one, both included, and replaces the
// selection unless add is set. After 2 and Shift+3 the current row is 3, so Shift+7 gives 3 to 7
// and drops 2; with Ctrl as well, 2 stays.
TEST(DbGridRowSelection, ShiftRangesRunFromTheCurrentRowWhichMovesWithEverySelection) {
    struct Case {
        const char* what;
        std::vector<Click> clicks;
        std::set<int> rows;
        int current;
    } cases[] = {
        {"a plain click", {{2, false, false}}, {2}, 2},
        {"Shift+Down from row 2", {{2, false, false}, {3, false, true}}, {2, 3}, 3},
        {"then Shift+click on 7",
         {{2, false, false}, {3, false, true}, {7, false, true}},
         {3, 4, 5, 6, 7},
         7},
        {"then Ctrl+Shift+click on 7",
         {{2, false, false}, {3, false, true}, {7, true, true}},
         {2, 3, 4, 5, 6, 7},
         7},
        {"a Ctrl click on a selected row keeps it",
         {{1, false, false}, {4, true, false}, {1, true, false}},
         {1, 4},
         1},
        {"a plain click deselects the rest",
         {{1, false, false}, {4, true, false}, {6, false, false}},
         {6},
         6},
        {"a range upwards", {{5, false, false}, {2, false, true}}, {2, 3, 4, 5}, 2},
    };
    // Each case starts from a fresh selection, which is why the cases named "then" repeat the
    // clicks before them.
    for (const Case& c : cases) {
        GridRowSelection selection;
        selection.reset();
        for (const Click& click : c.clicks)
            selection.select(click.row, click.add, click.range);
        EXPECT_EQ(selection.rows(), c.rows) << c.what;
        EXPECT_EQ(selection.current(), c.current) << c.what;
    }
}

TEST(DbGridRowSelection, ReportsExactlyTheRowsWhoseColoursChange) {
    GridRowSelection selection;
    selection.reset();
    selection.select(2, false, false);
    // The selection is now rows 2 and 3 with 3 current, so the next range runs from 3 to 7.
    selection.select(3, false, true);
    const GridRowSelection::Change change = selection.select(7, false, true);
    // Row 2 is painted back; row 3 was selected already and keeps its colours.
    EXPECT_EQ(change.deselected, std::vector<int>{2});
    EXPECT_EQ(change.selected, (std::vector<int>{4, 5, 6, 7}));

    // A range before any row is current is the row alone.
    GridRowSelection fresh;
    fresh.reset();
    EXPECT_EQ(fresh.current(), -1);
    // The -1 means that no row is current. Taken as a row number it would start the range at the
    // top and select rows 0 to 3 as well.
    fresh.select(4, false, true);
    EXPECT_EQ(fresh.rows(), std::set<int>{4});
}

// A select of -1 means that no row is to be selected, which also covers a move that would lead
// nowhere: Down from row 4 of 5 would be row 5, past the end. Keypad Enter does not count as
// Return, and the paging and sideways keys give no action.
TEST(DbGridKeys, MoveWithinTheRowsAndActivateOnlyOnReturnWithRows) {
    struct Case {
        const char* what;
        int key;
        int current;
        int rows;
        int select;
        bool activate;
    } cases[] = {
        {"Return with rows", WXK_RETURN, 0, 3, -1, true},
        {"Return on an empty result", WXK_RETURN, -1, 0, -1, false},
        {"Home on an empty result", WXK_HOME, -1, 0, -1, false},
        {"End on an empty result", WXK_END, -1, 0, -1, false},
        {"Up on an empty result", WXK_UP, -1, 0, -1, false},
        {"Down on an empty result", WXK_DOWN, -1, 0, -1, false},
        {"Home on one row", WXK_HOME, 0, 1, -1, false},
        {"End on one row", WXK_END, 0, 1, -1, false},
        {"Up on one row", WXK_UP, 0, 1, -1, false},
        {"Down on one row", WXK_DOWN, 0, 1, -1, false},
        {"Home", WXK_HOME, 3, 5, 0, false},
        {"End", WXK_END, 1, 5, 4, false},
        {"Up", WXK_UP, 3, 5, 2, false},
        {"Down", WXK_DOWN, 3, 5, 4, false},
        {"Down on the last row", WXK_DOWN, 4, 5, -1, false},
        {"keypad Enter", WXK_NUMPAD_ENTER, 0, 5, -1, false},
        {"Page Up", WXK_PAGEUP, 3, 5, -1, false},
        {"Page Down", WXK_PAGEDOWN, 3, 5, -1, false},
        {"Left", WXK_LEFT, 3, 5, -1, false},
        {"Right", WXK_RIGHT, 3, 5, -1, false},
        {"Tab", WXK_TAB, 3, 5, -1, false},
    };
    for (const Case& c : cases) {
        const GridKeyAction action = gridKeyAction(c.key, c.current, c.rows);
        EXPECT_EQ(action.selectRow, c.select) << c.what;
        EXPECT_EQ(action.activate, c.activate) << c.what;
    }
}

// The borders lie at 0, 50 and 130. A column takes presses from 4 pixels after its left border up
// to 3 before its right one, so the first has 4 to 47 and the second 54 to 127. Scrolling is added
// to x first: at 20 scrolled, -16 is position 4 and belongs to the first column, while -17 is
// position 3 and belongs to none.
TEST(DbGridColumnAt, PressesNearABorderBelongToNoColumn) {
    const std::vector<int> widths = {50, 80};
    struct Case {
        int scrolled;
        int x;
        int column;
    } cases[] = {
        {0, 3, -1},
        {0, 4, 0},
        {0, 47, 0},
        {0, 48, -1},
        {0, 53, -1},
        {0, 54, 1},
        {0, 127, 1},
        {0, 128, -1},
        {0, 200, -1},
        {0, -5, -1},
        // Scrolled 20 pixels: the first column runs from -20 to 30.
        {20, -16, 0},
        {20, -17, -1},
        {20, 27, 0},
        {20, 28, -1},
        {20, 34, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(columnAt(widths, c.scrolled, c.x), c.column)
            << "scrolled " << c.scrolled << " x " << c.x;
    // With no columns there is nothing to hit, whatever the position.
    EXPECT_EQ(columnAt({}, 0, 10), -1);
}

// Units on a connection that is never opened.
class DbGridUnits : public ::testing::Test {
protected:
    std::vector<SqlUnitDef> units(const std::vector<std::pair<const char*, bool>>& names) {
        std::vector<SqlUnitDef> made;
        for (const auto& [name, masked] : names) {
            SqlUnitDef unit(database);
            unit.setDisplayName(name);
            unit.setMasked(masked);
            made.push_back(unit);
        }
        return made;
    }
    // Joins the one-letter names, so a whole order is compared as one word such as MBCA.
    static std::string order(const std::vector<SqlUnitDef>& units) {
        std::string names;
        for (const SqlUnitDef& unit : units)
            names += toUtf8(unit.displayName());
        return names;
    }

    Database database{"TAVELON"};
};

// The positions from and to count the columns shown, not the units in the list. With M masked, 0
// to 2 takes A past C, and the list A M B C becomes M B C A. A move onto itself, or from position
// 3 when three columns are shown, returns false and leaves the order alone.
TEST_F(DbGridUnits, ADraggedLabelMovesItsUnitAndMaskedUnitsKeepTheirNeighbours) {
    struct Case {
        bool showMasked;
        int from;
        int to;
        const char* order;
        bool moved;
    } cases[] = {
        // Shown: A B C; M stays just before B.
        {false, 0, 2, "MBCA", true},
        {false, 2, 0, "CAMB", true},
        {false, 1, 0, "BAMC", true},
        {false, 0, 1, "MBAC", true},
        {false, 1, 1, "AMBC", false},
        {false, 3, 0, "AMBC", false},
        // With masked units shown M is a column like the others.
        {true, 1, 3, "ABCM", true},
        {true, 0, 1, "MABC", true},
    };
    for (const Case& c : cases) {
        // The move works on the list in place, so each case needs a new one.
        auto list = units({{"A", false}, {"M", true}, {"B", false}, {"C", false}});
        EXPECT_EQ(moveShownUnit(list, c.showMasked, c.from, c.to), c.moved)
            << c.from << "->" << c.to;
        EXPECT_EQ(order(list), c.order) << c.from << "->" << c.to;
    }
}

TEST_F(DbGridUnits, ColumnKeysFollowTheUnitsShown) {
    const auto list = units({{"A", false}, {"M", true}, {"B", false}});
    EXPECT_EQ(gridColumnKeys(list, false), (std::vector<wxString>{"A", "B"}));
    EXPECT_EQ(gridColumnKeys(list, true), (std::vector<wxString>{"A", "M", "B"}));
    // The first argument is a width already set, and 0 means there is none. In that case the
    // second one is used up to the cap, whereas a set width of 230 is taken as it is.
    EXPECT_EQ(initialColumnWidth(0, 80), 80);
    EXPECT_EQ(initialColumnWidth(0, 140), kDefaultColumnWidthCap);
    EXPECT_EQ(initialColumnWidth(230, 80), 230);
}

// A null gives an empty cell even in a currency column, not 0,00. Numbers are grouped with a
// no-break space and have a decimal comma. The double nearest 2.675 lies slightly below it, so
// rounding the binary value would give 2,67 where 2,68 is expected.
TEST(DbGridCellText, NumbersDatesAndNulls) {
    const wxDateTime date(5, wxDateTime::Mar, 2024, 0, 0, 0);
    // This constructor takes hours, minutes and seconds and puts them on the current day, so only
    // the time part can be compared with a fixed text.
    const wxDateTime time(14, 5, 9);
    struct Case {
        const char* what;
        wxVariant value;
        FieldType type;
        bool number;
        int precision;
        const char* text;
    } cases[] = {
        {"null", wxVariant(), ftCurrency, true, 2, ""},
        {"null text", wxVariant(), ftString, false, 0, ""},
        {"3 with precision 2", wxVariant(3.0), ftCurrency, true, 2, "3,00"},
        {"grouped and rounded", wxVariant(1234567.891), ftFloat, true, 2, "1\u00a0234\u00a0567,89"},
        {"half away from zero", wxVariant(2.675), ftCurrency, true, 2, "2,68"},
        {"negative", wxVariant(-1234.5), ftCurrency, true, 2, "-1\u00a0234,50"},
        {"a whole number", wxVariant(1234567L), ftInteger, true, 0, "1\u00a0234\u00a0567"},
        {"a decimal text", wxVariant("12345678901234.56"), ftCurrency, true, 2,
         "12\u00a0345\u00a0678\u00a0901\u00a0234,56"},
        {"a date", wxVariant(date), ftDate, false, 0, "05.03.2024"},
        {"a time", wxVariant(time), ftTime, false, 0, "14:05:09"},
        {"a text", wxVariant("Biurko"), ftString, false, 0, "Biurko"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toUtf8(gridCellText(c.value, c.type, c.number, c.precision)), c.text) << c.what;
}

TEST(DbGridCellText, StoredTextsThatAreCatalogueEntriesShowTranslated) {
    // The catalogue has to be in place before the first cell text is asked for, and the assertion
    // after it keeps a failed load from looking like a missing translation.
    const tavelon::test::MemoryTranslations catalogue({{"Active", "Aktywny"}});
    ASSERT_TRUE(catalogue.loaded());
    EXPECT_EQ(toUtf8(gridCellText(wxVariant("Active"), ftString, false, 0)), "Aktywny");
    EXPECT_EQ(toUtf8(gridCellText(wxVariant(""), ftString, false, 0)), "");
    // A text without an entry of its own is shown as stored.
    EXPECT_EQ(toUtf8(gridCellText(wxVariant("Inactive"), ftString, false, 0)), "Inactive");
}

TEST(DbGridCellText, NumbersThatDoNotFitShowHashesNeverCutDigits) {
    // Six pixels a character.
    const auto measure = [](const wxString& text) { return static_cast<int>(text.length()) * 6; };
    // The text has 8 characters, the no-break space being one of them, so it measures 48 pixels
    // and fits a width of exactly 48. At 47 it gives way to three hashes, which need 18; at 17
    // even those do not fit and the cell stays empty.
    EXPECT_EQ(toUtf8(fittedNumberText(fromUtf8("1\u00a0234,50"), 48, measure)), "1\u00a0234,50");
    EXPECT_EQ(toUtf8(fittedNumberText(fromUtf8("1\u00a0234,50"), 47, measure)), "###");
    EXPECT_EQ(toUtf8(fittedNumberText(fromUtf8("1\u00a0234,50"), 17, measure)), "");
}

// The label ends at 180. The sort icon starts at 165 and ends at 177, 3 pixels before the edge,
// and the filter icon starts its own 10 pixels further left, at 155. A position of -1 means that
// the part is not drawn.
TEST(DbGridLabelOverlay, IconsStandAtTheRightEndWithTheFilterLeftOfTheSort) {
    // A label from 100, 80 wide; the sort icon is 12 wide, the filter icon 10.
    const LabelOverlay sortedFiltered =
        labelOverlay(100, 80, sortDescending, true, false, false, 12, 10);
    EXPECT_EQ(sortedFiltered.sortIconX, 165);
    EXPECT_TRUE(sortedFiltered.descending);
    EXPECT_EQ(sortedFiltered.filterIconX, 155);
    EXPECT_EQ(sortedFiltered.dropLineX, -1);

    // Without a sort icon the filter icon starts at 165, where the sort icon would have stood.
    const LabelOverlay filtered = labelOverlay(100, 80, sortNone, true, false, false, 12, 10);
    EXPECT_EQ(filtered.sortIconX, -1);
    EXPECT_EQ(filtered.filterIconX, 165);

    const LabelOverlay plain = labelOverlay(100, 80, sortAscending, false, true, true, 12, 10);
    EXPECT_EQ(plain.sortIconX, 165);
    EXPECT_FALSE(plain.descending);
    EXPECT_EQ(plain.filterIconX, -1);
    // Dragged rightwards the label lands after this one.
    EXPECT_EQ(plain.dropLineX, 178);
    // For a drag to the left the line stands 2 pixels inside the label's left edge, as it stands 2
    // inside the right edge for a drag to the right.
    EXPECT_EQ(labelOverlay(100, 80, sortNone, false, true, false, 12, 10).dropLineX, 102);
}

// The second argument only gives the direction: 3 against 2 is a move to the right and reveals 4,
// 3 against 4 is a move to the left and reveals 2. The result stays within the ten columns, so 9
// and 0 reveal themselves.
TEST(DbGridDrag, RevealsTheColumnBeyondTheOneHeldInTheMovesDirection) {
    EXPECT_EQ(dragRevealColumn(3, 2, 10), 4);
    EXPECT_EQ(dragRevealColumn(9, 8, 10), 9);
    EXPECT_EQ(dragRevealColumn(3, 4, 10), 2);
    EXPECT_EQ(dragRevealColumn(0, 1, 10), 0);
}

} // namespace
