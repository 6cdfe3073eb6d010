#include "main/register/Tavelon.h"

#include "Kestrel/KestrelBase/ASUserManager.h"
#include "Kestrel/KestrelBase/database_upgrade.h"
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/iimagesWx.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "Kestrel/KestrelBase/itranslation.h"
#include "Kestrel/KestrelSqlGui/ASMessageBoxPrompter.h"
#include "Kestrel/KestrelSqlGui/DbEditorFormUnit.h"
#include "Kestrel/KestrelSqlGui/idbeditordialog.h"
#include "Kestrel/KestrelSqlGui/idbgrid.h"
#include "Kestrel/KestrelSqlGui/ipropertiesdialogwx.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "main/register/MainModuleUnit.h"
#include "main/register/dialog_library.h"
#include "main/register/instance_name.h"
#include "main/register/program_log.h"
#include "platform/dispatch.h"
#include "platform/instance_door.h"
#include "platform/instance_lock.h"
#include "platform/odbc/data_source_file.h"
#include "platform/paths.h"
#include "platform/prompter.h"
#include "platform/replacing_file.h"
#include "platform/schema_names.h"
#include "platform/window_state.h"
#include "platform/wx/connect_failure_text.h"
#include "platform/wx/ending_signals.h"
#include "platform/wx/front_window.h"
#include "platform/wx/loop_turning.h"
#include "platform/wx/main_thread.h"
#include "platform/wx/modal_close.h"
#include "platform/wx/modal_focus.h"
#include "platform/wx/modal_tool_tips.h"
#include "platform/wx/polish_locale.h"
#include "platform/wx/window_mapping.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/icon.h>
#include <wx/weakref.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

namespace tavelon::assets {

using platform::mainWindowStateFile;
using platform::placedWindowState;
using platform::readWindowState;
using platform::WindowState;
using platform::writeWindowState;

using namespace tavelon::kestrel;

namespace {

void showMessage(const std::string& text) {
    platform::Prompter::current().message(platform::MessageKind::Information, "Tavelon", text);
}

// The main module made with the application object as owner and freed explicitly, before the
// database; the global pointer follows it.
void deleteMainModule() {
    KESTREL_LOG("Deleting application Main Module");
    TMainModule* module = MainModule;
    MainModule = nullptr;
    delete module;
    // Windows closed on the way are destroyed now, while the database is still there.
    platform::runEventsLeftAfterTheLoop();
}

void deleteDatabase(std::unique_ptr<IDatabase>& database) {
    KESTREL_LOG("Deleting Main Database");
    database.reset();
}

std::filesystem::path windowStateFile(const StartupOptions& options) {
    if (!options.windowStateFile.empty())
        return options.windowStateFile;
    try {
        return mainWindowStateFile();
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("Main window state not kept: ") + e.what());
        return {};
    }
}

// Where the register opens: as kept in the file, on the screen that shows the kept place (else
// the first screen), the first start's default without a file.
WindowState plannedMainWindow(const std::filesystem::path& file) {
    const std::optional<WindowState> kept = file.empty() ? std::nullopt : readWindowState(file);
    int screen = kept ? wxDisplay::GetFromPoint(
                            wxPoint(kept->x + kept->width / 2, kept->y + kept->height / 2))
                      : wxNOT_FOUND;
    if (screen == wxNOT_FOUND)
        screen = 0;
    const wxRect area = wxDisplay(static_cast<unsigned>(screen)).GetClientArea();
    return placedWindowState(kept, {area.x, area.y, area.width, area.height, false});
}

// The register's size and place when not maximised, kept as the user changes them so that the
// state written at the end holds the size to come back to, even when the window ends maximised.
class NormalPlace {
public:
    NormalPlace(wxTopLevelWindow& window, const WindowState& planned)
        : window_(window)
        , alive_(&window)
        , planned_(planned)
        , normal_(planned.x, planned.y, planned.width, planned.height) {
        window.Bind(wxEVT_SIZE, &NormalPlace::changed<wxSizeEvent>, this);
        window.Bind(wxEVT_MOVE, &NormalPlace::changed<wxMoveEvent>, this);
    }
    ~NormalPlace() {
        // The window may be gone already, after a cancelled login.
        if (!alive_)
            return;
        window_.Unbind(wxEVT_SIZE, &NormalPlace::changed<wxSizeEvent>, this);
        window_.Unbind(wxEVT_MOVE, &NormalPlace::changed<wxMoveEvent>, this);
    }
    NormalPlace(const NormalPlace&) = delete;
    NormalPlace& operator=(const NormalPlace&) = delete;

