// The data grid on a real display over the test's own database: the fill after an update, the
// keys, clicks on cells and labels, a dragged label, column widths, the right click's column
// selection and menu, the menu's commands with scripted answers, and a result of 100,000 rows.
#include "platform/prompter.h"
#include "platform/read_progress.h"
#include "tavelon/test/log_capture.h"
#include "tavelon/test/window_controls.h"
#include "tests/ui/grids/asset_grid_fixture.h"
#include "ui/core/database.h"
#include "ui/core/table_definition.h"
#include "ui/core/wx_utf8.h"
#include "ui/grids/db_grid_window.h"
#include "ui/grids/sql_producer.h"

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::platform::Answer;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
using tavelon::test::Counter;
using tavelon::test::LogCapture;
using tavelon::test::waitFor;
using tavelon::test::waitUntilPlaced;

namespace {

// Answers are used up in order; with none left the question returns false, which a test can use to
// end a command that keeps asking.
class ScriptedEntry : public TextEntry {
public:
    bool ask(const wxString&, const wxString&, wxString& value) override {
        // Counted before the queue is looked at, so a question that finds no answer counts too.
        ++asked;
        if (answers.empty())
            return false;
        value = fromUtf8(answers.front());
        answers.pop_front();
        return true;
    }
    std::deque<std::string> answers;
    int asked = 0;
};

// The grid with its menu recorded instead of popped up.
class TestGrid : public DbGrid {
public:
    using DbGrid::DbGrid;
    int popUps = 0;
    // The label of the menu's title item, as it was when the menu last came up.
    wxString title;

protected:
    // A real popup would wait for the user to close it and hold up the test. The title is read
    // here, when the grid has already prepared the menu for the click.
    void popUpMenu(wxMenu& menu) override {
        ++popUps;
        title = menu.GetLabel(idMenuTitle);
    }
};

// Assets in a table, a producer over them and the grid in a shown frame.
class DbGridWindow : public tavelon::test::AssetGridTest {
protected:
    void SetUp() override {
        AssetGridTest::SetUp();
        describe("Srodki", "nazwa", "Max", "40");
    }

    // Opens the grid over the table and waits for its first fill.
    void open() {
        // Rows a test wants in the first fill must be inserted before this call. The signals are
        // connected before the first update, so the counters are already above zero when it
        // returns; tests compare with a count taken later.
        makeProducerAndFrame("grid");
        // The frame is the parent and deletes the grid, so grid_ is a plain pointer.
        grid_ = new TestGrid(frame_);
        grid_->setTextEntry(&entry_);
        grid_->setSqlProducer(producer_.get());
        grid_->rowActivated.connect(&activated_, &Counter::hit);
        grid_->rowsFilled.connect(&fills_, &Counter::hit);
        producer_->beforeUpdate.connect(&updates_, &Counter::hit);
        frame_->Show();
        // Laid out at its size once the window manager has placed it.
        ASSERT_TRUE(waitUntilPlaced(*frame_));
        ASSERT_TRUE(update());
    }

    // Looks the key up in what the grid shows now, so the index must be asked again after columns
    // move. A column that is masked and not shown gives -1.
    int column(const char* key) const {
        const auto& keys = grid_->columnKeys();
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == fromUtf8(key))
                return static_cast<int>(i);
        return -1;
    }
    // Gives the text as displayed, with the grid's number and date formats, not the stored value.
    // The column must be shown.
    std::string cell(int row, const char* key) {
        return toUtf8(grid_->GetCellValue(row, column(key)));
    }

