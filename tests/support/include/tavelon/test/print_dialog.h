#pragma once

// The toolkit's print dialog answered as the user who prints to a PDF file answers it: the file
// printer chosen with the file's name, then Print. Shared by the tests and the bench.

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <filesystem>
#include <string>

namespace tavelon::test {

// The print dialog on the screen; null when none is.
inline GtkPrintUnixDialog* shownPrintDialog() {
    GtkPrintUnixDialog* shown = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item && !shown; item = item->next)
        if (GTK_IS_PRINT_UNIX_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
            shown = GTK_PRINT_UNIX_DIALOG(item->data);
    g_list_free(windows);
    return shown;
}

// Whether the dialog has the file printer selected, printing into the file.
inline bool printsToFile(GtkPrintUnixDialog* dialog, const std::filesystem::path& pdf) {
    gchar* uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
    GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
    GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
    const char* chosen = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
    const bool ready =
        printer && gtk_printer_is_virtual(printer) && chosen && uri && std::string(chosen) == uri;
    g_object_unref(settings);
    g_free(uri);
    return ready;
}

// Names the file printer and the file (PDF) in the dialog's settings, which selects that
// printer with them once the dialog has found it.
inline void nameFilePrinter(GtkPrintUnixDialog* dialog, const std::filesystem::path& pdf) {
    gchar* uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
    GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
    gtk_print_settings_set_printer(settings, g_dgettext("gtk30", "Print to File"));
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_unix_dialog_set_settings(dialog, settings);
    g_object_unref(settings);
    g_free(uri);
}

} // namespace tavelon::test
