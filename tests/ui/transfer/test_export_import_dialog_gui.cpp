// The export and import dialog itself: its pages as built, the delimiter choice following the
// destination picked through the file chooser, the delimiter positions, and an import that
// waits for another user's lock on the progress window until its Cancel.
#include "platform/prompter.h"
#include "tavelon/test/log_capture.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/window_controls.h"
#include "tests/ui/core/library_database_fixture.h"
#include "ui/windows/progress.h"
#include "ui/transfer/export_import_dialog.h"
#include "ui/transfer/import_choices.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/progdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>

using namespace tavelon::ui;
using tavelon::test::clickButton;

namespace {

// Answers the file questions from a script; an empty answer is a cancel.
class ScriptedChooser : public TransferFileChooser {
public:
    explicit ScriptedChooser(std::deque<wxString>* answers)
        : answers_(answers) {}
    wxString destinationFile(wxWindow*) override { return next(); }
    wxString sourceFile(wxWindow*) override { return next(); }

private:
    wxString next() {
        if (answers_->empty())
            return wxString();
        const wxString answer = answers_->front();
        answers_->pop_front();
        return answer;
    }
    std::deque<wxString>* answers_;
};

// The library's progress window, whose Cancel the test presses as the user would once the
// server shows the run waiting, having read what the window on the screen says.
class CancelOnceWaiting : public tavelon::platform::ProgressSink {
public:
    CancelOnceWaiting(ProgressWindow& window, std::function<bool()> waiting)
        : window_(window)
        , waiting_(std::move(waiting)) {}

    void begin(const std::string& title, const std::string& message, long maximum,
               bool cancellable) override {
        window_.begin(title, message, maximum, cancellable);
    }
    bool update(long value, const std::string& message) override {
        press();
        return window_.update(value, message);
    }
    bool poll() override {
        press();
        return window_.poll();
    }
    void resize(int width, int height) override { window_.resize(width, height); }
    void end() override { window_.end(); }

    wxString shownText;
    bool pressed = false;

private:
    void press() {
        wxProgressDialog* dialog = window_.dialog();
        if (pressed || !dialog || !waiting_())
            return;
        pressed = true;
        ASSERT_TRUE(tavelon::test::waitUntilPlaced(*dialog));
        EXPECT_TRUE(dialog->IsShown());
        for (wxWindow* child : dialog->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->IsShown())
                shownText += text->GetLabel();
        clickButton(dialog, wxID_CANCEL);
    }

    ProgressWindow& window_;
    std::function<bool()> waiting_;
};

class ExportImportDialogTest : public tavelon::test::OpenLibraryDatabaseTest {
protected:
    void SetUp() override {
        OpenLibraryDatabaseTest::SetUp();
        // Each test is a session of its own.
        forgetImportChoices();
        parent_ = new wxFrame(nullptr, wxID_ANY, "Tavelon");
        dialog_ =
            std::make_unique<ExportImportDialog>(parent_, database(), "SELECT 1", "wymiana", -1);
        dialog_->setFileChooser(std::make_unique<ScriptedChooser>(&answers_));
    }
    void TearDown() override {
        dialog_.reset();
        forgetImportChoices();
        parent_->Destroy();
        OpenLibraryDatabaseTest::TearDown();
    }

