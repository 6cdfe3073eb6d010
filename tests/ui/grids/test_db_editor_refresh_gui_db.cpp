// The table editor after an add, edit or delete over a register of hundreds of records with
// change stamps: only the records written, and those another connection stamped since the last
// read, come back from the server, each put in its place in the grid, the user staying on the
// record. Rows and statements the server sends are counted, never timed.
#include "platform/prompter.h"
#include "tavelon/test/table_reads.h"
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
#include "ui/grids/sql_producer.h"
#include "ui/grids/view_manager.h"
#include "ui/widgets/button.h"
#include "ui/widgets/properties_dialog_panel.h"
#include "ui/widgets/properties_dialog_window.h"
#include "ui/widgets/tool_bar.h"

#include <wx/frame.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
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
using tavelon::test::TableReads;
using tavelon::test::waitFor;
using tavelon::test::WhenShown;

namespace {

// Records 2, 4, … 1200: an odd number is free for a new record in between.
constexpr int kRecords = 600;

struct RefreshForm {
    RefreshForm() { installLibraryPropertiesForm(); }
    ~RefreshForm() { removeLibraryPropertiesForm(); }
};

void enter(PropertiesDialogWindow& form, const char* name, const char* text) {
    PropertiesDialogPanel* panel = form.panelOf(name);
    ASSERT_NE(panel, nullptr) << name;
    static_cast<wxTextCtrl*>(panel->control())->SetValue(wxString::FromUTF8(text));
}

class EditorRefresh : public DescriptionTest {
protected:
    void SetUp() override {
        DescriptionTest::SetUp();
        db().execute("CREATE TABLE \"Rejestr\" (\"ID\" INTEGER PRIMARY KEY, "
                     "\"Nazwa\" VARCHAR(40), \"Kwota\" NUMERIC(12,2), \"Data Modyfikacji\" DATE, "
                     "\"Czas Modyfikacji\" TIME(0))");
        db().execute("CREATE INDEX \"Rejestr_Zmiana\" ON \"Rejestr\" "
                     "(\"Data Modyfikacji\", \"Czas Modyfikacji\")");
        db().execute("INSERT INTO \"Rejestr\" SELECT g, 'Pozycja ' || g, g * 1.25, "
                     "DATE '2024-01-02', "
                     "TIME '08:00:00' FROM generate_series(2, " +
                     std::to_string(2 * kRecords) + ", 2) g");
        describe("Rejestr", "ID", "Type", "integer");
        describe("Rejestr", "ID", "PrimaryKey", "1");
        describe("Rejestr", "Nazwa", "Type", "string");
        describe("Rejestr", "Nazwa", "Max", "40");
        describe("Rejestr", "Kwota", "Type", "currency");
        describe("Rejestr", "Kwota", "Precision", "2");
        describe("Rejestr", "Data Modyfikacji", "Type", "date");
        describe("Rejestr", "Czas Modyfikacji", "Type", "time");
        frame_ = new wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(300, 200));
        frame_->Show();
    }
    void TearDown() override {
        if (editor_)
            editor_->Destroy();
        editor_ = nullptr;
        frame_->Destroy();
        frame_ = nullptr;
        tavelon::test::processPending();
        reads_.reset();
        table_.reset();
        // The views' manager the editor made holds this test's connection.
        ViewManager::destroyGlobal();
        DescriptionTest::TearDown();
    }

