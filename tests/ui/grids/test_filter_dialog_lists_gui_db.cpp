// The filter dialog's list panels on a real display over the test's own database: filled from
// the lookups and the stored choice, a choice in the master column rebuilds the list that
// follows it, and OK stores the chosen values.
#include "tests/ui/grids/filter_panel_fixture.h"
#include "tests/ui/grids/lookup_tables_fixture.h"
#include "ui/grids/filter_dialog.h"
#include "ui/grids/filter_units.h"
#include "ui/widgets/button.h"

#include "tests/support/window_controls.h"
#include "tests/ui/widgets/gui_support.h"

#include <gtest/gtest.h>

#include <wx/listbox.h>
#include <wx/timer.h>

#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::clickButton;
using tavelon::test::controlsOf;
using tavelon::test::utf8;

namespace {

using Strings = std::vector<std::string>;

std::vector<std::string> utf8s(const wxArrayString& array) {
    std::vector<std::string> result;
    for (const wxString& text : array)
        result.push_back(text.utf8_string());
    return result;
}

class FilterListWindow : public tavelon::test::FilterLookupTest {
protected:
    // Runs the dialog; once it is shown, steps runs inside its loop.
    bool run(FilterDialog& dialog, std::function<void(FilterDialog&)> steps) {
        dialog.Bind(wxEVT_SHOW, [&dialog, &steps](wxShowEvent& event) {
            event.Skip();
            if (event.IsShown() && steps)
                dialog.CallAfter([&dialog, &steps] {
                    auto once = std::move(steps);
                    steps = nullptr;
                    once(dialog);
                });
        });
        wxTimer guard;
        guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            ADD_FAILURE() << "the dialog was still open";
            if (dialog.IsModal())
                dialog.EndModal(wxID_CANCEL);
        });
        guard.StartOnce(15000);
        dialog.setSqlProducer(*producer);
        return dialog.execute();
    }

    static FilterListUnit* list(FilterDialog& dialog, const char* name) {
        for (FilterUnit* panel : dialog.panels())
            if (panel->unitId() == utf8(name))
                return dynamic_cast<FilterListUnit*>(panel);
        return nullptr;
    }
    static Strings shown(FilterListUnit* panel) { return utf8s(panel->list()->GetStrings()); }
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
    EXPECT_TRUE(run(dialog, [&](FilterDialog& shownDialog) {
        FilterListUnit* group = list(shownDialog, "Grupa");
        FilterListUnit* places = list(shownDialog, "Miejsce");
        groups = utf8s(group->values());
        placesAtStart = shown(places);
        placesChosenAtStart = utf8s(places->values());
        states = shown(list(shownDialog, "Stan"));
        rooms = shown(list(shownDialog, "Pokoj"));
        choose(group, "b");
        placesAfter = shown(places);
        chosenAfter = places->values().size();
        choose(places, "tylko b");
        for (Button* button : controlsOf<Button>(&shownDialog))
            if (button->GetId() == wxID_OK)
                clickButton(button);
    }));
    EXPECT_EQ(groups, (Strings{"a"}));
    EXPECT_EQ(placesAtStart, (Strings{"Abc", "Łódź", "tylko a"}));
    EXPECT_EQ(placesChosenAtStart, (Strings{"Łódź"}));
    EXPECT_EQ(states, (Strings{"nowy", "używany", "X"}));
    EXPECT_TRUE(rooms.empty());
    // a and b chosen: both tables, each label once, nothing chosen.
    EXPECT_EQ(placesAfter, (Strings{"Abc", "Łódź", "tylko a", "tylko b"}));
    EXPECT_EQ(chosenAfter, 0u);

    EXPECT_EQ(utf8s(unit("Grupa").filterSettings()->listSelected()), (Strings{"a", "b"}));
    EXPECT_EQ(utf8s(unit("Miejsce").filterSettings()->listSelected()), (Strings{"tylko b"}));
    EXPECT_TRUE(dialog.panels().empty());
}

} // namespace
