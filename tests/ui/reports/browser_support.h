#pragma once

// What the browser tests need around a browser: its page loaded, printing sent to a PDF file
// through the toolkit's print-to-file printer, the text of a PDF, and a watch on modal windows.

#include "platform/process.h"
#include "ui/reports/html_browser_web.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <wx/cmndata.h>
#include <wx/dialog.h>
#include <wx/gtk/print.h>
#include <wx/log.h>
#include <wx/timer.h>
#include <wx/webview.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tavelon::test {

// Sends what is printed with this data to a PDF file, as the print dialog's "Print to File"
// printer does.
inline void printToFile(wxPrintData& data, const std::filesystem::path& file) {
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
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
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

// Fails the test for every modal window that appears while it watches, and sends each away so
// the test goes on.
class ModalWatch {
public:
    ModalWatch() {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { look(); });
        timer_.Start(50);
    }
    ~ModalWatch() {
        timer_.Stop();
        look();
        for (const std::string& title : seen_)
            ADD_FAILURE() << "a modal window appeared: \"" << title << "\"";
    }

private:
    void look() {
        GList* windows = gtk_window_list_toplevels();
        for (GList* item = windows; item; item = item->next) {
            auto* window = GTK_WINDOW(item->data);
            if (!gtk_widget_get_visible(GTK_WIDGET(window)) || !gtk_window_get_modal(window))
                continue;
            const char* title = gtk_window_get_title(window);
            seen_.push_back(title ? title : "");
            if (GTK_IS_DIALOG(window))
                gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
            else
                gtk_widget_hide(GTK_WIDGET(window));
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

    wxTimer timer_;
    std::vector<std::string> seen_;
};

// The messages logged at one level while it lives.
class LevelLog : public wxLog {
public:
    explicit LevelLog(wxLogLevel level)
        : level_(level)
        , previous_(wxLog::SetActiveTarget(this)) {}
    ~LevelLog() override { wxLog::SetActiveTarget(previous_); }

    std::vector<wxString> messages;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
        if (level == level_)
            messages.push_back(message);
    }

private:
    wxLogLevel level_;
    wxLog* previous_;
};

} // namespace tavelon::test
