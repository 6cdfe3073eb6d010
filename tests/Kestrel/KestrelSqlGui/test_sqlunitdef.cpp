// Query columns: their defaults, copying, filter settings and the two aggregate tests.

#include "Kestrel/KestrelBase/texception.h"
#include "Kestrel/KestrelSqlGui/sqlunitdef.h"
#include "units.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::test;

namespace {

// Checks how a query column is filled and how it reports on its SQL expression. Units are added to
// local collections, changed directly or through the shared helpers, and then read back. The copy
// tests put settings on the target first, call Assign or setFilterSettings, and compare what was
// replaced with what stayed, so that order matters. The last test feeds a table of expressions to
// the two aggregate checks. linesOf turns a string list into a vector, so contents and order can
// be compared in one expectation.
std::vector<std::string> linesOf(const TStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i]);
    return out;
}

TEST(SqlUnitDef, NewUnitIsNativeWithAnEmptyExpressionAndFilter) {
    TtASCollection<TSqlUnitDef> units(nullptr);
    // The const reference also requires the getters, down to the filter's selected list, to be
    // callable on a const unit.
    const TSqlUnitDef& unit = *units.Add();
    EXPECT_TRUE(unit.Native);
    EXPECT_EQ(unit.NativeName, "");
    EXPECT_EQ(unit.Sql, "");
    EXPECT_EQ(unit.SortType, sortNone);
    EXPECT_FALSE(unit.Masked);
    EXPECT_EQ(unit.Width, 0);
    EXPECT_FALSE(unit.filterAsParam());
    EXPECT_FALSE(unit.isConst());
    const TUnitDefFilterSettings& filter = unit.FilterSettings();
    EXPECT_EQ(filter.ListSelected().Count(), 0);
    EXPECT_FALSE(filter.FromChecked);
    EXPECT_FALSE(filter.ToChecked);
    EXPECT_EQ(filter.RangeFrom, 0);
    EXPECT_EQ(filter.RangeTo, 0);
    EXPECT_EQ(filter.DateFrom, TDateTime(0.0));
    EXPECT_EQ(filter.DateTo, TDateTime(0.0));
}

// A target unit with view settings of its own, to see that a copy keeps them.
void giveViewSettings(TSqlUnitDef& unit) {
    // Nearly every value here differs from that of a new unit, so an Assign that reset the target
    // to defaults would be noticed. Sql is the exception in purpose: it is there to be
    // overwritten.
    unit.Native = false;
    unit.Sql = "previous";
    unit.SortType = sortDescending;
    unit.Masked = true;
    unit.Width = 120;
    unit.setConst(true);
    unit.setFilterAsParam(true);
    select(unit, {"kompu*"});
    range(unit, true, 5, false, 0);
}

