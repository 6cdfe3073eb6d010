// The whole start of the program with the library the project builds, over a database made
// from db/ and the demonstration rows of db/sample/: the login window answered through its
// controls, the main window showing the sample's items under the user's caption, and the end
// once the user closes it.

#include "main/register/dialog_library.h"
#include "platform/paths.h"
#include "platform/prompter.h"
#include "tests/main/register/startup_fixture.h"
#include "tests/support/window_controls.h"

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace tavelon::assets;
using namespace tavelon::test;

namespace {

class StartWithBuiltLibrary : public LibraryHostTest {
protected:
    static void SetUpTestSuite() {
        LibraryHostTest::SetUpTestSuite();
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(TAVELON_SAMPLE_DIR))
            if (entry.path().extension() == ".sql")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files)
            loadScript(file.string());
    }

    std::filesystem::path libraryPath() const override {
        return tavelon::platform::programFolder() / dialogLibraryFile;
    }

    Lines column(const std::string& sql) {
        Lines out;
        auto rows = db().query(sql);
        for (std::size_t r = 0; r < rows.rowCount(); ++r)
            out.push_back(rows.at(r, 0).toString());
        std::sort(out.begin(), out.end());
        return out;
    }

    QuietHostLog log_;
    ModalScript script_;
};

TEST_F(StartWithBuiltLibrary, LoginThenTheSampleInTheMainWindowThenTheEnd) {
    // No update check from a test.
    db().execute("UPDATE \"_SETTINGS\" SET \"Value\" = '0' WHERE \"Section\" = 'Other' AND "
                 "\"Key\" = 'CheckUpdates'");
    ASSERT_FALSE(column("SELECT \"ID Przedmiotu\" FROM \"Tavelon\"").empty());

    // The login window of a first start offers the administrator, who has no password yet.
    bool loginShown = false;
    int queriesBeforeLogin = -1;
    const LogTail log;
    script_.add([&](wxDialog* dialog) {
        loginShown = true;
        queriesBeforeLogin = log.firstAssetQuery() == -1 ? 0 : 1;
        const auto combos = controlsOf<wxComboBox>(dialog);
        ASSERT_EQ(combos.size(), 1u);
        EXPECT_EQ(combos[0]->GetValue().utf8_string(), "Administrator");
        wxWindow* ok = dialog->FindWindow(wxID_OK);
        wxWindow* next = nullptr;
        for (wxBitmapButton* button : controlsOf<wxBitmapButton>(dialog))
            if (button->GetId() != wxID_OK)
                next = button;
        ASSERT_TRUE(ok && next);
        clickButton(next);
        clickButton(ok);
    });

    std::string caption;
    Lines shown;
    WhenMainWindowReady driver([&](tavelon::kestrel::TDbEditorForm& form) {
        caption = form.GetTitle().utf8_string();
        shown = columnOf(*form.dataSource().DataSet(), "ID Przedmiotu");
        std::sort(shown.begin(), shown.end());
    });

    StartupOptions options;
    options.arguments = {"tavelon", "--z-biblioteka"};
    const int code = runTavelon(options);
    settleWindows();

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(loginShown);
    EXPECT_EQ(queriesBeforeLogin, 0);
    EXPECT_FALSE(script_.timedOut);
    EXPECT_TRUE(script_.boxes.empty()) << ::testing::PrintToString(script_.boxes);
    ASSERT_TRUE(driver.ran) << "the main window never showed its rows";
    EXPECT_EQ(caption, "Rejestr Tavelon [Administrator] ::: PostgreSQL");
    EXPECT_EQ(shown, column("SELECT \"ID Przedmiotu\" FROM \"Tavelon\""));

    const Lines steps = log.messagesOf("Tavelon.cpp");
    EXPECT_EQ(steps, (Lines{"Starting Application", "Loading icon", "Loading libtavelon_ui.so",
                            "Creating and connecting Main Database", "Loading translations",
                            "Creating Application Main Module", "Opening Main Dialog",
                            "Creating Calculations Dialog", "Executing login dialog",
                            "Executing application event loop", "End of application event loop",
                            "Deleting application Main Module", "Deleting Main Database",
                            "Unloading libtavelon_ui.so", "Application finished"}));
    EXPECT_GT(log.firstAssetQuery(), log.find("Executing login dialog"));
    EXPECT_FALSE(DialogLibrary.library.loaded());
}

} // namespace
