// report_dialog_html as the program calls it: the built library in a toolkit host shows the
// program's page unchanged in the report window, prints it under the page header with the
// program's signature, and opens the font settings alone for a balance report's page.
#include "main/accounting/balance_reports.h"
#include "tests/main/accounting/balance_settings.h"
#include "tests/support/library_host_fixture.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/window_controls.h"
#include "tests/ui/reports/browser_support.h"
#include "tests/ui/reports/modal_answers.h"
#include "tests/ui/widgets/gui_support.h"
#include "ui/tavelon_ui.h"

#include "Kestrel/KestrelBase/isqlunifier.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <poppler.h>

#include <wx/fontdlg.h>
#include <wx/webview.h>

#include <filesystem>
#include <string>
#include <vector>

using tavelon::test::Answers;
using tavelon::test::clickButton;
using tavelon::test::controlsOf;
using tavelon::test::TemporaryFolder;
using tavelon::test::whenRunning;
using tavelon::ui::testing::waitFor;

namespace {

namespace fs = std::filesystem;

// The report window's buttons.
enum { printId = 6001, settingsId = 6003, closeId = 6004 };

// Answers the toolkit's print dialog, once its file printer is listed, with printing into the
// file given.
class PrintToFile {
public:
    explicit PrintToFile(const fs::path& pdf)
        : pdf_(pdf) {
        g_object_set(gtk_settings_get_default(), "gtk-print-backends", "file", nullptr);
    }
    bool answered() const { return answered_; }

private:
    // First names the file printer and the file in the dialog's settings, which selects the
    // printer with them; once both hold, prints. A dialog that never gets there is cancelled.
    void look() {
        GList* windows = gtk_window_list_toplevels();
        for (GList* item = windows; item; item = item->next) {
            if (!GTK_IS_PRINT_UNIX_DIALOG(item->data) ||
                !gtk_widget_get_visible(GTK_WIDGET(item->data)))
                continue;
            auto* dialog = GTK_PRINT_UNIX_DIALOG(item->data);
            gchar* uri = g_filename_to_uri(pdf_.c_str(), nullptr, nullptr);
            GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
            GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
            const char* chosen = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
            if (printer && gtk_printer_is_virtual(printer) && chosen &&
                std::string(chosen) == uri) {
                answered_ = true;
                gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
            } else if (++looks_ > 400) {
                gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
            } else if (!named_) {
                named_ = true;
                gtk_print_settings_set_printer(settings, g_dgettext("gtk30", "Print to File"));
                gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
                gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
                gtk_print_unix_dialog_set_settings(dialog, settings);
            }
            g_object_unref(settings);
            g_free(uri);
        }
        g_list_free(windows);
    }

    fs::path pdf_;
    bool answered_ = false;
    bool named_ = false;
    int looks_ = 0;
    // Last: it looks only once everything it fills is there.
    tavelon::test::Watch watch_{[this] { look(); }};
};

class ReportHtmlInHost : public tavelon::test::LibraryHostTest {
protected:
    static void SetUpTestSuite() {
        // The library's PDF reader registers its types with GLib once per process, and they
        // outlive an unloaded library: the reader stays loaded here, so that every test may
        // load the library afresh and print.
        ASSERT_NE(poppler_get_version(), nullptr);
        LibraryHostTest::SetUpTestSuite();
    }

    fs::path libraryPath() const override { return TAVELON_UI_LIBRARY; }

    void start() { ASSERT_EQ(bound<decltype(init_wx)>("init_wx")(), 1); }
    void stop() { bound<decltype(close_wx)>("close_wx")(); }
    void show(const std::string& page, int showPrintDialog) {
        bound<decltype(report_dialog_html)>("report_dialog_html")(page.c_str(), showPrintDialog);
    }