    // Once the window manager has mapped the window (shown at its planned size, placed where
    // the manager or the window's own centring put it): moved where it was left, then
    // maximised as it was left, over the size it comes back to. Each step is waited for.
    void place() {
        window_.SetSize(normal_);
        platform::waitUntilMapped(window_, std::chrono::seconds(1));
        // A busy machine may map the window only after its place was asked, and the manager puts
        // it where it chooses, and the toolkit may have sized it by a guess of the frame: asked
        // again until the frame stands there at its size.
        platform::placeUntilFramedAt(window_, normal_, std::chrono::seconds(2));
        // A place reported before the toolkit knows the frame's size is the inside's corner:
        // kept, it would move the window down by its title bar at every start.
        platform::waitUntilReportedAt(window_, normal_);
        placed_ = true;
        if (!planned_.maximized)
            return;
        window_.Maximize(true);
        platform::waitUntilMapped(window_, std::chrono::seconds(1));
        // Without a window manager nothing maximises it: it takes the screen all the same.
        if (!window_.IsMaximized())
            window_.SetSize(wxDisplay(&window_).GetClientArea());
    }

    void keep(const std::filesystem::path& file) const {
        if (file.empty())
            return;
        const bool maximized = window_.IsMaximized();
        const wxRect normal = maximized ? normal_ : shownRect();
        int reason = 0;
        if (!writeWindowState(file, {normal.x, normal.y, normal.width, normal.height, maximized},
                              &reason))
            KESTREL_LOG("Main window state not kept: " + file.string() +
                        " cannot be written: " + platform::writeFailureText(reason));
    }

private:
    template <class Event>
    void changed(Event& event) {
        event.Skip();
        // The changes of the window's own start (the manager's first place, its growing to its
        // content) are not the user's. The rest is taken once the change is through: the toolkit
        // reports the steps of maximising (a move to the corner, then the size) a moment before the
        // maximised state.
        window_.CallAfter([this] {
            if (placed_ && window_.IsShown() && !window_.IsMaximized() && !window_.IsIconized())
                normal_ = shownRect();
        });
    }

    // The frame as the server holds it: the toolkit may report the inside's corner, or a size
    // reckoned by a guess of the frame, taken from a change handled before it knew the frame.
    // Not framed yet, the window is where and as large as it was put.
    wxRect shownRect() const { return platform::framedRect(window_).value_or(normal_); }

