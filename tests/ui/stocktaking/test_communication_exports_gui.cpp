// communication_dialog as the program calls it: the built library in a toolkit host on the
// suite's database, opened only for a logged-in user.
#include "tavelon/test/library_host_fixture.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/window_controls.h"
#include "ui/tavelon_ui.h"

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>

#include <string>
#include <vector>

using tavelon::test::clickButton;
using tavelon::test::controlsOf;

namespace {

// Filled by the two callbacks below, in call order. They are free functions without captures, so
// this list is their one way to report to a test; SetUp clears it because it outlives the fixture.
std::vector<std::string> hostCalls;

void refresh() {
    hostCalls.push_back("refresh");
}

void showDifferences(const char* name) {
    hostCalls.push_back(std::string("differences ") + name);
}

class CommunicationInHost : public tavelon::test::LibraryHostTest {
protected:
    static void SetUpTestSuite() {
        LibraryHostTest::SetUpTestSuite();
        keepTables({"USERS", "GROUPS", "GROUP_MEMBERS", "PERMISSIONS"});
    }
    std::filesystem::path libraryPath() const override {
        return tavelon::test::builtFile("libtavelon_ui.so");
    }

    void SetUp() override {
        LibraryHostTest::SetUp();
        hostCalls.clear();
        // Once these tables are empty, the row inserted below is the whole of USERS, so the login
        // does not depend on accounts left in the suite's database.
        for (const char* table : {"PERMISSIONS", "GROUP_MEMBERS", "GROUPS", "USERS"})
            db().execute(std::string("DELETE FROM \"") + table + "\"");
        db().execute("INSERT INTO \"USERS\" VALUES ('Administrator', '', 'System administrator', "
                     "'')");
        // The type comes from the header through decltype, which evaluates nothing, while the
        // function itself is asked for by name.
        ASSERT_EQ(bound<decltype(init_wx)>("init_wx")(), 1);
        bound<decltype(create_user_manager)>("create_user_manager")();
    }
    // Undoes SetUp in reverse: the user manager goes before close_wx, and the base fixture is torn
    // down last.
    void TearDown() override {
        bound<decltype(delete_user_manager)>("delete_user_manager")();
        bound<decltype(close_wx)>("close_wx")();
        LibraryHostTest::TearDown();
    }

    // The administrator, whose stored password is empty, logs in through the login window.
    void logIn() {
        // Queued before login_dialog is called, because that call does not return until this step
        // has closed the window.
        script_.add([](wxDialog* dialog) {
            const auto combos = controlsOf<wxComboBox>(dialog);
            ASSERT_EQ(combos.size(), 1u);
            combos[0]->SetValue("Administrator");
            clickButton(dialog->FindWindow(wxID_OK));
        });
        char name[loginBufferSize] = {};
        char password[loginBufferSize] = {};
        ASSERT_EQ(bound<decltype(login_dialog)>("login_dialog")(name, password), 1);
        ASSERT_STREQ(name, "Administrator");
    }

    void communicate(const char* stocktaking) {
        bound<decltype(communication_dialog)>("communication_dialog")(
            "", "COM1,9600,N,8,1,Brak", "SELECT * FROM \"Tavelon\"", 1, stocktaking, refresh,
            showDifferences);
    }

    // GoogleTest destroys the fixture after TearDown, so these members still exist while close_wx
    // runs.
    tavelon::test::HostFrame host_;
    tavelon::test::QuietHostLog log_;
    tavelon::test::ModalScript script_;
};

TEST_F(CommunicationInHost, NobodyLoggedInOpensNothing) {
    communicate("Spis 2026");
    EXPECT_EQ(script_.windows, 0);
    EXPECT_TRUE(hostCalls.empty());
    // One matching record is enough here, so other records may stand beside it; the cancel test
    // below accepts none.
    bool reported = false;
    for (const wxString& record : log_.records)
        reported = reported || record == wxString::FromUTF8("Brak zalogowanego użytkownika.");
    EXPECT_TRUE(reported);
}

TEST_F(CommunicationInHost, CancelSendsNothingAndCallsNoCallback) {
    logIn();
    std::string title;
    std::size_t radios = 0;
    // The step only collects and presses Cancel; the values are compared after communicate
    // returns, which is why they live outside the lambda.
    script_.add([&](wxDialog* dialog) {
        title = dialog->GetTitle().utf8_string();
        radios = controlsOf<wxRadioButton>(dialog).size();
        clickButton(dialog, wxID_CANCEL);
    });
    communicate("Spis 2026");
    EXPECT_FALSE(script_.timedOut);
    EXPECT_EQ(script_.windows, 2); // the login window, then the dialog
    EXPECT_EQ(title, "Komunikacja z urządzeniem przenośnym");
    EXPECT_EQ(radios, 4u);
    EXPECT_TRUE(script_.boxes.empty());
    EXPECT_TRUE(hostCalls.empty());
    // Adds a failure with the text of any record, so an unexpected message shows itself in the
    // test output.
    for (const wxString& record : log_.records)
        ADD_FAILURE() << record;
}

} // namespace