    // The editor over the register, its writes stamped by the server's clock and, with
    // stamped, its view told of the stamp; opened with its rows read, the reads of the table
    // counted from then on.
    void open(bool stamped = true, bool totals = false) {
        table_ = std::make_unique<TableDefinition>(database(), "Rejestr");
        editor_ = new DbEditorDialog(frame_, *table_);
        editor_->GetDbGridWindow()->GetDbGrid()->rowsFilled.connect(this, &EditorRefresh::filled);
        TableUpdater& updater = *editor_->tableUpdater();
        updater.setColumnModifyType("Data Modyfikacji", mtCurrDate);
        updater.setColumnModifyType("Czas Modyfikacji", mtCurrDate);
        // The statements that follow the write are counted from its commit on.
        updater.committed.connect(this, &EditorRefresh::written);
        SqlProducer& producer = *editor_->sqlProducer();
        if (stamped)
            producer.setChangeStamp("Data Modyfikacji", "Czas Modyfikacji");
        producer.setTotalsRowEnabled(totals);
        SqlProducer::WorkerSeams seams;
        seams.chunkRead = [this](std::size_t rows) { wholeReads_.push_back(rows); };
        seams.rowsReadAgain = [this](std::size_t rows) { readAgain_.push_back(rows); };
        producer.setWorkerSeams(seams);
        reads_ = std::make_unique<TableReads>(db(), "Rejestr");
        const int before = fills_;
        editor_->open();
        ASSERT_TRUE(waitFor([&] { return fills_ > before && editor_->state() == 0; }, 30000));
        ASSERT_EQ(grid()->GetNumberRows(), totals ? kRecords + 1 : kRecords);
        wholeReads_.clear();
    }

    void filled() { ++fills_; }
    void written() { readsAtCommit_ = tableReads(); }

    // Statements of the library's session that brought rows of the table so far.
    int tableReads() {
        const Query count = database().fetchQuery(TableReads::kReadsRead);
        EXPECT_TRUE(count.isValid());
        return std::stoi(toUtf8(count[1u].MakeString()));
    }

    DbGrid* grid() const { return editor_->GetDbGridWindow()->GetDbGrid(); }
    std::string cell(int row, const char* key) const {
        const auto& keys = grid()->columnKeys();
        int column = -1;
        for (std::size_t c = 0; c < keys.size(); ++c)
            if (keys[c] == key)
                column = static_cast<int>(c);
        EXPECT_GE(column, 0) << key;
        return toUtf8(grid()->GetCellValue(row, column));
    }
    void click(int row) {
        wxGridEvent event(grid()->GetId(), wxEVT_GRID_CELL_LEFT_CLICK, grid(), row, 0, -1, -1,
                          true);
        grid()->ProcessWindowEvent(event);
    }
    // The tool as the user clicks it, the form filled by fill; waits for the rows shown to
    // follow the write and for every read to end. The statements read after the write go
    // to readsAfterWrite_.
    template <class Fill>
    void writeThrough(int tool, Fill fill) {
        const int before = fills_;
        readsAtCommit_ = -1;
        WhenShown<PropertiesDialogWindow> driver({[&](PropertiesDialogWindow& form) {
                                                     fill(form);
                                                     clickButton(form.okButton());
                                                 }},
                                                 std::chrono::seconds(15), wxID_CANCEL);
        clickTool(editor_->toolBar(), tool);
        ASSERT_TRUE(waitFor([&] { return fills_ > before && editor_->state() == 0; }, 30000));
        ASSERT_EQ(driver.stepsRun(), 1u);
        ASSERT_GE(readsAtCommit_, 0) << "the write was not committed";
        readsAfterWrite_ = tableReads() - readsAtCommit_;
    }
    void edit(int row, const char* name) {
        click(row);
        writeThrough(idEditTool,
                     [name](PropertiesDialogWindow& form) { enter(form, "Nazwa", name); });
    }

    wxFrame* frame_ = nullptr;
    DbEditorDialog* editor_ = nullptr;
    std::unique_ptr<TableDefinition> table_;
    std::unique_ptr<TableReads> reads_;
    int fills_ = 0;
    int readsAtCommit_ = -1;
    int readsAfterWrite_ = -1;
    std::vector<std::size_t> wholeReads_;
    std::vector<std::size_t> readAgain_;
    RecordingPrompter prompter_;
    ScopedPrompter scoped_{prompter_};
    RefreshForm form_;
};

