// The table editor on a real display over the test's own database: a keyed table with a history
// table and a keyless one; the tools its mask gives, add, edit and delete through the real
// property form and the updater's question, the request signals, rows that are not records, the
// history editor's tools, the lamps over a slow query and what closing does.
#include "platform/prompter.h"
#include "tavelon/test/log_capture.h"
#include "tavelon/test/window_controls.h"
#include "tests/ui/core/description_fixture.h"
#include "ui/core/database.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_updater.h"
#include "ui/core/wx_utf8.h"
#include "ui/grids/db_editor.h"
#include "ui/grids/db_editor_dialog.h"
#include "ui/grids/db_grid_details_window.h"
#include "ui/grids/db_grid_window.h"
#include "ui/grids/filter_dialog.h"
#include "ui/grids/sql_producer.h"
#include "ui/grids/view_manager.h"
#include "ui/grids/view_manager_window.h"
#include "ui/text/date_text.h"
#include "ui/transfer/export_import_dialog.h"
#include "ui/widgets/button.h"
#include "ui/widgets/led.h"
#include "ui/widgets/properties_dialog_panel.h"
#include "ui/widgets/properties_dialog_window.h"
#include "ui/widgets/tool_bar.h"

#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::platform::Answer;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
using tavelon::test::clickButton;
using tavelon::test::clickTool;
using tavelon::test::DescriptionTest;
using tavelon::test::LogCapture;
using tavelon::test::waitFor;
using tavelon::test::WhenShown;

namespace {

using Strings = std::vector<std::string>;

// Lower wxLog levels are graver, so the comparison takes in fatal errors, errors and warnings,
// while messages and finer levels pass.
bool errorLogged(const LogCapture& log) {
    for (const auto& record : log.records())
        if (record.first <= wxLOG_Warning)
            return true;
    return false;
}

// Receiver for signals without arguments. Tests either count from zero or remember the count
// before an action and compare afterwards.
struct Counter {
    void hit() { ++count; }
    int count = 0;
};

// The property form the library installs, for the test's life.
struct LibraryForm {
    // Installing in the constructor ties the form to the fixture's life: as a member it is there
    // before SetUp and goes only after TearDown.
    LibraryForm() { installLibraryPropertiesForm(); }
    ~LibraryForm() { removeLibraryPropertiesForm(); }
};

// Enters text into the named property as typing would: SetValue sends the text-changed event,
// which ChangeValue would not. The cast holds only for properties edited in a plain text control.
// A missing panel fails the test but returns from this helper alone, so the caller's next steps
// still run.
void type(PropertiesDialogWindow& form, const char* name, const char* text) {
    PropertiesDialogPanel* panel = form.panelOf(name);
    ASSERT_NE(panel, nullptr) << name;
    static_cast<wxTextCtrl*>(panel->control())->SetValue(wxString::FromUTF8(text));
}

// A keyed dictionary with its history table, and a keyless list, both described.
class TableEditor : public DescriptionTest {
protected:
    // Builds tables, descriptions and rows before any TableDefinition is made in make(), then the
    // frame that serves the editor as parent.
    void SetUp() override {
        DescriptionTest::SetUp();
        db().execute("CREATE TABLE \"Slownik\" (\"ID\" INTEGER PRIMARY KEY, "
                     "\"Nazwa\" VARCHAR(40), \"Kwota\" NUMERIC(12,2))");
        db().execute("CREATE TABLE \"Slownik_H\" (\"ID\" INTEGER, \"Nazwa\" VARCHAR(40), "
                     "\"Kwota\" NUMERIC(12,2))");
        db().execute("CREATE TABLE \"Lista\" (\"Pozycja\" VARCHAR(40), \"Ile\" INTEGER)");
        // The history table carries the same columns and types as its main table.
        for (const char* table : {"Slownik", "Slownik_H"}) {
            describe(table, "ID", "Type", "integer");
            describe(table, "Nazwa", "Type", "string");
            describe(table, "Nazwa", "Max", "40");
            describe(table, "Kwota", "Type", "currency");
            describe(table, "Kwota", "Precision", "2");
        }
        // Only this table gets a key. "Lista" is described without one, which is what takes Edit
        // and Delete from its editor.
        describe("Slownik", "ID", "PrimaryKey", "1");
        // The "#" stands where a column name would, so the entry belongs to the table as a whole
        // and links it to its history.
        describe("Slownik", "#", "HistoryTable", "Slownik_H");
        describe("Lista", "Pozycja", "Type", "string");
        describe("Lista", "Ile", "Type", "integer");
        // The tests rely on IDs running from 1 without gaps: grid row n shows record n + 1, so
        // click(2) selects 3, "Szafa".
        db().execute("INSERT INTO \"Slownik\" VALUES (1, 'Biurko', 100), (2, 'Krzesło', 50.5), "
                     "(3, 'Szafa', 700), (4, 'Regał', 320)");
        db().execute("INSERT INTO \"Lista\" VALUES ('Lampa', 2), ('Stół', 1)");
        frame_ = new wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(300, 200));
        frame_->Show();
    }
    // The order matters. Destroy() on a top-level window only queues the deletion, so pending
    // events are processed while the table definition the editor refers to is still alive. Only
    // then do the definition, the global view manager and the base fixture go.
    void TearDown() override {
        if (editor_)
            editor_->Destroy();
        // Tests that destroy the editor themselves set this to null too, which keeps TearDown from
        // destroying it a second time.
        editor_ = nullptr;
        frame_->Destroy();
        frame_ = nullptr;
        tavelon::test::processPending();
        table_.reset();
        ViewManager::destroyGlobal();
        DescriptionTest::TearDown();
    }

