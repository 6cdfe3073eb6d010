// The settings dialog's own hand-overs: the state of "show the system print dialog" goes to the
// table editors only with a saved OK, and the caller's refresh function is called only when the
// caller gave one.
#include "platform/print_queue.h"
#include "platform/prompter.h"
#include "platform/wx/wx_prompter.h"
#include "tavelon/test/log_capture.h"
#include "tavelon/test/polish_catalogue.h"
#include "tavelon/test/window_controls.h"
#include "tests/ui/core/library_database_fixture.h"
#include "ui/settings/settings_dialog.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choicdlg.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

using tavelon::test::clickButton;
using tavelon::test::runModal;
using namespace tavelon::ui;

namespace {

// Puts the settings back as the test found them, for the tests that share the database.
class SettingsDialogHandOver : public tavelon::test::OpenLibraryDatabaseTest {
protected:
    void SetUp() override {
        OpenLibraryDatabaseTest::SetUp();
        // The whole table is copied, so the tests may add, change or remove rows without keeping
        // track of them.
        const auto rows = db().query("SELECT \"Section\", \"Key\", \"Value\" FROM \"_SETTINGS\"");
        for (std::size_t r = 0; r < rows.rowCount(); ++r)
            saved_.push_back(
                {rows.at(r, 0).toString(), rows.at(r, 1).toString(), rows.at(r, 2).toString()});
    }
    void TearDown() override {
        closeDatabase();
        // Emptying the table and inserting the copy also removes rows that a test added, which
        // updating the old ones would not. The INSERT names no columns, so the query in SetUp must
        // keep the table's order of section, key and value.
        db().execute("DELETE FROM \"_SETTINGS\"");
        for (const auto& row : saved_)
            db().execute("INSERT INTO \"_SETTINGS\" VALUES (?, ?, ?)", {row[0], row[1], row[2]});
        OpenLibraryDatabaseTest::TearDown();
    }

private:
    std::vector<std::array<std::string, 3>> saved_;
};

TEST_F(SettingsDialogHandOver, OnlyASavedOkHandsTheSysPrintDialogStateToTheTableEditors) {
    // handed lists the states the callback is expected to receive; an empty list means it must not
    // be called.
    struct Case {
        const char* name;
        bool checked;
        int ending;
        bool refused;
        std::vector<bool> handed;
    };
    // The cases share one table, and their order matters. The second stores the box as not marked
    // and the third stores nothing, so marking it in the last case is a real change that has to be
    // written and can be refused.
    const Case cases[] = {
        {"OK, marked", true, wxID_OK, false, {true}},
        {"OK, not marked", false, wxID_OK, false, {false}},
        {"Cancel", false, wxID_CANCEL, false, {}},
        // A change the server refuses (a value left as stored is not written at all).
        {"OK refused", true, wxID_OK, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rule replaces an UPDATE on the table with a query that divides by zero, so the
        // server answers the dialog's write with an error.
        if (c.refused)
            db().execute("CREATE RULE refuse_all AS ON UPDATE TO \"_SETTINGS\" DO INSTEAD "
                         "SELECT 1/0");
        std::vector<bool> handed;
        tavelon::test::LogCapture log;
        // The third argument is the refresh function, left out here; the fourth receives the state
        // of the check box.
        SettingsDialog dialog(nullptr, database(), nullptr,
                              [&](bool show) { handed.push_back(show); });
        const int result = runModal(dialog, [&] {
            auto* box = dynamic_cast<wxCheckBox*>(dialog.FindWindow("sysPrintDialogCheck"));
            ASSERT_NE(box, nullptr);
            box->SetValue(c.checked);
            clickButton(&dialog, c.ending);
            // A refused save keeps the dialog open, so it is ended by hand. That is why the
            // refused case expects wxID_CANCEL as its result although OK was clicked.
            if (dialog.IsModal())
                dialog.EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(result, c.refused ? wxID_CANCEL : c.ending);
        EXPECT_EQ(handed, c.handed);
        // Dropped in the same pass, or the rule would stay in the shared database. The ASSERT
        // above leaves only the lambda, so this line is reached even when the box is not found.
        if (c.refused)
            db().execute("DROP RULE refuse_all ON \"_SETTINGS\"");
    }
}

// The dialog takes a plain function pointer, so the calls are counted at namespace scope and the
// test resets the count itself.
int refreshCalls = 0;
void refreshed() {
    ++refreshCalls;
}

TEST_F(SettingsDialogHandOver, TheRefreshFunctionIsCalledOnlyWhenGiven) {
    refreshCalls = 0;
    SettingsDialog without(nullptr, database(), nullptr, [](bool) {});
    // With a null function this must simply return. The count of 1 at the end comes from the
    // second dialog alone.
    without.implementation().refresh();
    SettingsDialog with(nullptr, database(), &refreshed, [](bool) {});
    with.implementation().refresh();
    EXPECT_EQ(refreshCalls, 1);
}

TEST_F(SettingsDialogHandOver, ThePrinterChoiceOffersTheQueuesPrintersAndKeepsTheRecordUntilOk) {
    // The choice shows through the toolkit's prompter, as in the program.
    tavelon::platform::WxPrompter prompter;
    const tavelon::platform::ScopedPrompter asks(prompter);
    struct Case {
        const char* what;
        std::vector<std::string> printers;
        std::string stored;
        // The entry picked, or -1 to cancel the choice.
        int pick;
        int ending;
        // What the choice showed: the entries and the one selected.
        std::vector<std::string> shown;
        // Printer names are matched with regard to case: a stored "zebra" preselects index 2 and
        // not "Zebra" at 1. A stored name that is not in the list leaves the toolkit's window on
        // its first entry, and an empty list gives -1.
        int preselected;
        std::string after;
    };
    const Case cases[] = {
        {"the stored printer preselected, another picked",
         {"Biuro", "Zebra", "zebra"},
         "zebra",
         1,
         wxID_OK,
         {"Biuro", "Zebra", "zebra"},
         2,
         "Zebra"},
        {"a printer not among them",
         {"Biuro", "Zebra"},
         "Magazyn",
         0,
         wxID_OK,
         {"Biuro", "Zebra"},
         0,
         "Biuro"},
        {"the choice cancelled",
         {"Biuro", "Zebra"},
         "Zebra",
         -1,
         wxID_OK,
         {"Biuro", "Zebra"},
         1,
         "Zebra"},
        {"picked, then the settings cancelled",
         {"Biuro", "Zebra"},
         "Zebra",
         0,
         wxID_CANCEL,
         {"Biuro", "Zebra"},
         1,
         "Zebra"},
        {"no printers installed", {}, "", -1, wxID_OK, {}, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().execute("UPDATE \"_SETTINGS\" SET \"Value\" = ? WHERE \"Section\" = 'Labels' AND "
                     "\"Key\" = 'Labels printer name'",
                     {c.stored});
        // The dialog gets its printers from this queue and not from the system, so each case
        // decides what is installed.
        tavelon::platform::RecordingPrintQueue queue(c.printers);
        tavelon::platform::ScopedPrintQueue installed(queue);
        std::vector<std::string> shown;
        // Differs from the -1 expected for an empty list, so a choice that never opened cannot
        // pass as one without a selection.
        int preselected = -2;
        wxString message;
        // Set up before the dialog runs, because the choice opens inside the click on
        // labelSettingsButton and that click waits for an answer.
        tavelon::test::WhenShown<wxSingleChoiceDialog> chooser({[&](wxSingleChoiceDialog& choice) {
            // The toolkit may split a message over several static texts, so they are joined before
            // the comparison.
            for (wxStaticText* text : tavelon::test::controlsOf<wxStaticText>(&choice))
                message += text->GetLabel();
            preselected = choice.GetSelection();
            auto* list = tavelon::test::controlsOf<wxListBox>(&choice).front();
            for (const wxString& item : list->GetStrings())
                shown.push_back(item.utf8_string());
            // Picking index 1 of Biuro, Zebra, zebra and confirming stores "Zebra". With -1 the
            // choice is cancelled, and the stored printer must stay even though the settings are
            // saved.
            if (c.pick >= 0) {
                choice.SetSelection(c.pick);
                clickButton(&choice, wxID_OK);
            } else {
                clickButton(&choice, wxID_CANCEL);
            }
        }});
        SettingsDialog dialog(nullptr, database(), nullptr);
        const int result = runModal(dialog, [&] {
            auto* device = dynamic_cast<wxChoice*>(dialog.FindWindow("labelDeviceChoice"));
            ASSERT_NE(device, nullptr);
            // Index 2 is the printer driver, for which the button below opens the printer choice.
            // SetSelection sends no event, so the button has to go by the choice as it stands when
            // clicked.
            device->SetSelection(2);
            clickButton(dialog.FindWindow("labelSettingsButton"));
            // Reached only after the printer choice has closed, so this click ends the settings
            // dialog. With Cancel a printer already picked must not reach the table.
            clickButton(&dialog, c.ending);
        });
        EXPECT_EQ(result, c.ending);
        EXPECT_EQ(message.utf8_string(), "Wybierz drukarkę dla wydruku etykiet:");
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(preselected, c.preselected);
        const auto rows = db().query("SELECT \"Value\" FROM \"_SETTINGS\" WHERE \"Section\" = "
                                     "'Labels' AND \"Key\" = 'Labels printer name'");
        EXPECT_EQ(rows.at(0, 0).toString(), c.after);
    }
}

// The choice is the prompter's: a test answers it there, and reads what it offered.
TEST_F(SettingsDialogHandOver, ThePrinterChoiceIsAskedThroughThePrompter) {
    struct Case {
        const char* what;
        std::string stored;
        // An index into the offered printers, or nullopt to cancel the choice.
        std::optional<std::size_t> answer;
        std::optional<std::size_t> preselected;
        std::string after;
    };
    const Case cases[] = {
        {"the stored printer preselected, another chosen", "zebra", 0, 2, "Biuro"},
        {"a printer not among them, none preselected", "Magazyn", 1, std::nullopt, "Zebra"},
        {"cancelled: the stored printer stays", "Zebra", std::nullopt, 1, "Zebra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().execute("UPDATE \"_SETTINGS\" SET \"Value\" = ? WHERE \"Section\" = 'Labels' AND "
                     "\"Key\" = 'Labels printer name'",
                     {c.stored});
        tavelon::platform::RecordingPrintQueue queue({"Biuro", "Zebra", "zebra"});
        tavelon::platform::ScopedPrintQueue installed(queue);
        // Takes the place of the toolkit's prompter: no window opens, the scripted answer is
        // returned at once, and the request is kept for the checks below.
        tavelon::platform::RecordingPrompter prompter;
        const tavelon::platform::ScopedPrompter asks(prompter);
        prompter.scriptChoices({c.answer});
        SettingsDialog dialog(nullptr, database(), nullptr);
        const int result = runModal(dialog, [&] {
            auto* device = dynamic_cast<wxChoice*>(dialog.FindWindow("labelDeviceChoice"));
            ASSERT_NE(device, nullptr);
            device->SetSelection(2);
            clickButton(dialog.FindWindow("labelSettingsButton"));
            clickButton(&dialog, wxID_OK);
        });
        EXPECT_EQ(result, wxID_OK);
        const auto inputs = prompter.inputs();
        // Fatal, because inputs[0] is read next. Exactly one question is expected, even when the
        // answer is to cancel.
        ASSERT_EQ(inputs.size(), 1u);
        EXPECT_EQ(inputs[0].kind, tavelon::platform::RecordingPrompter::Input::Kind::Choice);
        EXPECT_EQ(inputs[0].caption, "Wybierz drukarkę");
        EXPECT_EQ(inputs[0].prompt, "Wybierz drukarkę dla wydruku etykiet:");
        EXPECT_EQ(inputs[0].choices, (std::vector<std::string>{"Biuro", "Zebra", "zebra"}));
        // The stored "Magazyn" is not offered, so the dialog asks with no initial choice. The
        // first entry selected in the window of the previous test is thus the toolkit's doing and
        // not the dialog's.
        EXPECT_EQ(inputs[0].initialChoice, c.preselected);
        const auto rows = db().query("SELECT \"Value\" FROM \"_SETTINGS\" WHERE \"Section\" = "
                                     "'Labels' AND \"Key\" = 'Labels printer name'");
        EXPECT_EQ(rows.at(0, 0).toString(), c.after);
    }
}

// A print service that cannot be asked offers no list: the user reads why instead.
TEST_F(SettingsDialogHandOver, APrintServiceThatCannotBeAskedOffersNoListAndSaysWhy) {
    // The choice shows through the toolkit's prompter, as in the program.
    tavelon::platform::WxPrompter prompter;
    const tavelon::platform::ScopedPrompter asks(prompter);
    const tavelon::test::PolishCatalogue polish;
    // The error is compared as Polish text below, so without the catalogue the test could not tell
    // a wrong message from an untranslated one.
    ASSERT_TRUE(polish.loaded());
    // The false makes the queue one that cannot be reached. It still has a printer to its name, so
    // an empty list cannot be the reason that no choice opens.
    tavelon::platform::RecordingPrintQueue unreachable({"Zebra"}, false);
    const tavelon::platform::ScopedPrintQueue installed(unreachable);
    int choosers = 0;
    // No choice is expected. Should one open all the same, it is counted and cancelled, so the
    // test fails on the count instead of waiting for an answer.
    tavelon::test::WhenShown<wxSingleChoiceDialog> chooser({[&](wxSingleChoiceDialog& choice) {
                                                               ++choosers;
                                                               clickButton(&choice, wxID_CANCEL);
                                                           }},
                                                           std::chrono::seconds(3));
    tavelon::test::LogCapture log;
    SettingsDialog dialog(nullptr, database(), nullptr);
    runModal(dialog, [&] {
        auto* device = dynamic_cast<wxChoice*>(dialog.FindWindow("labelDeviceChoice"));
        ASSERT_NE(device, nullptr);
        device->SetSelection(2);
        clickButton(dialog.FindWindow("labelSettingsButton"));
        clickButton(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(choosers, 0);
    // The message has two parts on separate lines: what could not be done, then the reason given
    // by the print service.
    EXPECT_TRUE(log.contains(wxLOG_Error,
                             wxString::FromUTF8("Nie można odczytać listy drukarek.\nNie można "
                                                "połączyć się z usługą drukowania: usługa nie "
                                                "odpowiada.")));
}

} // namespace
