#include "ui/reports/html_browser_web.h"

#include "platform/progress.h"
#include "platform/prompter.h"
#include "platform/replacing_file.h"
#include "platform/wx/window_bound.h"
#include "ui/core/file_helpers.h"
#include "ui/reports/pdf_printout.h"
#include "ui/reports/pdf_rewrite.h"
#include "ui/reports/print_fit.h"
#include "ui/reports/printed_table_columns.h"
#include "ui/reports/web_page_pdf.h"
#include "ui/reports/web_view_guard.h"

#include <wx/cmndata.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/gtk/print.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/paper.h>
#include <wx/print.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/webview.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <unistd.h>

namespace tavelon::ui {

namespace {

const char* const pagesFileName = "report.pdf";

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

// The folder the engine writes a page's PDF in: a private one of its own in the per-user
// runtime folder, locked while it lives and removed with the file when it goes, so that a start
// after a kill finds it left and removes it. A folder, not a locked file, as the engine replaces
// the file it is given (a new file renamed over the name), which another instance's sweep of
// unlocked temporaries would then take before it is read. Null, with the reason told, when it
// cannot be made.
// Told at once in a box, not left in the log for the window's next idle turn.
void tellPrintFailed(const wxString& reason) {
    platform::Prompter::current().message(platform::MessageKind::Error, _("Report").utf8_string(),
                                          reason.utf8_string());
}

void tellPageNotPrepared() {
    tellPrintFailed(_("The page could not be prepared for printing."));
}

std::shared_ptr<platform::ScratchFolder> pagesFolder() {
    const wxString runtimeFile = tempFileName(pagesFileName);
    if (runtimeFile.empty())
        return nullptr;
    const std::filesystem::path runtime = std::filesystem::path(runtimeFile.utf8_string());
    auto folder = std::make_shared<platform::ScratchFolder>(runtime.parent_path(),
                                                            runtime.filename().string());
    if (folder->failed()) {
        tellPrintFailed(wxString::Format(_("The temporary file cannot be made: %s."),
                                         writeFailureReason(folder->error())));
        return nullptr;
    }
    return folder;
}

// The script that moves the page as the key does in a browser; empty for any other key. The
// engine scrolls by the keys only once a click has put its own focus in the page, so the report
// window moves the page itself, from the moment it opens.
wxString pageKeyScript(int code, int modifiers) {
    const bool shift = modifiers == wxMOD_SHIFT;
    if (modifiers != wxMOD_NONE && modifiers != wxMOD_CONTROL && !(shift && code == WXK_SPACE))
        return wxString();
    const char* const page = "Math.max(40, window.innerHeight - 40)";
    switch (code) {
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        return wxString::Format("window.scrollBy(0, %s); 'done'", page);
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        return wxString::Format("window.scrollBy(0, -%s); 'done'", page);
    case WXK_SPACE:
        return wxString::Format("window.scrollBy(0, %s%s); 'done'", shift ? "-" : "", page);
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        return "window.scrollBy(0, 40); 'done'";
    case WXK_UP:
    case WXK_NUMPAD_UP:
        return "window.scrollBy(0, -40); 'done'";
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        return "window.scrollBy(40, 0); 'done'";
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        return "window.scrollBy(-40, 0); 'done'";
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        return "window.scrollTo(0, 0); 'done'";
    case WXK_END:
    case WXK_NUMPAD_END:
        return "window.scrollTo(0, document.documentElement.scrollHeight); 'done'";
    default:
        return wxString();
    }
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

    // The page set last has finished loading. The busy flag is no sign of it, as it is raised
    // only once the engine has begun the load, which is after the page was set. Every load
    // ends with the engine's load-finished event, in the order the loads were asked for (a
    // load cut short by the next one ends too, after its error): the page set last has loaded
    // when as many loads have finished as were asked for, the blank page the view shows first
    // among them, and the last one did not fail.
    int loadsAsked = 1;
    int loadsFinished = 0;
    // The document set last.
    wxString lastPage;
    bool loadFailed = false;
    bool loaded() const { return loadsFinished >= loadsAsked && !loadFailed; }
    // A preview or print asked for before the page finished loading runs when it has; a page
    // that does not finish in time is an error, never a part of it printed.
    std::function<void()> whenLoaded;
    wxTimer loadBound;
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
    d.webView->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        const wxString script = pageKeyScript(event.GetKeyCode(), event.GetModifiers());
        if (script.empty()) {
            event.Skip();
            return;
        }
        d_->webView->RunScript(script);
    });
    d.webView->Bind(wxEVT_WEBVIEW_ERROR, [this](wxWebViewEvent& event) {
        d_->loadFailed = true;
        event.Skip();
    });
    d.webView->Bind(wxEVT_WEBVIEW_LOADED, [this](wxWebViewEvent& event) {
        event.Skip();
        ++d_->loadsFinished;
        if (d_->loadsFinished < d_->loadsAsked) {
            d_->loadFailed = false;
            return;
        }
        if (!d_->loaded())
            return;
        d_->loadBound.Stop();
        // After the engine's own handlers of this event.
        if (d_->whenLoaded)
            CallAfter([this] {
                if (auto action = std::exchange(d_->whenLoaded, nullptr))
                    action();
            });
    });
    d.loadBound.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (d_->loaded() || !d_->whenLoaded)
            return;
        d_->whenLoaded = nullptr;
        platform::Prompter::current().message(
            platform::MessageKind::Error, _("Report").utf8_string(),
            _("The page did not finish loading in time, so it was not printed. Try again when it "
              "is shown whole.")
                .utf8_string());
    });
}

