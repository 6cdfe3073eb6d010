/*
 * Sets up a described table with three rows, an empty one and a visible host frame, then lets a
 * test build a table editor and run its query. A test calls make() first, because open() and
 * refresh() use the editor unchecked. The grid's rowsFilled signal raises one shared counter, and
 * both calls wait until it has passed the value read before they started.
 */
#pragma once

// A shown host window and a table editor over a described dictionary of the test's database,
// opened without a modal loop, with the rows of its query awaited.

#include "tavelon/test/window_controls.h"
#include "tests/ui/core/description_fixture.h"
#include "ui/core/table_definition.h"
#include "ui/grids/db_editor_dialog.h"
#include "ui/grids/db_grid_details_window.h"
#include "ui/grids/db_grid_window.h"
#include "ui/grids/view_manager.h"

#include <wx/frame.h>

#include <memory>

namespace tavelon::test {

class EditorWindowTest : public DescriptionTest {
protected:
    void SetUp() override {
        DescriptionTest::SetUp();
        // Views are removed before and after a test, so none saved by one test shows up in the
        // next.
        db().execute("DELETE FROM \"_VIEWS\"");
        db().execute("CREATE TABLE \"Slownik\" (\"Nazwa\" VARCHAR(40), \"Kwota\" NUMERIC(12,2))");
        db().execute("CREATE TABLE \"Pusta\" (\"Nazwa\" VARCHAR(40))");
        describe("Slownik", "Nazwa", "Type", "string");
        describe("Slownik", "Kwota", "Type", "currency");
        describe("Slownik", "Kwota", "Precision", "2");
        describe("Pusta", "Nazwa", "Type", "string");
        db().execute("INSERT INTO \"Slownik\" VALUES ('Biurko', 100), ('Krzesło', 50.5), "
                     "('Szafa & <regał>', 700)");
        frame_ = new wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(300, 200));
        frame_->Show();
    }
    void TearDown() override {
        // A test that never called make() has no editor. Otherwise it goes before the frame that
        // is its parent, and processPending() lets deferred deletions finish before the table
        // definition it was built on is released.
        if (editor_)
            editor_->Destroy();
        editor_ = nullptr;
        frame_->Destroy();
        frame_ = nullptr;
        processPending();
        table_.reset();
        ui::ViewManager::destroyGlobal();
        db().execute("DELETE FROM \"_VIEWS\"");
        DescriptionTest::TearDown();
    }

    // The editor over the table, not yet shown.
    ui::DbEditorDialog& make(const char* table) {
        table_ = std::make_unique<ui::TableDefinition>(database(), table);
        editor_ = new ui::DbEditorDialog(frame_, *table_);
        editor_->GetDbGridWindow()->GetDbGrid()->rowsFilled.connect(this,
                                                                    &EditorWindowTest::filled);
        return *editor_;
    }
    // Opens it modeless and waits for its rows.
    void open() {
        // Read before the query starts, so that a fill arriving at once still counts. A timeout
        // fails the test but returns only from this function.
        const int before = fills_;
        editor_->open();
        ASSERT_TRUE(waitFor([&] { return fills_ > before; }, 30000));
    }
    void refresh() {
        const int before = fills_;
        editor_->refresh();
        ASSERT_TRUE(waitFor([&] { return fills_ > before; }, 30000));
    }

    void filled() { ++fills_; }

    wxFrame* frame_ = nullptr;
    ui::DbEditorDialog* editor_ = nullptr;
    std::unique_ptr<ui::TableDefinition> table_;
    int fills_ = 0;
};

} // namespace tavelon::test
