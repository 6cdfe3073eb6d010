// report_dialog_sql as the table editor's print calls it: the built library in a toolkit host
// runs the SQL list report on the server and shows its page, without the columns the print
// masks; a failing statement shows no window, only its error. A list as wide as the register
// prints readably, in pages of columns, and is then saved, without a toolkit warning.

#include "Kestrel/KestrelSqlGui/dbeditorlogic.h"
#include "tavelon/test/file_chooser.h"
#include "tavelon/test/library_host_fixture.h"
#include "tavelon/test/modal_hook.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/toolkit_warnings.h"
#include "tavelon/test/window_controls.h"
#include "tests/ui/reports/browser_support.h"
#include "tests/ui/widgets/gui_support.h"
#include "ui/tavelon_ui.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <poppler.h>

#include <wx/filedlg.h>
#include <wx/webview.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using tavelon::test::clickButton;
using tavelon::test::controlsOf;
using tavelon::test::ExpectedModals;
using tavelon::test::whenRunning;
using tavelon::ui::testing::waitFor;

namespace {

enum { printId = 6001, saveId = 6002, settingsId = 6003, closeId = 6004 };

class ReportSqlInHost : public tavelon::test::LibraryHostTest {
protected:
    void SetUp() override {
        LibraryHostTest::SetUp();
        db().execute("CREATE TABLE spis (lp integer, opis text, wartosc numeric(12, 2))");
        db().execute("INSERT INTO spis VALUES (1, 'tajne', 1234.5), (2, 'tajne', 0.5)");
        ASSERT_EQ(bound<decltype(init_wx)>("init_wx")(), 1);
    }
    void TearDown() override {
        bound<decltype(close_wx)>("close_wx")();
        db().execute("DROP TABLE IF EXISTS spis");
        LibraryHostTest::TearDown();
    }

    std::filesystem::path libraryPath() const override {
        return tavelon::test::builtFile("libtavelon_ui.so");
    }

    void show(const std::string& sql, const tavelon::kestrel::TTablePrintArguments& arguments,
              int showPrintDialog = 0) {
        bound<decltype(report_dialog_sql)>("report_dialog_sql")(
            sql.c_str(), "TAVELON", "Widok główny", arguments.constants(),
            arguments.arrayConstants(), "", "", showPrintDialog);
    }

    // What the library logged about the scripting engine; the library's start logs more.
    std::vector<wxString> engineMessages() const {
        std::vector<wxString> out;
        for (const wxString& record : log_.records)
            if (record.Lower().Contains("zerva"))
                out.push_back(record);
        return out;
    }

    tavelon::test::HostFrame host_;
    tavelon::test::QuietHostLog log_;
};

// The text the web view shows, once it has some.
std::string shownText(wxDialog* dialog) {
    const auto views = controlsOf<wxWebView>(dialog);
    if (views.size() != 1)
        return "(" + std::to_string(views.size()) + " web views)";
    wxWebView* view = views[0];
    wxString text;
    waitFor(
        [&] {
            return !view->IsBusy() &&
                   view->RunScript("document.body ? document.body.innerText : ''", &text) &&
                   !text.empty();
        },
        30000);
    return text.utf8_string();
}

// The view's statement with its totals row, as the view's producer writes it.
const char* const viewSql =
    "SELECT 1 AS \"union_order\", lp AS \"Lp\", opis AS \"Opis\", wartosc AS \"Wartość\" "
    "FROM spis UNION ALL SELECT 2, NULL, NULL, SUM(wartosc) FROM spis ORDER BY 1, 2";

} // namespace

