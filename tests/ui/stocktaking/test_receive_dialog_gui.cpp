// The communication dialog's receive choice on a real display: OK hides the dialog, receives the
// device's records into the suite's asset table, shows the end message and hands over to the main
// program's two functions.
#include "ui/stocktaking/collector_exchange_dialog.h"

#include "platform/prompter.h"
#include "tavelon/test/database_fixture.h"
#include "tavelon/test/library_host_fixture.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/window_controls.h"
#include "ui/core/database.h"
#include "ui/windows/progress.h"
#include "ui/stocktaking/mobile_device.h"

#include <gtest/gtest.h>

#include <wx/progdlg.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::clickButton;
using tavelon::test::ModalScript;

namespace {

using Lines = std::vector<std::string>;

// Hands out two records, noting whether the receive's progress window stood over the dialog.
class TwoRecords : public MobileDevice {
public:
    // Both arguments are kept by reference. The device is built before the dialog that will own
    // it, so the test can fill in the dialog's address only afterwards, and readRecord must look
    // it up at each call.
    TwoRecords(Lines& calls, wxWindow*& dialog)
        : calls_(calls)
        , dialog_(dialog) {}

    bool storesData() override { return true; }
    bool open(int direction, const wxString&) override {
        calls_.push_back("open " + std::to_string(direction));
        return true;
    }
    void writeItem(const wxString&, const wxString&, const wxString&, const wxString&,
                   const wxString&) override {}
    void writeSection(const wxString&) override {}
    void writePair(const wxString&, const wxString&) override {}
    void writeTriple(const wxString&, const wxString&, const wxString&) override {}
    // Notes the progress window before anything else, on the call that reports the end as well, so
    // two records leave three progress lines in the list.
    int readRecord(wxString& date, wxString& source, wxString& key, wxString& path,
                   wxString& value) override {
        const auto* progress = tavelon::test::shownWindow<wxProgressDialog>();
        calls_.push_back(!progress                          ? "no progress window"
                         : progress->GetParent() == dialog_ ? "progress under the dialog"
                                                            : "progress elsewhere");
        if (next_ == 2)
            return dataEnded;
        date = "24-05-13";
        source.clear();
        // The first call gives "07" and the second "08"; the step to next_ here is what lets the
        // third call report the end.
        key = next_++ == 0 ? "07" : "08";
        path = "B2";
        value.clear();
        return recordRead;
    }
    bool close() override {
        calls_.push_back("close");
        return true;
    }

private:
    Lines& calls_;
    wxWindow*& dialog_;
    int next_ = 0;
};

class ReceiveDialogTest : public tavelon::test::DatabaseTest {
protected:
    // The progress window, installed as the library's start installs it.
    ProgressWindow progressWindow_;
    // Declared after the window it is built from, so it is destroyed first and the sink is taken
    // out while the window still exists.
    tavelon::platform::ScopedProgressSink progressInstalled_{progressWindow_};

    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        keepTables({"Tavelon", "Historia", "Budynki", "Spisy"});
    }
    void SetUp() override {
        DatabaseTest::SetUp();
        // Copied into a string before setenv below, because the pointer getenv returns need not
        // survive a change of the environment.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            savedRuntime_ = old;
        ::setenv("XDG_RUNTIME_DIR", session_.path().c_str(), 1);
        db().execute("INSERT INTO \"Budynki\" VALUES ('Główny', 'B1'), ('Boczny', 'B2')");
        // The second item already stands where its record puts it.
        db().execute("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Kategoria\", \"Budynek\", "
                     "\"Data Danych\", \"Zrodlo Danych\") VALUES "
                     "(7, 'tavelon', 'Główny', NULL, NULL), "
                     "(8, 'tavelon', 'Boczny', '2024-05-13', 'Kolektor')");
        // Given no end date, so it counts as open. The request names no stocktaking, which leaves
        // this one to be handed to showDifferences.
        db().execute("INSERT INTO \"Spisy\" (\"Nazwa\", \"Data rozpoczęcia\") VALUES "
                     "('Spis 2026', '2026-01-05')");
        database_ = std::make_unique<Database>(wxString::FromUTF8(connectionString()));
        ASSERT_TRUE(database_->connect("", "")) << database_->lastError();
    }
    void TearDown() override {
        database_.reset();
        // An empty copy means there was nothing to put back, so the variable is removed rather
        // than left pointing at this test's folder.
        if (savedRuntime_.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
        DatabaseTest::TearDown();
    }

    tavelon::test::TemporaryFolder session_{"tavelon-receive-dialog"};
    std::string savedRuntime_;
    std::unique_ptr<Database> database_;
};

TEST_F(ReceiveDialogTest, OkReceivesUnderTheHiddenDialogThenHandsOverToTheMainProgram) {
    // The list and the pointer are declared before the dialog because the device inside it and the
    // request's two functions refer to them until the dialog is destroyed.
    Lines calls;
    wxWindow* shown = nullptr;
    ExchangeRequest request;
    request.leadingZeros = true;
    request.refresh = [&] { calls.push_back("refresh"); };
    request.showDifferences = [&](const wxString& name) {
        calls.push_back("differences " + name.utf8_string());
    };
    CommunicationDialog dialog(nullptr, std::make_unique<TwoRecords>(calls, shown), database_.get(),
                               std::move(request));
    // Must be set before ShowModal, or readRecord would compare the progress window's parent with
    // null.
    shown = &dialog;
    // The closing notice goes through the prompter, no box of the dialog's own.
    tavelon::platform::RecordingPrompter prompter;
    const tavelon::platform::ScopedPrompter installed(prompter);
    // ShowModal blocks until the dialog closes, so the click on OK has to be prepared beforehand
    // and is made from within the modal loop.
    ModalScript script;
    script.add([](wxDialog* window) {
        // The toolkit's news of the dialog's showing comes before the window manager places it.
        EXPECT_TRUE(tavelon::test::waitUntilPlaced(*window));
        // Without a stocktaking name the receive choice is the one set.
        clickButton(window, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_FALSE(script.timedOut);
    // Three reads, two records and the end, lie between open and close. The device is closed
    // before refresh runs, and the differences come last.
    EXPECT_EQ(calls,
              (Lines{"open 0", "progress under the dialog", "progress under the dialog",
                     "progress under the dialog", "close", "refresh", "differences Spis 2026"}));
    EXPECT_TRUE(script.boxes.empty());
    const auto notices = prompter.calls();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_FALSE(notices[0].isQuestion);
    // Item 7 goes from "Główny" to "Boczny" and is the one moved. Item 8 already has the building,
    // date and source its record resolves to, so it is the one unchanged.
    EXPECT_EQ(notices[0].text, "Zakonczono aktualizacje bazy danych\n\nZmieniono "
                               "lokalizację przedmiotów: 1\nBez zmian: 1");
    const auto moved = db().query("SELECT \"Budynek\", \"Typ Operacji\" FROM \"Tavelon\" "
                                  "WHERE \"ID Przedmiotu\" = 7");
    EXPECT_EQ(moved.at(0, 0).toString(), "Boczny");
    EXPECT_EQ(moved.at(0, 1).toString(), "zmiana lokalizacji");
}

} // namespace
