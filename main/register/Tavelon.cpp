#include "main/register/Tavelon.h"

#include "Kestrel/KestrelBase/ASUserManager.h"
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
#include "main/register/window_state.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/prompter.h"
#include "platform/wx/main_thread.h"
#include "platform/wx/modal_focus.h"
#include "platform/wx/modal_tool_tips.h"
#include "platform/wx/polish_locale.h"
#include "platform/wx/window_mapping.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/icon.h>

#include <exception>
#include <memory>

namespace tavelon::assets {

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
    if (wxTheApp)
        wxTheApp->ProcessPendingEvents();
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

// The first start shows the register maximised; later ones as the user left it, within the
// screen it is on now.
void placeMainWindow(wxTopLevelWindow& window, const std::filesystem::path& file) {
    const std::optional<WindowState> kept = file.empty() ? std::nullopt : readWindowState(file);
    const wxRect screen = wxDisplay(&window).GetClientArea();
    if (!kept) {
        // The size too, where no window manager maximises.
        window.SetSize(screen);
        window.Maximize(true);
        return;
    }
    const wxRect rect = wxRect(kept->x, kept->y, kept->width, kept->height).Intersect(screen);
    window.SetSize(rect.IsEmpty() ? screen : rect);
    if (kept->maximized)
        window.Maximize(true);
}

void keepMainWindowState(const wxTopLevelWindow& window, const std::filesystem::path& file) {
    if (file.empty())
        return;
    const wxRect rect = window.GetRect();
    if (!writeWindowState(file, {rect.x, rect.y, rect.width, rect.height, window.IsMaximized()}))
        KESTREL_LOG("Main window state not kept: " + file.string() + " cannot be written");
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

    KESTREL_LOG("Starting Application");
    KESTREL_LOG("Loading icon");
    wxIcon icon;
    if (const wxBitmap picture = loadImage("history_16.ico"); picture.IsOk())
        icon.CopyFromBitmap(picture);

    KESTREL_LOG("Loading " + std::string(dialogLibraryFile));
    if (!bindDialogLibrary(DialogLibrary, options.libraryFolder)) {
        // init_wx refused: what it started is undone before the program ends.
        unbindDialogLibrary(DialogLibrary);
        return 1;
    }

    // The table updater's input dialogs are the windows of the framework.
    IPropertiesDialogWxFactory propertiesDialogs;
    ScopedPropertiesDialogFactory installedDialogs(propertiesDialogs);

    KESTREL_LOG("Creating and connecting Main Database");
    auto database = std::make_unique<IDatabase>(&application);
    database->setDataBaseName("TAVELON");
    database->connect();

    KESTREL_LOG("Loading translations");
    loadTranslations();

    KESTREL_LOG("Creating Application Main Module");
    DialogLibrary.create_user_manager();
    MainModule = new TMainModule(&application);

    KESTREL_LOG("Opening Main Dialog");
    IDbEditorDialog& mainWindow = *MainModule->TavelonDb;
    mainWindow.Open();
    TDbEditorForm* form = mainWindow.form();
    const std::filesystem::path stateFile = windowStateFile(options);
    placeMainWindow(*form, stateFile);
    if (icon.IsOk())
        form->SetIcon(icon);
    wxTheApp->SetTopWindow(form);
    DialogLibrary.set_user_manager_parent();

    KESTREL_LOG("Creating Calculations Dialog");
    std::unique_ptr<AccountingDialog> calculations;
    if (options.accountingDialog) {
        calculations = options.accountingDialog(form, *MainModule);
        MainModule->CalcsDialog = calculations.get();
    }

    if (MainModule->Settings->ReadBool("Other", "CheckUpdates", true)) {
        KESTREL_LOG("Checking for updates");
        DialogLibrary.check_updates();
    }

    // The register mapped before the login is shown over it: a login the window manager maps
    // first ends up below the register it belongs to.
    platform::waitUntilMapped(*form);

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

    KESTREL_LOG("Executing application event loop");
    {
        wxGUIEventLoop loop;
        // The loop ends when the main window is closed, whoever closes it.
        form->Bind(wxEVT_CLOSE_WINDOW, [&loop, &stateFile](wxCloseEvent& event) {
            auto* window = dynamic_cast<wxTopLevelWindow*>(event.GetEventObject());
            // Disabled under a modal window of the program, whose own loop would keep the
            // process alive after this one ended: that window is closed first.
            if (window && !window->IsEnabled() && event.CanVeto()) {
                event.Veto();
                return;
            }
            if (window)
                keepMainWindowState(*window, stateFile);
            loop.ScheduleExit(0);
            event.Skip();
        });
        DebugIndent nested;
        loop.Run();
    }
    KESTREL_LOG("End of application event loop");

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
    try {
        if (!instance.tryAcquire(instanceLockFile(options.arguments))) {
            dropDebugLog();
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
    return runTavelon(options);
}

} // namespace tavelon::assets