    template <class Control>
    Control* control(const char* name) {
        auto* found = dynamic_cast<Control*>(dialog_->FindWindow(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    std::deque<wxString> answers_;
    wxFrame* parent_ = nullptr;
    std::unique_ptr<ExportImportDialog> dialog_;
};

TEST_F(ExportImportDialogTest, ThePagesHoldTheirChoicesWithTheFirstItemsChosen) {
    auto* book = control<wxNotebook>("notebook");
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->GetPageCount(), 2u);
    EXPECT_EQ(book->GetPageText(0), "Export data");
    EXPECT_EQ(book->GetPageText(1), "Import data");
    for (const char* name : {"exportChoice", "exportDelimiter", "importChoice", "importDelimiter"})
        EXPECT_EQ(control<wxChoice>(name)->GetSelection(), 0) << name;
    EXPECT_EQ(control<wxChoice>("exportChoice")->GetString(1), "database table");
    EXPECT_EQ(control<wxChoice>("importChoice")->GetString(1), "replace");
    EXPECT_EQ(control<wxChoice>("importDelimiter")->GetCount(), 3u);
    EXPECT_FALSE(control<wxCheckBox>("exportHeaders")->GetValue());
    EXPECT_FALSE(control<wxCheckBox>("importHeaders")->GetValue());
    // Sized to its content: shown, the path field is not squeezed below its own minimum.
    dialog_->Show();
    ASSERT_TRUE(tavelon::test::waitUntilPlaced(*dialog_));
    auto* path = control<wxTextCtrl>("exportFile");
    EXPECT_GE(path->GetSize().x, path->GetMinSize().x);
    EXPECT_GE(dialog_->GetSize().x, dialog_->GetBestSize().x);
}

TEST_F(ExportImportDialogTest, TheDelimiterChoiceFollowsThePickedDestination) {
    auto* delimiter = control<wxChoice>("exportDelimiter");
    auto* path = control<wxTextCtrl>("exportFile");
    auto* button = dialog_->FindWindow("exportFileButton");
    answers_ = {"/tmp/x/Dane.XLSX", "", "/tmp/x/dane.txt", "/tmp/x/dane.xls", "/tmp/x/dane"};

    clickButton(button);
    EXPECT_EQ(path->GetValue(), "/tmp/x/Dane.XLSX");
    EXPECT_FALSE(delimiter->IsEnabled());
    // A cancel changes nothing.
    clickButton(button);
    EXPECT_EQ(path->GetValue(), "/tmp/x/Dane.XLSX");
    EXPECT_FALSE(delimiter->IsEnabled());
    // Typing a path leaves the choice as it is.
    path->SetValue("/tmp/x/inna.txt");
    EXPECT_FALSE(delimiter->IsEnabled());
    for (const char* text : {"/tmp/x/dane.txt", "/tmp/x/dane.xls", "/tmp/x/dane"}) {
        clickButton(button);
        EXPECT_EQ(path->GetValue(), text);
        EXPECT_TRUE(delimiter->IsEnabled()) << text;
    }

    answers_ = {"/tmp/x/zrodlo.txt"};
    clickButton(dialog_->FindWindow("importFileButton"));
    EXPECT_EQ(control<wxTextCtrl>("importFile")->GetValue(), "/tmp/x/zrodlo.txt");
}

TEST_F(ExportImportDialogTest, DelimiterPositionsGiveTheirCharacters) {
    auto* choice = control<wxChoice>("importDelimiter");
    const char expected[] = {'\t', ',', ';'};
    for (int i = 0; i < 3; ++i) {
        choice->SetSelection(i);
        EXPECT_EQ(ExportImportDialog::delimiterChar(choice), expected[i]);
    }
    choice->SetSelection(wxNOT_FOUND);
    EXPECT_EQ(ExportImportDialog::delimiterChar(choice), ' ');
    EXPECT_EQ(ExportImportDialog::delimiterChar(nullptr), ' ');
}

// The import page's delimiter and header line as the user chose them at the table's last
// import: the next import window of the same table starts from them, another table's does not.
TEST_F(ExportImportDialogTest, TheNextImportOfTheTableStartsFromTheLastChoices) {
    control<wxChoice>("importDelimiter")->SetSelection(2);
    control<wxCheckBox>("importHeaders")->SetValue(true);
    control<wxTextCtrl>("importFile")->SetValue("/nonexistent/tavelon/dostawcy.txt");
    {
        // The file is missing: the import is refused, the choices count all the same.
        const tavelon::test::LogCapture log;
        clickButton(dialog_->FindWindow("importButton"));
        EXPECT_FALSE(log.records().empty());
    }
    dialog_.reset();

    const auto reopened = [this](const wxString& table) {
        dialog_ = std::make_unique<ExportImportDialog>(parent_, database(), "SELECT 1", table, -1);
        return std::make_pair(control<wxChoice>("importDelimiter")->GetSelection(),
                              control<wxCheckBox>("importHeaders")->GetValue());
    };
    EXPECT_EQ(reopened("wymiana"), std::make_pair(2, true));
    EXPECT_EQ(reopened("inna"), std::make_pair(0, false));
    // The export page keeps its own defaults.
    EXPECT_EQ(control<wxChoice>("exportDelimiter")->GetSelection(), 0);
}

} // namespace

// Another user's run holds the table: the import's window says at once that it waits for that
// user, named, and its Cancel ends the wait with nothing written; the window goes.
TEST_F(ExportImportDialogTest, AnImportWaitingForAnotherUserIsShownAndCancelled) {
    db().execute("CREATE TABLE wymiana (n INTEGER, nazwa TEXT)");
    tavelon::test::TemporaryFolder folder("lock-wait");
    const std::filesystem::path source = folder.path() / "wymiana.txt";
    std::ofstream(source) << "1\tjeden\n";
    Query pid = database().openRowQuery("SELECT pg_backend_pid()");
    ASSERT_TRUE(pid.next());
    const std::string backend = pid[1u].MakeString().utf8_string();
    auto other = connect();
    other->execute("SET application_name = 'Kadry'");
    // An import that never answered while it waited still ends, and fails, once the server
    // ends the other session.
    other->execute("SET idle_in_transaction_session_timeout = '60s'");
    const std::string login = other->query("SELECT current_user").at(0, 0).toString();
    other->setAutoCommit(false);
    other->execute("LOCK TABLE wymiana IN SHARE MODE");
    auto observer = connect();
    const auto waiting = [&] {
        return observer
                   ->query("SELECT count(*) FROM pg_locks WHERE NOT granted AND pid = " + backend)
                   .at(0, 0)
                   .toString() != "0";
    };
    ProgressWindow window;
    CancelOnceWaiting pressing(window, waiting);
    const tavelon::platform::ScopedProgressSink installed(pressing);
    tavelon::platform::RecordingPrompter prompter;
    const tavelon::platform::ScopedPrompter prompts(prompter);

    dialog_->Show();
    ASSERT_TRUE(tavelon::test::waitUntilPlaced(*dialog_));
    control<wxTextCtrl>("importFile")->SetValue(wxString::FromUTF8(source.string()));
    clickButton(dialog_->FindWindow("importButton"));

    EXPECT_TRUE(pressing.pressed) << "no waiting window came";
    EXPECT_EQ(pressing.shownText.utf8_string(),
              "Oczekiwanie na innego użytkownika, który używa tabeli wymiana.\nUżytkownik: " +
                  login + " (Kadry).\nAnuluj przerywa oczekiwanie; nic nie zostanie zapisane.");
    EXPECT_EQ(window.dialog(), nullptr);
    for (wxWindow* shown : wxTopLevelWindows)
        EXPECT_FALSE(dynamic_cast<wxProgressDialog*>(shown) && shown->IsShown());
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_EQ(prompter.calls()[0].text,
              "Przerwano: inny użytkownik używa tabeli wymiana. Nic nie zostało zapisane.");
    EXPECT_FALSE(waiting());
    other->rollback();
    EXPECT_EQ(db().query("SELECT count(*) FROM wymiana").at(0, 0).toString(), "0");
}