TEST(SqlUnitDef, AssignQuotesTheNameAndKeepsTheViewSettings) {
    struct Case {
        const char* name;
        std::function<void(TASTableColumnDef&)> source;
        const char* sql;
        // NativeName receives the display name unchanged, while Sql receives it as a quoted
        // identifier with inner quotes doubled: Kwota "netto" becomes "Kwota ""netto""".
        const char* nativeName;
    };
    const Case cases[] = {
        {"a table column",
         [](TASTableColumnDef& c) {
             c.setDisplayName("Nazwa");
             c.setAlias("N");
         },
         "\"Nazwa\"", "Nazwa"},
        {"a column whose name holds a double quote",
         [](TASTableColumnDef& c) { c.setDisplayName("Kwota \"netto\""); },
         "\"Kwota \"\"netto\"\"\"", "Kwota \"netto\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New collections for each case keep one row's alias or settings from leaking into the
        // next.
        TtASCollection<TASTableColumnDef> columns(nullptr);
        TASTableColumnDef& column = *columns.Add();
        c.source(column);
        column.type = ftString;
        column.PrimaryKey = true;
        column.LookupTable = "Kategorie";
        column.stringRestrictions().setMaxLength(60);

        TtASCollection<TSqlUnitDef> units(nullptr);
        TSqlUnitDef& unit = *units.Add();
        // Must run before Assign; otherwise the checks below would only see values written after
        // the copy.
        giveViewSettings(unit);
        unit.Assign(column);

        EXPECT_EQ(unit.Sql, c.sql);
        EXPECT_EQ(unit.NativeName, c.nativeName);
        EXPECT_EQ(unit.DisplayName(), column.DisplayName());
        EXPECT_EQ(unit.alias(), column.alias());
        EXPECT_EQ(unit.type, ftString);
        EXPECT_TRUE(unit.PrimaryKey);
        EXPECT_EQ(unit.LookupTable, "Kategorie");
        EXPECT_EQ(unit.stringRestrictions().maxLength(), 60);
        // The view's own settings stay.
        EXPECT_FALSE(unit.Native);
        EXPECT_EQ(unit.SortType, sortDescending);
        EXPECT_TRUE(unit.Masked);
        EXPECT_EQ(unit.Width, 120);
        EXPECT_TRUE(unit.isConst());
        EXPECT_TRUE(unit.filterAsParam());
        EXPECT_EQ(linesOf(unit.FilterSettings().ListSelected()),
                  std::vector<std::string>{"kompu*"});
        EXPECT_TRUE(unit.FilterSettings().FromChecked);
        EXPECT_EQ(unit.FilterSettings().RangeFrom, 5);
    }
}

TEST(SqlUnitDef, CopyOfACountUnitGetsTheQuotedNameAndKeepsItsFilterSortAndWidth) {
    TtASCollection<TSqlUnitDef> units(nullptr);
    TSqlUnitDef& count = addUnit(units, "Ilość", "COUNT(*)", ftInteger);
    count.SortType = sortAscending;
    count.Width = 40;
    // The source has only the upper limit checked and the target only the lower one, so a copied
    // filter would flip both flags. Sort order and width differ between the two units for the same
    // reason.
    range(count, false, 0, true, 3);

    TSqlUnitDef& copy = *units.Add();
    giveViewSettings(copy);
    copy.Assign(count);
    // COUNT(*) is not carried over: the copy refers to the source column by its quoted display
    // name.
    EXPECT_EQ(copy.Sql, "\"Ilość\"");
    EXPECT_EQ(copy.NativeName, "Ilość");
    EXPECT_EQ(copy.type, ftInteger);
    EXPECT_EQ(copy.SortType, sortDescending);
    EXPECT_EQ(copy.Width, 120);
    EXPECT_TRUE(copy.FilterSettings().FromChecked);
    EXPECT_FALSE(copy.FilterSettings().ToChecked);
    EXPECT_EQ(copy.FilterSettings().ListSelected().Count(), 1);
}

TEST(SqlUnitDef, AssignFromAPlainUnitDefinitionLeavesTheExpression) {
    TtASCollection<TASUnitDef> plain(nullptr);
    // A plain TASUnitDef passes on its display name and type, but unlike a table column or another
    // query column it does not rebuild Sql or NativeName.
    TASUnitDef& source = *plain.Add();
    source.setDisplayName("Pole");
    source.type = ftDate;

    TtASCollection<TSqlUnitDef> units(nullptr);
    TSqlUnitDef& unit = addUnit(units, "Stara", "\"Stara\"", ftString);
    unit.NativeName = "Stara";
    unit.Assign(source);
    EXPECT_EQ(unit.DisplayName(), "Pole");
    EXPECT_EQ(unit.type, ftDate);
    EXPECT_EQ(unit.Sql, "\"Stara\"");
    EXPECT_EQ(unit.NativeName, "Stara");

    TUnitDefFilterSettings settings;
    // A source that is not a column definition must be refused with an exception, not silently
    // ignored.
    EXPECT_THROW(unit.Assign(settings), EConvertError);
}

TEST(SqlUnitDef, FilterSettingsAreCopiedIntoTheObjectsTheUnitKeeps) {
    TtASCollection<TSqlUnitDef> units(nullptr);
    TSqlUnitDef& unit = *units.Add();
    // Both addresses are taken before the copy, so the test can tell a copy into the existing
    // objects from a replacement of them.
    TUnitDefFilterSettings* own = &unit.FilterSettings();
    TStringList* ownList = &own->ListSelected();

    TUnitDefFilterSettings given;
    given.ListSelected().Add("a*");
    given.ListSelected().Add("b?");
    given.FromChecked = true;
    given.ToChecked = true;
    given.RangeFrom = 123456789;
    // This is 2^24 + 1, which a 32-bit float rounds to 16777216, so passing the limit through
    // single precision would fail the check below.
    given.RangeTo = 16777217;
    given.DateFrom = TDateTime::fromDate(2024, 1, 1);
    given.DateTo = TDateTime::fromDate(2024, 12, 31);
    unit.setFilterSettings(given);

    // References obtained earlier stay usable, because setFilterSettings changes the contents and
    // not the objects.
    EXPECT_EQ(&unit.FilterSettings(), own);
    EXPECT_EQ(&own->ListSelected(), ownList);
    EXPECT_EQ(linesOf(own->ListSelected()), (std::vector<std::string>{"a*", "b?"}));
    EXPECT_TRUE(own->FromChecked);
    EXPECT_TRUE(own->ToChecked);
    EXPECT_EQ(own->RangeFrom, 123456789);
    EXPECT_EQ(own->RangeTo, 16777217);
    EXPECT_EQ(own->DateFrom, TDateTime::fromDate(2024, 1, 1));
    EXPECT_EQ(own->DateTo, TDateTime::fromDate(2024, 12, 31));

    // Later changes of the given settings do not reach the unit.
    given.ListSelected().Clear();
    EXPECT_EQ(own->ListSelected().Count(), 2);

    TStringList lines;
    lines.Add("x");
    // The new list replaces the old one: "a*" and "b?" are gone and nothing is appended.
    own->setListSelected(lines);
    EXPECT_EQ(linesOf(own->ListSelected()), std::vector<std::string>{"x"});
    // Here source and destination are the same list. Clearing the destination before reading the
    // source would lose "x".
    own->setListSelected(own->ListSelected());
    EXPECT_EQ(linesOf(own->ListSelected()), std::vector<std::string>{"x"});
}

TEST(SqlUnitDef, AggregateTests) {
    const struct {
        const char* sql;
        // True only when one aggregate call spans the whole expression. In SUM(a)/COUNT(b) the
        // parenthesis opened after SUM closes with text still to come, and even a trailing space
        // is enough to make it false.
        bool isAggregating;
        // True when an aggregate name occurs anywhere outside a single-quoted constant, with or
        // without a call. It matches letters and not whole words, so "SUMA" counts because it
        // begins with SUM, while COUN is one letter short.
        bool hasAggregate;
    } cases[] = {
        {"SUM(\"Wartosc Poczatkowa\")", true, true},
        {"COUNT(*)", true, true},
        {"COUNT(DISTINCT \"Kategoria\")", true, true},
        {"AVG(\"Wartosc\")", true, true},
        {"MIN(')')", true, true},         // a parenthesis in quotes does not close the call
        {"SUM(a)/COUNT(b)", false, true}, // the first call closes before the end
        {"SUM(a) * MAX(b)", false, true},
        {"MAX(x) + 1", false, true},
        {"SUM(a) ", false, true},
        {"SUM", false, true},       // no parenthesis
        {"sum(x)", false, false},   // capitals only
        {"'SUM'", false, false},    // a text constant
        {"'a''SUM'", false, false}, // still inside the constant
        {"\"SUMA\"", false, true},  // a quoted name counts
        {"\"MAX KWOTA\"", false, true},
        {"\"Nazwa\"", false, false},
        {"COUN", false, false},
        {"", false, false},
    };
    TtASCollection<TSqlUnitDef> units(nullptr);
    TSqlUnitDef& unit = *units.Add();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // One unit serves all rows and only Sql changes, so both checks must work from the current
        // text; a remembered answer would carry over from the previous row.
        unit.Sql = c.sql;
        EXPECT_EQ(unit.isAgregatingFunc(), c.isAggregating);
        EXPECT_EQ(unit.hasAgregatingFunc(), c.hasAggregate);
    }
}

} // namespace