    // The editor over the table, not yet shown.
    DbEditorDialog& make(const char* table) {
        // The dialog receives the definition by reference, so the definition is made first and
        // kept in the fixture until the dialog is gone.
        table_ = std::make_unique<TableDefinition>(database(), table);
        editor_ = new DbEditorDialog(frame_, *table_);
        // Connected before the editor is opened, so that its very first fill is counted as well.
        editor_->GetDbGridWindow()->GetDbGrid()->rowsFilled.connect(&fills_, &Counter::hit);
        return *editor_;
    }
    // Opens it modeless and waits for its rows.
    void open() {
        // The count is read before opening. A fill that arrives inside open() itself is then still
        // seen as new, and the wait does not hang on an event that has passed. A timeout ends this
        // helper only, not the test that called it.
        const int before = fills_.count;
        editor_->open();
        ASSERT_TRUE(waitFor([&] { return fills_.count > before; }, 30000));
    }
    // Same counting as open(), for tests that change the producer and then need the grid and the
    // tools to follow.
    void refresh() {
        const int before = fills_.count;
        editor_->refresh();
        ASSERT_TRUE(waitFor([&] { return fills_.count > before; }, 30000));
    }
    // Acts as the user does and waits for the query that follows.
    void toolThenRows(int id) {
        // For tools that must lead to a new query. Where nothing is to be fetched, as after a
        // refused deletion, tests use clickTool directly, since this wait would run into its 30
        // seconds and fail.
        const int before = fills_.count;
        clickTool(editor_->toolBar(), id);
        ASSERT_TRUE(waitFor([&] { return fills_.count > before; }, 30000));
    }

    // Gives the ids in the order of the bar, so a comparison checks both the set of tools and
    // their sequence. Disabled tools are listed too; their state is read with toolEnabled().
    std::vector<int> tools() const {
        std::vector<int> ids;
        wxToolBar* bar = editor_->toolBar()->toolBar();
        for (std::size_t i = 0; i < bar->GetToolsCount(); ++i)
            ids.push_back(bar->GetToolByPos(static_cast<int>(i))->GetId());
        return ids;
    }
    bool toolEnabled(int id) const { return editor_->toolBar()->toolBar()->GetToolEnabled(id); }
    // Hands the grid a left click on column 0 without moving a real mouse, so the result does not
    // depend on where the window lies. With ctrl the row joins the selection: click(0), click(1,
    // true) and click(3, true) select three rows.
    void click(int row, bool ctrl = false) {
        DbGrid* grid = editor_->GetDbGridWindow()->GetDbGrid();
        wxKeyboardState keys(ctrl, false, false, false);
        wxGridEvent event(grid->GetId(), wxEVT_GRID_CELL_LEFT_CLICK, grid, row, 0, -1, -1, true,
                          keys);
        grid->ProcessWindowEvent(event);
    }
    // Reads the table straight from the database and not from the grid, so it shows what was
    // really written. The amount is left out, and sorting by ID makes the result independent of
    // the order in which rows were stored.
    Strings rows() {
        Strings result;
        auto rs = db().query("SELECT \"ID\", \"Nazwa\" FROM \"Slownik\" ORDER BY \"ID\"");
        for (std::size_t r = 0; r < rs.rowCount(); ++r)
            result.push_back(rs.at(r, 0).toString() + " " + rs.at(r, 1).toString());
        return result;
    }