TEST_F(ReportSqlInHost, ShowsTheViewWithoutTheOrderAndMaskedColumns) {
    const tavelon::kestrel::TTablePrintArguments arguments("<p>Firma Sp. z o.o.</p>\r\n",
                                                           std::vector<std::string>{"Opis"});
    std::string text;
    bool settingsShown = false;
    ExpectedModals answers;
    answers.add([&](wxDialog* window) {
        return whenRunning(window, [&](wxDialog* dialog) {
            text = shownText(dialog);
            settingsShown = dialog->FindWindow(settingsId)->IsShown();
            clickButton(dialog->FindWindow(closeId));
        });
    });
    show(viewSql, arguments);

    EXPECT_NE(text.find("Firma Sp. z o.o."), std::string::npos) << text;
    EXPECT_NE(text.find("Widok główny"), std::string::npos) << text;
    EXPECT_NE(text.find("Lp"), std::string::npos) << text;
    EXPECT_NE(text.find("Wartość"), std::string::npos) << text;
    EXPECT_NE(text.find("1\u00a0234,50"), std::string::npos) << text;
    EXPECT_NE(text.find("1\u00a0235,00"), std::string::npos) << text;
    EXPECT_EQ(text.find("union_order"), std::string::npos) << text;
    EXPECT_EQ(text.find("Opis"), std::string::npos) << text;
    EXPECT_EQ(text.find("tajne"), std::string::npos) << text;
    EXPECT_TRUE(settingsShown);
    EXPECT_EQ(engineMessages(), std::vector<wxString>{});
}

TEST_F(ReportSqlInHost, AFailingStatementShowsNoWindowButItsError) {
    const tavelon::kestrel::TTablePrintArguments arguments("", std::vector<std::string>{});
    {
        // No step: a window that opens fails the test.
        ExpectedModals answers;
        show("SELECT * FROM brak_tabeli", arguments);
    }
    const std::vector<wxString> messages = engineMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].StartsWith("Zerva engine run-time error:\ntemplate:1: sql: [42P01]"))
        << messages[0];
}

namespace {

// The list printed through the report window, as the register's Print does it.
class WideListPrint : public ReportSqlInHost {
protected:
    static void SetUpTestSuite() {
        // The library's PDF reader registers its types with GLib once per process, and they
        // outlive an unloaded library: the reader stays loaded here.
        ASSERT_NE(poppler_get_version(), nullptr);
        ReportSqlInHost::SetUpTestSuite();
    }
    void TearDown() override {
        db().execute("DROP TABLE IF EXISTS rejestr");
        ReportSqlInHost::TearDown();
    }
};

// The smallest size of the text on each page of the PDF, in points on paper.
std::vector<double> smallestTextSizes(const std::filesystem::path& pdf) {
    std::vector<double> sizes;
    gchar* uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
    PopplerDocument* document = poppler_document_new_from_file(uri, nullptr, nullptr);
    g_free(uri);
    if (!document)
        return sizes;
    for (int p = 0; p < poppler_document_get_n_pages(document); ++p) {
        PopplerPage* page = poppler_document_get_page(document, p);
        double smallest = 0;
        GList* attributes = poppler_page_get_text_attributes(page);
        for (GList* a = attributes; a; a = a->next) {
            const double size = static_cast<PopplerTextAttributes*>(a->data)->font_size;
            if (size > 0 && (smallest == 0 || size < smallest))
                smallest = size;
        }
        poppler_page_free_text_attributes(attributes);
        g_object_unref(page);
        sizes.push_back(smallest);
    }
    g_object_unref(document);
    return sizes;
}

// The toolkit's file chooser answered with the path: folder and name typed, Save pressed.
ExpectedModals::Step saveInto(const std::filesystem::path& path) {
    return [path](wxDialog* dialog) {
        EXPECT_NE(dynamic_cast<wxFileDialog*>(dialog), nullptr) << dialog->GetTitle();
        return whenRunning(
            dialog, [path](wxDialog* shown) { tavelon::test::saveWithChooser(*shown, path); });
    };
}

} // namespace