    // The event is handed straight to the grid and handled before this returns, so no keyboard
    // focus or event loop is involved.
    void key(int code, bool shift = false) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetShiftDown(shift);
        event.SetEventObject(grid_);
        grid_->ProcessWindowEvent(event);
    }
    // The keyboard state takes control, shift, alt and meta in this order. A click on a row label
    // is sent with column -1.
    void cellEvent(wxEventType type, int row, int col, bool ctrl = false, bool shift = false) {
        wxKeyboardState keys(ctrl, shift, false, false);
        wxGridEvent event(grid_->GetId(), type, grid_, row, col, -1, -1, true, keys);
        grid_->ProcessWindowEvent(event);
    }
    // Column labels live in a window of their own, so the event goes there and not to the grid.
    // leftDown is the state of the button during the event: true for a press and for a drag's
    // motion, false for a release.
    void labelMouse(wxEventType type, int x, bool leftDown) {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = 5;
        event.m_leftDown = leftDown;
        wxWindow* labels = grid_->GetGridColLabelWindow();
        event.SetEventObject(labels);
        labels->ProcessWindowEvent(event);
    }
    // The middle of a column's label.
    int middle(int col) const {
        const wxRect rect = grid_->CellToRect(0, col);
        return rect.x + rect.width / 2;
    }
    // The first pixel past the column; one less is still inside it, at the border.
    int right(int col) const {
        const wxRect rect = grid_->CellToRect(0, col);
        return rect.x + rect.width;
    }
    // Acts on the columns chosen by the right click before it, as a real choice from the menu
    // would.
    void command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(grid_);
        grid_->ProcessWindowEvent(event);
    }
    // Reads the producer's units, masked ones included, whereas columnKeys() tells what the grid
    // shows.
    std::vector<std::string> unitNames() const {
        std::vector<std::string> names;
        for (const SqlUnitDef& unit : producer_->units())
            names.push_back(toUtf8(unit.displayName()));
        return names;
    }

    TestGrid* grid_ = nullptr;
    ScriptedEntry entry_;
    Counter activated_;
    Counter updates_;
    RecordingPrompter prompter_;
    // Declared after the prompter it refers to, so it is destroyed first.
    ScopedPrompter scoped_{prompter_};
};

TEST_F(DbGridWindow, FillsItsRowsAndSelectsTheFirst) {
    rows(3);
    // A row of nulls beside its number: an amount and a date without a value must come out as
    // empty cells.
    db().execute("INSERT INTO \"Srodki\" VALUES (4, NULL, NULL, NULL)");
    open();
    ASSERT_EQ(grid_->GetNumberRows(), 4);
    EXPECT_EQ(grid_->columnKeys(), (std::vector<wxString>{"nr", "nazwa", "kwota", "data"}));
    EXPECT_EQ(cell(0, "nazwa"), "Środek 1");
    // The escape takes exactly four hex digits, so the text is 3, a no-break space and 000,50.
    EXPECT_EQ(cell(2, "kwota"), "3\u00a0000,50");
    EXPECT_EQ(cell(0, "data"), "06.03.2024");
    EXPECT_EQ(cell(3, "kwota"), "");
    EXPECT_EQ(cell(3, "data"), "");
    // The fill selects the first row by itself; no click or key came before.
    EXPECT_EQ(grid_->selectedRows(), std::set<int>{0});
    EXPECT_EQ(grid_->currentRow(), 0);
    for (int c = 0; c < grid_->GetNumberCols(); ++c)
        EXPECT_LE(grid_->GetColSize(c), 100) << c;
}

