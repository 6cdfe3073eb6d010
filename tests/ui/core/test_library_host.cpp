// The library started by a host without the toolkit: the test host loads the built library,
// binds its functions and runs init_wx and close_wx against the suite's database, reached as
// the data source TAVELON through ODBC files of the test's own.
#include "tavelon/test/database_fixture.h"
#include "tavelon/test/file_text.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"
#include "tests/ui/core/library_host_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves it to the program to declare this variable; runHost copies the environment from it.
extern char** environ;

using tavelon::test::HostRun;
using tavelon::test::readFile;

namespace {

namespace fs = std::filesystem;

// Moves on by one character after each match, so overlapping matches count too: "aa" occurs twice
// in "aaa".
int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Each test writes its data sources first, then starts the host as a separate process and reads
// what it reported from HostRun: the exit status, the named values and the error output. The start
// and stop of the toolkit thus happen outside the test process.
class LibraryHost : public tavelon::test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        const char* systemFolder = std::getenv("ODBCSYSINI");
        const char* userFile = std::getenv("ODBCINI");
        ASSERT_TRUE(systemFolder && userFile) << "the ODBC files of the test run are not set";
        // runHost points ODBCSYSINI at this folder, so the driver list has to be there beside the
        // odbc.ini that writeDataSources makes.
        fs::copy_file(fs::path(systemFolder) / "odbcinst.ini", folder_ / "odbcinst.ini");
        sourceIni_ = readFile(userFile);
    }

    // The data sources of the run, with TAVELON on the suite's database, or renamed away.
    void writeDataSources(bool withTavelon) {
        // Copies the original file line by line, dropping lines that begin with "Database" and
        // putting the suite's database right after the section header. Without TAVELON the section
        // is only renamed to INNE, so the file stays well formed and the lookup fails on the name
        // alone.
        std::istringstream lines(sourceIni_);
        std::ofstream out(folder_ / "odbc.ini");
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("Database", 0) == 0)
                continue;
            if (line == "[TAVELON]" && !withTavelon)
                line = "[INNE]";
            out << line << "\n";
            if (line == "[TAVELON]" || line == "[INNE]")
                out << "Database = " << databaseName() << "\n";
        }
    }

    // The server process behind the test's own connection. runHost passes it on when connections
    // are to be counted, so that this session can be told from those of the library.
    long ownBackend() {
        return static_cast<long>(db().query("SELECT pg_backend_pid()").at(0, 0).integer());
    }

    // Runs the host with the test's ODBC files; variables set here replace the process's own,
    // and those named in unset are left out. The toolkit's boxes are answered from answers
    // (see box_answerer.cpp) and written to the errors.
    HostRun runHost(int cycles, bool countConnections,
                    const std::map<std::string, std::string>& set = {},
                    const std::vector<std::string>& unset = {}, const std::string& answers = "",
                    bool tryWindows = false) {
        std::map<std::string, std::string> variables = set;
        // Set after the caller's variables are copied, so a test cannot replace the ODBC files by
        // accident.
        variables["ODBCSYSINI"] = folder_.path().string();
        variables["ODBCINI"] = (folder_ / "odbc.ini").string();
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            // An inherited entry is left out if it is set anew below, as a name must not appear
            // twice, or if the caller wants it gone.
            bool dropped = variables.count(name) > 0;
            for (const auto& u : unset)
                dropped = dropped || u == name;
            if (!dropped)
                environment.push_back(entry);
        }
        for (const auto& [name, value] : variables)
            environment.push_back(name + "=" + value);
        // The host reads its arguments by position: the box library and its answers, the optional
        // --windows, the library under test, the number of starts and, last, the optional server
        // process to count against.
        std::vector<std::string> arguments = {
            "--boxes", tavelon::test::builtFile("libtavelon_test_box_answerer.so"), answers};
        if (tryWindows)
            arguments.push_back("--windows");
        arguments.insert(arguments.end(),
                         {tavelon::test::builtFile("libtavelon_ui.so"), std::to_string(cycles)});
        if (countConnections)
            arguments.push_back(std::to_string(ownBackend()));
        return tavelon::test::runLibraryHost(arguments, environment, folder_.path());
    }

    std::string storedVersion() {
        return db()
            .query("SELECT \"Value\" FROM \"_SYSTEM\" WHERE \"Section\" = 'Application' AND "
                   "\"Key\" = 'Version'")
            .at(0, 0)
            .text();
    }
    // Changes the existing row and adds none, so the database must already hold a version.
    void storeVersion(const std::string& version) {
        db().execute("UPDATE \"_SYSTEM\" SET \"Value\" = ? WHERE \"Section\" = 'Application' AND "
                     "\"Key\" = 'Version'",
                     {tavelon::odbc::Value(version)});
    }

    tavelon::test::TemporaryFolder folder_{"tavelon-host"};
    std::string sourceIni_;
};