    wxFrame* frame_ = nullptr;
    // Owned by wxWidgets and ended with Destroy(), hence no smart pointer. Null before make() and
    // after a test has destroyed it.
    DbEditorDialog* editor_ = nullptr;
    std::unique_ptr<TableDefinition> table_;
    Counter fills_;
    // Must be declared before scoped_, which takes a reference to it. Members go in reverse order,
    // so the scope ends while the prompter still exists.
    RecordingPrompter prompter_;
    ScopedPrompter scoped_{prompter_};
    LibraryForm form_;
};

// The mask is left at its default here, so the missing Edit, Delete and History tools come from
// the table alone: it has no key and no history.
TEST_F(TableEditor, AKeylessTableGetsNoEditOrDeleteAndItsDefaultTools) {
    make("Lista");
    open();
    EXPECT_EQ(tools(), (std::vector<int>{idAddTool, idFilterTool, idExportTool, idPrintTool}));
    EXPECT_TRUE(editor_->toolBar()->IsShown());
    EXPECT_TRUE(editor_->viewPanel()->IsShown());
    // Both view functions are on: 1 for saving and 2 for deleting make 3. Taking saving out of the
    // editor's mask leaves 2, as the test of that case shows.
    EXPECT_EQ(editor_->viewPanel()->functions(), 3u);
    EXPECT_EQ(editor_->GetDbGridWindow()->numberOfRows(), 2);
    // The date is the database server's, not that of the machine the editor runs on.
    EXPECT_EQ(toUtf8(editor_->todayText()->GetLabel()),
              "today: " + toUtf8(dateText(database().serverDate())));
    EXPECT_EQ(toUtf8(editor_->GetTitle()), "Lista");
    EXPECT_EQ(editor_->historyDialog(), nullptr);
}

TEST_F(TableEditor, AKeyedTableWithHistoryGetsEveryTool) {
    make("Slownik");
    open();
    EXPECT_EQ(tools(), (std::vector<int>{idAddTool, idDeleteTool, idEditTool, idFilterTool,
                                         idExportTool, idHistoryTool, idPrintTool}));
    ASSERT_NE(editor_->historyDialog(), nullptr);
    // Compares addresses: the history editor works on the definition that the main table holds,
    // not on a second one for the same table.
    EXPECT_EQ(&editor_->historyDialog()->tableDef(), table_->historyTableDef());
    EXPECT_TRUE(toolEnabled(idEditTool));
    EXPECT_TRUE(toolEnabled(idDeleteTool));
}

TEST_F(TableEditor, TheContextMenuAloneHidesTheToolbarAndTheViewPanel) {
    // The mask is set between make() and open() because opening builds the toolbar from it.
    make("Lista").setFunctions(dfContextMenu);
    open();
    EXPECT_FALSE(editor_->toolBar()->IsShown());
    EXPECT_FALSE(editor_->viewPanel()->IsShown());
    EXPECT_TRUE(editor_->GetDbGridWindow()->GetDbGrid()->contextMenuEnabled());
    EXPECT_EQ(editor_->viewPanel()->functions(), 0u);
}

TEST_F(TableEditor, DeletingViewsWithoutSavingGivesThePanelThatFunctionAlone) {
    // Clears a single bit and keeps the rest, so deleting views is the only function left for the
    // panel.
    make("Lista").setFunctions(kAllDbEditorFunctions & ~unsigned(dfSavingViews));
    open();
    EXPECT_EQ(editor_->viewPanel()->functions(), 2u);
}

// Each opening creates the controls anew. The counters are connected before the first one, so two
// openings must give two of each signal.
TEST_F(TableEditor, OpeningTwiceBuildsAFreshToolbarAndRunsAStatementEachTime) {
    make("Lista");
    Counter created;
    Counter statements;
    editor_->controlsCreated.connect(&created, &Counter::hit);
    editor_->sqlProducer()->updated.connect(&statements, &Counter::hit);
    open();
    // A weak reference turns null when its window is deleted, which shows that the first toolbar
    // was really removed and not just hidden.
    wxWeakRef<ToolBar> first(editor_->toolBar());
    editor_->close();
    EXPECT_FALSE(editor_->IsShown());
    open();
    // Window deletion may be queued, so pending events are handled before the weak reference is
    // looked at.
    tavelon::test::processPending();
    EXPECT_EQ(created.count, 2);
    EXPECT_EQ(statements.count, 2);
    EXPECT_FALSE(first);
    // The second bar lists each tool once; tools added to the old bar would show up twice.
    EXPECT_EQ(tools(), (std::vector<int>{idAddTool, idFilterTool, idExportTool, idPrintTool}));
}

