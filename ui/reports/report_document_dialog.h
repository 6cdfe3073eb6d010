#pragma once

// The one window in which the library shows a report page: a browser above the buttons
// Preview, Print, Save report, Settings and Close. The report stays in its UTF-8 bytes (in
// memory, or in the file it was given), shown a page at a time (report_paging.h) with the
// buttons First, Previous, Next, Last and a page number field above the others once it has more
// than one; the page count grows while the rest of the document is read. It previews and prints
// the whole report with its page header, saves its bytes as an HTML file, and lets the user
// change the style of pages that carry style markers (report_style.h).

#include "platform/last_folders.h"
#include "platform/wx/dialog_base.h"
#include "ui/core/hidden_implementation.h"
#include "ui/core/report_constants.h"
#include "ui/reports/print_scaling.h"

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tavelon::ui {

class HtmlBrowser;
class ReportBytes;
class Query;

class ReportDialog : public platform::DialogBase {
public:
    enum {
        previewId = 6000,
        printId = 6001,
        saveId = 6002,
        settingsId = 6003,
        closeId = 6004,
        firstId = 6005,
        previousId = 6006,
        nextId = 6007,
        lastId = 6008,
        pageFieldId = 6009,
    };

    // browserKind as make_html_browser.h: 1 the toolkit's HTML window, any other the web view.
    ReportDialog(wxWindow* parent, int browserKind);

    // Whether Print asks through the print dialog first.
    void setShowSysPrintDialog(bool show);
    bool showSysPrintDialog() const;
    // The page header; "&p", "&P" and "&d" stand for the page number, the number of pages and
    // the date.
    wxString pageHeader() const;
    void setPageHeader(const wxString& header);
    // How preview and print treat a page wider than the paper (shrunk to fit at first).
    void setPrintScaling(PrintScaling scaling);
    // The kind of output a print to a file is: its folder and file name offered (a report's
    // unless said otherwise).
    void setPrintedFileKind(platform::FileKind kind);

    // Shows the report, its first page at once. A report without style markers hides the
    // Settings button for good.
    void setPage(const wxString& html);
    // The same in its UTF-8 bytes.
    void setPageBytes(std::string html);
    // The report in the file (UTF-8), read as it is wanted while the window lives; false, with
    // the reason logged, when it cannot be opened.
    bool setPageFile(const wxString& path);
    // The report in bytes of any source, read as they are wanted while the window lives.
    void setPageSource(std::unique_ptr<ReportBytes> bytes);
    // The page shown as held: as set (the whole report when it is one page), or as the
    // Settings button rewrote it.
    wxString page() const;

    // The pages known so far, and whether the report has been read to its end.
    std::size_t pageCount() const;
    bool pagesComplete() const;
    // The page shown, counted from 0; showPage moves to another (within the pages known).
    std::size_t shownPage() const;
    void showPage(std::size_t page);

    HtmlBrowser* browser() const;

    // Runs the template through the scripting engine, opened on the data source, with the
    // constants as its variables, under a progress window; the page it made becomes the page.
    // False, with the reason logged and the page unchanged, when no page was made: the caller
    // then does not show the window.
    bool generateReport(const wxString& script, const wxString& dataSource,
                        const std::vector<ReportConstant>& constants,
                        const std::vector<ReportArrayConstant>& arrayConstants);
    // The SQL list report of the statement: one table row per row of its result, the columns
    // that the array "masked" names left out. The after-header and after-row texts are template
    // code of the program's own, pasted into the template.
    bool prepareSqlReport(const wxString& sql, const wxString& dataSource, const wxString& title,
                          const std::vector<ReportConstant>& constants,
                          const std::vector<ReportArrayConstant>& arrayConstants,
                          const wxString& afterHeaderScript, const wxString& afterRowScript);
    // The page of the query's current row: column names and values, the columns named in
    // leftOut skipped.
    void prepareRecordReport(const Query& query, const wxString& title,
                             const std::set<wxString>& leftOut, const wxString& header);

    class ImplementationWIP;

private:
    // Where the user last left a report window, else two thirds of the work area over the
    // parent; never narrower than the buttons.
    void placeAsLeft(int leastWidth);

    HiddenImplementationWithInterfacePointer<ReportDialog> d_;
};

} // namespace tavelon::ui
