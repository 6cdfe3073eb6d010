#pragma once

// What the browser tests need around a browser: printing sent to a PDF file through the
// toolkit's print-to-file printer, the text of a PDF, and a watch on modal windows.

#include "platform/process.h"
#include "tavelon/test/file_text.h"
#include "tavelon/test/print_dialog.h"
#include "tavelon/test/window_controls.h"
#include "ui/reports/html_browser_web.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <wx/cmndata.h>
#include <wx/dialog.h>
#include <wx/gtk/print.h>
#include <wx/webview.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tavelon::test {

// Sends what is printed with this data to a PDF file through the toolkit's "Print to File"
// printer, the only printer the test program then knows. The toolkit picks that printer only
// in its print dialog: printing without the dialog finds no printer and prints nothing.
inline void printToFile(wxPrintData& data, const std::filesystem::path& file) {
    g_object_set(gtk_settings_get_default(), "gtk-print-backends", "file", nullptr);
    const char* printer = g_dgettext("gtk30", "Print to File");
    data.SetPrinterName(wxString::FromUTF8(printer));
    data.ConvertToNative();
    auto* native = static_cast<wxGtkPrintNativeData*>(data.GetNativeData());
    GtkPrintSettings* settings = native->GetPrintConfig();
    gtk_print_settings_set_printer(settings, printer);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
}

// The output of a poppler tool run on the file; empty when it fails.
inline std::string popplerOutput(const std::string& tool, std::vector<std::string> options,
                                 const std::filesystem::path& pdf) {
    const std::filesystem::path out = pdf.string() + "." + tool + ".out";
    options.push_back(pdf.string());
    options.push_back(out.string());
    auto program = platform::findProgram(tool, "/usr/bin");
    if (!program)
        return {};
    if (platform::startProgram(*program, options).wait() != 0)
        return {};
    return readFile(out);
}

// Whether the printer has written the PDF to its end: a large sheet's file exists long before.
inline bool pdfComplete(const std::filesystem::path& pdf) {
    std::error_code error;
    const auto size = std::filesystem::file_size(pdf, error);
    if (error || size < 8)
        return false;
    std::ifstream in(pdf, std::ios::binary);
    const auto tail = static_cast<std::streamoff>(std::min<std::uintmax_t>(size, 64));
    in.seekg(-tail, std::ios::end);
    std::string end(static_cast<std::size_t>(tail), '\0');
    in.read(end.data(), tail);
    return in && end.find("%%EOF") != std::string::npos;
}

// The text of each page, laid out as on paper.
inline std::vector<std::string> pdfPages(const std::filesystem::path& pdf) {
    std::vector<std::string> pages;
    std::string text = popplerOutput("pdftotext", {"-layout"}, pdf);
    std::string::size_type start = 0;
    for (auto end = text.find('\f'); end != std::string::npos; end = text.find('\f', start)) {
        pages.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pages;
}

// Answers the toolkit's print dialog, once its file printer is listed, with printing into the
// file given.
class PrintToFile {
public:
    explicit PrintToFile(const std::filesystem::path& pdf)
        : pdf_(pdf) {
        g_object_set(gtk_settings_get_default(), "gtk-print-backends", "file", nullptr);
    }
    bool answered() const { return answered_; }

private:
    // First names the file printer and the file in the dialog's settings, which selects the
    // printer with them; once both hold, prints. A dialog that never gets there is cancelled.
    void look() {
        GtkPrintUnixDialog* dialog = shownPrintDialog();
        if (!dialog)
            return;
        if (printsToFile(dialog, pdf_)) {
            answered_ = true;
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        } else if (++looks_ > 400) {
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        } else if (!named_) {
            named_ = true;
            nameFilePrinter(dialog, pdf_);
        }
    }

    std::filesystem::path pdf_;
    bool answered_ = false;
    bool named_ = false;
    int looks_ = 0;
    // Last: it looks only once everything it fills is there.
    tavelon::test::Watch watch_{[this] { look(); }};
};

// Watches for modal windows while it lives. Refusing, it fails the test for each one and
// sends it away so the test goes on; answering, it confirms the page setup dialog and the
// print dialog (once the file printer is chosen there) and notes them in order.
class ModalWatch {
public:
    enum class Mode { refuse, answer };

    explicit ModalWatch(Mode mode)
        : mode_(mode) {}
    ~ModalWatch() {
        watch_.Stop();
        if (mode_ == Mode::refuse)
            for (const std::string& title : seen_)
                ADD_FAILURE() << "a modal window appeared: \"" << title << "\"";
    }

    // "page setup" and "print" for the dialogs answered, in order.
    const std::vector<std::string>& answered() const { return answered_; }

private:
    void look() {
        GList* windows = gtk_window_list_toplevels();
        for (GList* item = windows; item; item = item->next) {
            auto* window = GTK_WINDOW(item->data);
            if (gtk_widget_get_visible(GTK_WIDGET(window)) && gtk_window_get_modal(window))
                handle(window);
        }
        g_list_free(windows);
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (dialog && dialog->IsModal()) {
                seen_.push_back(dialog->GetTitle().utf8_string());
                dialog->EndModal(wxID_CANCEL);
            }
        }
    }

    void handle(GtkWindow* window) {
        if (mode_ == Mode::answer && GTK_IS_PAGE_SETUP_UNIX_DIALOG(window)) {
            answered_.push_back("page setup");
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
            return;
        }
        if (mode_ == Mode::answer && GTK_IS_PRINT_UNIX_DIALOG(window)) {
            // The dialog lists its printers a moment after it opens.
            GtkPrinter* printer =
                gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(window));
            if (printer && gtk_printer_is_virtual(printer)) {
                answered_.push_back("print");
                gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
            }
            return;
        }
        const char* title = gtk_window_get_title(window);
        seen_.push_back(title ? title : "");
        if (GTK_IS_DIALOG(window))
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
        else
            gtk_widget_hide(GTK_WIDGET(window));
    }

    Mode mode_;
    std::vector<std::string> seen_;
    std::vector<std::string> answered_;
    // Last: it looks only once everything it fills is there.
    Watch watch_{[this] { look(); }};
};

} // namespace tavelon::test