// Record 2 * (row + 1) stands in each row, sorted by the key.
TEST_F(EditorRefresh, AnEditReadsBackOnlyTheChangedRowAndShowsItInPlace) {
    open();
    edit(149, "Zmieniona");
    EXPECT_EQ(readAgain_, (std::vector<std::size_t>{1}));
    EXPECT_TRUE(wholeReads_.empty())
        << "the view was read whole, " << wholeReads_.back() << " rows";
    EXPECT_EQ(readsAfterWrite_, 1);
    EXPECT_EQ(grid()->GetNumberRows(), kRecords);
    EXPECT_EQ(cell(149, "ID"), "300");
    EXPECT_EQ(cell(149, "Nazwa"), "Zmieniona");
    EXPECT_EQ(cell(149, "Kwota"), "375,00");
    EXPECT_EQ(cell(148, "Nazwa"), "Pozycja 298");
    EXPECT_EQ(cell(150, "Nazwa"), "Pozycja 302");
    EXPECT_EQ(grid()->selectedRows(), (std::set<int>{149}));
    // The record tools act on the rows as they are now.
    edit(149, "Jeszcze raz");
    EXPECT_EQ(cell(149, "Nazwa"), "Jeszcze raz");
    EXPECT_EQ(
        db().query("SELECT \"Nazwa\" FROM \"Rejestr\" WHERE \"ID\" = 300").at(0, 0).toString(),
        "Jeszcze raz");
}

TEST_F(EditorRefresh, AnAddedRecordStandsWhereTheSortPutsItAndADeletedOneGoes) {
    open();
    click(3);
    writeThrough(idAddTool, [](PropertiesDialogWindow& form) {
        enter(form, "ID", "301");
        enter(form, "Nazwa", "Nowa");
    });
    EXPECT_EQ(readAgain_, (std::vector<std::size_t>{1}));
    EXPECT_TRUE(wholeReads_.empty());
    EXPECT_EQ(grid()->GetNumberRows(), kRecords + 1);
    EXPECT_EQ(cell(149, "ID"), "300");
    EXPECT_EQ(cell(150, "ID"), "301");
    EXPECT_EQ(cell(150, "Nazwa"), "Nowa");
    EXPECT_EQ(cell(151, "ID"), "302");
    EXPECT_EQ(grid()->selectedRows(), (std::set<int>{150}));

    click(10);
    prompter_.script({Answer::Yes});
    const int before = fills_;
    clickTool(editor_->toolBar(), idDeleteTool);
    ASSERT_TRUE(waitFor([&] { return fills_ > before && editor_->state() == 0; }, 30000));
    // Nothing of record 22 comes back; record 301, stamped a moment ago, does again.
    EXPECT_EQ(readAgain_, (std::vector<std::size_t>{1, 1}));
    EXPECT_TRUE(wholeReads_.empty());
    EXPECT_EQ(grid()->GetNumberRows(), kRecords);
    EXPECT_EQ(cell(9, "ID"), "20");
    EXPECT_EQ(cell(10, "ID"), "24");
    EXPECT_EQ(grid()->selectedRows(), (std::set<int>{10}));
}

TEST_F(EditorRefresh, ARowAnotherConnectionChangedShowsAfterTheNextEdit) {
    open();
    // Another user's change, stamped by the server as the register's writers stamp theirs.
    db().execute("UPDATE \"Rejestr\" SET \"Nazwa\" = 'Cudza', \"Data Modyfikacji\" = "
                 "CURRENT_DATE, \"Czas Modyfikacji\" = LOCALTIME(0) WHERE \"ID\" = 1000");
    db().execute("DELETE FROM \"Rejestr\" WHERE \"ID\" = 1100");
    EXPECT_EQ(cell(499, "Nazwa"), "Pozycja 1000");
    edit(149, "Zmieniona");
    EXPECT_EQ(readAgain_, (std::vector<std::size_t>{2}));
    EXPECT_EQ(cell(149, "Nazwa"), "Zmieniona");
    EXPECT_EQ(cell(499, "Nazwa"), "Cudza");
    // A deletion leaves no stamp, but the view's rows counted in the same statement are fewer
    // than those shown: the view is read whole again, without the row.
    EXPECT_FALSE(wholeReads_.empty());
    EXPECT_EQ(grid()->GetNumberRows(), kRecords - 1);
    EXPECT_EQ(cell(549, "ID"), "1\u00A0102");
}

