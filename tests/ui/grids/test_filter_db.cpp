// The filter dialog's lookup lists on the real server: a column whose lookup table is chosen by
// another column's value lists the union of the chosen tables, each label once, letter case
// ignored (Polish letters too), and follows the other column's choice.
#include "tests/ui/grids/filter_panel_fixture.h"
#include "tests/ui/grids/lookup_tables_fixture.h"
#include "ui/core/table_definition.h"
#include "ui/grids/filter.h"
#include "ui/grids/sql_producer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::FakeFilterPanel;
using tavelon::test::strings;
using tavelon::test::utf8;

namespace {

using Strings = std::vector<std::string>;

Strings labelsOf(const FilterListItems& items) {
    Strings labels;
    for (const FilterListItem& item : items)
        labels.push_back(item.label.utf8_string());
    return labels;
}

Strings valuesOf(const FilterListItems& items) {
    Strings values;
    for (const FilterListItem& item : items)
        values.push_back(item.value.utf8_string());
    return values;
}

class FilterLists : public tavelon::test::FilterLookupTest {
protected:
    Strings listed(const char* name) { return labelsOf(filterListItems(*producer, unit(name))); }
};

TEST_F(FilterLists, WithNothingChosenTheMasterGivesTheUnionOfEveryTableEachLabelOnce) {
    // Abc and ABC, Łódź and ŁÓDŹ, abc of the fallback: one item each, the first met.
    EXPECT_EQ(listed("Miejsce"), (Strings{"Abc", "Łódź", "tylko a", "tylko b", "zapas"}));
    EXPECT_EQ(valuesOf(filterListItems(*producer, unit("Miejsce"))),
              (Strings{"Abc", "Łódź", "tylko a", "tylko b", "zapas"}));
}

TEST_F(FilterLists, TheMastersChosenValuesGiveTheUnionOfTheirTablesOnly) {
    unit("Grupa").filterSettings()->setListSelected(strings({"b", "a"}));
    EXPECT_EQ(listed("Miejsce"), (Strings{"ABC", "ŁÓDŹ", "tylko b", "tylko a"}));
    unit("Grupa").filterSettings()->setListSelected(strings({"c"}));
    EXPECT_EQ(listed("Miejsce"), (Strings{"zapas", "abc"}));
}

TEST_F(FilterLists, AMasterThatIsNoUnitIsReadFromTheDefinitionAndAnUnknownOneGivesNothing) {
    producer->units().erase(producer->units().begin());
    EXPECT_EQ(listed("Miejsce"), (Strings{"Abc", "Łódź", "tylko a", "tylko b", "zapas"}));
    EXPECT_TRUE(listed("Pokoj").empty());
}

TEST_F(FilterLists, APlainLookupListsEveryValueWithItsLabelOrTheValue) {
    const FilterListItems items = filterListItems(*producer, unit("Stan"));
    EXPECT_EQ(valuesOf(items), (Strings{"N", "U", "X"}));
    EXPECT_EQ(labelsOf(items), (Strings{"nowy", "używany", "X"}));
    EXPECT_EQ(selectedItemPositions(items, strings({"X", "N", "Q"})),
              (std::vector<std::size_t>{0, 2}));
}

TEST_F(FilterLists, AChoiceInTheMasterRebuildsTheListsThatFollowItAndNoOthers) {
    FakeFilterPanel groups(FilterPanelKind::List, "Grupa");
    groups.items = filterListItems(*producer, unit("Grupa"));
    FakeFilterPanel places(FilterPanelKind::List, "Miejsce");
    places.items = filterListItems(*producer, unit("Miejsce"));
    places.shownValues = strings({"Abc"});
    FakeFilterPanel rooms(FilterPanelKind::List, "Pokoj");
    FakeFilterPanel states(FilterPanelKind::List, "Stan");
    const std::vector<FilterPanel*> panels{&groups, &places, &rooms, &states};

    groups.shownValues = strings({"b"});
    rebuildDependentLists(*producer, groups, panels);
    EXPECT_EQ(places.labels(), (Strings{"ABC", "ŁÓDŹ", "tylko b"}));
    EXPECT_TRUE(places.values().empty());
    EXPECT_EQ(rooms.rebuilds + states.rebuilds + groups.rebuilds, 0);

    // Nothing chosen: every group's table again.
    groups.shownValues.Clear();
    rebuildDependentLists(*producer, groups, panels);
    EXPECT_EQ(places.labels(), (Strings{"Abc", "Łódź", "tylko a", "tylko b", "zapas"}));
    EXPECT_EQ(places.rebuilds, 2);

    // A choice in a list that no column follows rebuilds nothing.
    rebuildDependentLists(*producer, places, panels);
    EXPECT_EQ(places.rebuilds + rooms.rebuilds + states.rebuilds + groups.rebuilds, 2);
}

} // namespace