TEST_F(LibraryHost, BindsInOrderStartsTheToolkitConnectsAndCleansUpForANewStart) {
    writeDataSources(true);
    // A Polish desktop: the toolkit's locale must not turn numbers to decimal commas.
    const HostRun run = runHost(2, true, {{"LANG", "pl_PL.UTF-8"}}, {"LC_ALL", "LC_NUMERIC"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.values.at("bound"), "32");
    EXPECT_EQ(run.values.at("resolved"), "34");
    // The second start runs in the same host process, so anything the first stop left behind would
    // show here.
    for (const std::string n : {"1", "2"}) {
        SCOPED_TRACE("start " + n);
        EXPECT_EQ(run.values.at("toolkit before " + n), "no");
        EXPECT_EQ(run.values.at("init_wx " + n), "1");
        EXPECT_EQ(run.values.at("toolkit " + n), "yes");
        EXPECT_EQ(run.values.at("numeric " + n), "C");
        // One connection while started and none after the stop: the library neither opens extra
        // ones nor leaves its own open.
        EXPECT_EQ(run.values.at("connections " + n), "1");
        EXPECT_EQ(run.values.at("check_updates " + n), "returned");
        EXPECT_EQ(run.values.at("toolkit after close " + n), "no");
        EXPECT_EQ(run.values.at("connections after close " + n), "0");
    }
    // The tested driver and server are the recommended ones: no advice, nothing else shown.
    EXPECT_EQ(run.errors, "");
}

TEST_F(LibraryHost, AMissingDataSourceIsShownOnceAndTheStopStillCleansUp) {
    writeDataSources(false);
    const HostRun run = runHost(2, false);
    ASSERT_EQ(run.status, 0) << run.errors;
    for (const std::string n : {"1", "2"}) {
        SCOPED_TRACE("start " + n);
        EXPECT_EQ(run.values.at("init_wx " + n), "0");
        // The toolkit is already up when the connection fails and stays up after init_wx returns
        // 0, so the host must call close_wx after this failure as well.
        EXPECT_EQ(run.values.at("toolkit " + n), "yes");
        EXPECT_EQ(run.values.at("toolkit after close " + n), "no");
    }
    // Shown in the toolkit's box, which the library's start installed, naming the file the data
    // source was looked for in.
    EXPECT_EQ(occurrences(run.errors,
                          "box: Tavelon: Nie można połączyć się z bazą danych (źródło danych "
                          "„TAVELON”).\nŹródło danych nie jest określone.\nSprawdź źródło danych "
                          "w pliku " +
                              (folder_ / "odbc.ini").string() + ".\n\n"),
              2)
        << run.errors;
    // The count above matches the full text; this one shows that no other box appeared, one for
    // each of the two starts.
    EXPECT_EQ(occurrences(run.errors, "box: "), 2) << run.errors;
    // The later steps do not run.
    EXPECT_EQ(occurrences(run.errors, "version"), 0) << run.errors;
}

TEST_F(LibraryHost, TheStoredVersionIsCheckedAgainstTheRunningAndTheOldestUpgradable) {
    writeDataSources(true);
    struct Case {
        const char* stored;
        const char* answers; // to the toolkit's boxes
        const char* ready;
        const char* shown; // the one box shown, "" for none
        const char* storedAfter;
    };
    // An equal version passes in silence, and a suffix such as -beta neither matters nor is
    // removed. From 1.9.25 on an older one may be upgraded if the user agrees, and 1.9.24 is
    // refused without a question. The parts compare as numbers: as text 1.10.0 would sort before
    // 1.9.30, yet it has to be recognised as newer.
    const Case cases[] = {
        {"1.9.30", "", "1", "", "1.9.30"},
        {"1.9.30-beta", "", "1", "", "1.9.30-beta"},
        // The upgrade is asked in the toolkit's box, never taken on the user's behalf.
        {"1.9.27", "cancel", "0",
         "box: Uaktualnianie struktury bazy danych: Struktura bazy danych (przygotowana dla wersji "
         "1.9.27 aplikacji) zostanie uaktualniona do wersji 1.9.30. -> cancel",
         "1.9.27"},
        {"1.9.25", "ok", "1",
         "box: Uaktualnianie struktury bazy danych: Struktura bazy danych (przygotowana dla wersji "
         "1.9.25 aplikacji) zostanie uaktualniona do wersji 1.9.30. -> ok",
         "1.9.30"},
        {"1.9.24", "", "0", "jest niezgodna z uruchomioną wersją 1.9.30 aplikacji", "1.9.24"},
        {"1.10.0", "", "0", "została już uaktualniona do wersji 1.10.0 aplikacji", "1.10.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Stored anew for each case, since an accepted upgrade changes the row: 1.9.25 ends as
        // 1.9.30, while a cancelled or refused start leaves it alone.
        storeVersion(c.stored);
        const HostRun run = runHost(1, false, {}, {}, c.answers);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.values.at("init_wx 1"), c.ready);
        if (*c.shown) {
            EXPECT_EQ(occurrences(run.errors, c.shown), 1) << run.errors;
            // One box and nothing else: no answer taken on the console.
            EXPECT_EQ(run.errors.rfind("box: ", 0), 0u) << run.errors;
            // A box is written as one line, so a single line break means that nothing followed it.
            EXPECT_EQ(occurrences(run.errors, "\n"), 1) << run.errors;
        } else {
            EXPECT_EQ(run.errors, "");
        }
        EXPECT_EQ(run.values.at("toolkit after close 1"), "no");
        EXPECT_EQ(storedVersion(), c.storedAfter);
    }
    // The database belongs to the suite, so it goes back to the version with which a start shows
    // no box.
    storeVersion("1.9.30");
}

TEST_F(LibraryHost, WithoutADisplayTheStartFailsAndCanBeTriedAgain) {
    writeDataSources(true);
    // Both variables go, because the toolkit could otherwise still reach a display through the
    // other window system.
    const HostRun run = runHost(2, false, {}, {"DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_EQ(run.status, 0) << run.errors;
    for (const std::string n : {"1", "2"}) {
        SCOPED_TRACE("start " + n);
        EXPECT_EQ(run.values.at("init_wx " + n), "0");
        // Unlike with a missing data source, the toolkit itself never came up. The second round
        // shows that a failed start does not block another attempt.
        EXPECT_EQ(run.values.at("toolkit " + n), "no");
        EXPECT_EQ(run.values.at("toolkit after close " + n), "no");
    }
    EXPECT_EQ(occurrences(run.errors, "Nie można uruchomić biblioteki okien"), 2) << run.errors;
}

// The exports that show windows, as library_host calls them.
const char* const windowExports[] = {
    "create_progress_dialog",
    "check_updates",
    "show_about_dialog",
    "show_add_item_dialog",
    "show_edit_item_dialog",
    "set_user_manager_parent",
    "login_dialog",
    "user_manager_dialog",
    "access_manager_dialog",
    "communication_dialog",
    "settings_dialog",
    "export_import_dialog",
    "report_dialog_html",
    "report_dialog_html_file",
    "print_documents",
    "document_dialog",
    "report_dialog_sql",
    "label_dialog",
    "inventory_report_dialog",
    "differences_report_dialog",
    "gus_dialog",
};

TEST_F(LibraryHost, ExportsThatShowWindowsDoNothingButLogUnlessTheStartSucceeded) {
    struct Case {
        const char* name;
        bool dataSource;
        bool display;
        const char* ready;
        int refusedRounds; // of three: before the start, after it, after the stop
    };
    // The exports are tried in three rounds. A successful start leaves the rounds before it and
    // after the stop to be refused, which makes 2; after a failed start the middle round is
    // refused too, which makes 3.
    const Case cases[] = {
        {"started", true, true, "1", 2},
        {"no data source", false, true, "0", 3},
        {"no display", true, false, "0", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeDataSources(c.dataSource);
        const std::vector<std::string> unset =
            c.display ? std::vector<std::string>{}
                      : std::vector<std::string>{"DISPLAY", "WAYLAND_DISPLAY"};
        const HostRun run = runHost(1, false, {}, unset, "", true);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.values.at("init_wx 1"), c.ready);
        // The results are the same in all the rounds, also while the library is running: the host
        // gets the answers of a cancelled dialog, and the rate 4.5 and symbol 491 it passed in
        // come back unchanged.
        for (const std::string when : {"before start", "start 1", "stop 1"}) {
            SCOPED_TRACE(when);
            EXPECT_EQ(run.values.at("windows " + when), "survived");
            // Cancelled answers, and the work without a dialog goes on.
            EXPECT_EQ(run.values.at("progress " + when), "1");
            EXPECT_EQ(run.values.at("add item " + when), "-1");
            EXPECT_EQ(run.values.at("edit item " + when), "-1");
            EXPECT_EQ(run.values.at("login " + when), "0 ''");
            EXPECT_EQ(run.values.at("settings " + when), "0");
            EXPECT_EQ(run.values.at("gus " + when), "0 4.5 491");
        }
        // The full stop after the name belongs to the search: without it report_dialog_html would
        // also match the message for report_dialog_html_file and be counted twice per round.
        for (const char* name : windowExports)
            EXPECT_EQ(occurrences(run.errors, std::string("Biblioteka nie jest uruchomiona: "
                                                          "pominięto ") +
                                                  name + "."),
                      c.refusedRounds)
                << name << "\n"
                << run.errors;
    }
}

} // namespace
