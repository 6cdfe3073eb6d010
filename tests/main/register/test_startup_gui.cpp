// The program's start and end against the recording stand-in of the dialog library: the steps
// and their log lines in order, both shut-downs, the update check as the setting says, a
// missing or incomplete library, the objects the main module registers, one instance per
// command line, and the main window's caption after a login.

#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/texception.h"
#include "main/register/accounting_dialog_hook.h"
#include "main/register/dialog_library.h"
#include "main/register/instance_name.h"
#include "platform/instance_lock.h"
#include "platform/prompter.h"
#include "tavelon/test/dialog_library_standin.h"
#include "tavelon/test/temporary_folder.h"
#include "tests/main/register/startup_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace tavelon::assets;
using namespace tavelon::test;
using tavelon::platform::InstanceLock;
using tavelon::platform::MessageKind;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;

namespace {

// The start-up lines up to the login, the update check included.
const Lines startLines = {
    "Starting Application",     "Loading icon",
    "Loading libtavelon_ui.so", "Creating and connecting Main Database",
    "Loading translations",     "Creating Application Main Module",
    "Opening Main Dialog",      "Creating Calculations Dialog",
    "Checking for updates",     "Executing login dialog",
};

// What MainModuleUnit.cpp logs when the login is cancelled, compared whole and in order. After the
// destructor's line the objects go in the reverse of the order they were made, so KomisjeDb goes
// before KomisjeDef and the Access Manager, made first, goes after everything built on top of it.
// A new object needs its line in both halves, at mirrored places.
const Lines moduleLines = {
    "Creating Access Manager", "Creating TavelonDef",
    "Creating TavelonDb",      "Searching for location fields",
    "Creating SpisyDef",       "Creating SpisyDb",
    "Creating SpisyCloser",    "Creating KomisjeDef",
    "Creating KomisjeDb",      "Registering dialogs in Access Manager",
    "Creating User Manager",   "TMainModule::~TMainModule()",
    "Deleting User Manager",   "Deleting KomisjeDb",
    "Deleting KomisjeDef",     "Deleting SpisyCloser",
    "Deleting SpisyDb",        "Deleting SpisyDef",
    "Deleting TavelonDb",      "Deleting TavelonDef",
    "Deleting Access Manager", "Deleting User manager in wx section",
    "Deleting Settings",
};

// The first list is taken by value, so appending an ending to startLines leaves the shared
// constant as it was for the next test.
Lines concat(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The calls whose name is one of these, in order.
Lines callsNamed(const Lines& calls, const std::vector<std::string>& names) {
    // Filtering lets a test check the order of the calls it cares about without listing every
    // other call the program makes.
    Lines out;
    for (const std::string& call : calls) {
        // The name is the text before the first bracket: "login_dialog(buffer, buffer)" gives
        // "login_dialog". It must match a wanted name whole, so a name that merely begins the same
        // is not taken.
        const std::string name = call.substr(0, call.find('('));
        if (std::find(names.begin(), names.end(), name) != names.end())
            out.push_back(call);
    }
    return out;
}

class StartWithStandIn : public LibraryHostTest {
protected:
    std::filesystem::path libraryPath() const override {
        return DialogLibraryStandIn::folder() / "libtavelon_ui.so";
    }
    void SetUp() override {
        LibraryHostTest::SetUp();
        standIn_ = std::make_unique<DialogLibraryStandIn>(DialogLibraryStandIn::folder());
        // With no row the update check is allowed, which is why startLines contains "Checking for
        // updates". A "0" left in the table would break each exact comparison with that list.
        db().execute("DELETE FROM \"_SETTINGS\" WHERE \"Section\" = 'Other' AND \"Key\" = "
                     "'CheckUpdates'");
    }
    void TearDown() override {
        processPending();
        standIn_.reset();
        LibraryHostTest::TearDown();
    }

    // One start from beginning to end, returning the program's exit code. The defaults suit a test
    // that cares about neither the command line nor where the library lies.
    int run(const Lines& arguments = {"tavelon"},
            const std::filesystem::path& folder = DialogLibraryStandIn::folder()) {
        StartupOptions options;
        options.arguments = arguments;
        options.libraryFolder = folder;
        // Read at the moment of the call, so a test that wants an accounting dialog sets
        // accounting_ before run(); otherwise the factory stays as the fixture made it.
        options.accountingDialog = accounting_;
        const int code = runTavelon(options);
        // What the run left in the event queue is handled here, so its effects are in the records
        // before the test reads them.
        processPending();
        return code;
    }
    // Only the texts, in the order shown. They add up over several runs until prompter_.clear(),
    // and a test that needs the kind or caption reads prompter_.calls() itself.
    Lines messages() const {
        Lines out;
        for (const auto& call : prompter_.calls())
            out.push_back(call.text);
        return out;
    }

    DialogLibraryStandIn& standIn() { return *standIn_; }

    // Must stay declared before installed_, which refers to it: members are built in this order
    // and destroyed in reverse, so the recorder outlives its installation.
    RecordingPrompter prompter_;
    ScopedPrompter installed_{prompter_};
    AccountingDialogFactory accounting_;
    // Held by pointer because it is made in SetUp and has to be gone before the base's TearDown,
    // earlier than a plain member would be.
    std::unique_ptr<DialogLibraryStandIn> standIn_;
};

TEST_F(StartWithStandIn, CancelledLoginTearsDownWithoutQueryOrFinishLine) {
    standIn().script("login_dialog", "0");
    // Made before run(), since the list compared below has to hold this run's lines and no earlier
    // ones. Tests with several cases make a new one in each pass for the same reason.
    const LogTail log;
    ASSERT_EQ(run(), 0);

    // Compared with a start that logs in, the two event loop lines and "Application finished" are
    // absent, while the three lines of tearing down are the same.
    EXPECT_EQ(log.messagesOf("Tavelon.cpp"),
              concat(startLines, {"Deleting application Main Module", "Deleting Main Database",
                                  "Unloading libtavelon_ui.so"}));
    EXPECT_EQ(log.messagesOf("MainModuleUnit.cpp"), moduleLines);
    EXPECT_EQ(log.find("Application finished"), -1);
    // A user who was not let in must cause no reading of the assets; -1 means no such query is in
    // the log.
    EXPECT_EQ(log.firstAssetQuery(), -1) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(
        callsNamed(standIn().calls(),
                   {"init_wx", "create_user_manager", "set_user_manager_parent", "check_updates",
                    "login_dialog", "delete_user_manager", "close_wx"}),
        (Lines{"init_wx()", "create_user_manager()", "set_user_manager_parent()", "check_updates()",
               "login_dialog(buffer, buffer)", "delete_user_manager()", "close_wx()"}));
    EXPECT_TRUE(prompter_.calls().empty()) << ::testing::PrintToString(messages());
    // Both globals are back in their empty state, which matters because the following tests start
    // the program again in this same process.
    EXPECT_EQ(MainModule, nullptr);
    EXPECT_FALSE(DialogLibrary.library.loaded());
}

TEST_F(StartWithStandIn, UpdateCheckRunsOnlyWhenTheSettingAllowsIt) {
    struct Case {
        const char* stored; // null: no row
        bool checked;
    };
    // Three stored states are tried: a missing row counts as allowed just as "1" does, and "0"
    // turns the check off.
    for (const Case c : {Case{nullptr, true}, Case{"1", true}, Case{"0", false}}) {
        SCOPED_TRACE(c.stored ? c.stored : "(no row)");
        db().execute("DELETE FROM \"_SETTINGS\" WHERE \"Section\" = 'Other' AND \"Key\" = "
                     "'CheckUpdates'");
        if (c.stored)
            db().execute(std::string("INSERT INTO \"_SETTINGS\" VALUES ('Other', "
                                     "'CheckUpdates', '") +
                         c.stored + "')");
        // Without the reset the calls of the earlier cases would be counted too, and the single
        // login_dialog call expected below would become two in the second case. The script is
        // given again after it.
        standIn().reset();
        standIn().script("login_dialog", "0");
        const LogTail log;
        ASSERT_EQ(run(), 0);
        const Lines lines = log.messagesOf("Tavelon.cpp");
        // The log line and the library call are checked separately, so neither a line without a
        // call nor a call without a line gets through.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Checking for updates"),
                  c.checked ? 1 : 0);
        EXPECT_EQ(callsNamed(standIn().calls(), {"check_updates"}).size(), c.checked ? 1u : 0u);
        // The login comes either way.
        EXPECT_EQ(callsNamed(standIn().calls(), {"login_dialog"}).size(), 1u);
    }
}

TEST_F(StartWithStandIn, LibraryThatCannotBeUsedEndsBeforeTheDatabase) {
    const TemporaryFolder empty("tavelon-no-library");
    struct Case {
        const char* name;
        std::filesystem::path folder;
        // The first two cases answer "1", so a refusal by init_wx cannot be what ends them.
        const char* initAnswer;
        // The expected boxes. A refusing init_wx ends the start with code 1 but shows no box of
        // the program's own, hence its empty list.
        Lines messages;
    };
    const Case cases[] = {
        {"no file", empty.path(), "1", {"problem z zaladowaniem libtavelon_ui.so"}},
        {"a function missing",
         DialogLibraryStandIn::folderWithout("delete_progress_dialog"),
         "1",
         {"problem ze znalezieniem wymaganej funkcji \"delete_progress_dialog\" w "
          "libtavelon_ui.so"}},
        {"init_wx refuses", DialogLibraryStandIn::folder(), "0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter_.clear();
        standIn().reset();
        standIn().script("init_wx", c.initAnswer);
        const LogTail log;
        EXPECT_EQ(run({"tavelon"}, c.folder), 1);
        const Lines lines = log.messagesOf("Tavelon.cpp");
        // The same three lines in each case: the start stops before "Creating and connecting Main
        // Database" is logged.
        EXPECT_EQ(lines,
                  (Lines{"Starting Application", "Loading icon", "Loading libtavelon_ui.so"}));
        EXPECT_EQ(messages(), c.messages);
        EXPECT_FALSE(DialogLibrary.library.loaded());
        // The function pointers must be cleared along with the library, as one left set would
        // point into code that is no longer loaded.
        EXPECT_EQ(DialogLibrary.init_wx, nullptr);
    }
    // What init_wx started is stopped again before the program ends.
    EXPECT_EQ(callsNamed(standIn().calls(), {"init_wx", "close_wx", "create_user_manager"}),
              (Lines{"init_wx()", "close_wx()"}));
}

TEST_F(StartWithStandIn, WindowsAndTheirUserButtonsAreRegisteredAsProtectedObjects) {
    // A cancelled login is enough here, because the main module registers its objects while it is
    // being created, before the login is asked for.
    standIn().script("login_dialog", "0");
    ASSERT_EQ(run(), 0);
    // The windows, first registered as groups, and every object named after a window.
    const std::regex shape(
        R"re(register_access_manager_object\("([^"]*)", "([^"]*)", (\w+), "([^"]*)"\))re");
    Lines windows;
    Lines userButtons;
    for (const std::string& call :
         callsNamed(standIn().calls(), {"register_access_manager_object"})) {
        std::smatch m;
        // Each call must fit the pattern, with three quoted arguments and a bare word for the
        // bitmap, so a call of another form fails the test instead of being skipped.
        ASSERT_TRUE(std::regex_match(call, m, shape)) << call;
        const std::string group = m[1], name = m[2], bitmap = m[3], caption = m[4];
        // An underscore separates a window from an object in it: "Okno Spisów" is a window, "Okno
        // Spisów_Arkusz" is not. A window registered more than once is kept at its first place.
        if (name.rfind("Okno ", 0) == 0 && name.find('_') == std::string::npos &&
            std::find(windows.begin(), windows.end(), name) == windows.end())
            windows.push_back(name);
        // A user button is named by its group, an underscore and its caption: group "Okno Główne"
        // with caption "Edycja" must give "Okno Główne_Edycja". Entries with another name or
        // without a picture are left out, so a button that lost its picture is missed by the count
        // below.
        if (group.rfind("Okno ", 0) == 0 && name == group + "_" + caption && bitmap == "bitmap")
            userButtons.push_back(name);
    }
    // The windows are compared as a complete list in order. The buttons below must each occur
    // exactly once, but their order is free and further buttons do not fail the test.
    EXPECT_EQ(windows, (Lines{"Okno Główne", "Okno Historii", "Okno Spisów", "Okno Komisji"}));
    // The user buttons, each with its picture, under the names rights are granted by.
    for (const char* name :
         {"Okno Główne_Dodaj Przedmiot", "Okno Główne_Edycja",      "Okno Główne_Spisy",
          "Okno Główne_Dokumenty",       "Okno Główne_Załączniki",  "Okno Główne_Księgowość",
          "Okno Główne_Wydruk Etykiet",  "Okno Główne_Komunikacja", "Okno Główne_Użytkownicy",
          "Okno Główne_Prawa",           "Okno Główne_Ustawienia",  "Okno Główne_Pomoc",
          "Okno Główne_O Programie",     "Okno Historii_Dokumenty", "Okno Spisów_Komisje",
          "Okno Spisów_Aktywuj",         "Okno Spisów_Zakończ",     "Okno Spisów_Różnice",
          "Okno Spisów_Arkusz",          "Okno Komisji_Wyślij",     "Okno Komisji_Arkusz"})
        EXPECT_EQ(std::count(userButtons.begin(), userButtons.end(), name), 1) << name;
}

TEST_F(StartWithStandIn, SameCommandLineIsRefusedAndOneMoreArgumentIsNot) {
    const Lines arguments = {"/opt/tavelon/tavelon", "--baza", "firma a"};
    InstanceLock running;
    // The test plays the first program itself by holding the lock file that belongs to this
    // command line.
    ASSERT_TRUE(running.tryAcquire(instanceLockFile(arguments)));

    const LogTail log;
    EXPECT_EQ(run(arguments), 1);
    EXPECT_EQ(messages(), Lines{"Aplikacja jest już uruchomiona!"});
    // The refusal comes before even "Starting Application" is logged and before the library is
    // called.
    EXPECT_TRUE(log.messagesOf("Tavelon.cpp").empty());
    EXPECT_TRUE(standIn().calls().empty());

    prompter_.clear();
    standIn().script("login_dialog", "0");
    // The first lock is still held here, so this start succeeds because the extra argument leads
    // to another lock file, not because the first was freed.
    EXPECT_EQ(run(concat(arguments, {"--drugi"})), 0);
    EXPECT_TRUE(prompter_.calls().empty());
    EXPECT_EQ(callsNamed(standIn().calls(), {"login_dialog"}).size(), 1u);

    // Freed by the first program's end, the same command line starts again.
    running.release();
    EXPECT_EQ(run(arguments), 0);
    EXPECT_TRUE(prompter_.calls().empty());
}

TEST_F(StartWithStandIn, LockFileThatCannotBeOpenedStopsTheStart) {
    const Lines arguments = {"tavelon", "--zablokowany"};
    const std::filesystem::path file = instanceLockFile(arguments);
    // A folder standing where the lock file belongs makes opening it for writing fail, whatever
    // rights the test runs with.
    std::filesystem::create_directory(file);
    const int code = run(arguments);
    // Removed before the checks, so a failed one leaves nothing in the way of a later start.
    std::filesystem::remove(file);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(messages(), Lines{"Problem z utworzeniem obiektu mutex!"});
    EXPECT_TRUE(standIn().calls().empty());
}

// Without the user's own runtime folder there is no lock: the start stops and says which folder
// is wrong and why.
TEST_F(StartWithStandIn, ARuntimeFolderNotTheUsersOwnStopsTheStartSayingWhy) {
    TemporaryFolder session("tavelon-session");
    std::filesystem::create_directory(session / "elsewhere");
    std::filesystem::create_directory_symlink(session / "elsewhere", session / "tavelon");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string saved = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    ::setenv("XDG_RUNTIME_DIR", session.path().c_str(), 1);
    const int code = run({"tavelon", "--bez-folderu"});
    if (saved.empty())
        ::unsetenv("XDG_RUNTIME_DIR");
    else
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    EXPECT_EQ(code, 1);
    ASSERT_EQ(prompter_.calls().size(), 1u);
    // Finding the text at position 0 makes this a check of the beginning only; whatever the
    // message says after these lines is left open.
    EXPECT_EQ(messages().front().rfind("Problem z utworzeniem obiektu mutex!\n\nW miejscu "
                                       "prywatnego folderu programu " +
                                           (session / "tavelon").string() +
                                           " jest dowiązanie symboliczne, a nie folder.\n",
                                       0),
              0u)
        << messages().front();
    EXPECT_TRUE(standIn().calls().empty());
    // Nothing was created through the link, so the start did not follow it to the folder behind
    // it.
    EXPECT_TRUE(std::filesystem::is_empty(session / "elsewhere"));
}

// The accounting dialog as start-up makes it through the hook.
struct AccountingRecord {
    // The counts live outside the dialog, because the program has destroyed it by the time they
    // are read.
    int made = 0;
    int shown = 0;
    int freed = 0;
    wxWindow* parent = nullptr;
    RegisterContext* context = nullptr;
};

class RecordedAccounting : public AccountingDialog {
public:
    explicit RecordedAccounting(AccountingRecord& record)
        : record_(record) {}
    ~RecordedAccounting() override { ++record_.freed; }
    void showModal() override { ++record_.shown; }

private:
    // A reference, so the record has to outlive the dialog; the test keeps it in a local variable
    // declared before run() is called.
    AccountingRecord& record_;
};

TEST_F(StartWithStandIn, LoggedInUserWorksInTheMainWindowUntilItCloses) {
    // The first line of the answer accepts the login; the second is the user name, which must come
    // back in the window's caption.
    standIn().script("login_dialog", "1\nanna\nsekret");
    standIn().script("check_object_access", "1");
    AccountingRecord accounting;
    accounting_ = [&accounting](wxWindow* parent, RegisterContext& context) {
        ++accounting.made;
        accounting.parent = parent;
        accounting.context = &context;
        return std::make_unique<RecordedAccounting>(accounting);
    };

    std::string caption;
    wxWindow* mainForm = nullptr;
    Lines hidden;
    // The steps run inside run(), while the main window is open, so the driver has to exist before
    // the program starts. Values needed after the window is gone are copied to the variables
    // above.
    WhenMainWindowReady driver([&](tavelon::kestrel::TDbEditorForm& form) {
        caption = form.GetTitle().utf8_string();
        mainForm = &form;
        // Compared here and not after the run, when MainModule is null again.
        EXPECT_EQ(accounting.context, MainModule);
        auto* button = toolbarButton(form, "&Księgowość");
        // A failed ASSERT leaves only this lambda, not the test, so the program still runs on to
        // its end.
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->IsEnabled());
        clickButton(&button->Face());
        // Every exception reaching the event loop is shown, a date that failed to encode too.
        MainModule->ApplicationException(
            nullptr, tavelon::kestrel::Exception("Invalid argument to date encode"));
        MainModule->ApplicationException(nullptr, tavelon::kestrel::Exception("Inny błąd"));
    });
    const LogTail log;
    ASSERT_EQ(run(), 0);

    ASSERT_TRUE(driver.ran) << "the main window never showed its rows";
    EXPECT_EQ(caption, "Rejestr Tavelon [anna] ::: PostgreSQL");
    EXPECT_EQ(accounting.made, 1);
    // Only the addresses are compared; neither pointer is followed after run() has returned.
    EXPECT_EQ(accounting.parent, mainForm);
    EXPECT_EQ(accounting.shown, 1);
    EXPECT_EQ(accounting.freed, 1);
    EXPECT_EQ(messages(), (Lines{"Invalid argument to date encode", "Inny błąd"}));

    EXPECT_EQ(
        log.messagesOf("Tavelon.cpp"),
        concat(startLines, {"Executing application event loop", "End of application event loop",
                            "Deleting application Main Module", "Deleting Main Database",
                            "Unloading libtavelon_ui.so", "Application finished"}));
    // Places in the log: the first asset query must come after the login line and before the event
    // loop ends. A run without any query gives -1 and fails the first comparison.
    const int firstQuery = log.firstAssetQuery();
    EXPECT_GT(firstQuery, log.find("Executing login dialog"));
    EXPECT_LT(firstQuery, log.find("End of application event loop"));
    EXPECT_EQ(MainModule, nullptr);
}

TEST_F(StartWithStandIn, SettingsAreAppliedAsStoredAndAnEmptyDateFormatChangesNothing) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> stored; // "Section/Key", value
        bool sysPrintDialog;
        bool caseSensitive;
        bool sortedLookups;
        std::string dateFormat;
    };
    const Case cases[] = {
        {"all set",
         {{"Reports/SysPrintDialog", "0"},
          {"Other/CaseSensitiveFilters", "1"},
          {"Other/SortedLookups", "1"},
          {"SqlServer/DateFormat", "dd/mm/yyyy"}},
         false,
         true,
         true,
         "dd/mm/yyyy"},
        {"defaults", {}, true, false, false, "yyyy-mm-dd"},
        {"empty date format", {{"SqlServer/DateFormat", ""}}, true, false, false, "yyyy-mm-dd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four rows go before each case, otherwise those stored for "all set" would still be
        // there for "defaults".
        db().execute("DELETE FROM \"_SETTINGS\" WHERE (\"Section\", \"Key\") IN (('Reports', "
                     "'SysPrintDialog'), ('Other', 'CaseSensitiveFilters'), ('Other', "
                     "'SortedLookups'), ('SqlServer', 'DateFormat'))");
        for (const auto& [path, value] : c.stored) {
            // Splits at the first slash: "Other/SortedLookups" becomes section "Other" and key
            // "SortedLookups".
            const auto slash = path.find('/');
            db().execute("INSERT INTO \"_SETTINGS\" VALUES ('" + path.substr(0, slash) + "', '" +
                         path.substr(slash + 1) + "', '" + value + "')");
        }
        // What the program had before: a stored empty format leaves it.
        tavelon::kestrel::setSqlDateFormat("yyyy-mm-dd");
        // Each switch starts as the opposite of what is expected, so a start that fails to apply
        // the setting, or its default when no row is stored, cannot pass by chance.
        tavelon::kestrel::IDbEditorDialog::setShowSysPrintDialog(!c.sysPrintDialog);
        tavelon::kestrel::ISqlProducer::setCaseSensitiveFilters(!c.caseSensitive);
        standIn().reset();
        standIn().script("login_dialog", "1\nanna\nx");
        bool sortedLookups = !c.sortedLookups;
        WhenMainWindowReady driver([&](tavelon::kestrel::TDbEditorForm&) {
            // Read while the main window is open, because the module holding the definition is
            // destroyed before run() returns.
            sortedLookups = MainModule->TavelonDef->sortedLookups();
        });
        ASSERT_EQ(run(), 0);
        ASSERT_TRUE(driver.ran);
        EXPECT_EQ(tavelon::kestrel::IDbEditorDialog::showSysPrintDialog(), c.sysPrintDialog);
        EXPECT_EQ(tavelon::kestrel::ISqlProducer::caseSensitiveFilters(), c.caseSensitive);
        EXPECT_EQ(sortedLookups, c.sortedLookups);
        EXPECT_EQ(tavelon::kestrel::sqlDateFormat(), c.dateFormat);
    }
    // These three values belong to the process, not to the fixture, so they are set back here for
    // the tests that follow.
    tavelon::kestrel::setSqlDateFormat("");
    tavelon::kestrel::IDbEditorDialog::setShowSysPrintDialog(true);
    tavelon::kestrel::ISqlProducer::setCaseSensitiveFilters(false);
}

TEST_F(StartWithStandIn, CommitteesWindowHidesTheStocktakeColumnAndStartsWithoutIt) {
    struct Case {
        const char* name;
        bool renamed;
    };
    for (const Case c : {Case{"column there", false}, Case{"column missing", true}}) {
        SCOPED_TRACE(c.name);
        if (c.renamed)
            db().execute("ALTER TABLE \"Komisje\" RENAME COLUMN \"Nazwa Spisu\" TO \"Spis\"");
        standIn().reset();
        standIn().script("login_dialog", "1\nanna\nx");
        Lines hidden;
        Lines columns;
        WhenMainWindowReady driver([&](tavelon::kestrel::TDbEditorForm&) {
            const auto& all = MainModule->KomisjeDef->columns();
            for (int i = 0; i < all.Count(); ++i) {
                columns.push_back(all.Items(i)->DisplayName());
                if (all.Items(i)->hiddenForUser())
                    hidden.push_back(all.Items(i)->DisplayName());
            }
        });
        const LogTail log;
        const int code = run();
        // The column gets its name back straight after the run and before the first ASSERT, which
        // could leave the test with the table still altered.
        if (c.renamed)
            db().execute("ALTER TABLE \"Komisje\" RENAME COLUMN \"Spis\" TO \"Nazwa Spisu\"");
        ASSERT_EQ(code, 0);
        ASSERT_TRUE(driver.ran);
        EXPECT_FALSE(columns.empty());
        // With the column there it alone is hidden from the user; with it renamed nothing is
        // hidden, and the start still succeeds, leaving a line in the log instead of a box.
        EXPECT_EQ(hidden, c.renamed ? Lines{} : Lines{"Nazwa Spisu"});
        EXPECT_EQ(log.find("\"Nazwa Spisu\" is missing") != -1, c.renamed);
        EXPECT_TRUE(prompter_.calls().empty()) << ::testing::PrintToString(messages());
    }
}

TEST_F(StartWithStandIn, AConnectionThatFailsEndsTheStartSayingWhyInPolish) {
    // A database that is not there: the program's own connection fails, the stand-in library
    // having made none.
    const char* suiteDatabase = std::getenv("PGDATABASE");
    // Copied before the variable is overwritten. The pointer itself is used afterwards only to
    // tell an unset variable, which is unset again, from one that had a value.
    const std::string kept = suiteDatabase ? suiteDatabase : "";
    ::setenv("PGDATABASE", "tavelon_no_such_database", 1);
    // A cancelled login would end with code 0, so the 1 expected below can only come from a start
    // that stopped earlier.
    standIn().script("login_dialog", "0");
    const int code = run();
    if (suiteDatabase)
        ::setenv("PGDATABASE", kept.c_str(), 1);
    else
        ::unsetenv("PGDATABASE");
    EXPECT_EQ(code, 1);
    const auto shown = prompter_.calls();
    // Exactly one box is required, which also makes front() below valid.
    ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(messages());
    const auto& box = shown.front();
    // In the pattern below a dot does not match a line break, so the missing database's name must
    // stand in the first line after the blank one, where the driver's detail begins.
    EXPECT_EQ(box.kind, MessageKind::Error);
    EXPECT_EQ(box.caption, "Tavelon");
    // The same box as the library's start: the source, its server's socket, the reason and
    // what to check, in Polish; the driver's text below.
    EXPECT_TRUE(std::regex_search(
        box.text, std::regex("^Nie można połączyć się z bazą danych \\(źródło danych „TAVELON”, "
                             "gniazdo /[^ ]+/\\.s\\.PGSQL\\.[0-9]+\\)\\.\n"
                             "Baza danych nie istnieje na serwerze\\.\nSprawdź [^\n]+\n\n.*"
                             "tavelon_no_such_database")))
        << box.text;
    // The start ended before the login.
    EXPECT_TRUE(callsNamed(standIn().calls(), {"login_dialog"}).empty());
}

} // namespace