    wxTopLevelWindow& window_;
    wxWeakRef<wxTopLevelWindow> alive_;
    WindowState planned_;
    wxRect normal_;
    bool placed_ = false;
};

// Removes the temporary files that writers killed in an earlier run left in the program's own
// folders (a file being written by another copy of the program is held and stays).
void removeLeftTemporaries() {
    for (const auto& folder :
         {platform::runtimeFolder, platform::userConfigFolder, platform::userStateFolder}) {
        try {
            if (const std::size_t removed = platform::removeLeftTemporaries(folder()))
                KESTREL_LOG("Removed " + std::to_string(removed) + " temporary files left in " +
                            folder().string());
        } catch (const std::exception& e) {
            KESTREL_LOG(std::string("Temporary files not looked for: ") + e.what());
        }
    }
}

void unloadDialogLibrary() {
    KESTREL_LOG("Unloading " + std::string(dialogLibraryFile));
    unbindDialogLibrary(DialogLibrary);
}

// Steps 2 to 14 and the shut-down; exceptions pass to the caller.
int startAndRun(const StartupOptions& options) {
    // Owner of the process-wide objects, as the application object is.
    TComponent application;
    wxTheApp->SetAppName("Tavelon");
    wxTheApp->SetAppDisplayName("Tavelon");
    // Polish texts, the toolkit's own included, whatever LANG says; the dialog library adds its
    // catalogues to this locale, so it outlives the library.
    wxLocale locale;
    platform::initPolishLocale(locale);
    // The shipped texts, for what the start says before the dialog library adds them too (a
    // connection that fails).
    wxLocale::AddCatalogLookupPathPrefix(
        wxString::FromUTF8((platform::programFolder() / "translations").string()));
    locale.AddCatalog("fixed_assets");

    KESTREL_LOG("Starting Application");
    // The user's own data source file, however the program was started.
    odbc::chooseDataSourceFile(platform::userConfigPathOrNone());
    removeLeftTemporaries();
    KESTREL_LOG("Loading icon");
    wxIcon icon;
    if (const wxBitmap picture = loadImage("history_16.ico"); picture.IsOk())
        icon.CopyFromBitmap(picture);

    // The program's own connection is made while the dialog library loads and makes its own:
    // across a network each connection waits for its round trips, the library's load for the
    // disk. Nothing else touches the database until the connection is waited for.
    auto database = std::make_unique<IDatabase>(&application);
    database->setDataBaseName("TAVELON");
    const auto connect = [&connected = *database] { connected.connect(); };
    platform::dispatch::Task<void> connecting;
    try {
        connecting = platform::dispatch::async(connect);
    } catch (const std::system_error&) {
        // No thread to be had: connected when waited for, as before.
    }
    // Through, or made here when no thread could be had; the connection's failure is raised.
    const auto connected = [&] {
        if (connecting.valid())
            connecting.get();
        else
            connect();
    };

    KESTREL_LOG("Loading " + std::string(dialogLibraryFile));
    if (!bindDialogLibrary(DialogLibrary, options.libraryFolder)) {
        // init_wx refused: what it started is undone before the program ends, once the
        // program's connection is through, whatever its end.
        try {
            connected();
        } catch (...) {
            // The start ends anyway; the dialog library's box has said why.
        }
        unbindDialogLibrary(DialogLibrary);
        return 1;
    }

    // The program's waits and runs show the library's one progress window.
    LibraryProgress libraryProgress(DialogLibrary);
    platform::ScopedProgressSink installedProgress(libraryProgress);

    // The table updater's input dialogs are the windows of the framework.
    IPropertiesDialogWxFactory propertiesDialogs;
    ScopedPropertiesDialogFactory installedDialogs(propertiesDialogs);

    KESTREL_LOG("Creating and connecting Main Database");
    try {
        connected();
    } catch (const ESQLerror& e) {
        // The start ends, saying why in the box the dialog library's start shows too.
        std::vector<odbc::Diagnostic> why = database->openFailure();
        if (why.empty())
            why.push_back({e.SqlState(), 0, e.Message()});
        platform::Prompter::current().message(platform::MessageKind::Error, "Tavelon",
                                              platform::connectFailureText("TAVELON", why));
        deleteDatabase(database);
        unloadDialogLibrary();
        return 1;
    }

    // What this version needs of a database an earlier one made; without it the program works.
    upgradeDatabase(*database);

    KESTREL_LOG("Loading translations");
    loadTranslations();

    KESTREL_LOG("Creating Application Main Module");
    DialogLibrary.create_user_manager();
    MainModule = new TMainModule(&application);

    KESTREL_LOG("Opening Main Dialog");
    IDbEditorDialog& mainWindow = *MainModule->TavelonDb;
    // Shown first at the size it comes back to, maximised only once on the screen: a window
    // mapped maximised comes back to the toolkit's first guess of a size (a row of pixels).
    const std::filesystem::path stateFile = windowStateFile(options);
    const WindowState planned = plannedMainWindow(stateFile);
    mainWindow.WindowState = wsNormal;
    mainWindow.Width = planned.width;
    mainWindow.Height = planned.height;
    mainWindow.Open();
    TDbEditorForm* form = mainWindow.form();
    NormalPlace place(*form, planned);
    if (icon.IsOk())
        form->SetIcon(icon);
    wxTheApp->SetTopWindow(form);
    DialogLibrary.set_user_manager_parent();
    // From here a logout, a shutdown or Ctrl+C closes the program as its user would.
    std::optional<platform::EndingSignals> ending;
    ending.emplace([window = wxWeakRef<wxTopLevelWindow>(form)] {
        if (window)
            window->Close();
    });

    KESTREL_LOG("Creating Calculations Dialog");
    std::unique_ptr<AccountingDialog> calculations;
    if (options.accountingDialog) {
        calculations = options.accountingDialog(form, *MainModule);
        MainModule->CalcsDialog = calculations.get();
    }

    if (MainModule->CheckUpdatesAtStart) {
        KESTREL_LOG("Checking for updates");
        DialogLibrary.check_updates();
    }

    // The register mapped before the login is shown over it: a login the window manager maps
    // first ends up below the register it belongs to.
    platform::waitUntilMapped(*form);
    // Placed once on the screen: the window manager places a window as it maps it, and takes
    // the size asked for before maximising as the one to come back to.
    place.place();

    KESTREL_LOG("Executing login dialog");
    if (!MainModule->UserManager->LoginDialog(DialogLibrary.login_dialog)) {
        mainWindow.Close();
        MainModule->CalcsDialog = nullptr;
        calculations.reset();
        deleteMainModule();
        deleteDatabase(database);
        unloadDialogLibrary();
        return 0;
    }

    mainWindow.dbGrid()->setBlank(false);
    mainWindow.sqlProducer()->enableUpdating();
    // The keys the user types next go to the rows, not to the control the register's first
    // showing left the focus in (the list of views, where an arrow would change the view).
    mainWindow.keysToCurrentRow();

    KESTREL_LOG("Executing application event loop");
    {
        wxGUIEventLoop loop;
        // The loop ends when the main window is closed, whoever closes it.
        form->Bind(wxEVT_CLOSE_WINDOW, [&loop, &stateFile, &place](wxCloseEvent& event) {
            auto* window = dynamic_cast<wxTopLevelWindow*>(event.GetEventObject());
            // Disabled under a modal window of the program, whose own loop would keep the
            // process alive after this one ended: that window is closed first.
            if (window && !window->IsEnabled() && event.CanVeto()) {
                event.Veto();
                return;
            }
            if (window)
                place.keep(stateFile);
            loop.ScheduleExit(0);
            event.Skip();
        });
        DebugIndent nested;
        loop.Run();
    }
    KESTREL_LOG("End of application event loop");
    ending.reset();

    MainModule->CalcsDialog = nullptr;
    calculations.reset();
    deleteMainModule();
    deleteDatabase(database);
    unloadDialogLibrary();
    KESTREL_LOG("Application finished");
    return 0;
}

} // namespace

