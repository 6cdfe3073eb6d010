#pragma once

// The page a web view shows, laid out by the web engine for printing and written as a PDF file.

#include "ui/reports/print_scaling.h"

#include <wx/string.h>

class wxWebView;

namespace tavelon::ui {

// The web engine lays a printed page out 1.25 times as wide as its printable area and counts a
// CSS pixel as a point. Asked for paper larger by this factor, it writes pages that hold every
// CSS length true to size once drawn smaller by the same factor.
constexpr double webPdfEnlargement = 96.0 / 72.0 / 1.25;

// Writes what the view shows to the PDF file at path, for paper of the size given (millimetres,
// as it lies: width across) inside the report page margins, everything enlarged by
// webPdfEnlargement. Shrinking to fit, a table's header rows are repeated at the top of each
// page it runs onto (its table widened to fit when it can); without scaling the page is printed
// as it is laid out. The page shown stays as it was. The page must have finished loading (the
// engine's load-finished event; its busy flag says nothing before the load has begun). Waits for
// the engine to finish writing, the program's windows taking no input meanwhile. False when the
// engine fails or does not finish in time.
// Shrinking to fit, scale (1 or less) draws the page smaller: it is laid out that much wider,
// so that it fits the paper once the printout draws it at scale / webPdfEnlargement. With
// splitColumns, tables still wider than that are printed in groups of columns
// (printed_table_columns.h).
bool writeWebViewPdf(wxWebView& view, const wxString& path, double paperWidthMm,
                     double paperHeightMm, PrintScaling scaling = PrintScaling::shrinkToFit,
                     double scale = 1.0, bool splitColumns = false);

// The width in millimetres on paper that the page the view shows needs, laid out as printed on
// a printable width of widthMm: widthMm when it fits, more when something in it cannot be made
// narrower. The page shown stays as it was, loaded whole. widthMm when the page cannot be measured.
double webPageNeededWidthMm(wxWebView& view, double widthMm);

} // namespace tavelon::ui
