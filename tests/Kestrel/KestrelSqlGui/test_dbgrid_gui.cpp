// The data grid on the screen over the real server: a result of 100,000 rows opened and walked,
// the cursor and the data set's current row kept together, a view without columns, masked
// columns shown again, the selection by mouse, the record-details view and a dragged column.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelSqlGui/gridcolumns.h"
#include "Kestrel/KestrelSqlGui/idbgrid.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "item_producer.h"
#include "platform/prompter.h"
#include "tavelon/test/queue_dispatcher.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/window_controls.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "update_recorder.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/weakref.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::test;
using namespace std::chrono_literals;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;

namespace {

constexpr int kRows = 100000;

// A grid whose context menu is looked at instead of popped up.
class MenuRecordingGrid : public IDbGrid {
public:
    using IDbGrid::IDbGrid;
    std::vector<std::string> labels;
    int popUps = 0;

protected:
    void popUpMenu(wxMenu& menu, const wxPoint&) override {
        ++popUps;
        labels.clear();
        for (const wxMenuItem* item : menu.GetMenuItems())
            labels.push_back(item->GetItemLabel().utf8_string());
    }
};

int windowsUnder(const wxWindow& window) {
    int count = 0;
    for (const wxWindow* child : window.GetChildren())
        count += 1 + windowsUnder(*child);
    return count;
}

class DataGrid : public ProgramDatabaseTest {
protected:
    static void SetUpTestSuite() {
        ProgramDatabaseTest::SetUpTestSuite();
        loadScript(tavelon::test::sourcePath("tests/Kestrel/KestrelSqlGui/grid_fixture.sql"));
    }

    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        fillItems(db(), 100000);
        makeItemProducer(definition_, producer_, source_, queue_);
        recorder_ = std::make_unique<UpdateRecorder>(*producer_, source_);

        frame_ = new wxFrame(nullptr, wxID_ANY, "Tavelon", wxDefaultPosition, wxSize(700, 500));
        grid_ = new MenuRecordingGrid(frame_);
        frame_->Show();
        grid_->setSqlProducer(producer_.get());
    }
    void TearDown() override {
        if (frame_)
            frame_->Destroy();
        tavelon::test::processPending();
        {
            Watchdog dog(60s, "destroying the producer");
            producer_.reset();
        }
        recorder_.reset();
        definition_.reset();
        ProgramDatabaseTest::TearDown();
    }

    // Runs the producer and lets the window catch up.
    void run(const std::string& filter = "\"ID\" <= 20") {
        producer_->AdditionalFilter = filter;
        producer_->Update();
        finishRun();
    }
    void finishRun() {
        ASSERT_TRUE(queue_.pumpUntil([&] { return producer_->state() == 0; }, 60s));
        // What the grid posted on taking the result runs too.
        processPending();
    }
    TDataSet& rows() {
        if (!source_.DataSet())
            throw std::runtime_error("no rows are shown");
        return *source_.DataSet();
    }
    std::string currentId() { return rows().FieldByName("ID").AsString(); }

    void send(wxEventType type, int row, int col) {
        wxGridEvent event(grid_->GetId(), type, grid_, row, col);
        grid_->GetEventHandler()->ProcessEvent(event);
    }
    std::vector<int> selectedColumns() {
        std::vector<int> out;
        for (int c = 0; c < grid_->GetNumberCols(); ++c)
            if (grid_->model().selected(c))
                out.push_back(c);
        return out;
    }
    static wxButton* buttonIn(wxWindow& parent, const std::string& label) {
        for (wxWindow* child : parent.GetChildren()) {
            if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabel().utf8_string() == label)
                return b;
            if (wxButton* found = buttonIn(*child, label))
                return found;
        }
        return nullptr;
    }
    wxButton& detailsButton(const std::string& label) {
        wxButton* found = grid_->detailsPanel() ? buttonIn(*grid_->detailsPanel(), label) : nullptr;
        if (!found)
            throw std::runtime_error("no button " + label);
        return *found;
    }

    RecordingPrompter prompter_;
    ScopedPrompter scoped_{prompter_};
    QueueDispatcher queue_;
    TDataSource source_;
    std::unique_ptr<ITableDefinition> definition_;
    std::unique_ptr<ISqlProducer> producer_;
    std::unique_ptr<UpdateRecorder> recorder_;
    wxWeakRef<wxFrame> frame_;
    MenuRecordingGrid* grid_ = nullptr;
};