    tavelon::test::HostFrame host_;
    tavelon::test::QuietHostLog log_;
};

// The text the web view shows.
std::string shownText(wxDialog* dialog) {
    const auto views = controlsOf<wxWebView>(dialog);
    if (views.size() != 1)
        return "(" + std::to_string(views.size()) + " web views)";
    wxWebView* view = views[0];
    wxString text;
    waitFor(
        [&] {
            return !view->IsBusy() &&
                   view->RunScript("document.body ? document.body.textContent : ''", &text) &&
                   !text.empty();
        },
        30000);
    return text.utf8_string();
}

} // namespace

TEST_F(ReportHtmlInHost, ShowsThePageUnderTheSignedHeader) {
    TemporaryFolder folder("tavelon-report-export");
    const fs::path pdf = folder / "raport.pdf";
    const std::string page = "<html><head><meta charset=\"utf-8\"></head><body>"
                             "<p>Zestawienie € Ж zażółć</p></body></html>";
    std::string title, text;
    std::vector<int> ids;
    bool settingsShown = true;
    bool printed = false;
    Answers answers;
    answers.add([&](wxDialog* window) {
        return whenRunning(window, [&](wxDialog* dialog) {
            title = dialog->GetTitle().utf8_string();
            for (int id = 6000; id <= 6004; ++id)
                if (dialog->FindWindow(id))
                    ids.push_back(id);
            settingsShown = dialog->FindWindow(settingsId)->IsShown();
            text = shownText(dialog);
            {
                PrintToFile answer(pdf);
                // The toolkit's print dialog runs; PrintToFile answers it.
                answers.add([](wxDialog*) { return int(wxID_NONE); });
                clickButton(dialog->FindWindow(printId));
                printed = waitFor([&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; }, 60000);
                EXPECT_TRUE(answer.answered());
            }
            clickButton(dialog->FindWindow(closeId));
        });
    });
    start();
    show(page, 1);
    stop();

    EXPECT_EQ(title, "Report");
    EXPECT_EQ(ids, (std::vector<int>{6000, 6001, 6002, 6003, 6004}));
    EXPECT_FALSE(settingsShown);
    EXPECT_EQ(text, "Zestawienie € Ж zażółć");
    ASSERT_TRUE(printed);
    const std::string printedText = tavelon::test::popplerOutput("pdftotext", {"-layout"}, pdf);
    EXPECT_NE(printedText.find(", Tavelon v1.9.30"), std::string::npos) << printedText;
    EXPECT_NE(printedText.find("page 1 of 1"), std::string::npos) << printedText;
    EXPECT_NE(printedText.find("Zestawienie"), std::string::npos) << printedText;
}

TEST_F(ReportHtmlInHost, ABalanceReportsPageOpensTheFontSettingsAlone) {
    tavelon::test::BalanceSettings settings;
    tavelon::assets::DialogLibraryFunctions library;
    const tavelon::kestrel::ISqlUnifier unifier("PostgreSQL Unicode");
    tavelon::accounting::BalanceReports reports(settings, library, unifier,
                                                [](const std::string& name) { return name; });
    reports.setFrom(tavelon::kestrel::TDateTime::fromDate(2026, 1, 1));
    reports.setTo(tavelon::kestrel::TDateTime::fromDate(2026, 5, 31));
    reports.setHeaderFile("/nonexistent/ReportHeader.txt");
    const std::string page = reports.pageHead("Zestawienie") + reports.tableHead(0x08) +
                             "<tr><td>1</td></tr>" + reports.pageEnd();

    bool settingsShown = false;
    bool fontDialog = false;
    Answers answers;
    answers.add([&](wxDialog* window) {
        return whenRunning(window, [&](wxDialog* dialog) {
            settingsShown = dialog->FindWindow(settingsId)->IsShown();
            clickButton(dialog->FindWindow(settingsId));
            clickButton(dialog->FindWindow(closeId));
        });
    });
    answers.add([&](wxDialog* dialog) {
        fontDialog = dynamic_cast<wxFontDialog*>(dialog) != nullptr;
        return int(wxID_CANCEL);
    });
    start();
    show(page, 0);
    stop();

    EXPECT_TRUE(settingsShown);
    EXPECT_TRUE(fontDialog);
}
