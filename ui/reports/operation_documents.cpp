/*
 * Turns the rows of a statement into one printable HTML page. fillDocuments hands the work to
 * fill, which skips keys already seen, checks that the type can be a file name, runs the template
 * through fillDocument and collects the output in DocumentPages. A document that cannot be filled
 * or a lost server connection ends the run with an empty page, so callers must look at the outcome
 * before the page. The steps share one database, whose session state is tested after the reads.
 */
#include "ui/reports/operation_documents.h"

#include "platform/logged_statement.h"
#include "ui/core/database.h"
#include "ui/core/database_failure.h"
#include "ui/core/file_helpers.h"
#include "ui/core/query.h"
#include "ui/core/table_ini.h"
#include "ui/core/wx_utf8.h"
#include "ui/reports/script_engine.h"
#include "ui/text/date_text.h"
#include "ui/text/number_text.h"
#include "ui/text/time_text.h"

#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <cwctype>
#include <optional>
#include <set>

namespace tavelon::ui {

namespace {

wxString columnText(const Query& query, const char* column) {
    const wxVariant value = query[fromUtf8(column)];
    return value.IsNull() ? wxString() : value.MakeString();
}

// Ends a run whose documents would be printed with one missing or cut short.
void logUnfilled(const wxString& templatePath) {
    wxLogError(_("The document template \"%s\" could not be filled: no document is shown."),
               templatePath);
}

// The type comes from the data, so the finished text is passed as an argument of "%s": a percent
// sign in it is then not read as a format code.
void logUnreadable(const wxString& type) {
    wxLogError("%s",
               wxString::Format(fromUtf8("Problem z odczytem wzorca dokumentu \"%s\".\nByć może "
                                         "taki dokument nie istnieje."),
                                type));
}

// One document's template filled with the row's values; nothing, with the reason logged, when
// it cannot be.
std::optional<wxString> fillDocument(Database& database, const Query& row, const wxString& key,
                                     const wxString& templatePath, const wxString& serverDate,
                                     const DocumentSources& sources) {
    ScriptEngine engine(sources.engineFolder);
    if (!engine.Init(database.aliasName()))
        return std::nullopt;
    engine.SetConstant("ServerDate", serverDate);
    // Columns are numbered from 1. Each value goes into the array "values" under its column's
    // name, already turned into text, so a template does no date or number formatting of its own.
    for (unsigned column = 1; column <= row.columnsCount(); ++column)
        engine.SetArrayConstant("values", row.columnNameByNumber(column),
                                documentValueText(row[column], row.columnTypeByNumber(column)));
    {
        TableIni fields(database, fromUtf8(documentFieldsTable));
        // The extra fields are read by the document's key, for example "/2011#PT#5/Komu", and are
        // empty text when the table has no such entry.
        for (const char* field : documentExtraFields)
            engine.SetArrayConstant("values", fromUtf8(field),
                                    fields.Read("/" + key + "/" + fromUtf8(field), wxString()));
    }
    // Compiled from the file, so that the engine's messages name the template and its line.
    wxString output;
    if (!engine.CompileFile(templatePath) || !engine.Run(output))
        return std::nullopt;
    engine.Close();
    return output;
}

} // namespace

wxString documentKey(const wxVariant& date, const wxString& type, const wxString& number) {
    wxString year;
    // A null, a value of another type and an invalid date all leave the year empty, because
    // GetYear needs a valid date.
    if (!date.IsNull() && date.GetType() == "datetime" && date.GetDateTime().IsValid())
        year = wxString::Format("%d", date.GetDateTime().GetYear(wxDateTime::Local));
    return year + "#" + type + "#" + number;
}

// The name is accepted only if each character passes: "PT 2" does, while "../PT" fails at its
// first dot. An empty type is refused at once, as the loop would let it through.
bool documentTypeNamesTemplate(const wxString& type) {
    if (type.empty())
        return false;
    for (const wxUniChar c : type) {
        const auto wide = static_cast<wint_t>(c.GetValue());
        if (!std::iswalpha(wide) && !std::iswdigit(wide) && c != ' ' && c != '_' && c != '-')
            return false;
    }
    return true;
}

// The search runs on a lower-case copy and the result is cut from the original at the same
// positions, so the content keeps its case; tag itself must be given in lower case. In <BODY
// class="x">Ab</BODY> the opening tag ends at 15 and the closing one starts at 18, which gives the
// two characters from 16, "Ab".
wxString tagContent(const wxString& html, const wxString& tag) {
    const wxString lower = html.Lower();
    const size_t opening = lower.find("<" + tag);
    if (opening == wxString::npos)
        return wxString();
    const size_t openingEnd = lower.find('>', opening);
    if (openingEnd == wxString::npos)
        return wxString();
    const size_t from = openingEnd + 1;
    const size_t closing = lower.find("</" + tag + ">", openingEnd);
    return closing == wxString::npos ? html.substr(from) : html.substr(from, closing - from);
}

wxString documentValueText(const wxVariant& value, FieldType type) {
    if (value.IsNull())
        return wxString();
    if (value.GetType() == "datetime") {
        // Dates and times share the variant type "datetime", so only the column's type tells them
        // apart.
        if (type == ftTime)
            return timeText(value.GetDateTime());
        return dateText(value.GetDateTime());
    }
    if (value.GetType() == "double")
        return doubleToString(value.GetDouble(), type == ftCurrency ? 2 : -1);
    return value.MakeString();
}

void DocumentPages::add(const wxString& output) {
    styles_ += tagContent(output, "style");
    // The break goes in front of a later document and not behind each one, so no empty sheet
    // follows the last: A and B give A, break, B.
    if (!bodies_.empty())
        bodies_ += documentPageBreak;
    bodies_ += tagContent(output, "body");
    ++count_;
}

wxString DocumentPages::page() const {
    return "<html><head><meta http-equiv=\"Content-type\" content=\"text/html;charset=UTF-8\" />"
           "<title>" +
           fromUtf8("Wydruk dokumentów") + "</title><style>" + styles_ + "</style></head><body>" +
           bodies_ + "</body></html>";
}

DocumentSources installedDocumentSources() {
    DocumentSources sources;
    // The build copies resources/ beside the program, as the installation does.
    sources.templateFolder = resourcePath("resources/Reports");
    sources.engineFolder = std::filesystem::path(applicationDir().utf8_string());
    return sources;
}

namespace {

// Whether the server went away under the last read (its retry on a new connection failed
// too): the run then stops, said once, rather than fill a document with what was not read.
bool stoppedByServer(const Database& database, DocumentsResult& result) {
    if (database.sessionFailure() == odbc::SessionFailure::None)
        return false;
    reportDatabaseFailure(database, fromUtf8("Nie udało się odczytać dokumentów."),
                          fromUtf8("Żaden dokument nie został pokazany."));
    result.outcome = DocumentsOutcome::failed;
    result.page.clear();
    return true;
}

// Leaves the outcome at noDocuments until something fails or the page is built. The count goes out
// through filled because it is wanted for failed runs too, whose result carries no page.
DocumentsResult fill(Database& database, const wxString& sql, const DocumentSources& sources,
                     std::size_t& filled) {
    DocumentsResult result;
    // Held whole in memory: the date, the extra fields and the templates' own statements run
    // on while the rows are read.
    Query rows = database.fetchQuery(sql);
    if (!rows.isValid()) {
        // A lost connection changes the outcome to failed; a statement that failed for another
        // reason stays noDocuments. Both return the same object, so the answer of the call is not
        // needed.
        stoppedByServer(database, result);
        return result;
    }
    // Read once before the loop, so all documents of the run carry the same date even if it passes
    // midnight.
    const wxString serverDate = dateText(database.serverDate());
    if (stoppedByServer(database, result))
        return result;
    std::set<wxString> printed;
    DocumentPages pages;
    while (rows.next()) {
        const wxVariant type = rows[fromUtf8(documentTypeColumn)];
        // A row without a type belongs to no document and is passed over. An empty text is not
        // null: it goes on and ends the run at the name check below.
        if (type.IsNull())
            continue;
        const wxString typeText = type.MakeString();
        const wxString key = documentKey(rows[fromUtf8(documentDateColumn)], typeText,
                                         columnText(rows, documentNumberColumn));
        // Several rows may belong to one document: with two rows of key 2011#PT#5 the second
        // insert fails, and the document is filled from the first row alone.
        if (!printed.insert(key).second)
            continue;
        if (!documentTypeNamesTemplate(typeText)) {
            logUnreadable(typeText);
            result.outcome = DocumentsOutcome::failed;
            return result;
        }
        const wxString templatePath = sources.templateFolder + "/" + typeText + ".wrt";
        wxString templateText;
        if (!readFile(templatePath, templateText)) {
            logUnreadable(typeText);
            result.outcome = DocumentsOutcome::failed;
            return result;
        }
        const std::optional<wxString> output =
            fillDocument(database, rows, key, templatePath, serverDate, sources);
        // Tested before the output, since a lost connection may show either as a failed template
        // or as a filled one with values missing. The user then gets the database message and not
        // the one about the template.
        if (stoppedByServer(database, result))
            return result;
        if (!output) {
            logUnfilled(templatePath);
            result.outcome = DocumentsOutcome::failed;
            return result;
        }
        pages.add(*output);
        ++filled;
    }
    if (pages.count() == 0)
        return result;
    result.outcome = DocumentsOutcome::page;
    result.page = pages.page();
    return result;
}

} // namespace

DocumentsResult fillDocuments(Database& database, const wxString& sql,
                              const DocumentSources& sources) {
    wxLogGeneric(wxLOG_Debug, "Documents of: %s (templates in \"%s\")",
                 fromUtf8(platform::statementForLog(sql.utf8_string())), sources.templateFolder);
    // Stays meaningful when the run fails: if the third document breaks, the log says 2 filled and
    // nothing shown.
    std::size_t filled = 0;
    DocumentsResult result = fill(database, sql, sources, filled);
    wxLogGeneric(wxLOG_Debug, "Documents: %zu filled, %s", filled,
                 result.outcome == DocumentsOutcome::page     ? "page shown"
                 : result.outcome == DocumentsOutcome::failed ? "failed, nothing shown"
                                                              : "none to show");
    return result;
}

} // namespace tavelon::ui
