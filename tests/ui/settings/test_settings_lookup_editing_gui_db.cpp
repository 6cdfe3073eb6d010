// Renaming a department in the auxiliary table editor opened from the settings dialog: carried
// into the assets only when the dialog's box is ticked at the click, whatever the stored key.
#include "tavelon/test/database_fixture.h"
#include "tavelon/test/window_controls.h"
#include "ui/core/database.h"
#include "ui/core/query.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_updater.h"
#include "ui/grids/db_editor.h"
#include "ui/grids/db_editor_dialog.h"
#include "ui/grids/db_grid_details_window.h"
#include "ui/grids/db_grid_window.h"
#include "ui/grids/table_picker_dialog.h"
#include "ui/settings/settings_dialog.h"
#include "ui/widgets/button.h"
#include "ui/widgets/properties_dialog_panel.h"
#include "ui/widgets/properties_dialog_window.h"
#include "ui/widgets/tool_bar.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>

using namespace tavelon::ui;
using tavelon::test::clickButton;
using tavelon::test::clickTool;
using tavelon::test::runModal;
using tavelon::test::waitFor;
using tavelon::test::WhenShown;

namespace {

// Counts the calls made to countRefresh. It outlives each test, so SetUp and every case set it
// back to 0.
int refreshes = 0;
void countRefresh() {
    ++refreshes;
}

// The dialogs under test work on database_, while rows are set up and checked through db(), so
// results are read from the tables and not from a dialog.
class SettingsLookupEditing : public tavelon::test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        fill();
        database_ = std::make_unique<Database>(wxString::FromUTF8(connectionString()));
        // A failed connection is fatal here, and the test body is then not run; TearDown still is.
        ASSERT_TRUE(database_->connect("", "")) << database_->lastError();
        refreshes = 0;
    }
    void TearDown() override {
        database_.reset();
        empty();
        // The second case leaves the key at '1'. UPDATE touches an existing row only, so the key
        // must already be in the table.
        db().execute("UPDATE \"_SETTINGS\" SET \"Value\" = '0' WHERE \"Section\" = 'Other' AND "
                     "\"Key\" = 'UpdateLookups'");
        DatabaseTest::TearDown();
    }

    void empty() {
        // Rows that name a department go before the departments themselves.
        db().execute("DELETE FROM \"Historia\"");
        db().execute("DELETE FROM \"Tavelon\"");
        db().execute("DELETE FROM \"Wydzialy\"");
    }
    // Two departments, each held by one asset.
    void fill() {
        db().execute("INSERT INTO \"Wydzialy\" VALUES ('Kadry'), ('Biuro')");
        db().execute("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Kategoria\", \"Wydzial\") "
                     "VALUES (901, 'tavelon', 'Kadry'), (902, 'tavelon', 'Biuro')");
    }

    std::string department(int id) {
        return db()
            .query("SELECT \"Wydzial\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\" = ?", {id})
            .at(0, 0)
            .toString();
    }

    std::unique_ptr<Database> database_;
    // The property form as the library's start installs it.
    PropertiesDialogWindowFactory formFactory_;
    // Declared after formFactory_, from which it is built, so it is destroyed first.
    PropertiesDialog::ScopedFactory formInstalled_{formFactory_};
};

