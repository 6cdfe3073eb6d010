// The whole start of the program with the library the project builds, over a database made
// from db/ and the demonstration rows of db/sample/: the login window answered through its
// controls, the main window showing the sample's items under the user's caption, and the end
// once the user closes it.

#include "Kestrel/KestrelSqlGui/ASToolbar.h"
#include "Kestrel/KestrelSqlGui/idbgrid.h"
#include "main/accounting/calcs_dialog.h"
#include "main/accounting/calcs_dialog_hook.h"
#include "main/register/dialog_library.h"
#include "platform/paths.h"
#include "platform/prompter.h"
#include "platform/window_state.h"
#include "platform/wx/window_fit.h"
#include "tavelon/test/file_text.h"
#include "tavelon/test/round_trip_relay.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/toolkit_warnings.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/write_faults.h"
#include "tests/main/register/startup_fixture.h"

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <odbcinst.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace tavelon::assets;
using namespace tavelon::test;

namespace {

// The login window answered as offered: the user it names, on to the password and OK.
void logInAsOffered(wxDialog* dialog) {
    wxWindow* ok = dialog->FindWindow(wxID_OK);
    for (wxBitmapButton* button : controlsOf<wxBitmapButton>(dialog))
        if (button->GetId() != wxID_OK)
            clickButton(button);
    clickButton(ok);
}

class StartWithBuiltLibrary : public LibraryHostTest {
protected:
    static void SetUpTestSuite() {
        LibraryHostTest::SetUpTestSuite();
        loadSampleData();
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
    processPending();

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

// What a new user meets: a Polish login, the register maximised with its rows in the order of
// their key and every value whole, an ascending sort that sorts, the accounting dialog running
// the month while the register waits disabled under it, and the end of the program when the
// register closes.
TEST_F(StartWithBuiltLibrary, ANewUserMeetsPolishWindowsAndOneModalWindowAtATime) {
    db().execute("UPDATE \"_SETTINGS\" SET \"Value\" = '0' WHERE \"Section\" = 'Other' AND "
                 "\"Key\" = 'CheckUpdates'");
    std::string loginTitle;
    Lines loginTexts;
    script_.add([&](wxDialog* dialog) {
        loginTitle = dialog->GetTitle().utf8_string();
        for (wxStaticText* text : controlsOf<wxStaticText>(dialog))
            loginTexts.push_back(text->GetLabel().utf8_string());
        wxWindow* ok = dialog->FindWindow(wxID_OK);
        for (wxBitmapButton* button : controlsOf<wxBitmapButton>(dialog))
            if (button->GetId() != wxID_OK)
                clickButton(button);
        clickButton(ok);
    });
    bool disabledBeforeTheRun = false, disabledUnderTheRun = false;
    std::string dueBefore, dueAfter;
    script_.add([&](wxDialog* dialog) {
        auto* form = dynamic_cast<tavelon::accounting::CalcsDialog*>(dialog);
        ASSERT_NE(form, nullptr);
        dueBefore = form->lblCalcDate->GetLabel().utf8_string();
        disabledBeforeTheRun = !MainModule->TavelonDb->form()->IsEnabled();
        clickButton(form->btnCalculate);
        dueAfter = form->lblCalcDate->GetLabel().utf8_string();
        disabledUnderTheRun = !MainModule->TavelonDb->form()->IsEnabled();
        form->EndModal(wxID_CANCEL);
    });

    const ToolkitWarnings toolkit;
    wxRect window, screen;
    Lines keys, cut, narrow, sortedNames;
    bool enabledAfterTheDialog = false;
    WhenMainWindowReady driver([&](tavelon::kestrel::TDbEditorForm& form) {
        window = form.GetRect();
        screen = wxDisplay(&form).GetClientArea();
        // The button bar's captions, the view strip with its list and buttons, and the date.
        cut = tavelon::platform::cutControls(form.ButtonBar());
        for (const std::string& line : tavelon::platform::cutControls(form.bottomStrip()))
            cut.push_back(line);
        tavelon::kestrel::TDataSet& rows = *form.dataSource().DataSet();
        keys = columnOf(rows, "ID Przedmiotu");

        tavelon::kestrel::IDbGrid& grid = form.grid();
        wxClientDC dc(grid.GetGridWindow());
        dc.SetFont(grid.GetDefaultCellFont());
        int nameColumn = -1;
        for (int col = 0; col < grid.GetNumberCols(); ++col) {
            if (grid.GetColLabelValue(col) == "Nazwa")
                nameColumn = col;
            for (int row = 0; row < grid.GetNumberRows(); ++row) {
                const wxString value = grid.GetCellValue(row, col);
                if (dc.GetTextExtent(value).x + 4 > grid.GetColSize(col) &&
                    grid.GetColSize(col) < tavelon::kestrel::kMeasuredColumnWidthCap)
                    narrow.push_back(grid.GetColLabelValue(col).utf8_string() + ": " +
                                     value.utf8_string());
            }
        }
        if (nameColumn >= 0) {
            grid.model().rightClicked(nameColumn);
            grid.model().menuItemClick("mnuSortAscending");
            EXPECT_TRUE(waitFor([&] { return form.producer().state() == 0; }, 60000))
                << "the view's run never ended";
            for (int i = 0; i < 50 && form.producer().state() != 0; ++i)
                processPending();
            processPending();
            sortedNames = columnOf(*form.dataSource().DataSet(), "Nazwa");
        }

        tavelon::kestrel::TASToolbarButton* accounting = toolbarButton(form, "&Księgowość");
        ASSERT_NE(accounting, nullptr);
        clickButton(&accounting->Face());
        enabledAfterTheDialog = form.IsEnabled();
    });

    const tavelon::test::TemporaryFolder config("tavelon-window");
    StartupOptions options;
    options.arguments = {"tavelon", "--z-biblioteka"};
    options.accountingDialog = tavelon::accounting::calcsDialogFactory();
    options.windowStateFile = config / "main_window";
    const int code = runTavelon(options);
    processPending();

    EXPECT_EQ(code, 0);
    EXPECT_FALSE(script_.timedOut);
    ASSERT_TRUE(driver.ran) << "the main window never showed its rows";
    EXPECT_EQ(loginTitle, "Witamy");
    EXPECT_NE(std::find(loginTexts.begin(), loginTexts.end(), "Podaj swój login:"),
              loginTexts.end())
        << ::testing::PrintToString(loginTexts);

    // Maximised on the first start, where no window manager does it too.
    EXPECT_GE(window.width, screen.width - 8);
    EXPECT_GE(window.height, screen.height - 8);
    EXPECT_EQ(cut, Lines{});
    EXPECT_EQ(narrow, Lines{});
    EXPECT_TRUE(tavelon::platform::readWindowState(config / "main_window").has_value());

    Lines byKey = keys;
    std::sort(byKey.begin(), byKey.end(), [](const std::string& a, const std::string& b) {
        return std::stol(a) < std::stol(b);
    });
    EXPECT_EQ(keys, byKey);
    Lines expectedNames;
    auto names = db().query("SELECT \"Nazwa\" FROM \"Tavelon\" ORDER BY 1");
    for (std::size_t r = 0; r < names.rowCount(); ++r)
        expectedNames.push_back(names.at(r, 0).toString());
    EXPECT_EQ(sortedNames, expectedNames);

    EXPECT_NE(dueBefore, dueAfter) << "the month was not run";
    EXPECT_TRUE(disabledBeforeTheRun) << "the register is not disabled under the dialog";
    EXPECT_TRUE(disabledUnderTheRun) << "the run gave the register back under the dialog";
    EXPECT_TRUE(enabledAfterTheDialog);
    EXPECT_TRUE(script_.boxes.size() <= 1u) << ::testing::PrintToString(script_.boxes);
    EXPECT_EQ(toolkit.messages(), Lines{});
}

// How many of the statements sent read the views' list: the table named, no one view's section.
int viewListReads(const std::vector<RoundTripRelay::Trip>& trips) {
    int count = 0;
    for (const RoundTripRelay::Trip& trip : trips)
        for (const std::string& statement : trip)
            count += statement.find("\"_VIEWS\"") != std::string::npos &&
                             statement.find("\"Section\"='") == std::string::npos
                         ? 1
                         : 0;
    return count;
}

// How many statements sent hold the text.
int statementsWith(const std::vector<RoundTripRelay::Trip>& trips, const std::string& text) {
    int count = 0;
    for (const RoundTripRelay::Trip& trip : trips)
        for (const std::string& statement : trip)
            count += statement.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// How many reads went through a cursor of the driver's on the server.
int cursorReads(const std::vector<RoundTripRelay::Trip>& trips) {
    return statementsWith(trips, "declare \"SQL_CUR");
}

// How many times the statement was sent as it stands.
int timesSent(const std::vector<RoundTripRelay::Trip>& trips, const std::string& sql) {
    int count = 0;
    for (const RoundTripRelay::Trip& trip : trips)
        count += static_cast<int>(std::count(trip.begin(), trip.end(), sql));
    return count;
}

// How many statements are the driver's questions of the catalogue for a table's columns.
int columnCatalogueReads(const std::vector<RoundTripRelay::Trip>& trips) {
    return statementsWith(trips, "pg_catalog.pg_attribute");
}

// How many statements read one key of the settings table.
int settingsKeyReads(const std::vector<RoundTripRelay::Trip>& trips) {
    int count = 0;
    for (const RoundTripRelay::Trip& trip : trips)
        for (const std::string& statement : trip)
            count += statement.rfind("SELECT * FROM \"_SETTINGS\" WHERE", 0) == 0 ? 1 : 0;
    return count;
}

// The statements sent more than once, the driver's cursor names left out, but for those every
// connection sends as it opens (its settings, the driver's own questions and the liveness
// question before a write).
std::vector<std::string> repeated(const std::vector<RoundTripRelay::Trip>& trips) {
    const std::vector<std::string> eachConnection = {
        "SET DateStyle",
        "select oid, typbasetype from pg_type",
        "SELECT pg_catalog.set_config('standard_conforming_strings'",
        "SELECT current_schema()",
        "show max_identifier_length",
        "SELECT 1",
        "close ",
        "COMMIT"};
    std::map<std::string, int> sent;
    for (const RoundTripRelay::Trip& trip : trips)
        for (std::string statement : trip) {
            bool connecting = false;
            for (const std::string& start : eachConnection)
                connecting = connecting || statement.rfind(start, 0) == 0;
            if (connecting)
                continue;
            for (auto at = statement.find("SQL_CUR"); at != std::string::npos;
                 at = statement.find("SQL_CUR", at + 1))
                statement.erase(at + 7, statement.find('"', at) - at - 7);
            ++sent[statement];
        }
    std::vector<std::string> twice;
    for (const auto& [statement, times] : sent)
        if (times > 1)
            twice.push_back(statement);
    return twice;
}

// The data source TAVELON as the run's, its server reached through a relay, for the life of the
// object.
class RelayedDataSource {
public:
    explicit RelayedDataSource(const RoundTripRelay& relay)
        : folder_("tavelon-relayed-source") {
        const char* original = std::getenv("ODBCINI");
        previous_ = original ? original : "";
        std::string text = readFile(previous_);
        const auto at = text.find("Servername = ");
        const auto end = text.find('\n', at);
        if (at == std::string::npos || end == std::string::npos)
            throw std::runtime_error("no Servername in " + previous_);
        text.replace(at, end - at, "Servername = " + relay.relayParameter().substr(11));
        std::ofstream(folder_ / "odbc.ini") << text;
        ::setenv("ODBCINI", (folder_ / "odbc.ini").c_str(), 1);
        forgetReadEntries();
    }
    ~RelayedDataSource() {
        ::setenv("ODBCINI", previous_.c_str(), 1);
        forgetReadEntries();
    }
    RelayedDataSource(const RelayedDataSource&) = delete;
    RelayedDataSource& operator=(const RelayedDataSource&) = delete;

private:
    // The driver manager keeps the entries it read for a while; any write of its ends that.
    void forgetReadEntries() const {
        const auto wide = [](const std::string& text) {
            return std::u16string(text.begin(), text.end());
        };
        const std::u16string section = wide("Relay"), entry = wide("Written"), value = wide("1"),
                             file = wide((folder_ / "scratch.ini").string());
        SQLWritePrivateProfileStringW(
            reinterpret_cast<LPCWSTR>(section.c_str()), reinterpret_cast<LPCWSTR>(entry.c_str()),
            reinterpret_cast<LPCWSTR>(value.c_str()), reinterpret_cast<LPCWSTR>(file.c_str()));
    }

    tavelon::test::TemporaryFolder folder_;
    std::string previous_;
};

// The program's own start, from its launch to the register's first rows, asks the server the
// same whatever the number of saved views: the list of views is read once, as names.
TEST_F(StartWithBuiltLibrary, TheStartCostsTheSameWithManySavedViewsAsWithNone) {
    db().execute("UPDATE \"_SETTINGS\" SET \"Value\" = '0' WHERE \"Section\" = 'Other' AND "
                 "\"Key\" = 'CheckUpdates'");
    RoundTripRelay relay(db());
    const RelayedDataSource source(relay);
    const tavelon::test::TemporaryFolder config("tavelon-window");
    const auto start = [&] {
        script_.add(logInAsOffered);
        std::vector<RoundTripRelay::Trip> trips;
        WhenMainWindowReady driver(
            [&](tavelon::kestrel::TDbEditorForm&) { trips = relay.trips(); });
        relay.clear();
        StartupOptions options;
        options.arguments = {"tavelon", "--z-biblioteka"};
        options.windowStateFile = config / "main_window";
        // As bin/tavelon starts: the accounting dialog made before the login.
        options.accountingDialog = tavelon::accounting::calcsDialogFactory();
        EXPECT_EQ(runTavelon(options), 0);
        processPending();
        EXPECT_TRUE(driver.ran) << "the main window never showed its rows";
        return trips;
    };
    const auto none = start();
    for (int view = 1; view <= 24; ++view)
        db().execute("INSERT INTO \"_VIEWS\" SELECT 'Tavelon#Widok " + std::to_string(view) +
                     "', 'Klucz ' || k, 'wartość ' || k FROM generate_series(1, 200) AS k");
    const auto many = start();
    // The views' list is asked once, as names, and nothing the start asks grows with them.
    EXPECT_EQ(viewListReads(none), 1) << RoundTripRelay::describe(none);
    EXPECT_EQ(viewListReads(many), 1) << RoundTripRelay::describe(many);
    EXPECT_LE(many.size(), none.size() + 2) << RoundTripRelay::describe(many);
    // Tables held whole (descriptions, translations, users and rights) are read whole as they
    // run: the register's own read is the one cursor left on the server to close.
    EXPECT_EQ(cursorReads(many), 1) << RoundTripRelay::describe(many);
    // Beyond what each connection asks as it opens, no question is asked twice.
    EXPECT_EQ(repeated(many), std::vector<std::string>{}) << RoundTripRelay::describe(many);
    // A start that writes nothing asks no liveness question (the register's plan is a read),
    // and a connection learns its schema with its own settings, not by a question of its own.
    EXPECT_EQ(timesSent(many, "SELECT 1"), 0) << RoundTripRelay::describe(many);
    EXPECT_EQ(timesSent(many, "SELECT current_schema()"), 0) << RoundTripRelay::describe(many);
    // The main module's settings, the update check's among them, come from one read of the
    // table; the one key read alone is the library's first administrator's password.
    EXPECT_EQ(timesSent(many, "SELECT * FROM \"_SETTINGS\""), 1) << RoundTripRelay::describe(many);
    EXPECT_EQ(settingsKeyReads(many), 1) << RoundTripRelay::describe(many);
    // The register's four tables (assets, history, stocktakings, committees) learn their
    // columns from one question of the catalogue; the library asks for its users' two tables.
    EXPECT_EQ(columnCatalogueReads(many), 3) << RoundTripRelay::describe(many);
}

// A logout or a shutdown (SIGTERM) while an export runs: the export is cancelled as its user
// would cancel it, so nothing of it is left and the file it was to replace stays as it was; the
// register keeps its place and the program ends as closing it does.
TEST_F(StartWithBuiltLibrary, SigtermDuringAnExportEndsTheProgramAsClosingItDoes) {
    db().execute("UPDATE \"_SETTINGS\" SET \"Value\" = '0' WHERE \"Section\" = 'Other' AND "
                 "\"Key\" = 'CheckUpdates'");
    TemporaryFolder folder("tavelon-sigterm");
    const std::filesystem::path file = folder / "rejestr.csv";
    const std::string earlier = "wcześniejszy eksport\r\n";
    std::ofstream(file, std::ios::binary) << earlier;
    const std::filesystem::path place = folder / "main_window";

    script_.add(logInAsOffered);
    bool exported = false;
    script_.add([&](wxDialog* dialog) {
        auto* path = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("exportFile"));
        auto* range = dynamic_cast<wxChoice*>(dialog->FindWindow("exportChoice"));
        ASSERT_TRUE(path && range);
        path->SetValue(wxString::FromUTF8(file.string()));
        range->SetSelection(0);
        // The system's request comes as the rows are written.
        std::raise(SIGTERM);
        exported = true;
        clickButton(dialog->FindWindow("exportButton"));
    });
    // The register is not closed by the test: only the signal ends the program.
    WhenReady driver([] { return readyMainWindow() != nullptr; },
                     [] {
                         DialogLibrary.export_import_dialog(
                             "SELECT i, repeat('wiersz ', 20) AS opis "
                             "FROM generate_series(1, 200000) AS i",
                             "rejestr");
                     },
                     std::chrono::seconds(20),
                     [] {
                         if (tavelon::kestrel::TDbEditorForm* form = mainWindowForm())
                             form->Close();
                     });

    StartupOptions options;
    options.arguments = {"tavelon", "--z-biblioteka"};
    options.windowStateFile = place;
    const int code = runTavelon(options);
    processPending();

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(driver.ran);
    EXPECT_TRUE(exported);
    EXPECT_FALSE(script_.timedOut);
    EXPECT_EQ(bytesOf(file), earlier);
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"main_window", "rejestr.csv"}));
    EXPECT_TRUE(tavelon::platform::readWindowState(place).has_value());
    EXPECT_FALSE(DialogLibrary.library.loaded());
}

} // namespace
