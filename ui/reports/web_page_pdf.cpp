#include "ui/reports/web_page_pdf.h"

#include "ui/reports/pdf_printout.h"
#include "ui/reports/printed_table_columns.h"
#include "ui/reports/printed_table_headers.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/webview.h>
// After the window: the weak reference needs the toolkit's definitions before it.
#include <wx/weakref.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace tavelon::ui {

namespace {

constexpr double cssPixelsPerMm = 96.0 / 25.4;

// The engine prints a page wider than the printed page smaller. While it lives, the page is cut
// off at the printed page's width (in CSS pixels) instead: the root element no wider, the body
// clipping what lies past it, so that nothing is wider than the page.
class ClippedToPageWidth {
public:
    ClippedToPageWidth(wxWebView& view, int widthPx)
        : view_(&view) {
        view.RunScript(wxString::Format(clipScript, widthPx));
    }
    ~ClippedToPageWidth() {
        if (auto* view = static_cast<wxWebView*>(view_.get()))
            view->RunScript("if (window.tavelonUndoClip) window.tavelonUndoClip(); 'done'");
    }
    ClippedToPageWidth(const ClippedToPageWidth&) = delete;
    ClippedToPageWidth& operator=(const ClippedToPageWidth&) = delete;

private:
    // Style attributes are changed as text, and put back as they were.
    static constexpr const char* clipScript = R"JS((function (width) {
    'use strict';
    var elements = [document.documentElement, document.body].filter(function (e) { return e; });
    var was = elements.map(function (e) { return e.getAttribute('style'); });
    window.tavelonUndoClip = function () {
        elements.forEach(function (e, i) {
            if (was[i] === null)
                e.removeAttribute('style');
            else
                e.setAttribute('style', was[i]);
        });
        delete window.tavelonUndoClip;
    };
    var added = ['overflow: hidden !important; width: ' + width + 'px !important',
                 'overflow: hidden !important'];
    elements.forEach(function (e, i) {
        e.setAttribute('style', (was[i] ? was[i] + '; ' : '') + added[i]);
    });
    return 'clipped';
})(%d))JS";

    // The view may be gone by the time the writing ends.
    wxWeakRef<wxWindow> view_;
};

// Lays the page out as wide as given, as printing does, and answers how wide its body's content
// is, its margins included; then puts the root's style back as it was.
constexpr const char* neededWidthScript = R"JS((function (width) {
    'use strict';
    var root = document.documentElement, body = document.body;
    if (!root || !body)
        return width;
    var was = root.getAttribute('style');
    root.setAttribute('style', (was ? was + '; ' : '') + 'width: ' + width + 'px !important');
    var style = getComputedStyle(body);
    var needed = body.scrollWidth + (parseFloat(style.marginLeft) || 0) +
                 (parseFloat(style.marginRight) || 0);
    if (was === null)
        root.removeAttribute('style');
    else
        root.setAttribute('style', was);
    return Math.max(width, needed);
})(%s))JS";

// GTK's printer that writes files; its name is translated like the rest of GTK.
const char* filePrinterName() {
    return g_dgettext("gtk30", "Print to File");
}

} // namespace

double webPageNeededWidthMm(wxWebView& view, double widthMm) {
    wxString result;
    double needed = 0;
    const wxString script =
        wxString::Format(neededWidthScript, wxString::FromCDouble(widthMm * cssPixelsPerMm, 4));
    if (!view.RunScript(script, &result) || !result.ToCDouble(&needed) || !(needed > 0))
        return widthMm;
    return needed / cssPixelsPerMm;
}

namespace {

// One PDF being written: it lives from the start of the engine's print operation until the
// engine has finished (or failed, or the bound passed), keeps the windows from input meanwhile
// and then puts the page back and hands the result on. It owns itself: nothing waits for it.
class PdfWriting : public std::enable_shared_from_this<PdfWriting> {
public:
    PdfWriting(const wxString& path, std::function<void(bool)> done)
        : path_(path)
        , done_(std::move(done)) {
        bound_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { endLater(); });
    }

    // Starts the engine, the writing holding itself until it ends.
    static void start(std::shared_ptr<PdfWriting> self, wxWebView& view, WebKitWebView* webView,
                      GtkPrintSettings* settings, GtkPageSetup* pageSetup, const WebPdfPaper& paper,
                      double layoutWidthPx, double heightToWidth, std::chrono::milliseconds bound);

private:
    static void onFinished(WebKitPrintOperation*, gpointer self) {
        auto* writing = static_cast<PdfWriting*>(self);
        writing->finished_ = true;
        // Out of the engine's signal: putting the page back runs scripts.
        writing->endLater();
    }
    static void onFailed(WebKitPrintOperation*, GError*, gpointer self) {
        static_cast<PdfWriting*>(self)->failed_ = true;
    }