TEST_F(DataGrid, AHundredThousandRowsOpenAndTheCursorIsTheDataSetsCurrentRow) {
    run("");
    ASSERT_EQ(grid_->GetNumberRows(), kRows);
    ASSERT_EQ(grid_->GetNumberCols(), 3);
    EXPECT_EQ(grid_->GetColLabelValue(2).utf8_string(), "Wartosc Poczatkowa");
    // Amounts are written with the grouping blank and a decimal comma when drawn.
    EXPECT_EQ(grid_->GetCellValue(0, 2).utf8_string(), "4\u00a0500,00");
    const int windows = windowsUnder(*grid_);

    grid_->GoToCell(kRows - 1, 1);
    processPending();
    EXPECT_EQ(rows().RecNo(), kRows - 1);
    EXPECT_EQ(currentId(), "100000");
    EXPECT_EQ(grid_->GetCellValue(kRows - 1, 1).utf8_string(), "Przedmiot 100000");
    grid_->GoToCell(41, 0);
    processPending();
    EXPECT_EQ(currentId(), "42");
    // Drawing rows makes no window per cell.
    EXPECT_EQ(windowsUnder(*grid_), windows);

    // A new result stands on the row the user was on, and so does the cursor.
    producer_->Units().Items(0)->SortType = sortDescending;
    producer_->Update();
    finishRun();
    EXPECT_EQ(currentId(), "42");
    EXPECT_EQ(grid_->GetGridCursorRow(), kRows - 42);
    EXPECT_EQ(rows().RecNo(), kRows - 42);
}

// Columns without a stored width take their header's and widest value's; a width the user
// gave (a saved view's) still wins, and the value it cannot hold is marked, not cut.
TEST_F(DataGrid, ColumnsShowTheirWidestValueWholeUnlessTheUserGaveAWidth) {
    db().execute("UPDATE \"Przedmioty\" SET \"Wartosc Poczatkowa\" = 1850000 WHERE \"ID\" = 1233");
    run("\"ID\" IN (11, 1233)");
    db().execute("UPDATE \"Przedmioty\" SET \"Wartosc Poczatkowa\" = 1849.5 WHERE \"ID\" = 1233");
    ASSERT_EQ(grid_->GetNumberRows(), 2);
    const wxString amount = grid_->GetCellValue(1, 2);
    EXPECT_EQ(amount.utf8_string(), "1\u00a0850\u00a0000,00");
    wxClientDC dc(grid_->GetGridWindow());
    dc.SetFont(grid_->GetDefaultCellFont());
    // The renderer keeps two pixels each side.
    EXPECT_GE(grid_->GetColSize(2) - 4, dc.GetTextExtent(amount).x);
    dc.SetFont(grid_->GetLabelFont());
    EXPECT_GE(grid_->GetColSize(2), dc.GetTextExtent("Wartosc Poczatkowa").x);
    EXPECT_LE(grid_->GetColSize(2), kMeasuredColumnWidthCap);

    producer_->Units().Items(2)->Width = 30;
    producer_->Update();
    finishRun();
    EXPECT_EQ(grid_->GetColSize(2), 30);
    producer_->Units().Items(2)->Width = 0;
}