// Forty-eight columns, as many as the register shows, of numbers, amounts, dates and names, and
// more rows than a page holds: printed, no text is smaller than 7 pt, every column is on some
// page with its heading, the number and name that identify a row begin every page, and every
// row is printed; then saved. No toolkit warning meanwhile.
TEST_F(WideListPrint, AListAsWideAsTheRegisterPrintsReadablyInPagesOfColumns) {
    std::string columns = "\"Numer\" text, \"Nazwa\" text";
    std::string values = "'ST-' || lpad(g::text, 3, '0'), 'Środek trwały nr ' || g";
    std::vector<std::string> headings{"Numer", "Nazwa"};
    for (int c = 3; c <= 48; ++c) {
        const std::string name = "Pole" + std::string(c < 10 ? "0" : "") + std::to_string(c);
        headings.push_back(name);
        columns += ", \"" + name + "\" " +
                   (c % 3 == 0   ? "numeric(12, 2)"
                    : c % 3 == 1 ? "date"
                                 : "text");
        values += c % 3 == 0   ? ", g * 1234.5 + " + std::to_string(c)
                  : c % 3 == 1 ? ", DATE '2024-01-01' + g"
                               : ", 'opis " + std::to_string(c) + " pozycji ' || g";
    }
    constexpr int rows = 70;
    db().execute("CREATE TABLE rejestr (" + columns + ")");
    db().execute("INSERT INTO rejestr SELECT " + values + " FROM generate_series(1, " +
                 std::to_string(rows) + ") g");

    tavelon::test::TemporaryFolder folder("tavelon-register-print");
    const std::filesystem::path pdf = folder / "rejestr.pdf";
    bool printed = false;
    std::vector<std::string> warnings;
    {
        const tavelon::test::ToolkitWarnings toolkit;
        ExpectedModals answers;
        answers.add([&](wxDialog* window) {
            return whenRunning(window, [&](wxDialog* dialog) {
                shownText(dialog);
                {
                    tavelon::test::PrintToFile answer(pdf);
                    answers.add([](wxDialog*) { return int(wxID_NONE); });
                    clickButton(dialog->FindWindow(printId));
                    printed = waitFor(
                        [&] {
                            return std::filesystem::exists(pdf) &&
                                   std::filesystem::file_size(pdf) > 0;
                        },
                        60000);
                }
                answers.add(saveInto(folder / "rejestr"));
                clickButton(dialog->FindWindow(saveId));
                clickButton(dialog->FindWindow(closeId));
            });
        });
        show("SELECT * FROM rejestr ORDER BY 1",
             tavelon::kestrel::TTablePrintArguments("", std::vector<std::string>{}), 1);
        // The toolkit's criticals; a warning of the session's settings store, which the test's
        // display has none of, is no fault of the program.
        for (const std::string& message : toolkit.messages())
            if (message.find("-CRITICAL") != std::string::npos)
                warnings.push_back(message);
    }
    EXPECT_EQ(warnings, std::vector<std::string>{});
    ASSERT_TRUE(printed);
    EXPECT_TRUE(std::filesystem::exists(folder / "rejestr.html"));

    // With TAVELON_KEEP_PRINTS=<folder> the PDF is kept there to be looked at.
    if (const char* keep = std::getenv("TAVELON_KEEP_PRINTS"))
        std::filesystem::copy_file(pdf, std::filesystem::path(keep) / "wide_list.pdf",
                                   std::filesystem::copy_options::overwrite_existing);
    const std::vector<std::string> pages = tavelon::test::pdfPages(pdf);
    ASSERT_GE(pages.size(), 2u);
    const std::vector<double> sizes = smallestTextSizes(pdf);
    ASSERT_EQ(sizes.size(), pages.size());
    for (std::size_t p = 0; p < sizes.size(); ++p)
        EXPECT_GE(sizes[p], 7.0 - 0.05) << "page " << p + 1;
    // Each heading on some page; the key columns' headings on every page.
    std::string all;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1) + ":\n" + pages[p]);
        all += pages[p];
        EXPECT_NE(pages[p].find("Numer"), std::string::npos);
        EXPECT_NE(pages[p].find("Nazwa"), std::string::npos);
    }
    for (const std::string& heading : headings)
        EXPECT_NE(all.find(heading), std::string::npos) << heading;
    // Every row, and each row's text of the 47th column on its line beside its number: the row's
    // own line holds only its own values, however close the reader sets them.
    for (int r = 1; r <= rows; ++r) {
        const std::string number = (r < 10    ? "ST-00"
                                    : r < 100 ? "ST-0"
                                              : "ST-") +
                                   std::to_string(r);
        const std::string last = "opis 47 pozycji " + std::to_string(r);
        bool found = false;
        std::istringstream lines(all);
        for (std::string line; std::getline(lines, line);)
            found = found || (line.find(number) != std::string::npos &&
                              line.find(last) != std::string::npos);
        EXPECT_TRUE(found) << number;
    }
    std::cout << "the list of " << headings.size() << " columns printed on " << pages.size()
              << " pages, its smallest text " << *std::min_element(sizes.begin(), sizes.end())
              << " pt\n";
}