TEST_F(DbGridWindow, ColumnsFitTheirValuesAndALoneColumnTakesTheGridsWidth) {
    db().execute("INSERT INTO \"Srodki\" VALUES (1, 'Zestaw komputerowy z drukarką', 12.5, "
                 "NULL)");
    open();
    ASSERT_EQ(grid_->GetNumberRows(), 1);
    // Measured with the font the cells are drawn in, so that the text width can be compared with
    // the column's.
    wxClientDC dc(grid_->GetGridWindow());
    dc.SetFont(grid_->GetDefaultCellFont());
    const int name = dc.GetTextExtent(grid_->GetCellValue(0, column("nazwa"))).x;
    // Were the name narrower than 100, a column left at its default width would pass the next
    // check too.
    EXPECT_GT(name, 100) << "a name wider than a default column";
    EXPECT_GE(grid_->GetColSize(column("nazwa")), name);
    EXPECT_LT(grid_->GetColSize(column("nr")), grid_->GetGridWindow()->GetClientSize().x / 2);

    // Masks all units but the name, which leaves the grid a single column after the update.
    for (SqlUnitDef& unit : producer_->units())
        unit.setMasked(unit.displayName() != "nazwa");
    ASSERT_TRUE(update());
    ASSERT_EQ(grid_->GetNumberCols(), 1);
    const auto fillsWidth = [this] {
        return grid_->GetColSize(0) == grid_->GetGridWindow()->GetClientSize().x;
    };
    // The width may be set only after the frame's layout settles, hence the wait. The comparison
    // after it prints both numbers if they differ.
    EXPECT_TRUE(waitFor(fillsWidth));
    EXPECT_EQ(grid_->GetColSize(0), grid_->GetGridWindow()->GetClientSize().x);
    // It follows the window as the user widens it.
    const int narrower = grid_->GetGridWindow()->GetClientSize().x;
    frame_->SetSize(frame_->GetSize() + wxSize(200, 0));
    // Both conditions are needed: until the resize takes effect, the column still fills the old
    // width and the second alone would hold at once.
    EXPECT_TRUE(waitFor(
        [&] { return grid_->GetGridWindow()->GetClientSize().x > narrower && fillsWidth(); }));
    EXPECT_EQ(grid_->GetColSize(0), grid_->GetGridWindow()->GetClientSize().x);
}

// With no rows the current row is -1. Return must not report an activation for it, and the moving
// keys must not turn it into a row that does not exist.
TEST_F(DbGridWindow, AnEmptyResultLeavesNoCurrentRowAndKeysDoNothing) {
    open();
    EXPECT_EQ(grid_->GetNumberRows(), 0);
    EXPECT_EQ(grid_->currentRow(), -1);
    EXPECT_TRUE(grid_->selectedRows().empty());
    for (const int code : {WXK_RETURN, WXK_HOME, WXK_END, WXK_UP, WXK_DOWN})
        key(code);
    EXPECT_EQ(activated_.count, 0);
    EXPECT_EQ(grid_->currentRow(), -1);
}

TEST_F(DbGridWindow, KeysMoveTheRowSelectionAndOthersDoNothing) {
    rows(30);
    open();
    // From row 0, which the fill selected, two steps down lead to row 2; with shift the third adds
    // row 3 and keeps 2.
    key(WXK_DOWN);
    key(WXK_DOWN);
    EXPECT_EQ(grid_->currentRow(), 2);
    key(WXK_DOWN, true);
    EXPECT_EQ(grid_->selectedRows(), (std::set<int>{2, 3}));
    for (const int code : {WXK_PAGEUP, WXK_PAGEDOWN, WXK_LEFT, WXK_RIGHT, WXK_TAB})
        key(code);
    EXPECT_EQ(grid_->currentRow(), 3);
    EXPECT_EQ(grid_->selectedRows(), (std::set<int>{2, 3}));
    // The row selection is kept apart from the toolkit's own cell cursor, which stays at row 0
    // while the current row moves.
    EXPECT_EQ(grid_->GetGridCursorRow(), 0);
    key(WXK_END);
    EXPECT_EQ(grid_->currentRow(), 29);
    // The last argument accepts a partly visible cell: the grid must have scrolled to the row, not
    // necessarily shown its full height.
    EXPECT_TRUE(grid_->IsVisible(29, 0, false));
    key(WXK_RETURN);
    EXPECT_EQ(activated_.count, 1);
}

