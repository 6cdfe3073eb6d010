// The grid window on a real display over the test's own database: the details view opened by
// Return, by a double click and by the column menu's entry, its values, its record buttons at
// both ends, a re-run while it is shown, an empty result and the list's column widths.
#include "platform/read_progress.h"
#include "tests/support/window_controls.h"
#include "tests/ui/grids/asset_grid_fixture.h"
#include "ui/core/database.h"
#include "ui/core/table_definition.h"
#include "ui/core/wx_utf8.h"
#include "ui/grids/db_grid_details_window.h"
#include "ui/grids/db_grid_menu.h"
#include "ui/grids/db_grid_window.h"
#include "ui/grids/sql_producer.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::clickButton;
using tavelon::test::Counter;
using tavelon::test::waitFor;

namespace {

// Assets in a table, a producer over them sorted by number, and the grid window in a frame.
class GridWindow : public tavelon::test::AssetGridTest {
protected:
    // Returns void because ASSERT_TRUE leaves the function it stands in: a failed first update
    // ends open(), not the test that called it. Rows must be inserted before the call, since the
    // update here is what reads them into the grid.
    void open() {
        makeProducerAndFrame("grid window");
        window_ = new DbGridWindow(frame_, wxID_ANY);
        window_->setSqlProducer(producer_.get());
        // Connected ahead of the first update, so the fill that update causes is counted too.
        window_->GetDbGrid()->rowsFilled.connect(&fills_, &Counter::hit);
        frame_->Show();
        ASSERT_TRUE(update());
    }

    // Hands the key straight to the grid's handlers, so no keyboard focus is needed.
    // ProcessWindowEvent returns after the handlers have run, which lets a test check the outcome
    // on its next line.
    void key(int code) {
        DbGrid* grid = window_->GetDbGrid();
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(grid);
        grid->ProcessWindowEvent(event);
    }
    // Row and column count from zero, so row 1 is the record headed "Record Number: 2". The two -1
    // values stand in for a mouse position, and Ctrl is the one modifier that can be set.
    void cellEvent(wxEventType type, int row, int col, bool ctrl = false) {
        DbGrid* grid = window_->GetDbGrid();
        wxKeyboardState keys(ctrl, false, false, false);
        wxGridEvent event(grid->GetId(), type, grid, row, col, -1, -1, true, keys);
        grid->ProcessWindowEvent(event);
    }

    std::string heading() const { return toUtf8(window_->recordLabel()->GetLabel()); }
    // The details list as name -> value.
    std::map<std::string, std::string> details() const {
        std::map<std::string, std::string> values;
        wxListCtrl* list = window_->detailsList();
        // Column 1 of the list holds the field's name and column 2 its value; if a name came
        // twice, the later row would win.
        for (int i = 0; i < list->GetItemCount(); ++i)
            values[toUtf8(list->GetItemText(i, 1))] = toUtf8(list->GetItemText(i, 2));
        return values;
    }

