// The filter dialog's rules without a window or a server: which columns get which panel, what
// OK writes into the columns' filters, what Clear leaves, and which numbers OK refuses.
#include "tests/ui/grids/filter_panel_fixture.h"
#include "ui/core/database.h"
#include "ui/core/table_definition.h"
#include "ui/grids/filter.h"
#include "ui/grids/sql_producer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::FakeFilterPanel;
using tavelon::test::strings;
using tavelon::test::utf8Strings;

namespace {

using Strings = std::vector<std::string>;

// A producer over a connection that is never opened; the cases add their units by hand.
class FilterRules : public ::testing::Test {
protected:
    // add() hands out references into this vector and cases keep them. Room for 16 units keeps
    // emplace_back from moving the elements; a case that adds more needs a larger number here, or
    // its earlier references dangle.
    FilterRules() { producer.units().reserve(16); }

    // The unit is copied into the producer and the reference is to that copy, so a lookup,
    // precision or alias set on the result reaches the producer.
    SqlUnitDef& add(const char* name, FieldType type) {
        SqlUnitDef unit(database);
        unit.setDisplayName(wxString::FromUTF8(name));
        unit.setType(type);
        return producer.units().emplace_back(unit);
    }
    // The search result is dereferenced at once, so the name must belong to a unit added before.
    // An alias is matched ahead of display names, which matters once it repeats another unit's
    // name.
    UnitDefFilterSettings& filter(const char* name) {
        return *findByAlias(producer.units(), wxString::FromUTF8(name))->filterSettings();
    }

    Database database{"TAVELON"};
    SqlProducer producer;
};

TEST_F(FilterRules, ALookupGetsAListWhateverItsTypeAndOtherwiseTheTypeDecides) {
    const struct {
        FieldType type;
        FilterPanelKind kind;
    } cases[] = {
        {ftNone, FilterPanelKind::None},       {ftString, FilterPanelKind::String},
        {ftFileName, FilterPanelKind::String}, {ftShort, FilterPanelKind::Range},
        {ftInteger, FilterPanelKind::Range},   {ftFloat, FilterPanelKind::Range},
        {ftCurrency, FilterPanelKind::Range},  {ftDate, FilterPanelKind::Date},
        {ftTime, FilterPanelKind::Time},       {ftAutoInc, FilterPanelKind::Range},
        {ftText, FilterPanelKind::None},       {ftBlob, FilterPanelKind::None},
    };
    for (const auto& c : cases) {
        SqlUnitDef plain(database);
        plain.setType(c.type);
        EXPECT_EQ(filterPanelKind(plain), c.kind) << "type " << c.type;

        // Both copies keep the plain unit's type and differ from it just by the lookup, so even
        // ftNone, ftText and ftBlob, which have no panel of their own, must turn into a list. A
        // table name alone is enough, and so is a statement alone.
        SqlUnitDef byTable(plain);
        byTable.setLookupTable("Grupy");
        EXPECT_EQ(filterPanelKind(byTable), FilterPanelKind::List) << "type " << c.type;
        SqlUnitDef byStatement(plain);
        byStatement.SetLookupSQL("SELECT \"Kod\" FROM \"Grupy\"");
        EXPECT_EQ(filterPanelKind(byStatement), FilterPanelKind::List) << "type " << c.type;
    }
}

// One unit of each kind, each with a filter on, and one without a panel.
class FilterWrites : public FilterRules {
protected:
    FilterWrites()
        : list(FilterPanelKind::List, "Grupa")
        , masks(FilterPanelKind::String, "Nazwa")
        , dates(FilterPanelKind::Date, "Data")
        , times(FilterPanelKind::Time, "Godzina")
        , amounts(FilterPanelKind::Range, "Kwota")
        , counts(FilterPanelKind::Range, "Ilosc") {
        // The order of adding fixes the positions: Nazwa is units()[1], and a later case reads it
        // by that index. The filters set here differ from what the panels hold, so a value left
        // alone can be told from one that was written.
        add("Grupa", ftString).setLookupTable("Grupy");
        filter("Grupa").setListSelected(strings({"stara"}));
        add("Nazwa", ftString);
        filter("Nazwa").setListSelected(strings({"a*"}));
        add("Data", ftDate);
        filter("Data").setFromChecked(true);
        filter("Data").setDateFrom(wxDateTime(1, wxDateTime::Feb, 2020));
        filter("Data").setToChecked(true);
        filter("Data").setDateTo(wxDateTime(31, wxDateTime::Dec, 2020));
        add("Godzina", ftTime);
        add("Kwota", ftCurrency).numberRestrictions().setPrecision(2);
        filter("Kwota").setFromChecked(true);
        filter("Kwota").setRangeFrom(1);
        filter("Kwota").setToChecked(true);
        filter("Kwota").setRangeTo(2);
        add("Ilosc", ftInteger);
        // The 7 stands under an unticked box, so a 0 found here after OK shows that the panel's
        // ticked, empty field was written.
        filter("Ilosc").setRangeFrom(7);
        add("Opis", ftText);
        // ftText gets no panel, so these settings have to survive OK, while Clear must still
        // remove them.
        filter("Opis").setListSelected(strings({"bez panelu"}));
        filter("Opis").setFromChecked(true);
        filter("Opis").setToChecked(true);

        list.shownValues = strings({"b", "a"});
        masks.shownValues = strings({"K%", "Łódź*"});
        dates.from = true;
        dates.fromDate = wxDateTime(5, wxDateTime::Jan, 2026);
        times.to = true;
        times.toDate = wxDateTime(wxDateTime::Today()).SetHour(8).SetMinute(30);
        amounts.from = true;
        amounts.fromNumber = "12,5";
        // The upper box stays off, so this 99 must not reach the column, whose stored 2 remains.
        amounts.toNumber = "99";
        counts.from = true;
    }