TEST_F(DbGridWindow, ClicksSelectRowsAsTheModifiersSay) {
    rows(10);
    open();
    // A plain click on 2, then shift clicks on 3 and 7. The last range runs from 3, the current
    // row by then, so row 2 drops out and 3 to 7 remain.
    cellEvent(wxEVT_GRID_CELL_LEFT_CLICK, 2, 1);
    cellEvent(wxEVT_GRID_CELL_LEFT_CLICK, 3, 1, false, true);
    cellEvent(wxEVT_GRID_CELL_LEFT_CLICK, 7, 1, false, true);
    EXPECT_EQ(grid_->selectedRows(), (std::set<int>{3, 4, 5, 6, 7}));
    // With control, a click on a row already selected keeps the selection as it was, but makes row
    // 5 current and column 2 the clicked one.
    cellEvent(wxEVT_GRID_CELL_LEFT_CLICK, 5, 2, true, false);
    EXPECT_EQ(grid_->selectedRows(), (std::set<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(grid_->currentRow(), 5);
    EXPECT_EQ(grid_->clickedColumn(), 2);
    // A row label click selects; a double click activates.
    cellEvent(wxEVT_GRID_LABEL_LEFT_CLICK, 1, -1);
    EXPECT_EQ(grid_->selectedRows(), std::set<int>{1});
    cellEvent(wxEVT_GRID_CELL_LEFT_DCLICK, 4, 0);
    EXPECT_EQ(grid_->currentRow(), 4);
    EXPECT_EQ(activated_.count, 1);
    // Selected rows are painted in the highlight colours, the others not.
    EXPECT_EQ(grid_->GetCellBackgroundColour(4, 0),
              wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    // Row 1 was selected until the double click on row 4, so this also shows that the highlight
    // leaves with the selection.
    EXPECT_NE(grid_->GetCellBackgroundColour(1, 0),
              wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
}

TEST_F(DbGridWindow, ADraggedLabelMovesItsUnitWithOneUpdate) {
    rows(3);
    open();
    // The first fill has already been counted, so later checks are relative to this number.
    const int before = updates_.count;
    // Released over its own label: nothing moves.
    labelMouse(wxEVT_LEFT_DOWN, middle(0), true);
    labelMouse(wxEVT_LEFT_UP, middle(0), false);
    EXPECT_EQ(updates_.count, before);
    // A press at the border is the toolkit's resize, never a drag.
    labelMouse(wxEVT_LEFT_DOWN, right(0) - 1, true);
    EXPECT_EQ(grid_->dragFrom(), -1);
    labelMouse(wxEVT_LEFT_UP, right(0) - 1, false);

    // Taken before the drag, because the release starts the update whose fill is awaited below.
    const int fills = fills_.count;
    labelMouse(wxEVT_LEFT_DOWN, middle(0), true);
    labelMouse(wxEVT_MOTION, middle(2), true);
    EXPECT_EQ(grid_->dragTo(), 2);
    labelMouse(wxEVT_LEFT_UP, middle(2), false);
    EXPECT_EQ(updates_.count, before + 1);
    // Dropped on column 2, the unit takes that index and those between move one to the left: nr,
    // nazwa, kwota, data becomes nazwa, kwota, nr, data.
    EXPECT_EQ(unitNames(), (std::vector<std::string>{"nazwa", "kwota", "nr", "data"}));
    ASSERT_TRUE(filled(fills));
    // The values moved along with the heading, which shows that the grid was filled again in the
    // new order.
    EXPECT_EQ(cell(0, "nr"), "1");
    EXPECT_EQ(column("nr"), 2);

    // Leaving the labels with the button held cancels the drag.
    labelMouse(wxEVT_LEFT_DOWN, middle(0), true);
    labelMouse(wxEVT_MOTION, middle(1), true);
    labelMouse(wxEVT_LEAVE_WINDOW, middle(1), true);
    // The release comes after the drag was dropped, so it must not start a second update.
    labelMouse(wxEVT_LEFT_UP, middle(1), false);
    EXPECT_EQ(updates_.count, before + 1);
}

TEST_F(DbGridWindow, WidthsAfterAResizeAreKeptInTheUnits) {
    rows(2);
    open();
    // Setting a width from code sends no resize event, so the one that a user's drag would cause
    // is sent by hand.
    grid_->SetColSize(1, 173);
    wxGridSizeEvent event(grid_->GetId(), wxEVT_GRID_COL_SIZE, grid_, 1);
    grid_->ProcessWindowEvent(event);
    // One resize stores the widths of all the columns, not only of the one dragged.
    for (const SqlUnitDef& unit : producer_->units())
        EXPECT_EQ(unit.width(), grid_->GetColSize(column(toUtf8(unit.displayName()).c_str())));
    EXPECT_EQ(producer_->units()[1].width(), 173);
    // The stored width comes back with the next update.
    ASSERT_TRUE(update());
    EXPECT_EQ(grid_->GetColSize(1), 173);
}

TEST_F(DbGridWindow, ARightClickSelectsItsColumnUnlessItIsSelectedAlready) {
    rows(2);
    open();
    cellEvent(wxEVT_GRID_CELL_RIGHT_CLICK, 0, 1);
    // The first argument is the number of elements and the second their value: a selection of
    // column 1 alone.
    EXPECT_EQ(grid_->GetSelectedCols(), wxArrayInt(1, 1));
    EXPECT_EQ(grid_->popUps, 1);
    EXPECT_EQ(toUtf8(grid_->title), "nazwa");

    // The second argument tells whether to add to the selection, so the first call starts afresh
    // and columns 0, 1 and 2 end up selected.
    grid_->SelectCol(0, false);
    grid_->SelectCol(1, true);
    grid_->SelectCol(2, true);
    // Column 1 is one of the three selected, so the click leaves them all selected and the menu
    // acts on the group: linking is offered, sorting is not.
    cellEvent(wxEVT_GRID_CELL_RIGHT_CLICK, 0, 1);
    EXPECT_EQ(grid_->GetSelectedCols().size(), 3u);
    EXPECT_EQ(toUtf8(grid_->title), "Selected Columns Number: 3");
    EXPECT_TRUE(grid_->menu().IsEnabled(idLink));
    EXPECT_FALSE(grid_->menu().IsEnabled(idSort));

    // Switched off, the click still selects but opens nothing.
    grid_->setContextMenuEnabled(false);
    cellEvent(wxEVT_GRID_CELL_RIGHT_CLICK, 0, 3);
    EXPECT_EQ(grid_->GetSelectedCols(), wxArrayInt(1, 3));
    // Still the two from the clicks above.
    EXPECT_EQ(grid_->popUps, 2);
}

TEST_F(DbGridWindow, MenuCommandsAskAndReRunTheProducer) {
    rows(2);
    open();
    const LogCapture log;
    cellEvent(wxEVT_GRID_CELL_RIGHT_CLICK, 0, column("kwota"));
    // The name is taken, by the column itself, so it is refused and the question comes again. The
    // second question finds the queue empty, which ends the command with the names unchanged: two
    // questions for one answer.
    entry_.answers = {"kwota"};
    command(idRename);
    EXPECT_TRUE(log.contains(wxLOG_Error, "Column with this name already exists!"));
    EXPECT_EQ(entry_.asked, 2);
    EXPECT_EQ(unitNames(), (std::vector<std::string>{"nr", "nazwa", "kwota", "data"}));

    // No keeps the source beside the total; Yes removes it before the run.
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        cellEvent(wxEVT_GRID_CELL_RIGHT_CLICK, 0, column("kwota"));
        prompter_.script({answer});
        entry_.answers = {answer == Answer::No ? "Najwyższa" : "Najniższa"};
        const int fills = fills_.count;
        command(answer == Answer::No ? idMaximum : idMinimum);
        ASSERT_TRUE(filled(fills));
    }
    EXPECT_EQ(unitNames(),
              (std::vector<std::string>{"nr", "nazwa", "data", "Najwyższa", "Najniższa"}));
    ASSERT_EQ(grid_->GetNumberRows(), 2);
    // Grouped by the other columns, each asset is its own maximum, so the second row shows its own
    // amount.
    EXPECT_EQ(cell(1, "Najwyższa"), "2\u00a0000,50");
    EXPECT_EQ(prompter_.calls().back().text, "Delete source column?");

    // Show masked toggles its check mark; masked columns come back grey.
    cellEvent(wxEVT_GRID_CELL_RIGHT_CLICK, 0, column("nazwa"));
    int fills = fills_.count;
    command(idMaskSelected);
    ASSERT_TRUE(filled(fills));
    // A masked column leaves the grid, while its unit stays with the producer and can be shown
    // again.
    EXPECT_EQ(column("nazwa"), -1);
    fills = fills_.count;
    command(idShowMasked);
    ASSERT_TRUE(filled(fills));
    EXPECT_TRUE(grid_->showMasked());
    // Read on row 1, outside the selection that a fill makes on row 0, since selected rows have a
    // background of their own.
    EXPECT_EQ(grid_->GetCellBackgroundColour(1, column("nazwa")), *wxLIGHT_GREY);
    // The right click prepares the menu anew, and its check mark is read after that.
    cellEvent(wxEVT_GRID_CELL_RIGHT_CLICK, 1, column("nr"));
    EXPECT_TRUE(grid_->menu().IsChecked(idShowMasked));
}

// Without an entry of its own the grid asks through the prompter's text box: a name refused is
// asked again from what was typed, an empty one or a cancel changes nothing.
TEST_F(DbGridWindow, TheGridAsksForNamesThroughThePrompter) {
    rows(2);
    open();
    // Null sends the grid back to asking through the prompter; entry_ must then stay unasked,
    // which the last line checks.
    grid_->setTextEntry(nullptr);
    struct Case {
        const char* what;
        std::vector<std::optional<std::string>> answers;
        std::size_t asked;
        std::vector<std::string> names;
    };
    // The order matters: the first two cases leave the columns as they were, and the third, which
    // renames the column that all of them click on, comes last.
    const Case cases[] = {
        {"cancelled", {std::nullopt}, 1, {"nr", "nazwa", "kwota", "data"}},
        {"an empty name", {""}, 1, {"nr", "nazwa", "kwota", "data"}},
        {"a name taken, then a new one", {"kwota", "Opis"}, 2, {"nr", "Opis", "kwota", "data"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LogCapture log;
        // Drops the questions recorded in the case before, so that inputs() counts this case
        // alone.
        prompter_.clear();
        for (const auto& answer : c.answers)
            prompter_.scriptTexts({answer});
        cellEvent(wxEVT_GRID_CELL_RIGHT_CLICK, 0, column("nazwa"));
        const int fills = fills_.count;
        command(idRename);
        // Only the case with two questions ends in a new name and so in a new query; the others
        // must not start one.
        if (c.asked > 1)
            ASSERT_TRUE(filled(fills));
        else
            EXPECT_EQ(fills_.count, fills);
        EXPECT_EQ(unitNames(), c.names);
        const auto inputs = prompter_.inputs();
        ASSERT_EQ(inputs.size(), c.asked);
        for (const auto& input : inputs) {
            EXPECT_EQ(input.kind, RecordingPrompter::Input::Kind::Text);
            // Each time from the column's own name.
            EXPECT_EQ(input.initialText, "nazwa");
            // Compared as a set, so the test does not fix which of the two texts is the caption
            // and which the prompt.
            const std::set<std::string> texts{input.caption, input.prompt};
            EXPECT_EQ(texts, (std::set<std::string>{"Change Columns Name", "Enter new name:"}));
        }
    }
    EXPECT_EQ(entry_.asked, 0);
}

TEST_F(DbGridWindow, AReplacedProducerNoLongerReachesTheGrid) {
    rows(3);
    open();
    auto other = std::make_unique<SqlProducer>();
    other->setTableDef(table_.get());
    // Leaves only the first unit, so a fill from this producer is told from the old one's four
    // columns at a glance.
    other->units().erase(other->units().begin() + 1, other->units().end());
    grid_->setSqlProducer(other.get());
    // The old columns and rows stay until the new producer updates.
    EXPECT_EQ(grid_->GetNumberCols(), 4);
    EXPECT_EQ(grid_->GetNumberRows(), 3);

    Counter oldRuns;
    // The grid no longer listens to the old producer, so a counter of its own is needed to know
    // that its query has ended.
    producer_->updated.connect(&oldRuns, &Counter::hit);
    const int fills = fills_.count;
    producer_->update();
    ASSERT_TRUE(waitFor([&] { return oldRuns.count > 0; }, 30000));
    // A fill could still arrive shortly after the query ends, so its absence is watched for a
    // while and not checked just once.
    EXPECT_TRUE(tavelon::test::keepsHolding(
        [&] { return fills_.count == fills && grid_->GetNumberCols() == 4; }, 300));
    EXPECT_EQ(fills_.count, fills);
    EXPECT_EQ(grid_->GetNumberCols(), 4);

    other->update();
    ASSERT_TRUE(filled(fills));
    EXPECT_EQ(grid_->columnKeys(), std::vector<wxString>{"nr"});
    EXPECT_EQ(grid_->GetNumberRows(), 3);

    // A producer destroyed lets go of the grid; the cells stay.
    other.reset();
    // The grid clears its pointer when the producer is destroyed, and the text already read
    // remains available without it.
    EXPECT_EQ(grid_->sqlProducer(), nullptr);
    EXPECT_EQ(cell(2, "nr"), "3");
}

TEST_F(DbGridWindow, AHundredThousandRowsOpenAndTheLastIsReached) {
    rows(100000);
    open();
    // Compared again after scrolling and painting: cells must not become child windows, whatever
    // the number of rows.
    const std::size_t children = grid_->GetChildren().size();
    ASSERT_EQ(grid_->GetNumberRows(), 100000);
    key(WXK_END);
    EXPECT_EQ(grid_->currentRow(), 99999);
    EXPECT_TRUE(grid_->IsVisible(99999, 0, false));
    // Rows count from 0 and the names from 1, so row 99999 holds number 100000.
    EXPECT_EQ(cell(99999, "nazwa"), "Środek 100000");
    grid_->Refresh();
    // Paints at once instead of leaving it to a later event, so that the count below is taken
    // after the cells were drawn.
    grid_->Update();
    EXPECT_EQ(grid_->GetChildren().size(), children);
}

TEST_F(DbGridWindow, WidthsAreMeasuredOncePerStatementNotAtEveryRefresh) {
    rows(20);
    open();
    const int measured = grid_->widthMeasurements();
    // One measurement for each column. The counts below are multiples of this: with four columns
    // 4, then 8 after the sort, 12 after the filter and 16 after the other view.
    ASSERT_EQ(measured, grid_->GetNumberCols());
    const int nazwa = grid_->GetColSize(column("nazwa"));
    // A refresh keeps the widths; a sort and a filter show other rows and measure them.
    ASSERT_TRUE(update());
    EXPECT_EQ(grid_->widthMeasurements(), measured);
    EXPECT_EQ(grid_->GetColSize(column("nazwa")), nazwa);
    for (SqlUnitDef& unit : producer_->units())
        unit.setSortType(unit.displayName() == "nazwa" ? sortDescending : sortNone);
    ASSERT_TRUE(update());
    EXPECT_EQ(grid_->widthMeasurements(), 2 * measured);
    // The filter leaves 5 of the 20 rows, so the widths must be taken from other values.
    producer_->setFilter("mniej", "\"nr\" <= 5");
    ASSERT_TRUE(update());
    EXPECT_EQ(grid_->GetNumberRows(), 5);
    EXPECT_EQ(grid_->widthMeasurements(), 3 * measured);
    const int filtered = grid_->widthMeasurements();

    // Another view is measured afresh.
    auto other = std::make_unique<SqlProducer>();
    other->setTableDef(table_.get());
    grid_->setSqlProducer(other.get());
    // fills_ now counts this producer's reads as well as the grid's fills, so the wait also asks
    // for state 0, when the producer is done.
    other->rowsRead.connect(&fills_, &Counter::hit);
    const int before = fills_.count;
    other->update();
    ASSERT_TRUE(waitFor([&] { return fills_.count > before && other->state() == 0; }));
    EXPECT_EQ(grid_->widthMeasurements(), filtered + measured);
    // The local producer is destroyed at the end of the test, before the fixture's counter and
    // grid, so both are parted from it first.
    other->rowsRead.disconnect(&fills_, &Counter::hit);
    grid_->setSqlProducer(nullptr);
}

// Sorted by a column no index orders, the grid shows the first page while the server sorts the
// rest; the row the user picks there stays theirs when the whole result takes the page's place.
TEST_F(DbGridWindow, TheRowPickedOnTheFirstPageStaysWhenTheWholeResultComes) {
    rows(50000);
    // The server's statistics, as its own maintenance keeps them.
    db().execute("ANALYZE \"Srodki\"");
    open();
    // The worker waits after its first chunk until let go; shared, so that a test that fails
    // early leaves it nothing dangling.
    struct Gate {
        std::mutex lock;
        std::condition_variable released;
        bool release = false;
        int handed = 0;
    };
    const auto gate = std::make_shared<Gate>();
    SqlProducer::WorkerSeams seams;
    // Runs on the worker's thread, hence the lock. Only the first chunk waits; later ones pass.
    // Waiting gives the lock up, so letGo() can take it, and the condition on release covers a
    // letGo() that comes before the wait starts.
    seams.chunkRead = [gate](std::size_t) {
        std::unique_lock guard(gate->lock);
        // Bounded only so that a broken producer cannot hang the program.
        if (++gate->handed == 1)
            gate->released.wait_for(guard, std::chrono::seconds(60), [&] { return gate->release; });
    };
    // Set only after open(), so that the first fill is not held back.
    producer_->setWorkerSeams(seams);
    // Can be called more than once: the test calls it in the middle and the guard below again at
    // the end.
    const auto letGo = [gate] {
        std::lock_guard guard(gate->lock);
        gate->release = true;
        gate->released.notify_all();
    };
    // Let go however the test ends.
    struct LetGoAtEnd {
        std::function<void()> letGo;
        ~LetGoAtEnd() { letGo(); }
    } const atEnd{letGo};
    // Descending by number, so the first page must hold the highest numbers and cannot be the rows
    // as they were inserted.
    for (SqlUnitDef& unit : producer_->units())
        unit.setSortType(unit.displayName() == "nr" ? sortDescending : sortNone);
    const int before = fills_.count;
    producer_->update();
    ASSERT_TRUE(waitFor([&] { return fills_.count > before; })) << "the first page was not shown";
    // Exactly the first page: the worker is held at its first chunk, so the rest cannot have
    // arrived yet.
    ASSERT_EQ(grid_->GetNumberRows(), static_cast<int>(tavelon::platform::kFirstReadRows));
    // Row 10 and not row 0, which a fill selects by itself, so that a selection kept can be told
    // from one made anew.
    cellEvent(wxEVT_GRID_CELL_LEFT_CLICK, 10, 1);
    ASSERT_EQ(grid_->currentRow(), 10);
    // Row 0 holds number 50000, so row 10 holds 50000 - 10 = 49990.
    EXPECT_EQ(cell(10, "nazwa"), "Środek 49990");

    letGo();
    // Both are awaited, the end of the read and the full number of rows in the grid, since one may
    // come before the other.
    ASSERT_TRUE(waitFor([&] { return producer_->state() == 0 && grid_->GetNumberRows() == 50000; }))
        << "the whole result did not come";
    EXPECT_EQ(grid_->currentRow(), 10);
    EXPECT_EQ(grid_->selectedRows(), std::set<int>{10});
    // The same asset and not merely the same row number: the whole result begins with the rows of
    // the page it replaced.
    EXPECT_EQ(cell(10, "nazwa"), "Środek 49990");
    EXPECT_EQ(cell(49999, "nazwa"), "Środek 1");
}

} // namespace
