#pragma once

// The one window in which the library shows a report page: a browser above the buttons
// Preview, Print, Save report, Settings and Close. It keeps the page as UTF-8 text, previews
// and prints it with its page header, saves its bytes as an HTML file, and lets the user change
// the style of pages that carry style markers (report_style.h).

#include "ui/core/hidden_implementation.h"

#include <wx/dialog.h>

namespace tavelon::ui {

class HtmlBrowser;

class ReportDialog : public wxDialog {
public:
    enum { previewId = 6000, printId = 6001, saveId = 6002, settingsId = 6003, closeId = 6004 };

    // browserKind as make_html_browser.h: 1 the toolkit's HTML window, any other the web view.
    ReportDialog(wxWindow* parent, int browserKind);

    // Whether Print asks through the print dialog first.
    void setShowSysPrintDialog(bool show);
    // The page header; "&p", "&P" and "&d" stand for the page number, the number of pages and
    // the date.
    wxString pageHeader() const;
    void setPageHeader(const wxString& header);

    // Shows the page. A page without style markers hides the Settings button for good.
    void setPage(const wxString& html);
    // The page as held: as last set, or as the Settings button rewrote it.
    const wxString& page() const;

    HtmlBrowser* browser() const;

    class ImplementationWIP;

private:
    HiddenImplementationWithInterfacePointer<ReportDialog> d_;
};

} // namespace tavelon::ui