// Widths are measured on the rows a statement shows: a refresh keeps them instead of measuring
// every column again on the window thread, a sort or a filter shows other rows and measures
// them.
TEST_F(DataGrid, ColumnWidthsAreMeasuredOncePerStatementNotAtEveryRefresh) {
    run("");
    ASSERT_EQ(grid_->GetNumberRows(), kRows);
    EXPECT_EQ(grid_->widthMeasurements(), 3);
    const std::vector<int> widths{grid_->GetColSize(0), grid_->GetColSize(1), grid_->GetColSize(2)};
    producer_->Update();
    finishRun();
    EXPECT_EQ(grid_->widthMeasurements(), 3);
    EXPECT_EQ((std::vector<int>{grid_->GetColSize(0), grid_->GetColSize(1), grid_->GetColSize(2)}),
              widths);

    producer_->Units().Items(0)->SortType = sortDescending;
    producer_->Update();
    finishRun();
    EXPECT_EQ(grid_->widthMeasurements(), 6);
    run("\"ID\" <= 20");
    EXPECT_EQ(grid_->widthMeasurements(), 9);
    producer_->Update();
    finishRun();
    EXPECT_EQ(grid_->widthMeasurements(), 9);

    // A column new to the view makes another statement: its rows are measured when they come.
    producer_->addColFromTableDef("Kategoria", "Kategoria");
    producer_->Update();
    finishRun();
    EXPECT_EQ(grid_->GetNumberCols(), 4);
    EXPECT_EQ(grid_->widthMeasurements(), 13);
}

TEST_F(DataGrid, OnlyMaskedUnitsLeaveOneEmptyColumnUnderTheNoColumnsText) {
    for (int i = 0; i < producer_->Units().Count(); ++i)
        producer_->Units().Items(i)->Masked = true;
    run();
    EXPECT_EQ(grid_->GetNumberCols(), 1);
    EXPECT_EQ(grid_->GetColLabelValue(0).utf8_string(), "");
    EXPECT_TRUE(grid_->covered());
    EXPECT_EQ(grid_->coverText(), "Brak kolumn w widoku");

    grid_->model().menuItemClick("mnuShowMasked");
    finishRun();
    EXPECT_EQ(grid_->GetNumberCols(), 3);
    EXPECT_FALSE(grid_->covered());
    EXPECT_EQ(grid_->GetCellValue(0, 1).utf8_string(), "Komputer Dell");

    grid_->setBlank(true);
    EXPECT_TRUE(grid_->covered());
    EXPECT_EQ(grid_->coverText(), "");
    grid_->setBlank(false);
    EXPECT_FALSE(grid_->covered());
}

TEST_F(DataGrid, TitlesToggleTheirColumnAndARightClickSelectsAnUnselectedColumnAlone) {
    run();
    send(wxEVT_GRID_LABEL_LEFT_CLICK, -1, 0);
    send(wxEVT_GRID_LABEL_LEFT_CLICK, -1, 1);
    EXPECT_EQ(selectedColumns(), (std::vector<int>{0, 1}));

    send(wxEVT_GRID_LABEL_RIGHT_CLICK, -1, 1);
    EXPECT_EQ(selectedColumns(), (std::vector<int>{0, 1}));
    ASSERT_EQ(grid_->popUps, 1);
    EXPECT_EQ(grid_->labels.front(), "Zaznaczono Kolumn: 2");

    send(wxEVT_GRID_CELL_RIGHT_CLICK, 3, 2);
    EXPECT_EQ(selectedColumns(), (std::vector<int>{2}));
    EXPECT_EQ(grid_->labels.front(), "Wartosc Poczatkowa");

    send(wxEVT_GRID_LABEL_LEFT_CLICK, -1, 2);
    EXPECT_EQ(selectedColumns(), std::vector<int>{});
    send(wxEVT_GRID_LABEL_LEFT_CLICK, -1, 0);
    send(wxEVT_GRID_CELL_LEFT_CLICK, 2, 1);
    EXPECT_EQ(selectedColumns(), std::vector<int>{});

    // The row labels: nothing selected, and only the menu's general items (nobody may add
    // columns without an access manager).
    send(wxEVT_GRID_LABEL_RIGHT_CLICK, 4, -1);
    EXPECT_EQ(selectedColumns(), std::vector<int>{});
    EXPECT_EQ(grid_->labels, (std::vector<std::string>{"P&okaż Zamaskowane Kolumny",
                                                       "Wiersz Podsumowujący", "&Wygląd Tabeli"}));

    grid_->ContextMenu = false;
    send(wxEVT_GRID_LABEL_RIGHT_CLICK, -1, 0);
    EXPECT_EQ(selectedColumns(), std::vector<int>{0});
    EXPECT_EQ(grid_->popUps, 3);
}

