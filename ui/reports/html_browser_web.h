#pragma once

// The report browser over the web engine (wxWebView): the page keeps the engine's layout when
// previewed and printed, the engine writing it as PDF pages that the toolkit's printing draws
// below the header line.

#include "ui/core/hidden_implementation.h"
#include "ui/reports/html_browser.h"
#include "ui/reports/print_fit.h"
#include "ui/reports/web_page_pdf.h"

#include <functional>
#include <memory>

class wxPrintData;
class wxWebView;

namespace tavelon::ui {

class PdfPages;

class HtmlBrowser_web : public HtmlBrowser {
public:
    HtmlBrowser_web(wxWindow* parent, const wxSize& size = wxDefaultSize);
    ~HtmlBrowser_web() override;

    // Shows the page, relative addresses in it taken from the program's folder. When the engine
    // did not take the rules that keep a page from loading anything from outside, no page is
    // shown, previewed or printed: the user is told why instead.
    void setPage(const wxString& html) override;
    void setHeader(const wxString& header) override;
    // The engine prints what it shows: the text given is not looked at. A page printed as it is
    // laid out (a label sheet), asked for before it has finished loading, is waited for (the
    // window stays live meanwhile) and then printed; one that does not finish within
    // loadBoundMs is reported as an error and not printed.
    void preview(const wxString& html) override;
    void print(const wxString& html, bool showDialog) override;
    void setPrintScaling(PrintScaling scaling) override;
    // Each page shown in turn and written by the engine as PDF pages into a private folder, one
    // page's file read at a time while they are drawn; under a progress window that may cancel.
    bool previewPages(std::size_t count, const PageText& page,
                      const std::function<void()>& restore) override;
    bool printPages(std::size_t count, const PageText& page, const std::function<void()>& restore,
                    bool showDialog) override;

    wxWebView* webView() const;
    // Paper and printer of preview and print (A4 at first); a print through the dialog keeps
    // the user's choice.
    wxPrintData& printData();
    wxPrintData& printSettings() override { return printData(); }
    wxWindow* pageWindow() const override;

    static constexpr int loadBoundMs = 60000;

    struct Implementation;

private:
    // True, after telling the user why, when no page may be shown.
    bool refusedUnguarded() const;

    // Runs the action now when the page set last has finished loading, else once it has.
    void whenLoaded(std::function<void()> action);

    // The shown page as PDF pages and the paper's turn and scale they are printed at: upright,
    // or turned and drawn smaller as far as the page's width needs (print_fit.h).
    struct PrintedPages;
    // Has the engine write the shown page and hands its pages to use once they are written,
    // while this window lives; when the engine cannot make them the reason is logged instead.
    void whenPrinted(std::function<void(const PrintedPages&)> use);
    // The paper the shown page is written on, fitted to it.
    void fitShownPage(WebPdfPaper& paper, PrintFit& fit);
    struct PagesJob;
    void startPages(std::size_t count, const PageText& page, const std::function<void()>& restore,
                    std::function<void(const PrintedPages&)> use);
    void writeNextPage(std::shared_ptr<PagesJob> job);
    void previewPrinted(const PrintedPages& pages);
    void printPrinted(const PrintedPages& pages, bool showDialog);

    HiddenImplementation<HtmlBrowser_web> d_;
};

} // namespace tavelon::ui
