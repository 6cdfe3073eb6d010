// The filter dialog's list panels on a real display over the test's own database: filled from
// the lookups and the stored choice, a choice in the master column rebuilds the list that
// follows it, and OK stores the chosen values.
#include "tests/ui/grids/filter_panel_fixture.h"
#include "tests/ui/grids/lookup_tables_fixture.h"
#include "ui/grids/filter_dialog.h"
#include "ui/grids/filter_units.h"

#include "tavelon/test/window_controls.h"
#include "tests/ui/widgets/gui_support.h"

#include <gtest/gtest.h>

#include <wx/listbox.h>

#include <functional>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::clickButton;
using tavelon::test::utf8;
using tavelon::test::utf8Strings;
using tavelon::ui::testing::runShown;

namespace {

using Strings = std::vector<std::string>;

class FilterListWindow : public tavelon::test::FilterLookupTest {
protected:
    // Runs the dialog over the producer; once it is shown, steps run inside its loop.
    bool run(FilterDialog& dialog, const std::function<void()>& steps) {
        dialog.setSqlProducer(*producer);
        return runShown(&dialog, steps, [&dialog] { return dialog.execute(); });
    }

    static FilterListUnit* list(FilterDialog& dialog, const char* name) {
        for (FilterUnit* panel : dialog.panels())
            if (panel->unitId() == utf8(name))
                return dynamic_cast<FilterListUnit*>(panel);
        return nullptr;
    }
    static Strings shown(FilterListUnit* panel) { return utf8Strings(panel->list()->GetStrings()); }
    // A click on an item of a list that allows many: the item is added to the choice.
    static void choose(FilterListUnit* panel, const char* label) {
        const int item = panel->list()->FindString(utf8(label), true);
        ASSERT_NE(item, wxNOT_FOUND) << label;
        panel->list()->SetSelection(item);
        wxCommandEvent event(wxEVT_LISTBOX, panel->list()->GetId());
        event.SetEventObject(panel->list());
        event.SetInt(item);
        panel->list()->ProcessWindowEvent(event);
    }
};

TEST_F(FilterListWindow, AChoiceInTheMasterRebuildsTheFollowingListAndOkStoresTheChoices) {
    unit("Grupa").filterSettings()->setListSelected(tavelon::test::strings({"a"}));
    unit("Miejsce").filterSettings()->setListSelected(tavelon::test::strings({"Łódź"}));

    Strings groups, placesAtStart, placesChosenAtStart, placesAfter, states, rooms;
    std::size_t chosenAfter = 99;
    FilterDialog dialog(nullptr, wxID_ANY);
    EXPECT_TRUE(run(dialog, [&] {
        FilterListUnit* group = list(dialog, "Grupa");
        FilterListUnit* places = list(dialog, "Miejsce");
        groups = utf8Strings(group->values());
        placesAtStart = shown(places);
        placesChosenAtStart = utf8Strings(places->values());
        states = shown(list(dialog, "Stan"));
        rooms = shown(list(dialog, "Pokoj"));
        choose(group, "b");
        placesAfter = shown(places);
        chosenAfter = places->values().size();
        choose(places, "tylko b");
        clickButton(&dialog, wxID_OK);
    }));
    EXPECT_EQ(groups, (Strings{"a"}));
    EXPECT_EQ(placesAtStart, (Strings{"Abc", "Łódź", "tylko a"}));
    EXPECT_EQ(placesChosenAtStart, (Strings{"Łódź"}));
    EXPECT_EQ(states, (Strings{"nowy", "używany", "X"}));
    EXPECT_TRUE(rooms.empty());
    // a and b chosen: both tables, each label once, nothing chosen.
    EXPECT_EQ(placesAfter, (Strings{"Abc", "Łódź", "tylko a", "tylko b"}));
    EXPECT_EQ(chosenAfter, 0u);

    EXPECT_EQ(utf8Strings(unit("Grupa").filterSettings()->listSelected()), (Strings{"a", "b"}));
    EXPECT_EQ(utf8Strings(unit("Miejsce").filterSettings()->listSelected()), (Strings{"tylko b"}));
    EXPECT_TRUE(dialog.panels().empty());
}

} // namespace