    std::vector<const FilterPanel*> panels() const {
        return {&list, &masks, &dates, &times, &amounts, &counts};
    }

    FakeFilterPanel list, masks, dates, times, amounts, counts;
};

TEST_F(FilterWrites, OkWritesEachPanelByItsKindAndLeavesAUnitWithoutAPanelAlone) {
    writeFilterPanels(producer, panels());

    // The panel's values replace stara and keep the panel's order, b before a, with no sorting.
    EXPECT_EQ(utf8Strings(filter("Grupa").listSelected()), (Strings{"b", "a"}));
    EXPECT_EQ(utf8Strings(filter("Nazwa").listSelected()), (Strings{"K%", "Łódź*"}));

    // Dates are stored ticked or not; an empty picker gives the unset date.
    EXPECT_TRUE(filter("Data").fromChecked());
    EXPECT_EQ(filter("Data").storedDateFrom(), wxDateTime(5, wxDateTime::Jan, 2026));
    EXPECT_FALSE(filter("Data").toChecked());
    // The upper picker was empty, so the stored 31 December 2020 gives way to the unset date.
    EXPECT_FALSE(filter("Data").storedDateTo().IsValid());
    EXPECT_FALSE(filter("Godzina").fromChecked());
    EXPECT_FALSE(filter("Godzina").storedDateFrom().IsValid());
    EXPECT_TRUE(filter("Godzina").toChecked());
    EXPECT_EQ(filter("Godzina").storedDateTo().GetHour(), 8);
    EXPECT_EQ(filter("Godzina").storedDateTo().GetMinute(), 30);

    // A number only when its box is ticked; a ticked, empty field gives 0.
    EXPECT_TRUE(filter("Kwota").fromChecked());
    EXPECT_DOUBLE_EQ(filter("Kwota").rangeFrom(), 12.5);
    EXPECT_FALSE(filter("Kwota").toChecked());
    EXPECT_DOUBLE_EQ(filter("Kwota").rangeTo(), 2);
    EXPECT_TRUE(filter("Ilosc").fromChecked());
    EXPECT_DOUBLE_EQ(filter("Ilosc").rangeFrom(), 0);

    EXPECT_EQ(utf8Strings(filter("Opis").listSelected()), (Strings{"bez panelu"}));
    EXPECT_TRUE(filter("Opis").fromChecked());
    EXPECT_TRUE(filter("Opis").toChecked());
}

TEST_F(FilterWrites, OkNamesTheUnitByAliasFirstAndSkipsAPanelOfNoUnit) {
    // A unit whose alias is another unit's display name takes that name's panel.
    add("Inna", ftString).setAlias("Nazwa");
    FakeFilterPanel stranger(FilterPanelKind::String, "Nieznana");
    stranger.shownValues = strings({"x"});
    writeFilterPanels(producer, {&masks, &stranger});
    EXPECT_EQ(utf8Strings(filter("Inna").listSelected()), (Strings{"K%", "Łódź*"}));
    // A search for Nazwa would now find Inna through its alias, so the unit displayed as Nazwa is
    // reached by its position. Its old mask shows that it got nothing.
    EXPECT_EQ(utf8Strings(producer.units()[1].filterSettings()->listSelected()), (Strings{"a*"}));
}

TEST_F(FilterWrites, ClearSwitchesEveryFilterOffAndKeepsNumbersAndDates) {
    clearFilters(producer);
    // Clearing works on the producer's units and takes no panels, so Opis, which OK leaves alone,
    // is cleared too.
    for (const SqlUnitDef& unit : producer.units()) {
        EXPECT_FALSE(unit.filterSettings()->fromChecked()) << unit.displayName();
        EXPECT_FALSE(unit.filterSettings()->toChecked()) << unit.displayName();
        EXPECT_TRUE(unit.filterSettings()->listSelected().empty()) << unit.displayName();
    }
    EXPECT_EQ(filter("Data").storedDateFrom(), wxDateTime(1, wxDateTime::Feb, 2020));
    EXPECT_EQ(filter("Data").storedDateTo(), wxDateTime(31, wxDateTime::Dec, 2020));
    EXPECT_DOUBLE_EQ(filter("Kwota").rangeFrom(), 1);
    EXPECT_DOUBLE_EQ(filter("Kwota").rangeTo(), 2);
    EXPECT_DOUBLE_EQ(filter("Ilosc").rangeFrom(), 7);
}

TEST_F(FilterRules, OkRefusesATickedNumberThatBreaksItsColumnsRestrictions) {
    SqlUnitDef& amount = add("Kwota", ftCurrency);
    // The bounds themselves are allowed, with at most two decimals: 1000 passes, 1000,01 is above,
    // -1 below, and 12,505 has a decimal too many. An empty field passes even when ticked, a space
    // between digits does not, and an unticked text is not judged, so 12abc and x pass there.
    amount.setNumberRestrictions(NumberRestrictions(0, 1000, 2));
    const struct {
        bool upper;
        bool ticked;
        const char* text;
        bool refused;
    } cases[] = {
        {false, true, "12abc", true},   {true, true, "12abc", true},
        {false, false, "12abc", false}, {false, true, "", false},
        {false, true, "12,50", false},  {true, true, "12.5", false},
        {false, true, "12,505", true},  {true, true, "1000,01", true},
        {false, true, "-1", true},      {false, true, "1 000", true},
        {true, true, "1000", false},    {true, false, "x", false},
    };
    for (const auto& c : cases) {
        FakeFilterPanel panel(FilterPanelKind::Range, "Kwota");
        (c.upper ? panel.to : panel.from) = c.ticked;
        (c.upper ? panel.toNumber : panel.fromNumber) = c.text;
        // A String panel of the same column stands first with a bad number. It must not be the one
        // returned, so the search has to go on to the range panel.
        FakeFilterPanel other(FilterPanelKind::String, "Kwota");
        other.fromNumber = "12abc";
        const FilterPanel* refused = firstRefusedPanel(producer, {&other, &panel});
        EXPECT_EQ(refused, c.refused ? &panel : nullptr)
            << (c.upper ? "to " : "from ") << c.text << (c.ticked ? " ticked" : "");
    }
}

// Halves go away from zero: -0.25 with one decimal gives -0,3. The double nearest to 2.675 lies
// slightly below it, yet must give 2,68, so plain formatting to two decimals is not enough. A
// precision of -1 counts as none, thousands are not grouped, and 16777217, which is 2 to the 24th
// plus 1, would turn into 16777216 if it passed through a float.
TEST(FilterNumbers, ShownWithTheFieldsDecimalsAndACommaAndReadBackWithEither) {
    const struct {
        double value;
        int precision;
        const char* shown;
    } shown[] = {
        {5, 0, "5"},        {5, 2, "5,00"}, {1234.5, 2, "1234,50"}, {-0.25, 1, "-0,3"},
        {2.675, 2, "2,68"}, {5, -1, "5"},   {0.004, 2, "0,00"},     {16777217, 0, "16777217"},
    };
    for (const auto& c : shown)
        EXPECT_EQ(filterNumberText(c.value, c.precision).utf8_string(), c.shown)
            << c.value << " with " << c.precision;

    const struct {
        const char* text;
        double value;
    } read[] = {{"12,5", 12.5}, {"12.5", 12.5}, {"-3", -3}, {"", 0}};
    for (const auto& c : read)
        EXPECT_DOUBLE_EQ(filterNumberValue(wxString::FromUTF8(c.text)), c.value) << c.text;
}

} // namespace