    // Ends from the window thread's own loop, outside the timer's or the engine's call.
    void endLater() {
        wxTheApp->CallAfter([writing = weak_from_this()] {
            // Only the writing's own hold keeps it: it is gone once it ends.
            if (PdfWriting* alive = writing.lock().get())
                alive->end();
        });
    }

    void end() {
        if (!operation_)
            return;
        bound_.Stop();
        g_signal_handlers_disconnect_by_data(operation_, this);
        g_object_unref(operation_);
        operation_ = nullptr;
        const bool written = finished_ && !failed_ && wxFileExists(path_);
        auto done = std::move(done_);
        // The page is put back and the windows take input again before the result is used.
        std::shared_ptr<PdfWriting> self = std::move(self_);
        self.reset();
        done(written);
    }

    wxWindowDisabler noInput_;
    std::optional<SplitTableColumns> columns_;
    std::optional<RepeatedTableHeaders> headers_;
    std::optional<ClippedToPageWidth> clipped_;
    WebKitPrintOperation* operation_ = nullptr;
    wxTimer bound_;
    wxString path_;
    std::function<void(bool)> done_;
    bool finished_ = false;
    bool failed_ = false;
    std::shared_ptr<PdfWriting> self_;
};

void PdfWriting::start(std::shared_ptr<PdfWriting> self, wxWebView& view, WebKitWebView* webView,
                       GtkPrintSettings* settings, GtkPageSetup* pageSetup,
                       const WebPdfPaper& paper, double layoutWidthPx, double heightToWidth,
                       std::chrono::milliseconds bound) {
    PdfWriting& w = *self;
    w.self_ = std::move(self);
    // Splitting tables may widen the page, which the engine then prints smaller. Tables too
    // wide for the page go in groups of columns first, which are then split into pages.
    if (paper.scaling == PrintScaling::shrinkToFit && paper.splitColumns)
        w.columns_.emplace(view, layoutWidthPx);
    if (paper.scaling == PrintScaling::shrinkToFit)
        w.headers_.emplace(view, PrintedPageArea{layoutWidthPx, heightToWidth});
    else
        w.clipped_.emplace(
            view, static_cast<int>(std::floor((paper.widthMm - 2 * ReportPageMargins::marginMm) *
                                              cssPixelsPerMm)));

    w.operation_ = webkit_print_operation_new(webView);
    webkit_print_operation_set_print_settings(w.operation_, settings);
    webkit_print_operation_set_page_setup(w.operation_, pageSetup);
    g_signal_connect(w.operation_, "finished", G_CALLBACK(onFinished), &w);
    g_signal_connect(w.operation_, "failed", G_CALLBACK(onFailed), &w);
    w.bound_.StartOnce(static_cast<int>(bound.count()));
    webkit_print_operation_print(w.operation_);
}

} // namespace

void writeWebViewPdf(wxWebView& view, const wxString& path, const WebPdfPaper& paper,
                     std::function<void(bool written)> done, std::chrono::milliseconds bound) {
    const auto fail = [&done] { wxTheApp->CallAfter([done = std::move(done)] { done(false); }); };
    double scale = paper.scale;
    if (!(scale > 0) || scale > 1 || paper.scaling == PrintScaling::none)
        scale = 1;
    auto* webView = static_cast<WebKitWebView*>(view.GetNativeBackend());
    if (!webView || !WEBKIT_IS_WEB_VIEW(webView))
        return fail();
    gchar* uri = g_filename_to_uri(path.utf8_str(), nullptr, nullptr);
    if (!uri)
        return fail();
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, filePrinterName());
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);

    GtkPageSetup* pageSetup = gtk_page_setup_new();
    // The page drawn smaller on paper is laid out on paper larger by as much.
    const double k = webPdfEnlargement / scale;
    GtkPaperSize* size = gtk_paper_size_new_custom("tavelon-report", "Report", paper.widthMm * k,
                                                   paper.heightMm * k, GTK_UNIT_MM);
    gtk_page_setup_set_orientation(pageSetup, GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_page_setup_set_paper_size(pageSetup, size);
    gtk_paper_size_free(size);
    const double margin = ReportPageMargins::marginMm * k;
    const double top = (ReportPageMargins::marginMm + ReportPageMargins::headerBandMm) * k;
    gtk_page_setup_set_top_margin(pageSetup, top, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(pageSetup, margin, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(pageSetup, margin, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(pageSetup, margin, GTK_UNIT_MM);

    // The content area in CSS pixels: the enlargement makes a CSS length true on paper.
    const double contentWidthMm = paper.widthMm - 2 * ReportPageMargins::marginMm;
    const double contentHeightMm =
        paper.heightMm - 2 * ReportPageMargins::marginMm - ReportPageMargins::headerBandMm;
    PdfWriting::start(std::make_shared<PdfWriting>(path, std::move(done)), view, webView, settings,
                      pageSetup, paper, contentWidthMm * cssPixelsPerMm / scale,
                      contentHeightMm / contentWidthMm, bound);
    g_object_unref(settings);
    g_object_unref(pageSetup);
}

} // namespace tavelon::ui
