#pragma once

// The documents of recorded operations: for each distinct document (year, type and number)
// among the rows of a query, the template of its type filled through the scripting engine, and
// all of them joined into one page, each document on a printed page of its own. No windows
// here: the report window shows what this made (operation_documents_dialog.h).

#include "ui/core/field_type.h"

#include <wx/string.h>
#include <wx/variant.h>

#include <filesystem>

namespace tavelon::ui {

class Database;

// The columns of a row that name its document.
inline constexpr const char* documentTypeColumn = "Typ Dokumentu";
inline constexpr const char* documentNumberColumn = "Nr Dokumentu";
inline constexpr const char* documentDateColumn = "Data Danych";

// The settings table of the documents' extra fields and the fields a template is given.
inline constexpr const char* documentFieldsTable = "Dokumenty";
inline constexpr const char* documentExtraFields[] = {"Na podstawie", "Z dnia", "Komu"};

// What stands between two documents of a page.
inline constexpr const char* documentPageBreak = "<br style=\"page-break-after: always\">";

// "year#type#number" (2011#PT#5), the year of the date in local time. A row without a date
// still names its document, with an empty year ("#PT#5").
wxString documentKey(const wxVariant& date, const wxString& type, const wxString& number);

// Whether a document type may name its template file: letters (of any alphabet), digits,
// blanks, "_" and "-", at least one character. Anything else (a path separator, "..") could
// reach a file outside the templates' folder.
bool documentTypeNamesTemplate(const wxString& type);

// The text between the first opening tag of that name and its closing tag, matched without
// regard to case (a longer name that begins with it matches too); up to the end of the text
// when the closing tag is missing; "" when there is no opening tag or it is never closed by
// ">".
wxString tagContent(const wxString& html, const wxString& tag);

// A column value as a template receives it: "" for null, a date dd.mm.yyyy, a time HH:MM:SS,
// an amount with its two decimals and any other number in the C form ("1234.50", "0.5"),
// texts as stored.
wxString documentValueText(const wxVariant& value, FieldType type);

// The filled documents joined into one page: their style contents one after another, their
// body contents with a page break between two documents.
class DocumentPages {
public:
    // One document's output; a document without a body adds only the break.
    void add(const wxString& output);
    int count() const { return count_; }
    // The whole UTF-8 page.
    wxString page() const;

private:
    wxString styles_;
    wxString bodies_;
    int count_ = 0;
};

// Where the templates and the engine are found.
struct DocumentSources {
    // The folder holding "<type>.wrt".
    wxString templateFolder;
    // The folder of the engine's libraries.
    std::filesystem::path engineFolder;
};

// The templates shipped under the program's resources and the engine beside the program.
DocumentSources installedDocumentSources();

enum class DocumentsOutcome {
    page,        // at least one document was filled
    noDocuments, // the statement failed or no row has a document type
    failed,      // a template could not be read or filled, or the server went away: the error
                 // is logged
};

struct DocumentsResult {
    DocumentsOutcome outcome = DocumentsOutcome::noDocuments;
    wxString page;
};

// Runs the statement on the database and fills one document per distinct key, in the order of
// the rows. A template that is missing, unreadable, named by a type that may not name a file,
// or that fails in the engine ends the run: nothing of it is kept, since a set of documents
// with parts missing must not be printed.
DocumentsResult fillDocuments(Database& database, const wxString& sql,
                              const DocumentSources& sources);

} // namespace tavelon::ui
