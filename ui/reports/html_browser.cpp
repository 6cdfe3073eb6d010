/*
 * Seeds the GTK settings inside a wxPrintData with an output folder and file name before printing,
 * and reads back where the output went afterwards. setPrintedFileKind stores the kind and seeds
 * the browser's own settings; keepPrintedFolder later looks up the output address there. A browser
 * must therefore copy the printer's resulting data into printSettings() before calling
 * keepPrintedFolder.
 */
#include "ui/reports/html_browser.h"

#include "ui/reports/printed_file.h"
#include "ui/reports/report_document.h"

#include <gtk/gtk.h>

#include <string>

#include <wx/cmndata.h>
#include <wx/gtk/print.h>

namespace tavelon::ui {

HtmlBrowser::HtmlBrowser(wxWindow* parent, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size) {}

void printIntoDocumentsFolder(wxPrintData& data) {
    printFilesThroughWriter();
    // Brings the native settings up to date with the wx ones before they are read below.
    data.ConvertToNative();
    auto* native = dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData());
    if (!native || !native->GetPrintConfig())
        return;
    // A folder's path, which the file printer puts its file name after.
    gtk_print_settings_set(native->GetPrintConfig(), GTK_PRINT_SETTINGS_OUTPUT_DIR,
                           documentsFolder().c_str());
}

void HtmlBrowser::setPrintedFileKind(platform::FileKind kind) {
    printedKind_ = kind;
    printIntoFolderOf(printSettings(), kind);
}

void printIntoFolderOf(wxPrintData& data, platform::FileKind kind) {
    // Sets up the file writer and native settings; the folder it sets is replaced below.
    printIntoDocumentsFolder(data);
    auto* native = dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData());
    if (!native || !native->GetPrintConfig())
        return;
    GtkPrintSettings* settings = native->GetPrintConfig();
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_DIR,
                           platform::chooserFolder(kind, documentsFolder()).c_str());
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME,
                           platform::suggestedFileName(kind).c_str());
    // A whole file name chosen for another output would take the place of both.
    gtk_print_settings_unset(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
}

void HtmlBrowser::keepPrintedFolder() {
    // Without a kind set there is nothing to file the folder under.
    if (!printedKind_)
        return;
    auto* native = dynamic_cast<wxGtkPrintNativeData*>(printSettings().GetNativeData());
    const char* uri =
        native && native->GetPrintConfig()
            ? gtk_print_settings_get(native->GetPrintConfig(), GTK_PRINT_SETTINGS_OUTPUT_URI)
            : nullptr;
    // Null when no output address is set; addresses other than local files have no folder to keep.
    if (!uri || !g_str_has_prefix(uri, "file://"))
        return;
    if (gchar* path = g_filename_from_uri(uri, nullptr, nullptr)) {
        platform::rememberFolderOf(*printedKind_, path);
        g_free(path);
    }
}

} // namespace tavelon::ui