TEST_F(TableEditor, AddWritesTheRowEnteredInThePropertyFormAndShowsIt) {
    make("Slownik");
    open();
    // The driver has to exist before the tool is clicked, as it acts on the form while the click
    // is still being handled. If its steps leave the form open, it ends it with wxID_CANCEL, so a
    // failed step cannot block the run.
    WhenShown<PropertiesDialogWindow> driver({[](PropertiesDialogWindow& form) {
                                                 type(form, "ID", "5");
                                                 type(form, "Nazwa", "Komoda");
                                                 // The amount is typed with a decimal comma, as a
                                                 // user of the form would enter it.
                                                 type(form, "Kwota", "12,5");
                                                 clickButton(form.okButton());
                                             }},
                                             std::chrono::seconds(15), wxID_CANCEL);
    toolThenRows(idAddTool);
    EXPECT_EQ(driver.stepsRun(), 1u);
    EXPECT_FALSE(driver.leftOpen);
    EXPECT_EQ(rows(), (Strings{"1 Biurko", "2 Krzesło", "3 Szafa", "4 Regał", "5 Komoda"}));
    // The four rows of SetUp and the new one: the grid was filled again after the insert.
    EXPECT_EQ(editor_->GetDbGridWindow()->numberOfRows(), 5);
}

TEST_F(TableEditor, EditChangesTheSelectedRowOnly) {
    make("Slownik");
    open();
    // Row 2 is record 3. The other three names must come out unchanged, which shows that the
    // update is bound to the key.
    click(2);
    WhenShown<PropertiesDialogWindow> driver({[](PropertiesDialogWindow& form) {
                                                 type(form, "Nazwa", "Szafka");
                                                 clickButton(form.okButton());
                                             }},
                                             std::chrono::seconds(15), wxID_CANCEL);
    toolThenRows(idEditTool);
    EXPECT_EQ(driver.stepsRun(), 1u);
    EXPECT_EQ(rows(), (Strings{"1 Biurko", "2 Krzesło", "3 Szafka", "4 Regał"}));
    // The new version went into the history too.
    EXPECT_EQ(db().query("SELECT \"Nazwa\" FROM \"Slownik_H\"").at(0, 0).toString(), "Szafka");
}

TEST_F(TableEditor, DeletingThreeRowsAsksOnceAndNoChangesNothing) {
    make("Slownik");
    open();
    // Rows 0, 1 and 3 are records 1, 2 and 4, so record 3 is the one that must survive.
    click(0);
    click(1, true);
    click(3, true);
    LogCapture log;
    prompter_.script({Answer::No});
    // The answer is No and no query is expected, so the click is not followed by a wait for rows.
    clickTool(editor_->toolBar(), idDeleteTool);
    const auto calls = prompter_.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].isQuestion);
    EXPECT_EQ(calls[0].text, "Delete 3 selected records?");
    EXPECT_EQ(rows().size(), 4u);
    EXPECT_FALSE(errorLogged(log));

    // Forgets the first question. The grid is not clicked again: the selection has outlasted the
    // No, and the second click deletes the same three rows.
    prompter_.clear();
    prompter_.script({Answer::Yes});
    toolThenRows(idDeleteTool);
    EXPECT_EQ(rows(), (Strings{"3 Szafa"}));
    EXPECT_EQ(editor_->GetDbGridWindow()->numberOfRows(), 1);
}

