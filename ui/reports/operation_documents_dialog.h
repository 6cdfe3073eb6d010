#pragma once

// Printing the documents of recorded operations: the filled documents shown in the report
// window, and the dialog "Podgląd i wydruk dokumentów" that chooses between the current entry's
// document and the documents of every entry of the view.

#include "platform/wx/dialog_base.h"
#include "ui/core/hidden_implementation.h"
#include "ui/reports/operation_documents.h"

namespace tavelon::ui {

// Fills the documents of the statement's rows on the library's database and shows them in the
// report window; true when the page was shown. Without a document, and with reportWhenEmpty
// set, the user is told "Brak dokumentów do wydruku.".
bool printDocuments(wxWindow* parent, const wxString& sql, int reportWhenEmpty);
// The same on this database, with these templates and engine.
bool printDocumentsFrom(wxWindow* parent, Database& database, const wxString& sql,
                        bool reportWhenEmpty, const DocumentSources& sources);

class DocumentDialog : public platform::DialogBase {
public:
    DocumentDialog(wxWindow* parent, const wxString& singleDocumentSql,
                   const wxString& viewDocumentsSql);

    class ImplementationWIP;

private:
    HiddenImplementationWithInterfacePointer<DocumentDialog> d_;
};

} // namespace tavelon::ui
