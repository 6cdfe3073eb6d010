/*
 * Presents the toolkit's HTML window and easy-printing object through the HtmlBrowser interface,
 * so callers can hold it as they hold any other browser. Both toolkit classes and the
 * implementation are only declared here, so this header needs none of the toolkit's HTML headers.
 */
#pragma once

// The report browser over the toolkit's own HTML window, printing through its easy-printing
// class.

#include "ui/core/hidden_implementation.h"
#include "ui/reports/html_browser.h"

class wxHtmlWindow;
class wxHtmlEasyPrinting;

namespace tavelon::ui {

class HtmlBrowser_wx : public HtmlBrowser {
public:
    HtmlBrowser_wx(wxWindow* parent, const wxSize& size = wxDefaultSize);
    ~HtmlBrowser_wx() override;

    void setPage(const wxString& html) override;
    void setHeader(const wxString& header) override;
    void preview(const wxString& html) override;
    void print(const wxString& html, bool showDialog) override;
    wxPrintData& printSettings() override;
    wxWindow* pageWindow() const override;

    wxHtmlWindow* htmlWindow() const;
    wxHtmlEasyPrinting* printing() const;

    struct Implementation;

private:
    HiddenImplementation<HtmlBrowser_wx> d_;
};

} // namespace tavelon::ui