// Request handlers receive a flag by reference. Setting it to false ends the action before the
// updater gets to its question or its form.
TEST_F(TableEditor, ARequestHandlerAnsweringFalseStopsBeforeTheUpdater) {
    struct Veto {
        void no(bool& go) {
            ++asked;
            go = false;
        }
        int asked = 0;
    } veto;
    make("Slownik");
    // One handler serves both signals, so a count of 2 stands for one request to delete and one to
    // add.
    editor_->deleteRecordRequested.connect(&veto, &Veto::no);
    editor_->addRecordRequested.connect(&veto, &Veto::no);
    open();
    click(1);
    clickTool(editor_->toolBar(), idDeleteTool);
    // Has no steps and waits just a second. Should a form appear all the same, the driver would
    // cancel it and set leftOpen, so the test fails instead of hanging.
    WhenShown<PropertiesDialogWindow> driver({}, std::chrono::seconds(1), wxID_CANCEL);
    clickTool(editor_->toolBar(), idAddTool);
    EXPECT_EQ(veto.asked, 2);
    EXPECT_TRUE(prompter_.calls().empty());
    EXPECT_FALSE(driver.leftOpen);
    EXPECT_EQ(rows().size(), 4u);
}

TEST_F(TableEditor, TheTotalsRowIsNoRecord) {
    make("Slownik");
    open();
    // The totals come as one more row after the four records: five rows in all, with the totals at
    // index 4.
    editor_->sqlProducer()->setTotalsRowEnabled(true);
    refresh();
    ASSERT_EQ(editor_->GetDbGridWindow()->numberOfRows(), 5);
    struct Count {
        void hit(bool&) { ++count; }
        int count = 0;
    } requested;
    editor_->editRecordRequested.connect(&requested, &Count::hit);
    WhenShown<PropertiesDialogWindow> driver({}, std::chrono::seconds(1), wxID_CANCEL);
    // Only the totals row is selected, so Edit stops before the request signal is sent and the
    // count stays at 0.
    click(4);
    clickTool(editor_->toolBar(), idEditTool);
    EXPECT_EQ(requested.count, 0);
    EXPECT_FALSE(driver.leftOpen);
    // With a record beside it, only the record is the target.
    prompter_.script({Answer::No});
    // Adds row 3, record 4, to the selected totals row. Two rows are marked but one is a record,
    // hence the singular question instead of one that names a number.
    click(3, true);
    clickTool(editor_->toolBar(), idDeleteTool);
    ASSERT_EQ(prompter_.calls().size(), 1u);
    EXPECT_EQ(prompter_.calls()[0].text, "Delete selected record?");
}

TEST_F(TableEditor, AGroupedViewOrOneWithoutTheKeyDisablesEditAndDelete) {
    make("Slownik");
    open();
    SqlProducer& producer = *editor_->sqlProducer();
    // An aggregate among the units groups the statement, so a row of the result no longer stands
    // for one record that could be edited or deleted. Adding remains possible, as it needs no
    // selected row.
    SqlUnitDef sum(database());
    sum.setDisplayName("Razem");
    sum.setSql("SUM(\"Kwota\")");
    sum.setType(ftCurrency);
    producer.units().push_back(sum);
    refresh();
    EXPECT_FALSE(toolEnabled(idEditTool));
    EXPECT_FALSE(toolEnabled(idDeleteTool));
    EXPECT_TRUE(toolEnabled(idAddTool));
    LogCapture log;
    click(0);
    // Calls the handlers directly because a disabled tool passes no click on. They must refuse by
    // themselves, with a logged error and without asking.
    wxCommandEvent event;
    editor_->btnEditClick(event);
    editor_->btnDeleteClick(event);
    EXPECT_TRUE(log.contains(wxLOG_Error, "The selected rows are not rows of the table."));
    EXPECT_TRUE(prompter_.calls().empty());

    // Without the sum the rows are records again and Edit comes back. This also makes sure that
    // the next step starts from an enabled tool.
    producer.units().pop_back();
    refresh();
    EXPECT_TRUE(toolEnabled(idEditTool));
    // The first unit is the key column. Its values are still fetched, but under another name, and
    // that is enough for the key to count as absent.
    producer.units().front().setDisplayName("Numer");
    refresh();
    EXPECT_FALSE(toolEnabled(idEditTool));
    EXPECT_FALSE(toolEnabled(idDeleteTool));
}

