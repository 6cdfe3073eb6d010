// Query columns without a server: units made from table columns, their filter record and the
// aggregate tests over their expressions.
#include "tests/ui/core/library_database_fixture.h"
#include "ui/core/database.h"
#include "ui/grids/sql_producer.h"
#include "ui/grids/sql_unit_def.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::utf8;

namespace {

class QueryColumn : public ::testing::Test {
protected:
    Database database{"TAVELON"};
};

TEST_F(QueryColumn, AUnitMadeFromATableColumnShowsItUnchanged) {
    TableColumnDef nazwa(database);
    nazwa.setDisplayName("Nazwa");
    nazwa.setAlias("Name");
    nazwa.setType(ftString);
    nazwa.stringRestrictions().setMaxLength(40);
    nazwa.setLookupTable("Nazwy");
    nazwa.setLookupField(2);

    // The unit takes the column's display name as its native name and, in double quotes, as its
    // SQL. Sorting, masking, the constant flag and the width are not set on the column above, so
    // the unit starts them neutral.
    const SqlUnitDef unit(nazwa);
    EXPECT_TRUE(unit.native());
    EXPECT_EQ(unit.nativeName(), "Nazwa");
    EXPECT_EQ(unit.sql(), "\"Nazwa\"");
    EXPECT_EQ(unit.displayName(), "Nazwa");
    EXPECT_EQ(unit.alias(), "Name");
    EXPECT_EQ(unit.type(), ftString);
    EXPECT_EQ(unit.stringRestrictions().maxLength(), 40);
    EXPECT_TRUE(unit.HasLookup());
    EXPECT_EQ(unit.lookupField(), 2u);
    EXPECT_EQ(unit.sortType(), sortNone);
    EXPECT_FALSE(unit.masked());
    EXPECT_FALSE(unit.isConst());
    EXPECT_EQ(unit.width(), 0);

    // A double quote inside the name stays inside one identifier.
    TableColumnDef quoted(database);
    quoted.setDisplayName("Kwota \"brutto\"");
    // One pair of quotes goes round the name and the two inner ones are doubled, so the 14
    // characters of the name become 18.
    EXPECT_EQ(SqlUnitDef(quoted).sql(), "\"Kwota \"\"brutto\"\"\"");
}

TEST_F(QueryColumn, CopiesOwnTheirFieldsAndFilter) {
    SqlUnitDef unit(database);
    EXPECT_TRUE(unit.native());
    EXPECT_EQ(unit.sql(), "");
    unit.setSql("SUM(\"Wartosc\")");
    unit.setNative(false);
    unit.setSortType(sortDescending);
    unit.setMasked(true);
    unit.setWidth(120);
    unit.setConst(true);
    unit.filterSettings()->listSelected().Add("a*");

    // The list is changed through the pointer a unit hands out. A copy that took over the pointer
    // itself would put b* into the first unit as well and give it two items.
    SqlUnitDef copy(unit);
    copy.filterSettings()->listSelected().Add("b*");
    copy.setSql("x");
    EXPECT_EQ(unit.filterSettings()->listSelected().size(), 1u);
    EXPECT_EQ(unit.sql(), "SUM(\"Wartosc\")");
    EXPECT_FALSE(copy.native());
    EXPECT_EQ(copy.sortType(), sortDescending);
    EXPECT_TRUE(copy.masked());
    EXPECT_EQ(copy.width(), 120);
    EXPECT_TRUE(copy.isConst());

    // Assignment replaces the filter: the copy held a* and b* and ends with the unit's single
    // item.
    copy = unit;
    EXPECT_EQ(copy.sql(), "SUM(\"Wartosc\")");
    EXPECT_EQ(copy.filterSettings()->listSelected().size(), 1u);
}

TEST_F(QueryColumn, SetFilterSettingsCopiesEveryFieldAndIgnoresNull) {
    SqlUnitDef source(database);
    UnitDefFilterSettings& from = *source.filterSettings();
    wxArrayString items;
    items.Add("A");
    items.Add("B");
    from.setListSelected(items);
    from.setFromChecked(true);
    from.setToChecked(true);
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold; a bound narrowed on the
    // way would come back as 16777216.
    from.setRangeFrom(16777217);
    from.setRangeTo(123456789);
    const wxDateTime first(1, wxDateTime::Jan, 2024);
    const wxDateTime last(31, wxDateTime::Dec, 2024, 23, 59, 58);
    from.setDateFrom(first);
    from.setDateTo(last);

    SqlUnitDef unit(database);
    UnitDefFilterSettings* own = unit.filterSettings();
    unit.setFilterSettings(source.filterSettings());
    EXPECT_EQ(unit.filterSettings(), own); // the unit keeps its own record
    EXPECT_EQ(std::vector<wxString>(own->listSelected().begin(), own->listSelected().end()),
              (std::vector<wxString>{"A", "B"}));
    EXPECT_TRUE(own->fromChecked());
    EXPECT_TRUE(own->toChecked());
    EXPECT_EQ(own->rangeFrom(), 16777217.0);
    EXPECT_EQ(own->rangeTo(), 123456789.0);
    EXPECT_EQ(own->dateFrom(), first);
    EXPECT_EQ(own->dateTo(), last);

    unit.setFilterSettings(nullptr);
    EXPECT_EQ(own->listSelected().size(), 2u);
    EXPECT_EQ(own->rangeTo(), 123456789.0);
    items.Add("C");
    from.setListSelected(items);
    EXPECT_EQ(own->listSelected().size(), 2u); // a copy, not shared
}

TEST(UnitDefFilterSettingsDates, AnUnsetBoundIsTodayAtMidnightAtEachCall) {
    wxDateTime now(13, wxDateTime::Dec, 2026, 15, 42, 7);
    // The clock is a callable that reads the local variable by reference, so moving now below
    // moves the record's time without waiting.
    UnitDefFilterSettings settings([&now] { return now; });
    // storedDateFrom() tells whether a bound was set; dateFrom() fills the gap from the clock,
    // cutting 15:42:07 to 00:00:00 of the same day.
    EXPECT_FALSE(settings.storedDateFrom().IsValid());
    EXPECT_EQ(settings.dateFrom(), wxDateTime(13, wxDateTime::Dec, 2026));
    EXPECT_EQ(settings.dateTo(), wxDateTime(13, wxDateTime::Dec, 2026));
    now = wxDateTime(14, wxDateTime::Dec, 2026, 0, 0, 1);
    EXPECT_EQ(settings.dateFrom(), wxDateTime(14, wxDateTime::Dec, 2026));
    EXPECT_FALSE(settings.storedDateFrom().IsValid());

    const wxDateTime stored(2, wxDateTime::Feb, 2020, 8, 30);
    settings.setDateTo(stored);
    EXPECT_EQ(settings.dateTo(), stored);

    // Without a clock of its own the record reads the system's.
    const UnitDefFilterSettings plain;
    EXPECT_EQ(plain.dateFrom(), wxDateTime::Today());
}

TEST_F(QueryColumn, AggregateTestsReadTheStoredExpression) {
    // call means that the whole text is one aggregate call; holds means that an upper-case
    // aggregate name occurs outside single quotes. The bracket in 'a)b' belongs to a literal and
    // does not end the call, while a name in double quotes is still searched, so "ADMIN" counts.
    const struct {
        const char* sql;
        bool call;
        bool holds;
    } cases[] = {
        {"COUNT(*)", true, true},    {"SUM('a)b')", true, true},
        {"SUM(a) + 1", false, true}, {"sum(a)", false, false},
        {"SUM", false, true},        {"'SUM'", false, false},
        {"\"ADMIN\"", false, true},  {"x + COUNT(y)", false, true},
        {"", false, false},          {"SUM(\"Wartość\")", true, true},
        {"%total%", false, false}, // placeholders are not replaced first
    };
    SqlUnitDef unit(database);
    for (const auto& c : cases) {
        // One unit serves all cases, so both tests have to follow the text set last.
        unit.setSql(utf8(c.sql));
        EXPECT_EQ(unit.isAgregatingFunc(), c.call) << c.sql;
        EXPECT_EQ(unit.hasAgregatingFunc(), c.holds) << c.sql;
    }
}

TEST(ProducerMasks, MasksBecomeLikePatterns) {
    // A star becomes % and a question mark _. A caret before a star makes it literal and is
    // dropped, one before % is kept, and a plain _ gets one of its own, so the last mask ends in
    // ^_ and then the _ of its question mark. A caret with nothing after it disappears.
    const struct {
        const char* mask;
        const char* pattern;
    } cases[] = {
        {"50^% off", "50^% off"}, {"A*B?", "A%B_"}, {"100^*", "100*"},     {"^x", "^x"},
        {"Kom*", "Kom%"},         {"abc^", "abc"},  {"Łódź_?", "Łódź^__"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlProducer::convertMask(utf8(c.mask)), utf8(c.pattern)) << c.mask;
}

} // namespace
