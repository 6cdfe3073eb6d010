#include "ui/library/library_start.h"

#include "platform/odbc/data_source_file.h"
#include "platform/paths.h"
#include "platform/prompter.h"
#include "platform/wx/ending_signals.h"
#include "platform/wx/main_thread.h"
#include "platform/wx/modal_tool_tips.h"
#include "platform/wx/polish_locale.h"
#include "platform/wx/prompter_log.h"
#include "platform/wx/toolkit_assertions.h"
#include "platform/wx/wx_prompter.h"
#include "ui/core/connection_advice.h"
#include "ui/core/database.h"
#include "ui/core/file_helpers.h"
#include "ui/windows/progress.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/text_helpers.h"
#include "ui/core/wx_utf8.h"
#include "ui/library/library_parts.h"

#include <wx/image.h>
#include <wx/init.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

namespace tavelon::ui {

namespace {

using platform::MessageKind;
using platform::Prompter;

const char* const libraryCaption = "Tavelon";

std::string utf8(const wxString& text) {
    return std::string(text.utf8_str());
}

// What startLibrary made; stopLibrary undoes it.
struct LibraryState {
    bool toolkitStarted = false;
    bool started = false;
    std::unique_ptr<wxLocale> locale;
    std::unique_ptr<platform::ModalToolTips> modalTips;
    std::unique_ptr<Database> database;
    std::unique_ptr<platform::WxPrompter> prompter;
    std::unique_ptr<platform::ScopedPrompter> prompterInstalled;
    std::unique_ptr<platform::AppMainThread> mainThread;
    std::unique_ptr<platform::ScopedMainThread> mainThreadInstalled;
    std::unique_ptr<ProgressWindow> progress;
    std::unique_ptr<platform::ScopedProgressSink> progressInstalled;
    // The library's runs cancel when the system asks the program to end (the host closes).
    std::unique_ptr<platform::EndingSignals> ending;
};

LibraryState& state() {
    static LibraryState s;
    return s;
}

wxString adviceCaption() {
    return wxGetTranslation(wxMessageBoxCaptionStr);
}

void showAdvice(const wxString& text) {
    Prompter::current().message(MessageKind::Information, utf8(adviceCaption()), utf8(text));
}

// The toolkit, started by the library in a host that has none; false when it cannot start.
bool startToolkit(LibraryState& s) {
    wxApp::SetInitializerFunction(&App::create);
    if (!wxInitialize()) {
        // The toolkit counts the failed start as a start: balance it, so a later one can try.
        wxUninitialize();
        Prompter::current().message(MessageKind::Error, libraryCaption,
                                    "Nie można uruchomić biblioteki okien (brak ekranu?).");
        return false;
    }
    s.toolkitStarted = true;
    // A toolkit assertion goes to the log, never into the toolkit's English box.
    platform::logToolkitAssertions();
    // Messages are shown through the prompter, as everywhere in the library. The toolkit owns
    // its log target and deletes it when it stops.
    delete wxLog::SetActiveTarget(new platform::PrompterLog(libraryCaption));
    s.locale = std::make_unique<wxLocale>();
    // A host with its own toolkit puts away the tips under its modal windows itself.
    s.modalTips = std::make_unique<platform::ModalToolTips>();
    // Polish texts; numbers keep the C form, as SQL texts and stored values are written with ".".
    platform::initPolishLocale(*s.locale);
    return true;
}

} // namespace

wxAppConsole* App::create() {
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "tavelon_ui");
    // The toolkit owns its application object and deletes it when it stops.
    return new App;
}

void checkDriverVersion(int dialect, const wxString& recommended) {
    Database* database = Database::get();
    if (!database || !database->sqlUnifier())
        return;
    const wxString advice = driverAdvice(database->sqlUnifier()->dialect(), dialect, recommended,
                                         database->driverName(), database->driverVersion());
    if (!advice.empty())
        showAdvice(advice);
}

void addCatalogues(const wxString& folder) {
    wxLocale* locale = wxGetLocale();
    if (!locale)
        return;
    wxLocale::AddCatalogLookupPathPrefix(folder);
    locale->AddCatalog("fixed_assets");
    locale->AddCatalog("wxextensions");
}

int startLibrary() {
    LibraryState& s = state();
    s.started = false;
    if (!s.toolkitStarted && !wxApp::GetInstance() && !startToolkit(s))
        return 0;
    if (!s.prompter) {
        // The toolkit runs (the host's or the library's own): the library's boxes are the
        // toolkit's, never the console's default answers.
        s.prompter = std::make_unique<platform::WxPrompter>();
        s.prompterInstalled = std::make_unique<platform::ScopedPrompter>(*s.prompter);
        // Work done off the window thread posts its results to the toolkit's event queue.
        s.mainThread = std::make_unique<platform::AppMainThread>();
        s.mainThreadInstalled = std::make_unique<platform::ScopedMainThread>(*s.mainThread);
        // Long runs of the library's logic show the one progress window.
        s.progress = std::make_unique<ProgressWindow>();
        s.progressInstalled = std::make_unique<platform::ScopedProgressSink>(*s.progress);
        s.ending = std::make_unique<platform::EndingSignals>();
    }
    // Beside the program, not in whatever folder it was started from.
    addCatalogues(applicationDir() + "/translations");
    {
        // A second start in one process finds the handlers there already; the toolkit would
        // log each of them as a duplicate into the host's log.
        wxLogNull quiet;
        wxInitAllImageHandlers();
    }

    // The user's own data source file, however the host was started.
    odbc::chooseDataSourceFile(platform::userConfigPathOrNone());
    s.database.reset();
    s.database = std::make_unique<Database>(dataSourceName);
    if (!s.database->connect(wxString(), wxString())) {
        wxLogError("%s", s.database->connectFailureText());
        wxLog::FlushActive();
        return 0;
    }

    checkDriverVersion(SqlUnifier::Firebird, recommendedFirebirdDriver);
    checkDriverVersion(SqlUnifier::PostgreSql, recommendedPostgresDriver);
    const SqlUnifier* unifier = s.database->sqlUnifier();
    const wxString advice = serverAdvice(unifier->dialect(), unifier->serverName(),
                                         s.database->serverVersion(), recommendedPostgresServer);
    if (!advice.empty())
        showAdvice(advice);

    if (!s.database->checkAppVersionAndUpdate(runningAppVersion, oldestUpgradableVersion)) {
        wxLog::FlushActive();
        return 0;
    }
    s.started = true;
    // The rooms' own start steps, such as the property form's windows.
    startLibraryParts();
    return 1;
}

void stopLibrary() {
    LibraryState& s = state();
    stopLibraryParts();
    s.started = false;
    s.database.reset();
    if (s.toolkitStarted) {
        // What is still to be shown is shown in the toolkit's box while the toolkit runs.
        wxLog::FlushActive();
    }
    s.ending.reset();
    s.progressInstalled.reset();
    s.progress.reset();
    s.mainThreadInstalled.reset();
    s.mainThread.reset();
    s.prompterInstalled.reset();
    s.prompter.reset();
    if (s.toolkitStarted) {
        s.modalTips.reset();
        s.locale.reset();
        wxUninitialize();
        s.toolkitStarted = false;
    }
}

bool libraryStarted() {
    return state().started;
}

} // namespace tavelon::ui