TEST_F(TableEditor, TheHistoryOfAnEditorWithoutFiltersAndPrintOffersNeither) {
    // The mask is cut in the main editor, yet the effect is checked in the history editor, which
    // takes its functions over from there. Only Export is left in its bar.
    make("Slownik").setFunctions(kAllDbEditorFunctions &
                                 ~unsigned(dfFilteringRecords | dfPrintingReport));
    open();
    Counter prepared;
    editor_->historyDialogPrepared.connect(&prepared, &Counter::hit);
    std::vector<int> historyTools;
    WhenShown<DbEditorDialog> driver({[&](DbEditorDialog& history) {
                                         wxToolBar* bar = history.toolBar()->toolBar();
                                         for (std::size_t i = 0; i < bar->GetToolsCount(); ++i)
                                             historyTools.push_back(
                                                 bar->GetToolByPos(static_cast<int>(i))->GetId());
                                         // The step closes the history itself, so leftOpen stays
                                         // false and the click on the History tool can finish.
                                         history.close();
                                     }},
                                     std::chrono::seconds(15));
    clickTool(editor_->toolBar(), idHistoryTool);
    EXPECT_EQ(prepared.count, 1);
    EXPECT_EQ(driver.stepsRun(), 1u);
    EXPECT_FALSE(driver.leftOpen);
    EXPECT_EQ(historyTools, std::vector<int>{idExportTool});
    EXPECT_EQ(editor_->historyDialog()->functions(), 0x3C1u);
    EXPECT_EQ(toUtf8(editor_->historyDialog()->GetTitle()), "Slownik  h");
}

TEST_F(TableEditor, TheHistoryOffersNoExportWhileTheEditorsToolIsDisabled) {
    make("Slownik");
    open();
    // Disables the tool in the finished bar and leaves the mask alone: the history has to follow
    // the state of the tool at the time it is opened.
    editor_->toolBar()->EnableButton(idExportTool, false);
    // The value -1 marks a list no step has filled. Without it an unopened history would look like
    // one without tools.
    std::vector<int> historyTools{-1};
    WhenShown<DbEditorDialog> driver({[&](DbEditorDialog& history) {
                                         historyTools.clear();
                                         wxToolBar* bar = history.toolBar()->toolBar();
                                         for (std::size_t i = 0; i < bar->GetToolsCount(); ++i)
                                             historyTools.push_back(
                                                 bar->GetToolByPos(static_cast<int>(i))->GetId());
                                         history.close();
                                     }},
                                     std::chrono::seconds(15));
    clickTool(editor_->toolBar(), idHistoryTool);
    EXPECT_EQ(driver.stepsRun(), 1u);
    EXPECT_EQ(historyTools, (std::vector<int>{idFilterTool, idPrintTool}));
}

TEST_F(TableEditor, FiltersRerunOnlyWhenConfirmedExportAndRefreshAlways) {
    make("Lista");
    open();
    Counter statements;
    // Connected after open(), so the statement of the opening is not counted and the expected
    // numbers start from 0.
    editor_->sqlProducer()->beforeUpdate.connect(&statements, &Counter::hit);
    {
        // Here the driver is meant to find the dialog open and cancel it: leftOpen being true
        // proves that it was shown. The block ends this driver before the next one starts.
        WhenShown<FilterDialog> cancel({}, std::chrono::seconds(15), wxID_CANCEL);
        clickTool(editor_->toolBar(), idFilterTool);
        EXPECT_TRUE(cancel.leftOpen);
    }
    EXPECT_EQ(statements.count, 0);
    {
        WhenShown<ExportImportDialog> close({}, std::chrono::seconds(15), wxID_CANCEL);
        // Export runs the statement again even though its dialog is cancelled, so waiting for rows
        // is right here.
        toolThenRows(idExportTool);
        EXPECT_TRUE(close.leftOpen);
    }
    EXPECT_EQ(statements.count, 1);
    // The refresh button is no tool of the bar, so the pattern of toolThenRows() is written out.
    const int before = fills_.count;
    clickButton(editor_->refreshButton());
    ASSERT_TRUE(waitFor([&] { return fills_.count > before; }, 30000));
    EXPECT_EQ(statements.count, 2);
}