// Key and box disagree in both cases, so code that went by the stored key would fail both. The
// department itself is renamed either way. With the box ticked asset 901 follows to "Kadry i
// płace", with one refresh and one history row; unticked it keeps "Kadry", with neither.
TEST_F(SettingsLookupEditing, TheBoxAsShownAtTheClickDecidesNotTheStoredKey) {
    struct Case {
        const char* what;
        const char* storedKey;
        bool ticked;
        std::string after;
        int refreshCalls;
        int historyRows;
    };
    const Case cases[] = {
        {"ticked in the dialog, key off", "0", true, "Kadry i płace", 1, 1},
        {"unticked in the dialog, key on", "1", false, "Kadry", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One connection for the whole test, as the program has.
        empty();
        fill();
        refreshes = 0;
        db().execute("UPDATE \"_SETTINGS\" SET \"Value\" = ? WHERE \"Section\" = 'Other' AND "
                     "\"Key\" = 'UpdateLookups'",
                     {std::string(c.storedKey)});
        // An ASSERT inside a callback leaves only that callback, so these flags, set after its
        // checks, show that the steps got that far.
        bool picked = false;
        bool edited = false;
        // The handlers for the three further dialogs are set up before the settings dialog runs,
        // because a modal dialog blocks until it is closed. Picker, editor and form then open in
        // turn.
        WhenShown<TablePickerDialog> picker({[&](TablePickerDialog& dialog) {
            auto* list = tavelon::test::controlsOf<wxListCtrl>(&dialog).front();
            const long item = list->FindItem(-1, TableDefinition::description("Wydzialy"));
            ASSERT_NE(item, -1);
            list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            picked = true;
            clickButton(&dialog, wxID_OK);
        }});
        WhenShown<PropertiesDialogWindow> form(
            {[&](PropertiesDialogWindow& window) {
                static_cast<wxTextCtrl*>(window.panelOf("Wydzial")->control())
                    ->SetValue(wxString::FromUTF8("Kadry i płace"));
                clickButton(window.okButton());
            }},
            std::chrono::seconds(30), wxID_CANCEL);
        WhenShown<DbEditorDialog> editor({[&](DbEditorDialog& dialog) {
            DbGrid* grid = dialog.GetDbGridWindow()->GetDbGrid();
            // The click below needs its row in the grid, and the edit needs a valid key query, so
            // both are waited for.
            ASSERT_TRUE(waitFor(
                [&] {
                    return dialog.GetDbGridWindow()->numberOfRows() == 2 &&
                           dialog.tableUpdater()->keyQuery()->isValid();
                },
                30000));
            // The rows in key order: "Biuro", then "Kadry".
            int row = -1;
            for (int r = 0; r < grid->GetNumberRows(); ++r)
                if (grid->GetCellValue(r, 0) == "Kadry")
                    row = r;
            ASSERT_NE(row, -1);
            wxGridEvent click(grid->GetId(), wxEVT_GRID_CELL_LEFT_CLICK, grid, row, 0, -1, -1,
                              true);
            grid->ProcessWindowEvent(click);
            // The edit is meant for the clicked row, so the grid must have made it current and the
            // key query must be valid again before the tool is used.
            ASSERT_TRUE(waitFor([&] {
                return grid->currentRow() == row && dialog.tableUpdater()->keyQuery()->isValid();
            }));
            clickTool(dialog.toolBar(), idEditTool);
            edited = true;
            dialog.EndModal(wxID_OK);
        }});
        SettingsDialog settings(nullptr, *database_, &countRefresh);
        runModal(settings, [&] {
            auto* box = dynamic_cast<wxCheckBox*>(settings.FindWindow("updateLookupsCheck"));
            ASSERT_NE(box, nullptr);
            // SetValue sends no checkbox event, so the code has to look at the box itself when the
            // button is clicked.
            box->SetValue(c.ticked);
            clickButton(settings.FindWindow("editTablesButton"));
            // The settings are left by Cancel, and the rename still has to stand: it was accepted
            // in the form, not here.
            clickButton(&settings, wxID_CANCEL);
        });
        EXPECT_TRUE(picked);
        EXPECT_TRUE(edited);
        EXPECT_EQ(form.stepsRun(), 1u);
        EXPECT_EQ(db().query("SELECT count(*) FROM \"Wydzialy\" WHERE \"Wydzial\" = 'Kadry'")
                      .at(0, 0)
                      .toString(),
                  "0");
        EXPECT_EQ(department(901), c.after);
        // The asset of the other department must not be swept along.
        EXPECT_EQ(department(902), "Biuro");
        EXPECT_EQ(refreshes, c.refreshCalls);
        EXPECT_EQ(db().query("SELECT count(*) FROM \"Historia\"").at(0, 0).toString(),
                  std::to_string(c.historyRows));
    }
}

} // namespace
