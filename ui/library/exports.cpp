// The exported functions of the library (depreciation and deprec_args_test have units of their
// own: ui/core/depreciation and ui/core/depreciation_arguments). Exports whose dialogs are not
// part of the library yet answer as their dialog does when cancelled: they are wired to their
// dialogs as those are added.

#include "ui/tavelon_ui.h"

#include "platform/progress.h"

#include "ui/core/database.h"
#include "ui/core/file_helpers.h"
#include "ui/windows/host_window.h"
#include "ui/core/report_constants.h"
#include "ui/core/table_ini.h"
#include "ui/core/text_copy.h"
#include "ui/core/text_helpers.h"
#include "ui/core/wx_utf8.h"
#include "ui/dialogs/about.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/classification_dialog.h"
#include "ui/dialogs/item_choices_dialog.h"
#include "ui/dialogs/update_check_window.h"
#include "ui/grids/db_editor_dialog.h"
#include "ui/labels/label_dialog.h"
#include "ui/library/library_start.h"
#include "ui/reports/make_html_browser.h"
#include "ui/reports/operation_documents_dialog.h"
#include "ui/reports/report_document_dialog.h"
#include "ui/reports/report_helpers.h"
#include "ui/settings/settings_dialog.h"
#include "ui/stocktaking/collector_exchange_dialog.h"
#include "ui/stocktaking/stocktaking_reports_window.h"
#include "ui/transfer/export_import_dialog.h"
#include "ui/users/administration_dialog.h"
#include "ui/users/login_dialog.h"
#include "ui/users/object_picture_list.h"
#include "ui/users/user_manager.h"
#include "ui/users/user_manager_sql_data_provider.h"
#include "ui/windows/access_picture.h"
#include "ui/windows/window_helpers.h"

#include <wx/log.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

using namespace tavelon::ui;

namespace {

// The kept user-manager wrapper: the host's window that set_user_manager_parent found.
std::optional<HostWindow>& userManagerParent() {
    static std::optional<HostWindow> wrapper;
    return wrapper;
}

// The user manager that create_user_manager made; it is the global one while it lives.
std::unique_ptr<UserManager>& ownedUserManager() {
    static std::unique_ptr<UserManager> manager;
    return manager;
}

void deleteUserManager() {
    ownedUserManager().reset();
    userManagerParent().reset();
}

wxString initialAdministratorPassword(Database& database) {
    TableIni settings(database, "_SETTINGS");
    return settings.Read("/Users/InitialAdministratorPassword", wxString());
}

// Runs one of the administration dialogs under the kept wrapper. Rights fail closed: without a
// user manager or with nobody logged in nothing opens.
void administer(void (UserManager::*open)()) {
    UserManager* manager = UserManager::get();
    if (!manager || manager->userName().empty())
        return;
    const auto show = [&] { (manager->*open)(); };
    if (userManagerParent())
        runWithKeptWrapper(*userManagerParent(), show);
    else
        runDialog([&](wxWindow*) { show(); });
}

// The host's progress run, kept from create_progress_dialog to delete_progress_dialog.
std::optional<tavelon::platform::ProgressScope>& progress() {
    static std::optional<tavelon::platform::ProgressScope> run;
    return run;
}

std::string utf8Or(const char* text) {
    return text ? text : "";
}

// No exception may cross into the host: it is shown, and the export gives its "nothing done"
// answer.
template <typename Result, typename Body>
Result guarded(Result fallback, Body body) {
    try {
        return body();
    } catch (const std::exception& e) {
        wxLogError("%s", fromUtf8(e.what()));
    } catch (...) {
        wxLogError("%s", fromUtf8("Nieoczekiwany błąd biblioteki."));
    }
    flushLog();
    return fallback;
}

template <typename Body>
void guarded(Body body) {
    guarded(0, [&] {
        body();
        return 0;
    });
}

// A window needs a started library: before init_wx, after a failed one and after close_wx the
// toolkit may not run at all. Otherwise the export's "nothing done" answer, with the refusal
// logged and shown like any other message.
template <typename Result, typename Body>
Result withWindows(const char* function, Result fallback, Body body) {
    if (!libraryStarted()) {
        wxLogError("%s", fromUtf8("Biblioteka nie jest uruchomiona: pominięto ") + function + ".");
        flushLog();
        return fallback;
    }
    return guarded(fallback, body);
}

template <typename Body>
void withWindows(const char* function, Body body) {
    withWindows(function, 0, [&] {
        body();
        return 0;
    });
}

// The report window over the report that set gives it, modal; not shown when set fails.
void showReportPage(const std::function<bool(ReportDialog&)>& set, int showSysPrintDialog) {
    runDialog([&](wxWindow* parent) {
        ReportDialog dialog(parent, webBrowserKind);
        dialog.setShowSysPrintDialog(showSysPrintDialog != 0);
        dialog.setPageHeader(dialog.pageHeader() + ", " + reportSignature());
        if (set(dialog))
            dialog.ShowModal();
    });
}

} // namespace

