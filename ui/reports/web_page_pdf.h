#pragma once

// The page a web view shows, laid out by the web engine for printing and written as a PDF file.

#include "ui/reports/print_scaling.h"

#include <wx/string.h>

#include <chrono>
#include <functional>

class wxWebView;

namespace tavelon::ui {

// The web engine lays a printed page out 1.25 times as wide as its printable area and counts a
// CSS pixel as a point. Asked for paper larger by this factor, it writes pages that hold every
// CSS length true to size once drawn smaller by the same factor.
constexpr double webPdfEnlargement = 96.0 / 72.0 / 1.25;

// The paper a page is written on (millimetres, as it lies: width across) and how the page is
// fitted to it. Shrinking to fit, scale (1 or less) draws the page smaller: it is laid out that
// much wider, so that it fits the paper once the printout draws it at scale / webPdfEnlargement.
// With splitColumns, tables still wider than that are printed in groups of columns
// (printed_table_columns.h).
struct WebPdfPaper {
    double widthMm = 210;
    double heightMm = 297;
    PrintScaling scaling = PrintScaling::shrinkToFit;
    double scale = 1.0;
    bool splitColumns = false;
};

// How long the engine may take to write a page before the writing counts as failed.
constexpr std::chrono::milliseconds webPdfBound{120000};

// Starts writing what the view shows to the PDF file at path, on the paper given inside the
// report page margins, everything enlarged by webPdfEnlargement. Shrinking to fit, a table's
// header rows are repeated at the top of each page it runs onto (its table widened to fit when
// it can); without scaling the page is printed as it is laid out. The page must have finished
// loading (the engine's load-finished event; its busy flag says nothing before the load has
// begun). The program's windows take no input until the engine has finished; then the page
// shown is put back as it was and done runs on the window thread, always after this returns:
// true when the file is whole, false when the engine failed or did not finish within the bound.
// One writing at a time on a view.
void writeWebViewPdf(wxWebView& view, const wxString& path, const WebPdfPaper& paper,
                     std::function<void(bool written)> done,
                     std::chrono::milliseconds bound = webPdfBound);

// The width in millimetres on paper that the page the view shows needs, laid out as printed on
// a printable width of widthMm: widthMm when it fits, more when something in it cannot be made
// narrower. The page shown stays as it was, loaded whole. widthMm when the page cannot be measured.
double webPageNeededWidthMm(wxWebView& view, double widthMm);

} // namespace tavelon::ui