// The grid's own questions go through the prompter's text box: renaming the clicked column asks
// from its name, and a cancel leaves it.
TEST_F(DataGrid, TheGridAsksForAColumnsNewNameThroughThePrompter) {
    run();
    send(wxEVT_GRID_CELL_RIGHT_CLICK, 3, 2);
    const std::string before = grid_->labels.front();
    prompter_.scriptTexts({std::nullopt, "Wartość na start"});
    grid_->model().renameColumn();
    EXPECT_TRUE(prompter_.calls().empty());
    grid_->model().renameColumn();
    finishRun();
    const auto inputs = prompter_.inputs();
    ASSERT_EQ(inputs.size(), 2u);
    for (const auto& input : inputs) {
        EXPECT_EQ(input.kind, RecordingPrompter::Input::Kind::Text);
        EXPECT_EQ(input.caption, "Zmień Nazwę Kolumny");
        EXPECT_EQ(input.prompt, "Wpisz nową nazwę:");
        EXPECT_EQ(input.initialText, before);
    }
    send(wxEVT_GRID_CELL_RIGHT_CLICK, 3, 2);
    EXPECT_EQ(grid_->labels.front(), "Wartość na start");
}

TEST_F(DataGrid, TheDetailsViewStepsThroughRowsAndGoesBackToTheTable) {
    run();
    grid_->GoToCell(2, 0);
    // A data cell's double click does not open it.
    send(wxEVT_GRID_CELL_LEFT_DCLICK, 2, 1);
    EXPECT_FALSE(grid_->detailsShown());

    send(wxEVT_GRID_LABEL_LEFT_DCLICK, 2, -1);
    ASSERT_TRUE(grid_->detailsShown());
    ASSERT_NE(grid_->detailsPanel(), nullptr);
    EXPECT_TRUE(grid_->detailsPanel()->IsShown());
    EXPECT_EQ(grid_->detailsHeader(), "Rekord Nr 3");
    auto* list = dynamic_cast<wxListCtrl*>([&]() -> wxWindow* {
        for (wxWindow* child : grid_->detailsPanel()->GetChildren())
            if (dynamic_cast<wxListCtrl*>(child))
                return child;
        return nullptr;
    }());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(1, 1).utf8_string(), "Nazwa:");
    EXPECT_EQ(list->GetItemText(1, 2).utf8_string(), "Żółw ozdobny");
    EXPECT_EQ(list->GetItemText(2, 2).utf8_string(), "120,00");

    clickButton(&detailsButton("&>>"));
    EXPECT_EQ(grid_->detailsHeader(), "Rekord Nr 4");
    EXPECT_EQ(currentId(), "4");
    EXPECT_EQ(grid_->GetGridCursorRow(), 3);
    clickButton(&detailsButton("&<<"));
    clickButton(&detailsButton("&<<"));
    EXPECT_EQ(grid_->detailsHeader(), "Rekord Nr 2");
    EXPECT_EQ(list->GetItemText(1, 2).utf8_string(), "Komputer HP");
    // A second double click while it is shown changes nothing.
    send(wxEVT_GRID_LABEL_LEFT_DCLICK, 5, -1);
    EXPECT_EQ(grid_->detailsHeader(), "Rekord Nr 2");

    clickButton(&detailsButton("&Tabela"));
    EXPECT_FALSE(grid_->detailsShown());
    EXPECT_FALSE(grid_->detailsPanel()->IsShown());
    EXPECT_EQ(grid_->GetGridCursorRow(), 1);
}

