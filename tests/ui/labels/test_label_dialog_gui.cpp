// The label dialog on a real display over the suite's database: the sheet position's spin
// controls as the settings give them, and OK running the chosen kind of run.
#include "ui/labels/label_dialog.h"

#include "platform/print_queue.h"
#include "platform/prompter.h"
#include "tavelon/test/database_fixture.h"
#include "tavelon/test/window_controls.h"
#include "ui/core/database.h"

#include <gtest/gtest.h>

#include <wx/radiobut.h>
#include <wx/spinctrl.h>

#include <algorithm>

using tavelon::platform::RecordingPrintQueue;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrintQueue;
using tavelon::platform::ScopedPrompter;
using tavelon::test::clickButton;
using tavelon::test::controlsOf;
using tavelon::test::runModal;
using tavelon::ui::Database;
using tavelon::ui::LabelDialog;

namespace {

// Gives the dialog two items, 5 and 6, and a connected Database that it finds through
// Database::get(). Tests write their settings first and build the dialog afterwards.
class LabelDialogTest : public tavelon::test::DatabaseTest {
protected:
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        keepTables({"Tavelon", "_SETTINGS"});
    }
    void SetUp() override {
        DatabaseTest::SetUp();
        db().execute("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Kategoria\") VALUES "
                     "(5, 'tavelon'), (6, 'tavelon')");
        // The global database the dialog reads its settings from.
        database_ = std::make_unique<Database>(wxString::FromUTF8(connectionString()));
        // A fatal failure here makes googletest skip the test body, but TearDown still runs and
        // releases database_.
        ASSERT_TRUE(database_->connect("", "")) << database_->lastError();
        // Nothing here installs the object explicitly: constructing it is expected to make it the
        // one that get() returns.
        ASSERT_EQ(Database::get(), database_.get());
    }
    void TearDown() override {
        // Released before the base fixture tears down. Left to the member's own destructor, the
        // object would outlive the base's TearDown.
        database_.reset();
        DatabaseTest::TearDown();
    }
    void setting(const std::string& key, const std::string& value) {
        // An UPDATE changes only a row that is already there; with an unknown key it matches
        // nothing and SQL reports no error. The parameters follow the placeholders, value before
        // key, the reverse of this function's arguments.
        db().execute("UPDATE \"_SETTINGS\" SET \"Value\" = ? WHERE \"Section\" = 'Labels' AND "
                     "\"Key\" = ?",
                     {value, key});
    }
    // Null means that no window has the name or that it is not a spin control. The tests read null
    // as a position that is not offered.
    static wxSpinCtrl* spin(wxWindow* dialog, const char* name) {
        return dynamic_cast<wxSpinCtrl*>(dialog->FindWindow(name));
    }

    std::unique_ptr<Database> database_;
};

// A sheet of 8 rows by 2 columns gives the ranges 1 to 8 and 1 to 2, both starting at 1. The comm
// type is not set here, so the test relies on the settings table holding a kind that has a sheet
// position.
TEST_F(LabelDialogTest, TheSheetPositionIsOfferedWithinTheSheetsSize) {
    setting("Rows in page", "8");
    setting("Labels in row", "2");
    LabelDialog dialog(nullptr, "", 5);
    wxSpinCtrl* row = spin(&dialog, "firstRowSpin");
    wxSpinCtrl* column = spin(&dialog, "firstColumnSpin");
    // Fatal, because the lines below dereference both pointers.
    ASSERT_TRUE(row && column);
    EXPECT_EQ(row->GetMin(), 1);
    EXPECT_EQ(row->GetMax(), 8);
    EXPECT_EQ(row->GetValue(), 1);
    EXPECT_EQ(column->GetMin(), 1);
    EXPECT_EQ(column->GetMax(), 2);
    EXPECT_EQ(column->GetValue(), 1);
    EXPECT_EQ(dialog.GetTitle(), "Wydruk etykiet");
    const auto radios = controlsOf<wxRadioButton>(&dialog);
    ASSERT_EQ(radios.size(), 3u);
    EXPECT_TRUE(radios[0]->GetValue());
    // Sized to its content: every control whole.
    for (wxWindow* control : controlsOf<wxWindow>(&dialog))
        EXPECT_GE(control->GetSize().x, control->GetBestSize().x) << control->GetName();
}

TEST_F(LabelDialogTest, OtherPrintersHaveNoSheetPosition) {
    // The setting is written before the dialog of that kind is built, and no run is started, so no
    // printer or port is needed.
    for (const char* kind : {"com_lpt", "printer_driver"}) {
        setting("Label comm type", kind);
        LabelDialog dialog(nullptr, "", 5);
        EXPECT_EQ(spin(&dialog, "firstRowSpin"), nullptr) << kind;
        EXPECT_EQ(spin(&dialog, "firstColumnSpin"), nullptr) << kind;
    }
}

TEST_F(LabelDialogTest, OkRunsTheChosenRunAndCancelPrintsNothing) {
    RecordingPrintQueue queue({"Zebra"});
    // Declared after the queue it installs, so it is destroyed first and the recorder outlives its
    // installation. The prompter below follows the same order.
    const ScopedPrintQueue queueInstalled(queue);
    RecordingPrompter prompter;
    const ScopedPrompter prompterInstalled(prompter);
    setting("Label comm type", "printer_driver");
    setting("Labels printer name", "Zebra");
    const wxString view = "SELECT * FROM \"Tavelon\" ORDER BY \"ID Przedmiotu\"";
    {
        LabelDialog dialog(nullptr, view, 5);
        EXPECT_EQ(runModal(dialog, [&] { clickButton(&dialog, wxID_CANCEL); }), wxID_CANCEL);
    }
    // Cancelling does not even open the destination, which would have left an "open Zebra" call.
    EXPECT_TRUE(queue.calls().empty());
    {
        LabelDialog dialog(nullptr, view, 5);
        EXPECT_EQ(runModal(dialog,
                           [&] {
                               // The second radio button chooses the run over the whole view. Item
                               // 5 is the current one, yet two jobs are expected below.
                               controlsOf<wxRadioButton>(&dialog)[1]->SetValue(true);
                               clickButton(&dialog, wxID_OK);
                           }),
                  wxID_OK);
    }
    // The view's two items, each a job with the shipped item template filled in.
    const auto calls = queue.calls();
    // Fatal, because front() and back() need a non-empty list.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "open Zebra");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "create 1 Etykieta"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "create 2 Etykieta"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "finish 2"), 1);
    EXPECT_EQ(calls.back(), "close Zebra");
    // One message for the whole run, not one for each of its two jobs.
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_EQ(prompter.calls()[0].text, "Zadanie wydruku etykiet wysłane do drukarki.");
}

} // namespace
