#include "ui/reports/html_browser.h"

#include "ui/reports/report_document.h"

#include <gtk/gtk.h>

#include <wx/cmndata.h>
#include <wx/gtk/print.h>

namespace tavelon::ui {

HtmlBrowser::HtmlBrowser(wxWindow* parent, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size) {}

void printIntoDocumentsFolder(wxPrintData& data) {
    data.ConvertToNative();
    auto* native = dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData());
    if (!native || !native->GetPrintConfig())
        return;
    gchar* uri = g_filename_to_uri(documentsFolder().c_str(), nullptr, nullptr);
    if (!uri)
        return;
    gtk_print_settings_set(native->GetPrintConfig(), GTK_PRINT_SETTINGS_OUTPUT_DIR, uri);
    g_free(uri);
}

} // namespace tavelon::ui
