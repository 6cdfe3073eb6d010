// Clicks in a master list panel of the filter dialog refill the lists that depend on it,
// against the real server on the tables of filter_lookup_fixture.sql.

#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelSqlGui/ifilterdialog.h"
#include "Kestrel/KestrelSqlGui/ifilterpanels.h"
#include "Kestrel/KestrelSqlGui/igridaligner.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/window_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::test;

namespace {

using Lines = std::vector<std::string>;

// SetUpTestSuite hides the base's static method of the same name, so it has to call the base one
// itself, and before the script is loaded. The tables are loaded once for the suite, not for each
// test.
class FilterDialogLookups : public ProgramDatabaseTest {
protected:
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        loadScript(
            tavelon::test::sourcePath("tests/Kestrel/KestrelSqlGui/filter_lookup_fixture.sql"));
    }
};

// Looks through the direct children of the panel area and skips panels of other kinds by the cast.
// A missing list throws instead of returning null, so callers can use the reference without a
// check.
IFilterListUnit& listNamed(TFilterDialogForm& form, const std::string& name) {
    for (wxWindow* child : form.panelArea().GetChildren())
        if (auto* panel = dynamic_cast<IFilterListUnit*>(child); panel && panel->unitName() == name)
            return *panel;
    throw std::runtime_error("no list " + name);
}

// wxWidgets sends no wxEVT_LISTBOX when code changes a selection, so the event is built by hand.
// ProcessEvent runs the handlers before it returns, which lets a test read the dependent list on
// the next line.
void clickIn(IFilterListUnit& list) {
    wxCommandEvent event(wxEVT_LISTBOX, list.list().GetId());
    event.SetEventObject(&list.list());
    list.list().GetEventHandler()->ProcessEvent(event);
}

TEST_F(FilterDialogLookups, ClicksInTheMasterRefillTheDependentList) {
    ITableDefinition table(nullptr);
    table.setTableName("Maszyny");
    ISqlProducer producer(nullptr);
    producer.setTableDef(&table);
    // Stored before the dialog opens, so that the first contents of "Model" are already narrowed
    // to A's values, m2 and m1.
    findByAlias(producer.Units(), "Typ")->FilterSettings().ListSelected().Add("A");
    IFilterDialog dialog(nullptr);
    dialog.setSqlProducer(&producer);

    Lines masters, chosen, first, both, none;
    // Has to exist before Execute, because the lambda works on the form while the dialog is shown.
    // It only collects the lists; they are compared after the dialog has closed.
    WhenShown<TFilterDialogForm> driver({[&](TFilterDialogForm& form) {
                                            IFilterListUnit& type = listNamed(form, "Typ");
                                            IFilterListUnit& model = listNamed(form, "Model");
                                            masters = type.allEntries();
                                            chosen = type.entries();
                                            first = model.allEntries();
                                            // Index 1 is B. A stays selected beside it, so "Model"
                                            // becomes the union: m2, m1 from A, then m3 from B,
                                            // whose m1 is already there.
                                            type.select(1);
                                            clickIn(type);
                                            both = model.allEntries();
                                            type.list().DeselectAll();
                                            clickIn(type);
                                            none = model.allEntries();
                                            // Index 3 is "inny", which is in the list only because
                                            // the master was deselected just before.
                                            model.select(3);
                                            clickButton(&form.okButton());
                                        }},
                                        std::chrono::seconds(20), wxID_CANCEL);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(masters, (Lines{"A", "B", "C"}));
    EXPECT_EQ(chosen, Lines{"A"});
    EXPECT_EQ(first, (Lines{"m2", "m1"}));
    EXPECT_EQ(both, (Lines{"m2", "m1", "m3"}));
    EXPECT_EQ(none, (Lines{"m2", "m1", "m3", "inny"}));
    const TStringList& stored =
        findByAlias(producer.Units(), "Model")->FilterSettings().ListSelected();
    ASSERT_EQ(stored.Count(), 1);
    EXPECT_EQ(stored[0], "inny");
    // OK writes the emptied master selection too, so the "A" stored before the dialog is gone.
    EXPECT_EQ(findByAlias(producer.Units(), "Typ")->FilterSettings().ListSelected().Count(), 0);
}

} // namespace