TEST_F(EditorRefresh, WithoutAChangeStampTheViewIsReadWholeAgain) {
    open(false);
    edit(149, "Zmieniona");
    EXPECT_TRUE(readAgain_.empty());
    ASSERT_FALSE(wholeReads_.empty());
    EXPECT_EQ(wholeReads_.back(), static_cast<std::size_t>(kRecords));
    EXPECT_EQ(cell(149, "Nazwa"), "Zmieniona");
    EXPECT_EQ(grid()->GetNumberRows(), kRecords);
}

// Where the rows cannot be brought up to date in place the view is read whole, as before: rows
// that are no records (a totals row), and more rows changed than a screenful.
TEST_F(EditorRefresh, AViewWithTotalsIsReadWholeAgain) {
    open(true, true);
    edit(149, "Zmieniona");
    EXPECT_TRUE(readAgain_.empty());
    ASSERT_FALSE(wholeReads_.empty());
    EXPECT_EQ(cell(149, "Nazwa"), "Zmieniona");
    EXPECT_EQ(grid()->GetNumberRows(), kRecords + 1);
}

TEST_F(EditorRefresh, MoreRowsChangedThanAScreenfulAreReadWholeAgain) {
    open();
    db().execute("UPDATE \"Rejestr\" SET \"Nazwa\" = 'Cudza ' || \"ID\", \"Data Modyfikacji\" = "
                 "CURRENT_DATE, \"Czas Modyfikacji\" = LOCALTIME(0) WHERE \"ID\" <= 600");
    edit(149, "Zmieniona");
    // One key and a screenful of others at most: the one more row read tells there are more.
    EXPECT_EQ(readAgain_, (std::vector<std::size_t>{258}));
    ASSERT_FALSE(wholeReads_.empty());
    EXPECT_EQ(wholeReads_.back(), static_cast<std::size_t>(kRecords));
    EXPECT_EQ(cell(0, "Nazwa"), "Cudza 2");
    EXPECT_EQ(cell(149, "Nazwa"), "Zmieniona");
    EXPECT_EQ(cell(300, "Nazwa"), "Pozycja 602");
}

// The refresh button brings what another connection stamped since the last read in one
// statement, the grid filled again without a whole read; once the view's sort changed since,
// it reads the view whole.
TEST_F(EditorRefresh, TheRefreshButtonBringsOnlyTheChangedRows) {
    open();
    db().execute("UPDATE \"Rejestr\" SET \"Nazwa\" = 'Cudza', \"Data Modyfikacji\" = "
                 "CURRENT_DATE, \"Czas Modyfikacji\" = LOCALTIME(0) WHERE \"ID\" = 1000");
    int before = fills_;
    clickButton(editor_->refreshButton());
    ASSERT_TRUE(waitFor([&] { return fills_ > before && editor_->state() == 0; }, 30000));
    EXPECT_EQ(readAgain_, (std::vector<std::size_t>{1}));
    EXPECT_TRUE(wholeReads_.empty());
    EXPECT_EQ(cell(499, "Nazwa"), "Cudza");
    EXPECT_EQ(grid()->GetNumberRows(), kRecords);

    editor_->sqlProducer()->units().front().setSortType(sortDescending);
    readAgain_.clear();
    before = fills_;
    clickButton(editor_->refreshButton());
    ASSERT_TRUE(waitFor([&] { return fills_ > before && editor_->state() == 0; }, 30000));
    EXPECT_TRUE(readAgain_.empty());
    ASSERT_FALSE(wholeReads_.empty());
    EXPECT_EQ(wholeReads_.back(), static_cast<std::size_t>(kRecords));
    EXPECT_EQ(cell(0, "ID"), "1\u00A0200");
}

} // namespace