TEST_F(DataGrid, NoDetailsViewForAnEmptyResult) {
    run("\"ID\" < 0");
    EXPECT_EQ(grid_->GetNumberRows(), 0);
    send(wxEVT_GRID_LABEL_LEFT_DCLICK, -1, -1);
    EXPECT_FALSE(grid_->detailsShown());
}

TEST_F(DataGrid, ADraggedColumnReordersTheUnitsWithOneUpdate) {
    run();
    recorder_->clear();
    // What the grid does at the end of a drag: the event, then the move.
    send(wxEVT_GRID_COL_MOVE, -1, 0);
    grid_->SetColPos(0, 2);
    // The grid reads the column's new place in a call it posts.
    processPending();
    std::vector<std::string> names;
    for (int i = 0; i < producer_->Units().Count(); ++i)
        names.push_back(producer_->Units().Items(i)->DisplayName());
    EXPECT_EQ(names, (std::vector<std::string>{"Nazwa", "Wartosc Poczatkowa", "ID"}));
    EXPECT_EQ(recorder_->count("BeforeUpdate"), 1);
    finishRun();
    EXPECT_EQ(grid_->GetColLabelValue(2).utf8_string(), "ID");
    EXPECT_EQ(grid_->GetColPos(0), 0);
}

TEST_F(DataGrid, RowsReadAgainByTheirKeysAreDrawnInPlaceAndOneLeavingTheFilterGoes) {
    // Rows of this test's own, gone afterwards: the others' rows are shared by every test.
    struct OwnRows {
        tavelon::odbc::Connection& db;
        ~OwnRows() { db.execute("DELETE FROM \"Przedmioty\" WHERE \"ID\" > 200000"); }
    } own{db()};
    db().execute("INSERT INTO \"Przedmioty\" (\"ID\", \"Nazwa\") SELECT i, 'Nowy ' || i FROM "
                 "generate_series(200001, 200010) i");
    std::mutex readsLock;
    std::vector<std::size_t> reads;
    producer_->setChunkSeam([&](std::size_t rows) {
        const std::lock_guard<std::mutex> hold(readsLock);
        reads.push_back(rows);
    });
    producer_->setChangeStamp("Data Ewidencji", "Godzina");
    run("\"ID\" > 200000 AND \"Sztuki\" IS NULL");
    ASSERT_EQ(grid_->GetNumberRows(), 10);
    grid_->SetGridCursor(4, 1);
    processPending();
    ASSERT_EQ(currentId(), "200005");

    // The operation's two rows, and a third another user changed and stamped meanwhile.
    db().execute("UPDATE \"Przedmioty\" SET \"Nazwa\"='Biurko narożne' WHERE \"ID\"=200005");
    db().execute("UPDATE \"Przedmioty\" SET \"Sztuki\"=1 WHERE \"ID\"=200007");
    db().execute("UPDATE \"Przedmioty\" SET \"Nazwa\"='Regał', \"Data Ewidencji\"=CURRENT_DATE, "
                 "\"Godzina\"=LOCALTIME WHERE \"ID\"=200002");
    {
        const std::lock_guard<std::mutex> hold(readsLock);
        reads.clear();
    }
    TStringList keys;
    keys.Add("200005");
    keys.Add("200007");
    producer_->refreshRows(keys);
    processPending();

    EXPECT_EQ(producer_->state(), 0) << "no read of the whole view";
    {
        const std::lock_guard<std::mutex> hold(readsLock);
        EXPECT_EQ(reads, std::vector<std::size_t>{3});
    }
    EXPECT_EQ(grid_->GetNumberRows(), 9);
    EXPECT_EQ(grid_->GetCellValue(4, 1).utf8_string(), "Biurko narożne");
    EXPECT_EQ(grid_->GetCellValue(1, 1).utf8_string(), "Regał");
    EXPECT_EQ(grid_->GetCellValue(6, 1).utf8_string(), "Nowy 200008");
    EXPECT_EQ(grid_->GetGridCursorRow(), 4);
    EXPECT_EQ(currentId(), "200005");
}

} // namespace
