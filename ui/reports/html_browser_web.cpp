#include "ui/reports/html_browser_web.h"

#include "platform/prompter.h"
#include "ui/core/file_helpers.h"
#include "ui/reports/pdf_printout.h"
#include "ui/reports/print_fit.h"
#include "ui/reports/printed_table_columns.h"
#include "ui/reports/web_page_pdf.h"
#include "ui/reports/web_view_guard.h"

#include <wx/cmndata.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/paper.h>
#include <wx/print.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include <algorithm>

#include <unistd.h>

namespace tavelon::ui {

namespace {

// The paper of the print data in millimetres, upright.
void paperSizeMm(const wxPrintData& data, double& width, double& height) {
    wxSize size = data.GetPaperSize();
    if (const wxPrintPaperType* type = wxThePrintPaperDatabase->FindPaperType(data.GetPaperId()))
        size = type->GetSizeMM();
    if (size.x <= 0 || size.y <= 0)
        size = wxSize(210, 297);
    width = std::min(size.x, size.y);
    height = std::max(size.x, size.y);
}

// A name of its own for each PDF this process makes.
wxString pdfFileName() {
    static unsigned counter = 0;
    return tempFileName(wxString::Format("report-%ld-%u.pdf", long(getpid()), ++counter));
}

} // namespace

struct HtmlBrowser_web::Implementation {
    wxWebView* webView = nullptr;
    // The page's base address: the program's folder.
    wxString pageUrl;
    // Whether the engine took the rules that keep a page from loading anything from outside;
    // why not, when it did not.
    bool guarded = false;
    wxString unguarded;
    wxString header;
    wxPrintData printData;
    PrintScaling scaling = PrintScaling::shrinkToFit;
};

HtmlBrowser_web::HtmlBrowser_web(wxWindow* parent, const wxSize& size)
    : HtmlBrowser(parent, size) {
    Implementation& d = d_.create();
    d.printData.SetPaperId(wxPAPER_A4);
    printIntoDocumentsFolder(d.printData);
    auto* box = new wxBoxSizer(wxVERTICAL);
    d.webView = wxWebView::New(this, wxID_ANY);
    const wxString folder = applicationDir();
    d.pageUrl = wxFileSystem::FileNameToURL(wxFileName::DirName(folder));
    d.guarded = guardWebView(
        *d.webView, d.pageUrl,
        wxFileSystem::FileNameToURL(wxFileName::DirName(folder + "/resources")), d.unguarded);
    box->Add(d.webView, 1, wxEXPAND);
    SetSizer(box);
}

HtmlBrowser_web::~HtmlBrowser_web() = default;

wxWebView* HtmlBrowser_web::webView() const {
    return d_->webView;
}

wxPrintData& HtmlBrowser_web::printData() {
    return d_->printData;
}

bool HtmlBrowser_web::refusedUnguarded() const {
    if (d_->guarded)
        return false;
    platform::Prompter::current().message(
        platform::MessageKind::Error, _("Report").utf8_string(),
        wxString::Format(_("The report cannot be shown: %s.\nWithout its content filter the page "
                           "could load files from outside the program, so it is not shown."),
                         d_->unguarded)
            .utf8_string());
    return true;
}

void HtmlBrowser_web::setPage(const wxString& html) {
    if (refusedUnguarded())
        return;
    d_->webView->SetPage(html, d_->pageUrl);
}

void HtmlBrowser_web::setHeader(const wxString& header) {
    d_->header = header;
}

void HtmlBrowser_web::setPrintScaling(PrintScaling scaling) {
    d_->scaling = scaling;
}

struct HtmlBrowser_web::PrintedPages {
    std::shared_ptr<const PdfDocument> pages;
    PrintFit fit;

    // The print data turned as the pages are.
    wxPrintData turned(wxPrintData data) const {
        data.SetOrientation(fit.landscape ? wxLANDSCAPE : wxPORTRAIT);
        return data;
    }
    // The scale the printout draws the engine's pages at.
    double drawingScale() const { return fit.scale / webPdfEnlargement; }
};

HtmlBrowser_web::PrintedPages HtmlBrowser_web::printedPages() {
    PrintedPages printed;
    const wxString path = pdfFileName();
    if (!path.empty()) {
        double width = 0;
        double height = 0;
        paperSizeMm(d_->printData, width, height);
        // Label sheets keep their own size, upright; any other page is turned and drawn
        // smaller as far as its width needs and its text stays readable, never cut: tables
        // wider still go on in groups of columns.
        if (d_->scaling == PrintScaling::shrinkToFit) {
            const double margins = 2 * ReportPageMargins::marginMm;
            const double needed = webPageNeededWidthMm(*d_->webView, width - margins);
            printed.fit = chooseReadablePrintFit(needed, width - margins, height - margins,
                                                 webPageSmallestTextPoints(*d_->webView));
            if (printed.fit.landscape)
                std::swap(width, height);
        }
        if (writeWebViewPdf(*d_->webView, path, width, height, d_->scaling, printed.fit.scale,
                            printed.fit.splitColumns))
            printed.pages = PdfDocument::load(path.utf8_string());
        if (wxFileExists(path))
            wxRemoveFile(path);
    }
    if (!printed.pages || printed.pages->pageCount() < 1) {
        wxLogError(_("The page could not be prepared for printing."));
        printed.pages = nullptr;
    }
    return printed;
}

void HtmlBrowser_web::preview(const wxString&) {
    if (refusedUnguarded())
        return;
    const PrintedPages pages = printedPages();
    if (!pages.pages)
        return;
    const wxDateTime printed = wxDateTime::Now();
    wxPrintDialogData dialogData(pages.turned(d_->printData));
    auto* preview = new wxPrintPreview(
        new PdfPrintout(pages.pages, d_->header, printed, pages.drawingScale()),
        new PdfPrintout(pages.pages, d_->header, printed, pages.drawingScale()), &dialogData);
    if (!preview->IsOk()) {
        delete preview;
        wxLogError(_("The page could not be prepared for printing."));
        return;
    }
    auto* frame = new wxPreviewFrame(preview, wxGetTopLevelParent(this), _("Print Preview"),
                                     wxDefaultPosition, wxSize(900, 800));
    frame->InitializeWithModality(wxPreviewFrame_AppModal);
    frame->Centre();
    frame->Show();
}

void HtmlBrowser_web::print(const wxString&, bool showDialog) {
    if (refusedUnguarded())
        return;
    const PrintedPages pages = printedPages();
    if (!pages.pages)
        return;
    wxPrintDialogData dialogData(pages.turned(d_->printData));
    wxPrinter printer(&dialogData);
    PdfPrintout printout(pages.pages, d_->header, wxDateTime::Now(), pages.drawingScale());
    // The printer and paper chosen are kept; the turn is each page's own.
    if (printer.Print(this, &printout, showDialog))
        d_->printData = printer.GetPrintDialogData().GetPrintData();
}

} // namespace tavelon::ui
