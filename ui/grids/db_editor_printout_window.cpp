// The table editor's printouts: the list it shows through the SQL list report, or the record of
// its details view, each in its own report window.
#include "ui/core/database.h"
#include "ui/core/query.h"
#include "ui/grids/db_editor.h"
#include "ui/grids/db_editor_dialog.h"
#include "ui/grids/db_editor_printout.h"
#include "ui/grids/db_grid_details_window.h"
#include "ui/grids/db_grid_menu.h"
#include "ui/grids/db_grid_window.h"
#include "ui/grids/sql_producer.h"
#include "ui/reports/report_document_dialog.h"

#include <wx/intl.h>

#include <memory>

namespace tavelon::ui {

namespace {

// Class-wide: every editor's printouts read them afresh.
wxString& headerAddOn() {
    static wxString text;
    return text;
}

bool& sysPrintDialog() {
    static bool show = true;
    return show;
}

} // namespace

void DbEditorDialog::setPageHeaderAddOn(const wxString& text) {
    headerAddOn() = text;
}

const wxString& DbEditorDialog::pageHeaderAddOn() {
    return headerAddOn();
}

void DbEditorDialog::setShowSysPrintDialog(bool show) {
    sysPrintDialog() = show;
}

bool DbEditorDialog::showSysPrintDialog() {
    return sysPrintDialog();
}

void DbEditorDialog::btnPrintClick(wxCommandEvent&) {
    const bool recordMode = gridWindow_->isDetailsMode();
    if (recordMode && gridWindow_->numberOfRows() < 1)
        return;

    std::unique_ptr<ReportDialog> report;
    if (recordMode) {
        const int row = gridWindow_->selectedRow();
        wxString title = recordPrintoutTitle(row);
        // The grid's own text entry: the prompter's text box, or what a test put there.
        if (!gridWindow_->GetDbGrid()->textEntry().ask(_("Record Printout"),
                                                       _("Enter printout title"), title) ||
            title.empty())
            return;
        report = std::make_unique<ReportDialog>(this, 0);
        Query query = producer_->resultQuery();
        query.gotoRow(static_cast<unsigned>(std::max(row, 0)));
        const bool totalsRow = producer_->totalsRowEnabled() || hasTotalsRow(query);
        report->prepareRecordReport(
            query, title, recordPrintoutLeftOut(producer_->units(), totalsRow), wxString());
    } else {
        const ListPrintout list = listPrintout(*producer_, Database::get());
        report = std::make_unique<ReportDialog>(this, 0);
        // The generator has logged why it made no page.
        if (!report->prepareSqlReport(list.sql, list.dataSource, list.title, list.constants,
                                      list.arrayConstants, wxString(), wxString()))
            return;
    }
    report->setShowSysPrintDialog(showSysPrintDialog());
    report->setPageHeader(report->pageHeader() + pageHeaderAddOn());
    report->ShowModal();
}

} // namespace tavelon::ui