    // Created as a child of frame_, which destroys it together with itself, so it is never deleted
    // here.
    DbGridWindow* window_ = nullptr;
};

TEST_F(GridWindow, ReturnOpensTheCurrentRowsDetailsWithNumbersInTheirPlainForm) {
    db().execute("INSERT INTO \"Srodki\" VALUES (1, 'Biurko', 3, DATE '2024-03-06'), "
                 "(2, 'Regał', 1234.5, NULL)");
    open();
    EXPECT_FALSE(window_->isDetailsMode());
    EXPECT_FALSE(window_->detailsPanel()->IsShown());
    // The same amount reads "3,00" in the grid and "3" in the details below: the details drop the
    // column's fixed two decimals.
    EXPECT_EQ(toUtf8(window_->GetDbGrid()->GetCellValue(0, 2)), "3,00");

    key(WXK_RETURN);
    ASSERT_TRUE(window_->isDetailsMode());
    EXPECT_TRUE(window_->detailsPanel()->IsShown());
    EXPECT_FALSE(window_->GetDbGrid()->IsShown());
    EXPECT_EQ(heading(), "Record Number: 1");
    EXPECT_EQ(details(),
              (std::map<std::string, std::string>{
                  {"nr", "1"}, {"nazwa", "Biurko"}, {"kwota", "3"}, {"data", "06.03.2024"}}));

    // A double click selects the clicked row first.
    clickButton(window_->tableButton());
    EXPECT_FALSE(window_->isDetailsMode());
    EXPECT_TRUE(window_->GetDbGrid()->IsShown());
    cellEvent(wxEVT_GRID_CELL_LEFT_DCLICK, 1, 0);
    ASSERT_TRUE(window_->isDetailsMode());
    EXPECT_EQ(heading(), "Record Number: 2");
    // The second row carries a fraction and a NULL date: 1234.5 keeps its one decimal behind a
    // comma, and the NULL becomes an empty text.
    EXPECT_EQ(details()["kwota"], "1234,5");
    EXPECT_EQ(details()["data"], "");
}

TEST_F(GridWindow, WithActivationOffOnlyTheMenuEntryOpensTheDetails) {
    rows(3);
    open();
    window_->SetShowDetailsOnRowActivatation(false);
    key(WXK_RETURN);
    // With activation off the double click still moves the selection to row 2. The menu entry
    // further down relies on that when it opens record 3.
    cellEvent(wxEVT_GRID_CELL_LEFT_DCLICK, 2, 0);
    EXPECT_FALSE(window_->isDetailsMode());
    EXPECT_EQ(window_->selectedRow(), 2);

    // The entry's identifier is none of the menu's own, nor of its table column entries.
    const int id = window_->detailsMenuId();
    EXPECT_LT(id, static_cast<int>(idMenuTitle));
    wxMenu& menu = window_->GetDbGrid()->menu();
    ASSERT_NE(menu.FindItem(id), nullptr);
    EXPECT_EQ(toUtf8(menu.GetLabel(id)), "Switch to d&etails view");
    // Runs the entry's handler as if the user had picked it; true means that some handler took the
    // event.
    EXPECT_TRUE(menu.SendEvent(id));
    ASSERT_TRUE(window_->isDetailsMode());
    EXPECT_EQ(heading(), "Record Number: 3");
}

TEST_F(GridWindow, RecordButtonsStopAtBothEnds) {
    rows(3);
    open();
    window_->showDetails();
    EXPECT_FALSE(window_->previousButton()->IsEnabled());
    EXPECT_TRUE(window_->nextButton()->IsEnabled());
    // Two steps lead from record 1 to record 3, the last of the three rows.
    clickButton(window_->nextButton());
    clickButton(window_->nextButton());
    EXPECT_EQ(heading(), "Record Number: 3");
    EXPECT_EQ(details()["nr"], "3");
    EXPECT_FALSE(window_->nextButton()->IsEnabled());
    EXPECT_TRUE(window_->previousButton()->IsEnabled());
    // The handler checks the bound again.
    clickButton(window_->nextButton());
    EXPECT_EQ(window_->selectedRow(), 2);
    clickButton(window_->previousButton());
    clickButton(window_->previousButton());
    // One press more than there are rows to go back: 2 to 1, 1 to 0, and the third leaves the
    // selection at 0.
    clickButton(window_->previousButton());
    EXPECT_EQ(window_->selectedRow(), 0);
    EXPECT_EQ(heading(), "Record Number: 1");
}

TEST_F(GridWindow, ARerunWhileTheDetailsAreShownShowsTheFirstRowOfTheNewResult) {
    rows(3);
    open();
    window_->showDetails();
    // Moves off the first record, so that the return to it after the re-run can be told from never
    // having left.
    clickButton(window_->nextButton());
    clickButton(window_->nextButton());
    ASSERT_EQ(heading(), "Record Number: 3");
    // Changes the row that sorts first. "Szafa" in the details then proves that they were filled
    // from the new result and not left over from the old one.
    db().execute("UPDATE \"Srodki\" SET \"nazwa\" = 'Szafa' WHERE \"nr\" = 1");
    ASSERT_TRUE(update());
    EXPECT_TRUE(window_->isDetailsMode());
    EXPECT_EQ(heading(), "Record Number: 1");
    EXPECT_EQ(details()["nazwa"], "Szafa");
    EXPECT_FALSE(window_->previousButton()->IsEnabled());
}

TEST_F(GridWindow, ACtrlSelectionBecomesTheOneNewRowAfterNext) {
    rows(6);
    open();
    cellEvent(wxEVT_GRID_CELL_LEFT_CLICK, 1, 0);
    // The Ctrl click adds row 4 to row 1 and becomes the current row, which is why the details
    // open at record 5. Of the six rows one is left after it, so Next has somewhere to go.
    cellEvent(wxEVT_GRID_CELL_LEFT_CLICK, 4, 0, true);
    EXPECT_EQ(window_->selectedRows(), (std::set<int>{1, 4}));
    window_->showDetails();
    EXPECT_EQ(heading(), "Record Number: 5");
    clickButton(window_->nextButton());
    EXPECT_EQ(window_->selectedRows(), std::set<int>{5});
    EXPECT_EQ(window_->selectedRow(), 5);
}

TEST_F(GridWindow, AnEmptyResultShowsNoRecordsAndNoWayToStep) {
    // No rows were inserted, so the query succeeds with an empty result, and the details view must
    // still open.
    open();
    window_->showDetails();
    EXPECT_EQ(heading(), "No records");
    EXPECT_EQ(window_->detailsList()->GetItemCount(), 0);
    EXPECT_FALSE(window_->previousButton()->IsEnabled());
    EXPECT_FALSE(window_->nextButton()->IsEnabled());
}

TEST_F(GridWindow, TheListsFourColumnsShareTheWindowsWidth) {
    open();
    // The window manager done with the frame first: its late sizing of the frame would size the
    // window, the frame's one child, again. Then the window sized through its frame.
    ASSERT_TRUE(tavelon::test::waitUntilPlaced(*frame_));
    // The width is not a multiple of four on purpose: 403 / 4 gives 100 for each column, with 3
    // pixels left over.
    frame_->SetClientSize(403, 300);
    auto widths = [&] {
        std::vector<int> found;
        for (int i = 0; i < 4; ++i)
            found.push_back(window_->detailsList()->GetColumnWidth(i));
        return found;
    };
    // The result of the wait is not asserted, because the two expectations below repeat its
    // condition and print the actual sizes when it times out.
    waitFor([&] { return window_->GetSize() == wxSize(403, 300) && widths()[0] == 100; });
    EXPECT_EQ(window_->GetSize(), wxSize(403, 300));
    EXPECT_EQ(widths(), (std::vector<int>{100, 100, 100, 100}));
}

TEST_F(GridWindow, ALargeResultShowsRowsAndItsCountWhileReadingAndStopsOnTheButton) {
    rows(50000);
    // The steps of open() are spelled out here, since the seams have to be set on the producer
    // before its first update.
    makeProducerAndFrame("grid window");
    // The worker holds after its first chunk until the button was pressed: the window is
    // looked at while the read surely goes on.
    std::mutex lock;
    std::condition_variable released;
    bool release = false;
    SqlProducer::WorkerSeams seams;
    // Holds the worker at the first chunk's row count and lets other chunks pass. The wait gives
    // up the mutex, so letGo can take it, and the predicate covers a release that came before the
    // wait began. The 60 seconds bound the hold if nobody releases it.
    seams.chunkRead = [&](std::size_t rows) {
        std::unique_lock guard(lock);
        if (rows == tavelon::platform::kFirstReadRows)
            released.wait_for(guard, std::chrono::seconds(60), [&] { return release; });
    };
    producer_->setWorkerSeams(seams);
    // Sets the flag under the mutex and then wakes the worker. The seam refers to locals of this
    // test, so the worker must be released before they go out of scope.
    auto letGo = [&] {
        std::lock_guard guard(lock);
        release = true;
        released.notify_all();
    };
    window_ = new DbGridWindow(frame_, wxID_ANY);
    window_->setSqlProducer(producer_.get());
    frame_->Show();
    ASSERT_TRUE(tavelon::test::waitUntilPlaced(*frame_));
    wxStaticText* count = window_->countLabel();
    wxButton* stop = window_->stopReadButton();
    EXPECT_FALSE(count->IsShownOnScreen());

    // Called on the producer itself, because the checks below have to run while the read is still
    // held.
    producer_->update();
    const bool reading = waitFor([&] {
        return count->IsShownOnScreen() && count->GetLabel().StartsWith(fromUtf8("Wczytywanie"));
    });
    // ASSERT_TRUE would leave the test at once, so the worker is let go first.
    if (!reading)
        letGo();
    ASSERT_TRUE(reading);
    DbGrid* grid = window_->GetDbGrid();
    EXPECT_EQ(grid->GetNumberRows(), 256);
    EXPECT_EQ(toUtf8(grid->GetCellValue(0, 0)), "1");
    // Row 255 is the 256th and last row of the first chunk, so the chunk arrived whole.
    EXPECT_EQ(toUtf8(grid->GetCellValue(255, 1)), "Środek 256");
    EXPECT_EQ(toUtf8(count->GetLabel()), "Wczytywanie… wierszy: 256");
    // The count is never cut.
    EXPECT_GE(count->GetSize().x, count->GetBestSize().x);
    ASSERT_TRUE(stop->IsShownOnScreen());

    // Stop is pressed while the worker is still held, and only then is it let go. The other way
    // round it could read further chunks first, and the count of 256 below would no longer be
    // certain.
    clickButton(stop);
    letGo();
    ASSERT_TRUE(waitFor([&] { return producer_->state() == 0 && !stop->IsShown(); }));
    EXPECT_EQ(toUtf8(count->GetLabel()), "Przerwano, wczytano wierszy: 256");
    EXPECT_TRUE(count->IsShownOnScreen());
    EXPECT_GE(count->GetSize().x, count->GetBestSize().x);
    // Stopping keeps the rows already read: the grid is neither emptied nor filled further.
    EXPECT_EQ(grid->GetNumberRows(), 256);
    EXPECT_EQ(toUtf8(grid->GetCellValue(255, 1)), "Środek 256");
}

} // namespace
