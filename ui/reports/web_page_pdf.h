#pragma once

// The page a web view shows, laid out by the web engine for printing and written as a PDF file.

#include <wx/string.h>

class wxWebView;

namespace tavelon::ui {

// Writes what the view shows to the PDF file at path, on paper of the size given (millimetres,
// as it lies: width across), inside the report page margins. Waits for the page to finish
// loading and for the engine to finish writing, the program's windows taking no input
// meanwhile. False when the engine fails or does not finish in time.
bool writeWebViewPdf(wxWebView& view, const wxString& path, double paperWidthMm,
                     double paperHeightMm);

} // namespace tavelon::ui
