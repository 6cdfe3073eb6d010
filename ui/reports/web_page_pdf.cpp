#include "ui/reports/web_page_pdf.h"

#include "platform/wx/loop_turning.h"
#include "ui/reports/pdf_printout.h"
#include "ui/reports/printed_table_columns.h"
#include "ui/reports/printed_table_headers.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <wx/utils.h>
#include <wx/webview.h>

#include <chrono>
#include <cmath>
#include <optional>

namespace tavelon::ui {

namespace {

constexpr std::chrono::milliseconds printTimeout{120000};
constexpr double cssPixelsPerMm = 96.0 / 25.4;

struct PrintState {
    bool finished = false;
    bool failed = false;
};

void onFinished(WebKitPrintOperation*, gpointer data) {
    static_cast<PrintState*>(data)->finished = true;
}

void onFailed(WebKitPrintOperation*, GError*, gpointer data) {
    static_cast<PrintState*>(data)->failed = true;
}

// The engine prints a page wider than the printed page smaller. While it lives, the page is cut
// off at the printed page's width (in CSS pixels) instead: the root element no wider, the body
// clipping what lies past it, so that nothing is wider than the page.
class ClippedToPageWidth {
public:
    ClippedToPageWidth(wxWebView& view, int widthPx)
        : view_(view) {
        view_.RunScript(wxString::Format(clipScript, widthPx));
    }
    ~ClippedToPageWidth() {
        view_.RunScript("if (window.tavelonUndoClip) window.tavelonUndoClip(); 'done'");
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

    wxWebView& view_;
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

bool writeWebViewPdf(wxWebView& view, const wxString& path, double paperWidthMm,
                     double paperHeightMm, PrintScaling scaling, double scale, bool splitColumns) {
    if (!(scale > 0) || scale > 1 || scaling == PrintScaling::none)
        scale = 1;
    auto* webView = static_cast<WebKitWebView*>(view.GetNativeBackend());
    if (!webView || !WEBKIT_IS_WEB_VIEW(webView))
        return false;

    wxWindowDisabler noInput;

    gchar* uri = g_filename_to_uri(path.utf8_str(), nullptr, nullptr);
    if (!uri)
        return false;
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, filePrinterName());
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);

    GtkPageSetup* pageSetup = gtk_page_setup_new();
    // The page drawn smaller on paper is laid out on paper larger by as much.
    const double k = webPdfEnlargement / scale;
    GtkPaperSize* paper = gtk_paper_size_new_custom("tavelon-report", "Report", paperWidthMm * k,
                                                    paperHeightMm * k, GTK_UNIT_MM);
    gtk_page_setup_set_orientation(pageSetup, GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_page_setup_set_paper_size(pageSetup, paper);
    gtk_paper_size_free(paper);
    const double margin = ReportPageMargins::marginMm * k;
    const double top = (ReportPageMargins::marginMm + ReportPageMargins::headerBandMm) * k;
    gtk_page_setup_set_top_margin(pageSetup, top, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(pageSetup, margin, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(pageSetup, margin, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(pageSetup, margin, GTK_UNIT_MM);

    // The content area in CSS pixels: the enlargement makes a CSS length true on paper.
    const double contentWidthMm = paperWidthMm - 2 * ReportPageMargins::marginMm;
    const double contentHeightMm =
        paperHeightMm - 2 * ReportPageMargins::marginMm - ReportPageMargins::headerBandMm;
    // Splitting tables may widen the page, which the engine then prints smaller. Tables too
    // wide for the page go in groups of columns first, which are then split into pages.
    const double layoutWidthPx = contentWidthMm * cssPixelsPerMm / scale;
    std::optional<SplitTableColumns> columns;
    std::optional<RepeatedTableHeaders> headers;
    std::optional<ClippedToPageWidth> clipped;
    if (scaling == PrintScaling::shrinkToFit && splitColumns)
        columns.emplace(view, layoutWidthPx);
    if (scaling == PrintScaling::shrinkToFit)
        headers.emplace(view, PrintedPageArea{layoutWidthPx, contentHeightMm / contentWidthMm});
    else
        clipped.emplace(view, static_cast<int>(std::floor(contentWidthMm * cssPixelsPerMm)));

    WebKitPrintOperation* operation = webkit_print_operation_new(webView);
    webkit_print_operation_set_print_settings(operation, settings);
    webkit_print_operation_set_page_setup(operation, pageSetup);
    g_object_unref(settings);
    g_object_unref(pageSetup);

    PrintState state;
    g_signal_connect(operation, "finished", G_CALLBACK(onFinished), &state);
    g_signal_connect(operation, "failed", G_CALLBACK(onFailed), &state);
    webkit_print_operation_print(operation);
    const bool done = platform::turnLoopUntil([&state] { return state.finished; }, printTimeout);
    // The state lives on this stack: a late signal must not reach it.
    g_signal_handlers_disconnect_by_data(operation, &state);
    g_object_unref(operation);
    return done && !state.failed && wxFileExists(path);
}

} // namespace tavelon::ui