HtmlBrowser_web::~HtmlBrowser_web() = default;

wxWebView* HtmlBrowser_web::webView() const {
    return d_->webView;
}

wxWindow* HtmlBrowser_web::pageWindow() const {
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
    // The engine gives no event for the document it holds set again (a print of the page shown,
    // a window showing its page twice), and the load would be waited for in vain.
    if (html == d_->lastPage && !d_->loadFailed)
        return;
    d_->lastPage = html;
    ++d_->loadsAsked;
    d_->loadFailed = false;
    d_->webView->SetPage(html, d_->pageUrl);
}

void HtmlBrowser_web::whenLoaded(std::function<void()> action) {
    // Printed only once the page has loaded whole: a page still loading prints short.
    if (d_->loaded()) {
        action();
        return;
    }
    // Asked again while waiting: the last request stands.
    d_->whenLoaded = std::move(action);
    d_->loadBound.StartOnce(loadBoundMs);
}

void HtmlBrowser_web::setHeader(const wxString& header) {
    d_->header = header;
}

void HtmlBrowser_web::setPrintScaling(PrintScaling scaling) {
    d_->scaling = scaling;
}

struct HtmlBrowser_web::PrintedPages {
    std::shared_ptr<const PdfPages> pages;
    PrintFit fit;

    // The print data turned as the pages are.
    wxPrintData turned(wxPrintData data) const {
        data.SetOrientation(fit.landscape ? wxLANDSCAPE : wxPORTRAIT);
        return data;
    }
    // The scale the printout draws the engine's pages at.
    double drawingScale() const { return fit.scale / webPdfEnlargement; }
};

void HtmlBrowser_web::fitShownPage(WebPdfPaper& paper, PrintFit& fit) {
    paper = WebPdfPaper();
    fit = PrintFit();
    paperSizeMm(d_->printData, paper.widthMm, paper.heightMm);
    paper.scaling = d_->scaling;
    // Label sheets keep their own size, upright; any other page is turned and drawn smaller as
    // far as its width needs and its text stays readable, never cut: tables wider still go on
    // in groups of columns.
    if (d_->scaling == PrintScaling::shrinkToFit) {
        const double margins = 2 * ReportPageMargins::marginMm;
        const double needed = webPageNeededWidthMm(*d_->webView, paper.widthMm - margins);
        fit = chooseReadablePrintFit(needed, paper.widthMm - margins, paper.heightMm - margins,
                                     webPageSmallestTextPoints(*d_->webView));
        if (fit.landscape)
            std::swap(paper.widthMm, paper.heightMm);
        paper.scale = fit.scale;
        paper.splitColumns = fit.splitColumns;
    }
}

void HtmlBrowser_web::whenPrinted(std::function<void(const PrintedPages&)> use) {
    const auto failed = [] { tellPageNotPrepared(); };
    const std::shared_ptr<platform::ScratchFolder> pages = pagesFolder();
    if (!pages)
        return failed();
    const wxString path = wxString::FromUTF8((pages->path() / pagesFileName).string());
    WebPdfPaper paper;
    PrintFit fit;
    fitShownPage(paper, fit);
    auto read = platform::boundTo(
        this, [fit, use = std::move(use), failed](bool written, const wxString& path) {
            PrintedPages printed;
            printed.fit = fit;
            if (written)
                printed.pages = PdfDocument::load(path.utf8_string());
            if (!printed.pages || printed.pages->pageCount() < 1)
                return failed();
            use(printed);
        });
    // The file goes whether or not this window still wants its pages: it is only read, never
    // put under a name.
    writeWebViewPdf(*d_->webView, path, paper,
                    [path, pages, read = std::move(read)](bool written) mutable {
                        read(written, path);
                        pages->discard();
                    });
}

// A report of many pages on its way to the printer: its pages written one after another into
// the folder, which goes with the chain of their files once the printout is done with them.
struct HtmlBrowser_web::PagesJob {
    std::size_t count = 0;
    PageText page;
    std::function<void()> restore;
    std::function<void(const PrintedPages&)> use;
    std::shared_ptr<platform::ScratchFolder> folder;
    std::shared_ptr<PdfDocumentChain> chain;
    std::unique_ptr<platform::ProgressScope> progress;
    WebPdfPaper paper;
    PrintFit fit;
    std::size_t next = 0;
};

