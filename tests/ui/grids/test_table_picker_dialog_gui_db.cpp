// The table picker on a real display over the test's database: tables shown by their
// descriptions and answered by name, OK and Cancel ending it.
#include "tavelon/test/window_controls.h"
#include "tests/ui/core/description_fixture.h"
#include "ui/core/table_definition.h"
#include "ui/grids/table_picker_dialog.h"

#include <wx/listctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::clickButton;
using tavelon::test::controlsOf;
using tavelon::test::DescriptionTest;
using tavelon::test::WhenShown;

namespace {

using Strings = std::vector<std::string>;

// Both lookup tables exist, so the dialog made with the definition offers exactly two rows: 0 is
// Grupy_Srodkow and 1 is RodzajeUzycia, in the order of the columns. The tests select by these
// indexes.
class TablePickerWindow : public DescriptionTest {
protected:
    void SetUp() override {
        DescriptionTest::SetUp();
        db().execute("CREATE TABLE \"Srodki\" (\"Grupa\" VARCHAR(20), \"Rodzaj\" VARCHAR(20))");
        db().execute("CREATE TABLE \"Grupy_Srodkow\" (\"Kod\" VARCHAR(20))");
        db().execute("CREATE TABLE \"RodzajeUzycia\" (\"Kod\" VARCHAR(20))");
        describe("Srodki", "Grupa", "LookupTable", "Grupy_Srodkow");
        describe("Srodki", "Rodzaj", "LookupTable", "RodzajeUzycia");
        // Built after the lookups are described, since it is the source the dialog takes the two
        // tables from.
        definition_ = std::make_unique<TableDefinition>(database(), "Srodki");
    }
    void TearDown() override {
        definition_.reset();
        DescriptionTest::TearDown();
    }

    // Finds the list by its control type among the dialog's controls. Static, so that the lambdas
    // below can use it without capturing the fixture.
    static wxListCtrl& list(TablePickerDialog& dialog) {
        const auto lists = controlsOf<wxListCtrl>(&dialog);
        EXPECT_EQ(lists.size(), 1u);
        return *lists.front();
    }
    static Strings labels(TablePickerDialog& dialog) {
        Strings result;
        wxListCtrl& items = list(dialog);
        for (long i = 0; i < items.GetItemCount(); ++i)
            result.push_back(items.GetItemText(i).utf8_string());
        return result;
    }

    std::unique_ptr<TableDefinition> definition_;
};

TEST_F(TablePickerWindow, ShowsDescriptionsAndAnswersTheSelectedTablesName) {
    TablePickerDialog dialog(nullptr, &database(), definition_.get());
    EXPECT_EQ(dialog.GetTitle(), "Select table");
    // Each shown as its description, which is not its name.
    const Strings described{TableDefinition::description("Grupy_Srodkow").utf8_string(),
                            TableDefinition::description("RodzajeUzycia").utf8_string()};
    EXPECT_EQ(labels(dialog), described);
    // The second label differs from its table's name, so an answer that returned the label would
    // fail below.
    EXPECT_NE(described[1], "RodzajeUzycia");
    EXPECT_EQ(dialog.selectedTable(), "");

    // Set up before ShowModal(), which does not return until the dialog is ended; the steps run
    // while it is shown.
    WhenShown<TablePickerDialog> user({[](TablePickerDialog& shown) {
        list(shown).SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        clickButton(&shown, wxID_OK);
    }});
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_FALSE(user.timedOut);
    // The dialog has ended but its object and list still exist, so the selection can be read now.
    EXPECT_EQ(dialog.selectedTable(), "RodzajeUzycia");
}

TEST_F(TablePickerWindow, CancelAndAnEmptySelection) {
    TablePickerDialog dialog(nullptr, &database(), definition_.get());
    WhenShown<TablePickerDialog> user({[](TablePickerDialog& shown) {
        list(shown).SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        clickButton(&shown, wxID_CANCEL);
    }});
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(dialog.selectedTable(), "Grupy_Srodkow") << "the caller decides what Cancel means";

    // State 0 with the selected bit as mask clears that bit, which takes the selection away and
    // brings back the empty answer.
    list(dialog).SetItemState(0, 0, wxLIST_STATE_SELECTED);
    EXPECT_EQ(dialog.selectedTable(), "");
}

TEST_F(TablePickerWindow, WithoutATableEveryOrdinaryTableIsOffered) {
    TablePickerDialog dialog(nullptr, &database(), nullptr);
    const Strings shown = labels(dialog);
    for (const char* table : {"Srodki", "Grupy_Srodkow", "RodzajeUzycia"}) {
        // The expected label comes from the description function itself, so the test does not
        // depend on how a table without a description is worded.
        const std::string label = TableDefinition::description(table).utf8_string();
        EXPECT_NE(std::find(shown.begin(), shown.end(), label), shown.end()) << table;
    }
    for (const std::string& label : shown)
        EXPECT_NE(label.front(), '_') << label;
    // Sized to its content: the list and both buttons are inside the window.
    const wxSize size = dialog.GetClientSize();
    // A child's rectangle is relative to the client area of its parent, so its right edge compares
    // directly with the client width.
    for (wxWindow* child : dialog.GetChildren())
        EXPECT_LE(child->GetRect().GetRight(), size.GetWidth()) << child->GetName();
}

} // namespace
