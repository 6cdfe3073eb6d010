#include "ui/reports/html_browser.h"

#include "ui/reports/printed_file.h"
#include "ui/reports/report_document.h"

#include <gtk/gtk.h>

#include <wx/cmndata.h>
#include <wx/gtk/print.h>

namespace tavelon::ui {

HtmlBrowser::HtmlBrowser(wxWindow* parent, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size) {}

void printIntoDocumentsFolder(wxPrintData& data) {
    printFilesThroughWriter();
    data.ConvertToNative();
    auto* native = dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData());
    if (!native || !native->GetPrintConfig())
        return;
    // A folder's path, which the file printer puts its file name after.
    gtk_print_settings_set(native->GetPrintConfig(), GTK_PRINT_SETTINGS_OUTPUT_DIR,
                           documentsFolder().c_str());
}

} // namespace tavelon::ui