extern "C" {

int init_wx(void) {
    return guarded(0, [] { return startLibrary(); });
}

void close_wx(void) {
    guarded([] {
        progress().reset();
        // Its store writes through the library's database, which stopLibrary closes.
        deleteUserManager();
        stopLibrary();
    });
}

void check_updates(void) {
    // Inside the call, on the host's application object: no event and no second main loop.
    withWindows("check_updates", [] { runUpdateCheck(); });
}

void show_about_dialog(void) {
    withWindows("show_about_dialog", [] {
        runDialog([](wxWindow* parent) {
            AboutDialog box(parent, "Tavelon",
                            fromUtf8("Ewidencja przedmiotów i zarządzanie mieniem"),
                            runningAppVersion, wxDefaultPosition);
            box.setCopyrightYears(buildCopyrightYears());
            box.executeAbout();
        });
    });
}

int show_add_item_dialog(void) {
    return withWindows("show_add_item_dialog", -1, [] {
        int chosen = -1;
        runDialog([&](wxWindow* parent) {
            AddItemDialog dialog(parent, wxDefaultPosition);
            chosen = dialog.execute();
        });
        return chosen;
    });
}

int show_edit_item_dialog(void) {
    return withWindows("show_edit_item_dialog", -1, [] {
        int chosen = -1;
        runDialog([&](wxWindow* parent) {
            EditItemDialog dialog(parent, wxDefaultPosition);
            chosen = dialog.execute();
        });
        return chosen;
    });
}

void create_user_manager(void) {
    withWindows("create_user_manager", [] {
        Database* database = Database::get();
        if (UserManager::get() || !database)
            return;
        auto manager =
            std::make_unique<UserManager>(std::make_unique<UserManagerSqlDataProvider>(*database),
                                          nullptr, std::make_unique<ObjectPictureList>());
        manager->setLoginFormFactory([](wxWindow* parent, const wxArrayString& logins) {
            return std::unique_ptr<LoginForm>(std::make_unique<LoginDialog>(parent, logins));
        });
        manager->setAdministrationDialogRunner(runUserManagerDialog);
        // A parent found before the manager was made is its parent too.
        if (userManagerParent())
            manager->setParent(followWindow(userManagerParent()->window()));
        ownedUserManager() = std::move(manager);
    });
}

void set_user_manager_parent(void) {
    withWindows("set_user_manager_parent", [] {
        userManagerParent().emplace();
        if (UserManager* manager = UserManager::get())
            manager->setParent(followWindow(userManagerParent()->window()));
    });
}

void delete_user_manager(void) {
    guarded([] { deleteUserManager(); });
}

int login_dialog(char* userName, char* password) {
    // Both buffers are read by the host whatever happens; the password is filled only for a
    // user who has just logged in.
    copyText(userName, loginBufferSize, std::string_view());
    copyText(password, loginBufferSize, std::string_view());
    return withWindows("login_dialog", 0, [&] {
        UserManager* manager = UserManager::get();
        Database* database = Database::get();
        if (!manager || !database)
            return 0;
        manager->setInitialAdministratorPassword(initialAdministratorPassword(*database));
        bool loggedIn = false;
        const auto procedure = [&] { loggedIn = manager->loginDialog(); };
        if (userManagerParent())
            runWithKeptWrapper(*userManagerParent(), procedure);
        else
            runDialog([&](wxWindow*) { procedure(); });
        copyText(userName, loginBufferSize, manager->userName().utf8_string());
        if (loggedIn)
            copyText(password, loginBufferSize, manager->userPassword().utf8_string());
        return loggedIn ? 1 : 0;
    });
}

void user_manager_dialog(void) {
    withWindows("user_manager_dialog", [] { administer(&UserManager::userManagerDialog); });
}

void access_manager_dialog(void) {
    withWindows("access_manager_dialog", [] { administer(&UserManager::accessManagerDialog); });
}

void register_access_manager_object(const char* group, const char* name, const wxBitmap* bitmap,
                                    const char* caption) {
    guarded([&] {
        UserManager* manager = UserManager::get();
        const wxString objectName = fromUtf8(name);
        // A name registered already keeps its place, picture and caption.
        if (!manager || objectName.empty() || manager->provider().accessObject(objectName))
            return;
        const wxString groupName = fromUtf8(group);
        ObjectPictureList* pictures = objectPictureList(manager->provider());
        const int picture =
            pictures ? pictures->add(accessObjectPicture(bitmap, groupName, objectName)) : -1;
        manager->registerAccessManagerObject(groupName, objectName, picture, fromUtf8(caption));
    });
}

void unregister_access_manager_object(const char* name) {
    guarded([&] {
        if (UserManager* manager = UserManager::get())
            manager->unregisterAccessManagerObject(fromUtf8(name));
    });
}

int check_object_access(const char* name) {
    // Rights fail closed: no user manager, nobody logged in or an unknown object is no access.
    return guarded(0, [&] {
        UserManager* manager = UserManager::get();
        if (!manager || manager->userName().empty())
            return 0;
        return manager->checkAccess(fromUtf8(name)) ? 1 : 0;
    });
}

void communication_dialog(const char* collectorType, const char* transmissionSettings,
                          const char* itemsSql, int leadingZeros, const char* stocktakingName,
                          tavelon_refresh_function refresh,
                          tavelon_differences_function showDifferences) {
    withWindows("communication_dialog", [&] {
        // Rights fail closed: the exchanges change and send the register as someone.
        UserManager* manager = UserManager::get();
        if (!manager || manager->userName().empty()) {
            wxLogError("%s", fromUtf8("Brak zalogowanego użytkownika."));
            flushLog();
            return;
        }
        runDialog([&](wxWindow* parent) {
            CommunicationDialog dialog(parent, fromUtf8(collectorType),
                                       fromUtf8(transmissionSettings), fromUtf8(itemsSql),
                                       leadingZeros != 0, fromUtf8(stocktakingName), refresh,
                                       showDifferences, wxDefaultPosition);
            dialog.ShowModal();
        });
    });
}

int settings_dialog(tavelon_refresh_function refresh) {
    return withWindows("settings_dialog", 0, [&] {
        Database* database = Database::get();
        if (!database) {
            wxLogError("%s", fromUtf8("Brak połączenia z bazą danych."));
            flushLog();
            return 0;
        }
        int saved = 0;
        runDialog([&](wxWindow* parent) {
            // The table editors opened afterwards print with the saved choice.
            SettingsDialog dialog(parent, *database, refresh,
                                  [](bool show) { DbEditorDialog::setShowSysPrintDialog(show); });
            saved = dialog.ShowModal() == wxID_OK ? 1 : 0;
        });
        return saved;
    });
}

void export_import_dialog(const char* viewSql, const char* tableName) {
    withWindows("export_import_dialog", [&] {
        Database* database = Database::get();
        if (!database) {
            wxLogError("%s", fromUtf8("Brak połączenia z bazą danych."));
            flushLog();
            return;
        }
        runDialog([&](wxWindow* parent) {
            ExportImportDialog dialog(parent, *database, fromUtf8(viewSql), fromUtf8(tableName),
                                      -1);
            dialog.ShowModal();
        });
    });
}

void report_dialog_html(const char* page, int showSysPrintDialog) {
    withWindows("report_dialog_html", [&] {
        // The page as the program made it, UTF-8, passed on unchanged.
        showReportPage(
            [page](ReportDialog& dialog) {
                dialog.setPageBytes(page ? std::string(page) : std::string());
                return true;
            },
            showSysPrintDialog);
    });
}

void report_dialog_html_file(const char* path, int showSysPrintDialog) {
    withWindows("report_dialog_html_file", [&] {
        // Read a page at a time as it is shown: the file may be larger than memory would hold
        // as text.
        showReportPage([path](ReportDialog& dialog) { return dialog.setPageFile(fromUtf8(path)); },
                       showSysPrintDialog);
    });
}

void print_documents(const char* rowsSql, int reportWhenEmpty) {
    withWindows("print_documents", [&] {
        runDialog(
            [&](wxWindow* parent) { printDocuments(parent, fromUtf8(rowsSql), reportWhenEmpty); });
    });
}

void document_dialog(const char* documentSql, const char* viewSql) {
    withWindows("document_dialog", [&] {
        runDialog([&](wxWindow* parent) {
            DocumentDialog dialog(parent, fromUtf8(documentSql), fromUtf8(viewSql));
            dialog.ShowModal();
        });
    });
}

void report_dialog_sql(const char* sql, const char* dataSource, const char* title,
                       const tavelon_report_constant* constants,
                       const tavelon_report_array_constant* arrayConstants,
                       const char* afterHeaderScript, const char* afterRowScript,
                       int showSysPrintDialog) {
    withWindows("report_dialog_sql", [&] {
        runDialog([&](wxWindow* parent) {
            ReportDialog dialog(parent, webBrowserKind);
            dialog.setShowSysPrintDialog(showSysPrintDialog != 0);
            dialog.setPageHeader(dialog.pageHeader() + ", " + reportSignature());
            if (dialog.prepareSqlReport(fromUtf8(sql), fromUtf8(dataSource), fromUtf8(title),
                                        reportConstants(constants),
                                        reportArrayConstants(arrayConstants),
                                        fromUtf8(afterHeaderScript), fromUtf8(afterRowScript)))
                dialog.ShowModal();
        });
    });
}

void convert_utf8_to_local(char* out, const char* text) {
    const std::string_view source = text ? std::string_view(text) : std::string_view();
    const std::string local = utf8_to_local(source);
    // The converted text is as long as the source, so this is the buffer the header asks for.
    copyText(out, source.size() + 1, local);
}

void label_dialog(const char* viewSql, int itemId) {
    withWindows("label_dialog", [&] {
        runDialog([&](wxWindow* parent) {
            LabelDialog dialog(parent, fromUtf8(viewSql), itemId);
            dialog.ShowModal();
        });
    });
}

void create_progress_dialog(const char* title, const char* message, int maximum) {
    withWindows("create_progress_dialog", [&] {
        // A run still open is ended first.
        progress().reset();
        progress().emplace(tavelon::platform::ProgressSink::current(), utf8Or(title),
                           utf8Or(message), std::max(maximum, 0), true);
    });
}

void set_progress_dialog_size(int width, int height) {
    guarded([&] {
        if (progress())
            progress()->resize(width, height);
    });
}

int update_progress_dialog(int value, const char* message) {
    return guarded(
        // The host's own scope keeps the pace of its updates.
        0, [&] { return !progress() || progress()->relay(value, utf8Or(message)) ? 1 : 0; });
}

void delete_progress_dialog(void) {
    guarded([] { progress().reset(); });
}

void inventory_report_dialog(const char* stocktakingName, const char* filter,
                             const char* commissionName, int showSysPrintDialog) {
    withWindows("inventory_report_dialog", [&] {
        runDialog([&](wxWindow* parent) {
            showInventoryReport(parent, fromUtf8(stocktakingName), fromUtf8(filter),
                                fromUtf8(commissionName), showSysPrintDialog != 0,
                                applicationDir());
        });
    });
}

void differences_report_dialog(const char* stocktakingName, const char* filter,
                               int showSysPrintDialog) {
    withWindows("differences_report_dialog", [&] {
        runDialog([&](wxWindow* parent) {
            showDifferencesReport(parent, fromUtf8(stocktakingName), fromUtf8(filter),
                                  showSysPrintDialog != 0, applicationDir());
        });
    });
}

int gus_dialog(double* rate, char* symbol) {
    return withWindows("gus_dialog", 0, [&] {
        int chosen = 0;
        runDialog([&](wxWindow* parent) {
            GusDialog dialog(parent, fromUtf8(symbol), rate ? *rate : 0.0);
            if (dialog.ShowModal() != wxID_OK)
                return;
            if (rate)
                *rate = dialog.rate();
            // Three characters and the terminating zero.
            copyText(symbol, 4, std::string_view(dialog.symbol().utf8_str()));
            chosen = 1;
        });
        return chosen;
    });
}

} // extern "C"