TEST_F(TableEditor, EditAndDeleteWhileTheRowsAreBeingReplacedDoNothing) {
    make("Slownik");
    open();
    // An edit leaves the updater holding the key of record 2.
    click(1);
    WhenShown<PropertiesDialogWindow> driver({[](PropertiesDialogWindow& form) {
                                                 type(form, "Nazwa", "Fotel");
                                                 clickButton(form.okButton());
                                             }},
                                             std::chrono::seconds(15), wxID_CANCEL);
    toolThenRows(idEditTool);
    ASSERT_EQ(rows(), (Strings{"1 Biurko", "2 Fotel", "3 Szafa", "4 Regał"}));

    SqlProducer& producer = *editor_->sqlProducer();
    // The filter is true for every row and only makes the statement last about a second on the
    // server, which gives time to act while it runs. The subselect does not depend on the row, so
    // PostgreSQL evaluates it once and not per record.
    producer.setFilter("slow", "(SELECT true FROM pg_sleep(1))");
    click(3);
    // A Yes is ready on purpose: if the question were asked, the deletion would go through and
    // show in the rows below.
    prompter_.script({Answer::Yes});
    producer.update();
    // A state other than 0 means the producer is at work. Without this check a fast query could
    // let the test pass without testing anything.
    ASSERT_NE(producer.state(), 0u);
    clickTool(editor_->toolBar(), idDeleteTool);
    EXPECT_TRUE(prompter_.calls().empty());
    // Waits for the end of the query, so that the rows are compared, and the editor destroyed,
    // with nothing running.
    ASSERT_TRUE(waitFor([&] { return producer.state() == 0; }, 30000));
    EXPECT_EQ(rows(), (Strings{"1 Biurko", "2 Fotel", "3 Szafa", "4 Regał"}));
}

TEST_F(TableEditor, LampsShowARunningQueryAndOneWaiting) {
    make("Lista");
    open();
    EXPECT_FALSE(editor_->greenLed()->getActive());
    SqlProducer& producer = *editor_->sqlProducer();
    // Slows the statement by about a second so that the lamps can be read while it runs.
    producer.setFilter("slow", "(SELECT true FROM pg_sleep(1))");
    Counter done;
    Counter changes;
    producer.updated.connect(&done, &Counter::hit);
    producer.stateChanged.connect(&changes, &Counter::hit);
    producer.update();
    EXPECT_TRUE(editor_->greenLed()->getActive());
    EXPECT_FALSE(editor_->redLed()->getActive());
    // Once the worker runs the statement, a further request waits.
    ASSERT_TRUE(waitFor([&] { return changes.count >= 2; }, 30000));
    // The first request lights green alone. This second one comes while the first is with the
    // worker, so it has to wait and lights red beside green.
    producer.update();
    EXPECT_TRUE(editor_->greenLed()->getActive());
    EXPECT_TRUE(editor_->redLed()->getActive());
    EXPECT_FALSE(editor_->yellowLed()->getActive());
    // One finished statement is not enough, as the waiting request still follows it. Only the
    // state 0 tells that both are done and the lamps must be dark.
    ASSERT_TRUE(waitFor([&] { return done.count > 0 && producer.state() == 0; }, 30000));
    EXPECT_FALSE(editor_->greenLed()->getActive());
    EXPECT_FALSE(editor_->redLed()->getActive());
}

TEST_F(TableEditor, ADeletedEditorLeavesNoActiveViewBehindItsProducer) {
    make("Lista");
    open();
    // Kept because the editor is gone by the last check, where the address serves to ask the
    // manager for a view left under it.
    SqlProducer* producer = editor_->sqlProducer();
    ViewManager& manager = *ViewManager::get();
    ASSERT_TRUE(manager.saveView(producer, "Krótki"));
    // Saving makes the view current, so there is an entry whose removal can be seen.
    ASSERT_EQ(toUtf8(manager.currentView(producer)), "Krótki");
    editor_->Destroy();
    editor_ = nullptr;
    tavelon::test::processPending();
    EXPECT_TRUE(manager.currentView(producer).empty());
}

// Close() is the window's own closing, as from its frame. With a parent the dialog is only hidden
// and can be opened again, so the test still has to destroy it. Without a parent it destroys
// itself.
TEST_F(TableEditor, ClosingHidesAnEditorWithAParentAndDestroysOneWithout) {
    make("Lista");
    open();
    editor_->Close();
    tavelon::test::processPending();
    EXPECT_FALSE(editor_->IsShown());
    editor_->Destroy();
    editor_ = nullptr;
    tavelon::test::processPending();

    // Declared before the dialog that refers to it, so it is still there while the test waits for
    // the deletion.
    TableDefinition table(database(), "Lista");
    wxWeakRef<DbEditorDialog> orphan(new DbEditorDialog(nullptr, table));
    orphan->open();
    orphan->Close();
    // The deletion is not immediate, so the test polls until the weak reference turns null.
    ASSERT_TRUE(waitFor([&] { return !orphan; }, 5000));
}

} // namespace
