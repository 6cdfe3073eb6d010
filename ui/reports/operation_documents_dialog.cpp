/*
 * Leads the user from a choice of documents to the report window. DocumentDialog holds two
 * statements and, on OK, passes the chosen one to printDocuments, which finds the current database
 * and the installed templates and calls printDocumentsFrom. That function fills the documents
 * first and opens a window only when there is a page to show. OK closes the dialog before the
 * report opens, and a guard held for the whole printing keeps a second click from starting another
 * run.
 */
#include "ui/reports/operation_documents_dialog.h"

#include "platform/prompter.h"
#include "platform/wx/reentry_guard.h"
#include "ui/core/database.h"
#include "ui/core/table_ini.h"
#include "ui/core/wx_utf8.h"
#include "ui/reports/make_html_browser.h"
#include "ui/reports/report_document_dialog.h"
#include "ui/reports/report_helpers.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/group_box.h"
#include "ui/widgets/static_bitmap_ctrl.h"
#include "ui/windows/picture_file.h"
#include "ui/windows/window_helpers.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace tavelon::ui {

bool printDocumentsFrom(wxWindow* parent, Database& database, const wxString& sql,
                        bool reportWhenEmpty, const DocumentSources& sources) {
    const DocumentsResult result = fillDocuments(database, sql, sources);
    // No message here, because the run has already logged why it failed.
    if (result.outcome == DocumentsOutcome::failed)
        return false;
    if (result.outcome == DocumentsOutcome::noDocuments) {
        if (reportWhenEmpty)
            platform::Prompter::current().message(
                platform::MessageKind::Information,
                wxGetTranslation(wxMessageBoxCaptionStr).utf8_string(),
                "Brak dokumentów do wydruku.");
        return false;
    }
    // Asks for the web view; where that is not available, the HTML window may take its place.
    ReportDialog report(parent, webBrowserKind);
    {
        TableIni settings(database, "_SETTINGS");
        report.setShowSysPrintDialog(settings.ReadBool("/Reports/SysPrintDialog", true));
    }
    // The signature is added to the header the window already has, so this must come after the
    // window is built and before it is shown.
    report.setPageHeader(report.pageHeader() + ", " + reportSignature());
    report.setPage(result.page);
    report.ShowModal();
    // True means that the page was shown, whether or not the user printed it.
    return true;
}

bool printDocuments(wxWindow* parent, const wxString& sql, int reportWhenEmpty) {
    Database* database = Database::get();
    // Without a connection there is nothing to pass by reference to printDocumentsFrom, so the
    // call ends here with an error.
    if (!database) {
        wxLogError("%s", fromUtf8("Brak połączenia z bazą danych."));
        return false;
    }
    return printDocumentsFrom(parent, *database, sql, reportWhenEmpty != 0,
                              installedDocumentSources());
}

// Holds the statements, the two radio buttons and the guard. It is an event handler itself so that
// Bind can deliver the OK click to it directly.
class DocumentDialog::ImplementationWIP : public wxEvtHandler,
                                          public ImplementationWIPBase<DocumentDialog> {
public:
    ImplementationWIP(DocumentDialog* owner, const wxString& singleDocumentSql,
                      const wxString& viewDocumentsSql)
        : ImplementationWIPBase<DocumentDialog>(owner)
        , singleDocumentSql(singleDocumentSql)
        , viewDocumentsSql(viewDocumentsSql) {}

    void okClicked(wxCommandEvent& event);

    wxString singleDocumentSql;
    wxString viewDocumentsSql;
    wxRadioButton* singleDocumentRadio = nullptr;
    wxRadioButton* viewDocumentsRadio = nullptr;
    platform::ReentryGuard printing;
};

DocumentDialog::DocumentDialog(wxWindow* parent, const wxString& singleDocumentSql,
                               const wxString& viewDocumentsSql)
    : DialogBase(parent, wxID_ANY, fromUtf8("Podgląd i wydruk dokumentów"), wxDefaultPosition,
                 wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    // Has to come first: the lines below store the radio buttons in this object and bind the OK
    // button to it.
    ImplementationWIP& d = d_.create(this, singleDocumentSql, viewDocumentsSql);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new StaticBitmapCtrl(this, wxID_ANY, loadPicture("docs_64.png"), wxDefaultPosition,
                                  wxDefaultSize, 0, "staticBitmapCtrl"),
             0, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    auto* column = new wxBoxSizer(wxVERTICAL);

    const wxString title = fromUtf8("Zakres podglądu lub wydruku");
    auto* range = groupBox(this, wxVERTICAL, title);
    // wxRB_GROUP starts a new group and the second button, added without it, joins the same one,
    // so choosing either clears the other.
    d.singleDocumentRadio = addChoice(
        range, fromUtf8("&Pojedynczy dokument"),
        fromUtf8("Pokaż lub wydrukuj pojedynczy dokument związany z wybranym wpisem."), wxRB_GROUP);
    d.viewDocumentsRadio = addChoice(
        range, fromUtf8("&Wiele dokumentów"),
        fromUtf8("Pokaż lub wydrukuj dokumenty związane z wszystkimi wpisami w bieżącym widoku."),
        0);
    d.singleDocumentRadio->SetValue(true);
    column->Add(range, 0, wxEXPAND | wxTOP | wxBOTTOM, 5);

    column->Add(okCancelRow(this), 1, wxEXPAND);
    top->Add(column, 1, wxEXPAND | wxALL, 5);
    Bind(wxEVT_BUTTON, &ImplementationWIP::okClicked, &d, wxID_OK);

    SetSizer(top);
    fitToContent();
}

void DocumentDialog::ImplementationWIP::okClicked(wxCommandEvent&) {
    DocumentDialog* owner = interfaceObject();
    // The turn is kept until the handler returns, which is after the report window closes. A click
    // that arrives meanwhile gets no turn and does nothing.
    const auto turn = printing.enter(owner->FindWindow(wxID_OK));
    if (!turn)
        return;
    // The handler does not skip the event, so the dialog's own OK handling does not run and the
    // dialog must be ended here. The report takes the dialog's parent as its own, since the dialog
    // is closing. The radio button can still be read because the dialog object outlives this call.
    owner->EndModal(wxID_OK);
    printDocuments(owner->GetParent(),
                   singleDocumentRadio->GetValue() ? singleDocumentSql : viewDocumentsSql, 1);
}

} // namespace tavelon::ui