int runTavelon(const StartupOptions& options) {
    // The debug log waits for the instance lock: a start that is refused must neither replace
    // nor move the log of the copy that runs.
    holdDebugLog();
    // Held until the program ends; the system frees it however the process ends.
    platform::InstanceLock instance;
    std::filesystem::path lockFile;
    try {
        lockFile = instanceLockFile(options.arguments);
        if (!instance.tryAcquire(lockFile)) {
            dropDebugLog();
            // The copy that runs shows its window; the user is told why no second one opens.
            platform::knockOnInstanceDoor(platform::instanceDoorPath(lockFile));
            showMessage("Aplikacja jest już uruchomiona!");
            return 1;
        }
    } catch (const platform::PrivateFolderError& e) {
        // The lock's folder is not the user's own: say which and why, so it can be put right.
        showMessage("Problem z utworzeniem obiektu mutex!\n\n" + runtimeFolderRefusalText(e));
        return 1;
    } catch (const std::exception&) {
        dropDebugLog();
        showMessage("Problem z utworzeniem obiektu mutex!");
        return 1;
    }
    openDebugLog();
    // A second start knocks here: the window comes to the front.
    std::optional<platform::InstanceDoor> door;
    try {
        door.emplace(platform::instanceDoorPath(lockFile), [] {
            platform::appMainThread().post([] { platform::bringProgramToFront(); });
        });
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("A second start will not find this window: ") + e.what());
    }

    try {
        return startAndRun(options);
    } catch (const std::exception& e) {
        showFatalErrorBox(e.what());
    }
}

int runProgram(const StartupOptions& options) {
    kestrel::TASMessageBoxPrompter prompter;
    const platform::ScopedPrompter installed(prompter);
    // Work done off the window thread posts its results to the toolkit's event queue.
    platform::AppMainThread mainThread;
    const platform::ScopedMainThread posted(mainThread);
    const ProgramLog log;
    const platform::ModalFocusReturn focusReturn;
    const platform::ModalToolTips modalTips;
    const platform::ModalCloseGuard closeGuard;
    return runTavelon(options);
}

} // namespace tavelon::assets
