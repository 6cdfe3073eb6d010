/*
 * Builds a stocktaking or differences report and shows it in a modal report window. Each entry
 * point first gets the shared database connection, then has the report prepared from it, and hands
 * the result to one common display step. That step uses the same connection's alias name to run
 * the template. A failure at any stage ends the call without a window.
 */
#include "ui/stocktaking/stocktaking_reports_window.h"

#include "ui/core/database.h"
#include "ui/core/wx_utf8.h"
#include "ui/reports/make_html_browser.h"
#include "ui/reports/report_document_dialog.h"
#include "ui/reports/report_helpers.h"
#include "ui/stocktaking/stocktaking_reports.h"

#include <wx/log.h>

#include <optional>

namespace tavelon::ui {

namespace {

void show(wxWindow* parent, const std::optional<StocktakingReport>& report, bool showSysPrintDialog,
          Database& database) {
    // An empty report means the preparation failed and has already logged its reason, so nothing
    // is added here.
    if (!report)
        return;
    ReportDialog dialog(parent, webBrowserKind);
    dialog.setShowSysPrintDialog(showSysPrintDialog);
    dialog.setPageHeader(dialog.pageHeader() + ", " + reportSignature());
    // The window opens only when the template ran successfully; otherwise the dialog is destroyed
    // unseen at the end of the scope.
    if (dialog.generateReport(report->script, database.aliasName(), report->constants,
                              report->arrayConstants))
        dialog.ShowModal();
}

// Returns null after logging the error, so callers only have to test the pointer before
// dereferencing it.
Database* openDatabase() {
    Database* database = Database::get();
    if (!database)
        wxLogError("%s", fromUtf8("Brak połączenia z bazą danych."));
    return database;
}

} // namespace

void showInventoryReport(wxWindow* parent, const wxString& stocktaking, const wxString& filter,
                         const wxString& commission, bool showSysPrintDialog,
                         const wxString& programDir) {
    if (Database* database = openDatabase())
        show(parent, prepareInventoryReport(*database, programDir, stocktaking, filter, commission),
             showSysPrintDialog, *database);
}

void showDifferencesReport(wxWindow* parent, const wxString& stocktaking, const wxString& filter,
                           bool showSysPrintDialog, const wxString& programDir) {
    if (Database* database = openDatabase())
        show(parent, prepareDifferencesReport(*database, programDir, stocktaking, filter),
             showSysPrintDialog, *database);
}

} // namespace tavelon::ui