void HtmlBrowser_web::startPages(std::size_t count, const PageText& page,
                                 const std::function<void()>& restore,
                                 std::function<void(const PrintedPages&)> use) {
    auto job = std::make_shared<PagesJob>();
    job->count = count;
    job->page = page;
    job->restore = restore;
    job->use = std::move(use);
    job->folder = pagesFolder();
    if (!job->folder) {
        tellPageNotPrepared();
        return;
    }
    job->chain = std::make_shared<PdfDocumentChain>(job->folder);
    job->progress = std::make_unique<platform::ProgressScope>(
        platform::ProgressSink::current(), _("Report").utf8_string(),
        _("Preparing the pages for printing").utf8_string(), static_cast<long>(count), true);
    job->progress->countWith([count](long done) {
        return wxString::Format(_("Page %ld of %zu"), done, count).utf8_string();
    });
    writeNextPage(job);
}

void HtmlBrowser_web::writeNextPage(std::shared_ptr<PagesJob> job) {
    if (!job->progress->update(static_cast<long>(job->next))) {
        job->restore();
        return;
    }
    if (job->next == job->count) {
        job->progress.reset();
        job->restore();
        PrintedPages printed;
        printed.pages = job->chain;
        printed.fit = job->fit;
        job->use(printed);
        return;
    }
    setPage(job->page(job->next));
    whenLoaded([this, job] {
        // Every page at the turn and scale of the first, which the rest of the table follows.
        if (job->next == 0)
            fitShownPage(job->paper, job->fit);
        // The engine's file is written anew, far smaller, and goes at once: the files of
        // every page are kept until the print is done.
        const std::filesystem::path written = job->folder->path() / "page.pdf";
        const std::filesystem::path file =
            job->folder->path() / ("page-" + std::to_string(job->next) + ".pdf");
        writeWebViewPdf(*d_->webView, wxString::FromUTF8(written.string()), job->paper,
                        platform::boundTo(this, [this, job, written, file](bool done) {
                            const bool kept = done && rewritePdf(written.string(), file.string());
                            std::error_code ignored;
                            std::filesystem::remove(written, ignored);
                            if (!kept || !job->chain->append(file.string())) {
                                job->progress.reset();
                                job->restore();
                                tellPageNotPrepared();
                                return;
                            }
                            ++job->next;
                            writeNextPage(job);
                        }));
    });
}

bool HtmlBrowser_web::previewPages(std::size_t count, const PageText& page,
                                   const std::function<void()>& restore) {
    if (!refusedUnguarded())
        startPages(count, page, restore,
                   [this](const PrintedPages& pages) { previewPrinted(pages); });
    return true;
}

bool HtmlBrowser_web::printPages(std::size_t count, const PageText& page,
                                 const std::function<void()>& restore, bool showDialog) {
    if (!refusedUnguarded())
        startPages(count, page, restore, [this, showDialog](const PrintedPages& pages) {
            printPrinted(pages, showDialog);
        });
    return true;
}

void HtmlBrowser_web::preview(const wxString&) {
    if (refusedUnguarded())
        return;
    whenLoaded(
        [this] { whenPrinted([this](const PrintedPages& pages) { previewPrinted(pages); }); });
}

void HtmlBrowser_web::previewPrinted(const PrintedPages& pages) {
    const wxDateTime printed = wxDateTime::Now();
    wxPrintDialogData dialogData(pages.turned(d_->printData));
    auto* preview = new wxPrintPreview(
        new PdfPrintout(pages.pages, d_->header, printed, pages.drawingScale()),
        new PdfPrintout(pages.pages, d_->header, printed, pages.drawingScale()), &dialogData);
    if (!preview->IsOk()) {
        delete preview;
        tellPageNotPrepared();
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
    whenLoaded([this, showDialog] {
        whenPrinted(
            [this, showDialog](const PrintedPages& pages) { printPrinted(pages, showDialog); });
    });
}

void HtmlBrowser_web::printPrinted(const PrintedPages& pages, bool showDialog) {
    wxPrintDialogData dialogData(pages.turned(d_->printData));
    wxPrinter printer(&dialogData);
    PdfPrintout printout(pages.pages, d_->header, wxDateTime::Now(), pages.drawingScale());
    printout.cancelJobWith([&printer] {
        auto* native = dynamic_cast<wxGtkPrintNativeData*>(
            printer.GetPrintDialogData().GetPrintData().GetNativeData());
        if (native && native->GetPrintJob())
            gtk_print_operation_cancel(native->GetPrintJob());
    });
    // The printer and paper chosen are kept; the turn is each page's own.
    if (printer.Print(this, &printout, showDialog)) {
        d_->printData = printer.GetPrintDialogData().GetPrintData();
        keepPrintedFolder();
    }
}

} // namespace tavelon::ui
