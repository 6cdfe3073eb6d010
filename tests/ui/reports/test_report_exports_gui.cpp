// report_dialog_html and report_dialog_html_file as the program calls them: the built library in
// a toolkit host shows the program's page unchanged in the report window, prints it under the page
// header with the program's signature, and opens the font settings alone for a balance report's
// page; a report of many thousand rows shown by pages in bounded memory, saved and printed whole.
#include "bench/peak_rss.h"
#include "main/accounting/balance_reports.h"
#include "platform/paths.h"
#include "platform/prompter.h"
#include "platform/wx/dialog_base.h"
#include "platform/wx/modal_focus.h"
#include "tavelon/test/file_chooser.h"
#include "tavelon/test/library_host_fixture.h"
#include "tavelon/test/modal_hook.h"
#include "tavelon/test/python_script.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_escape.h"
#include "tavelon/test/window_keys.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "tests/main/accounting/balance_settings.h"
#include "tests/ui/reports/browser_support.h"
#include "tests/ui/widgets/gui_support.h"
#include "ui/tavelon_ui.h"

#include "Kestrel/KestrelBase/isqlunifier.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <poppler.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/fontdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using tavelon::test::clickButton;
using tavelon::test::controlsOf;
using tavelon::test::ExpectedModals;
using tavelon::test::PrintToFile;
using tavelon::test::TemporaryFolder;
using tavelon::test::whenRunning;
using tavelon::ui::testing::waitFor;

namespace {

namespace fs = std::filesystem;

// The report window's buttons.
enum { printId = 6001, settingsId = 6003, closeId = 6004 };

class ReportHtmlInHost : public tavelon::test::LibraryHostTest {
protected:
    static void SetUpTestSuite() {
        // The library's PDF reader registers its types with GLib once per process, and they
        // outlive an unloaded library: the reader stays loaded here, so that every test may
        // load the library afresh and print.
        ASSERT_NE(poppler_get_version(), nullptr);
        LibraryHostTest::SetUpTestSuite();
    }

    fs::path libraryPath() const override { return tavelon::test::builtFile("libtavelon_ui.so"); }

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

// A form of the program opens the report window over itself and gets it back: closed by its key,
// the report leaves the keys with the form, whose Escape then closes it (the toolkit had left the
// form with no focused control, and every key went nowhere until the mouse came).
TEST_F(ReportHtmlInHost, AFormThatOpenedTheReportTakesTheKeysAgain) {
    const tavelon::platform::ModalFocusReturn focusReturn;
    tavelon::platform::DialogBase form(host_.get(), wxID_ANY, wxString::FromUTF8("Księgowość"));
    auto* generate = new wxButton(&form, wxID_ANY, wxString::FromUTF8("&Generuj Raport"));
    auto* kind = new wxChoice(&form, wxID_ANY);
    kind->Append(wxString::FromUTF8("podatkowa"));
    kind->SetSelection(0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(kind, 0, wxALL, 20);
    sizer->Add(generate, 0, wxALL, 20);
    form.SetSizer(sizer);
    std::string reportClosed = "never shown";
    generate->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        // Only the report's: the form's own loop runs already.
        ExpectedModals answers;
        answers.add([&](wxDialog* window) {
            return whenRunning(window, [&](wxDialog* report) {
                EXPECT_FALSE(shownText(report).empty());
                reportClosed = tavelon::test::typeKey(*report, 'm', 10000, wxMOD_ALT);
                if (!reportClosed.empty() || !waitFor([&] { return !report->IsModal(); }, 10000))
                    clickButton(report->FindWindow(closeId));
            });
        });
        show("<html><body><p>Raport</p></body></html>", 0);
    });
    std::string escape = "never ran";
    start();
    const int result = tavelon::test::runModal(form, [&] {
        ASSERT_TRUE(tavelon::test::waitUntilPlaced(form));
        kind->SetFocus();
        ASSERT_EQ(tavelon::test::typeKey(form, 'g', 10000, wxMOD_ALT), "");
        ASSERT_TRUE(
            waitFor([&] { return reportClosed != "never shown" && form.IsEnabled(); }, 60000));
        escape = tavelon::test::escapeFault(form);
    });
    stop();
    EXPECT_EQ(reportClosed, "");
    EXPECT_EQ(escape, "");
    EXPECT_EQ(result, wxID_CANCEL);
}

TEST_F(ReportHtmlInHost, ShowsThePageUnderTheSignedHeader) {
    TemporaryFolder folder("tavelon-report-export");
    const fs::path pdf = folder / "raport.pdf";
    const std::string page = "<html><head><meta charset=\"utf-8\"></head><body>"
                             "<p>Zestawienie € Ж zażółć</p></body></html>";
    std::string title, text;
    std::vector<int> ids;
    bool settingsShown = true;
    bool printed = false;
    ExpectedModals answers;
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

// The page the program wrote to a file, as the report window shows it; the file is the
// program's and stays where it was until the program removes it.
TEST_F(ReportHtmlInHost, ShowsThePageOfAFile) {
    TemporaryFolder folder("tavelon-report-file");
    const fs::path file = folder / "raport.html";
    std::ofstream(file, std::ios::binary)
        << "<html><head><meta charset=\"utf-8\"></head><body><p>Z pliku € zażółć</p></body></html>";
    std::string text;
    ExpectedModals answers;
    answers.add([&](wxDialog* window) {
        return whenRunning(window, [&](wxDialog* dialog) {
            text = shownText(dialog);
            clickButton(dialog->FindWindow(closeId));
        });
    });
    start();
    bound<decltype(report_dialog_html_file)>("report_dialog_html_file")(file.c_str(), 0);
    stop();

    EXPECT_EQ(text, "Z pliku € zażółć");
    EXPECT_TRUE(fs::exists(file));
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
    ExpectedModals answers;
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

namespace {

// Prints the report window's report through its Print button into the file, the toolkit's print
// dialog answered; true once the PDF is whole.
bool printThroughButton(wxDialog* dialog, ExpectedModals& answers, const fs::path& pdf,
                        std::chrono::seconds bound) {
    bool printed = false;
    PrintToFile answer(pdf);
    answers.add([](wxDialog*) { return int(wxID_NONE); });
    clickButton(dialog->FindWindow(printId));
    // Print waits for the page from the window's own event loop, which a yield cannot stand
    // for: a loop of its own turns until the PDF is whole.
    wxGUIEventLoop loop;
    const tavelon::test::WhenReady whole([&] { return tavelon::test::pdfComplete(pdf); },
                                         [&] {
                                             printed = true;
                                             loop.Exit();
                                         },
                                         bound, [&] { loop.Exit(); });
    loop.Run();
    return printed;
}

// The demonstration data as scripts/run loads it, before its dates are moved.
class DemonstrationBalanceReport : public ReportHtmlInHost {
protected:
    // Shows the page in the library's report window and prints it through its Print button
    // into the file; between start() and stop().
    bool print(const std::string& page, const fs::path& pdf) {
        bool printed = false;
        ExpectedModals answers;
        answers.add([&](wxDialog* window) {
            return whenRunning(window, [&](wxDialog* dialog) {
                printed = printThroughButton(dialog, answers, pdf, std::chrono::seconds(120));
                clickButton(dialog->FindWindow(closeId));
            });
        });
        show(page, 1);
        return printed;
    }

    static void SetUpTestSuite() {
        ReportHtmlInHost::SetUpTestSuite();
        loadSampleData();
    }
};

std::string& builtPage() {
    static std::string page;
    return page;
}

// The page the program builds over 2024, the demonstration's year, with the report kind given.
std::string balancePage(const std::string& database,
                        const std::function<void(tavelon::accounting::BalanceReports&)>& kind) {
    auto program = tavelon::test::connectProgram(database);
    tavelon::test::BalanceSettings settings;
    tavelon::assets::DialogLibraryFunctions library;
    library.create_progress_dialog = [](const char*, const char*, int) {};
    library.set_progress_dialog_size = [](int, int) {};
    library.update_progress_dialog = [](int, const char*) { return 1; };
    library.delete_progress_dialog = [] {};
    library.report_dialog_html = [](const char* page, int) { builtPage() = page; };
    tavelon::platform::RecordingPrompter notes;
    tavelon::platform::ScopedPrompter installed(notes);
    tavelon::accounting::BalanceReports reports(settings, library, *program->sqlUnifier(),
                                                [](const std::string& name) { return name; });
    reports.setFrom(tavelon::kestrel::TDateTime::fromDate(2024, 1, 1));
    reports.setTo(tavelon::kestrel::TDateTime::fromDate(2024, 12, 31));
    builtPage().clear();
    kind(reports);
    return builtPage();
}

// The sample stores the category under the Polish name its constant "tavelon" translates to.
const char* const categoryCondition = "\"Kategoria\"='Środki trwałe'";

// The accounting form's first report of the category "tavelon": by groups, with the GUS symbol
// and the depreciation columns.
std::string groupsReportPage(const std::string& database) {
    return balancePage(database, [](tavelon::accounting::BalanceReports& reports) {
        reports.groupsReport("Środki trwałe według grup", false, categoryCondition, 0x403A);
    });
}

// The rows of the page's tables outside their heads, each as its cells' texts.
std::vector<std::vector<std::string>> bodyRows(std::string page) {
    for (auto head = page.find("<thead"); head != std::string::npos; head = page.find("<thead"))
        page.erase(head, page.find("</thead>", head) + 8 - head);
    std::vector<std::vector<std::string>> rows;
    for (auto tr = page.find("<tr>"); tr != std::string::npos; tr = page.find("<tr>", tr + 4)) {
        const std::string row = page.substr(tr, page.find("</tr>", tr) - tr);
        std::vector<std::string> cells;
        for (auto td = row.find("<td"); td != std::string::npos; td = row.find("<td", td + 3)) {
            std::string text;
            bool inTag = false;
            for (char ch : row.substr(td, row.find("</td>", td) - td)) {
                if (ch == '<')
                    inTag = true;
                else if (ch == '>')
                    inTag = false;
                else if (!inTag)
                    text += ch;
            }
            cells.push_back(text);
        }
        rows.push_back(cells);
    }
    return rows;
}

// The size of the PDF's page (1-based) in millimetres.
void pageSizeMm(const fs::path& pdf, int page, double& width, double& height) {
    width = height = 0;
    gchar* uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
    PopplerDocument* document = poppler_document_new_from_file(uri, nullptr, nullptr);
    g_free(uri);
    if (!document)
        return;
    if (PopplerPage* printed = poppler_document_get_page(document, page - 1)) {
        poppler_page_get_size(printed, &width, &height);
        width *= 25.4 / 72;
        height *= 25.4 / 72;
        g_object_unref(printed);
    }
    g_object_unref(document);
}

// The height of the word's first box on the PDF's first page, in points; 0 when it is not there.
double wordHeight(const fs::path& pdf, const std::string& word) {
    const std::string boxes =
        tavelon::test::popplerOutput("pdftotext", {"-bbox", "-f", "1", "-l", "1"}, pdf);
    const std::regex box("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" "
                         "yMax=\"([0-9.]+)\">" +
                         word + "</word>");
    std::smatch match;
    if (!std::regex_search(boxes, match, box))
        return 0;
    return std::stod(match[2].str()) - std::stod(match[1].str());
}

std::string withSpaces(std::string text) {
    for (auto at = text.find("\u00a0"); at != std::string::npos; at = text.find("\u00a0"))
        text.replace(at, 2, " ");
    return text;
}

std::vector<std::string> linesOf(const std::string& page) {
    std::vector<std::string> lines;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);)
        lines.push_back(withSpaces(line));
    return lines;
}

} // namespace

TEST_F(DemonstrationBalanceReport, PrintsEveryAmountOnPagesThatAllCarryTheirHeader) {
    const std::string page = groupsReportPage(databaseName());
    ASSERT_FALSE(page.empty());

    // The report's own figures: its item rows (position, ID, kind, GUS, amounts, rate, net
    // value, count) and its groups.
    struct Item {
        std::string position, net, count;
    };
    std::vector<Item> items;
    for (const auto& row : bodyRows(page))
        if (row.size() == 16 && !row[1].empty())
            items.push_back({row[0], withSpaces(row[14]), row[15]});
    ASSERT_GE(items.size(), 10u);
    std::vector<std::string> groups;
    static const std::regex caption("<td colspan=\"11\">Grupa ([0-9])<p>");
    for (std::sregex_iterator i(page.begin(), page.end(), caption), end; i != end; ++i)
        groups.push_back((*i)[1].str());

    TemporaryFolder folder("tavelon-balance-print");
    const fs::path pdf = folder / "bilans.pdf";
    start();
    const bool printed = print(page, pdf);
    stop();
    ASSERT_TRUE(printed);

    const std::vector<std::string> pages = tavelon::test::pdfPages(pdf);
    ASSERT_GE(pages.size(), 1u);
    const char* const headers[] = {"Lp",          "ID",           "Rodzaj",  "GUS",       "BO",
                                   "Zwiększenie", "Zmniejszenie", "Wartość", "umorzenie", "okresie",
                                   "narastająco", "Stawka",       "netto",   "Ilość"};
    static const std::regex amount("[0-9],[0-9][0-9]");
    static const std::regex printedCaption("Grupa ([0-9])");
    std::vector<std::string> printedGroups;
    std::vector<bool> found(items.size(), false);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1) + ":\n" + pages[p]);
        for (const char* header : headers)
            EXPECT_NE(pages[p].find(header), std::string::npos) << header;
        // Beside its header rows every page holds figures.
        EXPECT_TRUE(std::regex_search(pages[p], amount));
        for (std::sregex_iterator i(pages[p].begin(), pages[p].end(), printedCaption), end;
             i != end; ++i)
            printedGroups.push_back((*i)[1].str());
        // An item's line: its position first, its net value and count last.
        for (const std::string& line : linesOf(pages[p]))
            for (std::size_t i = 0; i < items.size(); ++i) {
                const std::regex row("^\\s*" + items[i].position + "\\s.*\\s" +
                                     std::regex_replace(items[i].net, std::regex("\\s"), "\\s") +
                                     "\\s+" + items[i].count + "\\s*$");
                if (std::regex_search(line, row))
                    found[i] = true;
            }
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_TRUE(found[i]) << "item " << items[i].position << ": net value " << items[i].net
                              << ", count " << items[i].count;
    EXPECT_EQ(printedGroups, groups);
    EXPECT_TRUE(std::is_sorted(groups.begin(), groups.end()));

    // What the closing note shows: each page's size and what it holds; with
    // TAVELON_KEEP_PRINTS=<folder> the PDF and this text are kept there.
    std::ostringstream description;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        double width = 0, height = 0;
        pageSizeMm(pdf, int(p + 1), width, height);
        description << "---- page " << p + 1 << ": " << width << " x " << height << " mm ----\n"
                    << pages[p];
    }
    std::cout << description.str();
    if (const char* keep = std::getenv("TAVELON_KEEP_PRINTS")) {
        fs::copy_file(pdf, fs::path(keep) / "balance_report_by_groups.pdf",
                      fs::copy_options::overwrite_existing);
        std::ofstream(fs::path(keep) / "balance_report_by_groups.txt") << description.str();
    }
}

TEST_F(DemonstrationBalanceReport, EveryKindPrintsItsLastColumnOnEveryPage) {
    using tavelon::accounting::BalanceReports;
    const struct {
        const char* name;
        std::function<void(BalanceReports&)> kind;
    } cases[] = {
        {"by groups",
         [](BalanceReports& r) {
             r.groupsReport("Środki trwałe według grup", false, categoryCondition, 0x403A);
         }},
        {"by departments",
         [](BalanceReports& r) {
             r.departmentsReport("Środki trwałe według wydziałów/biur", categoryCondition, 0x403A);
         }},
        {"departments with groups",
         [](BalanceReports& r) {
             r.departmentsWithGroupsReport("Środki trwałe według wydziałów/biur",
                                           categoryCondition);
         }},
        {"department-group summary",
         [](BalanceReports& r) {
             r.departmentGroupsReport("Środki trwałe wydziały/biura według grup", false,
                                      categoryCondition, 0x411A);
         }},
        {"F-03", [](BalanceReports& r) { r.f03Report(); }},
        {"yearly table", [](BalanceReports& r) { r.yearlyTable(); }},
        {"cost accounts", [](BalanceReports& r) { r.costAccountsReport(); }},
    };
    std::vector<std::string> pages;
    for (const auto& c : cases)
        pages.push_back(balancePage(databaseName(), c.kind));
    TemporaryFolder folder("tavelon-balance-print");
    std::ostringstream summary;
    start();
    // The size the table's heading has at full size against the header line, which is never
    // drawn smaller: a page drawn smaller has it smaller by its scale.
    const fs::path calibration = folder / "calibration.pdf";
    ASSERT_TRUE(print("<table class=\"global_font\" style=\"font-family: serif; font-size: "
                      "10pt\"><tr><td align=\"center\"><b>Ilość</b></td></tr></table>",
                      calibration));
    const double fullSize = wordHeight(calibration, "Ilość") / wordHeight(calibration, "page");
    ASSERT_GT(fullSize, 0);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        ASSERT_FALSE(pages[k].empty());
        const fs::path pdf = folder / ("kind" + std::to_string(k) + ".pdf");
        ASSERT_TRUE(print(pages[k], pdf));
        const std::vector<std::string> printed = tavelon::test::pdfPages(pdf);
        ASSERT_GE(printed.size(), 1u);
        static const std::regex amount("[0-9],[0-9][0-9]");
        for (std::size_t p = 0; p < printed.size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1) + ":\n" + printed[p]);
            // Every kind's last column, with its heading, on every page beside figures.
            EXPECT_NE(printed[p].find("Ilość"), std::string::npos);
            EXPECT_TRUE(std::regex_search(printed[p], amount));
        }
        double width = 0, height = 0;
        pageSizeMm(pdf, 1, width, height);
        const double scale = wordHeight(pdf, "Ilość") / wordHeight(pdf, "page") / fullSize;
        EXPECT_GT(scale, 0.3);
        EXPECT_LT(scale, 1.02);
        summary << cases[k].name << ": " << printed.size() << " page(s), "
                << (width > height ? "landscape" : "portrait") << ", drawn at about "
                << std::lround(scale * 100) << " %\n";
    }
    stop();
    std::cout << summary.str();
    if (const char* keep = std::getenv("TAVELON_KEEP_PRINTS"))
        std::ofstream(fs::path(keep) / "balance_report_kinds.txt") << summary.str();
}

namespace {

// The report window's way through its pages.
enum { saveId = 6002, nextId = 6007, lastId = 6008, pageFieldId = 6009 };

// A report file as the balance reports write theirs: one table under its header row, a row per
// asset, "Środek trwały nr n" in each.
void writeRows(const fs::path& file, int rowCount, const std::string& filler) {
    std::ofstream out(file, std::ios::binary);
    out << "<html><head><meta charset=\"utf-8\"><style>td { font-size: 8pt }</style></head>"
           "<body><h3>Zestawienie środków</h3><table class=\"global_font\" style=\"font-family: "
           "serif; font-size: 8pt\"><thead style=\"display: table-header-group\"><tr><th>Lp."
           "</th><th>Nazwa</th><th>Wartość</th></tr></thead><tbody>\n";
    for (int n = 1; n <= rowCount; ++n)
        out << "<tr><td>" << n << "</td><td>Środek trwały nr " << n << " " << filler
            << "</td><td>1\u00a0234,56</td></tr>\n";
    out << "</tbody></table></body></html>\n";
}

// The numbers n of "Środek trwały nr n" in the text, each as often as it occurs.
std::multiset<int> rowNumbers(const std::string& text) {
    static const std::regex row("Środek trwały nr ([0-9]+)");
    std::multiset<int> numbers;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row);
         it != std::sregex_iterator(); ++it)
        numbers.insert(std::stoi((*it)[1]));
    return numbers;
}

std::multiset<int> everyRow(int rowCount) {
    std::multiset<int> numbers;
    for (int n = 1; n <= rowCount; ++n)
        numbers.insert(n);
    return numbers;
}

// Whether the window's page count is final: "z 12", not "z 12…" while the rest is read.
bool pagesCounted(wxDialog* dialog, std::size_t& count) {
    for (wxStaticText* label : controlsOf<wxStaticText>(dialog)) {
        static const std::regex final("^\\S+ ([0-9]+)$");
        std::smatch match;
        const std::string text = label->GetLabel().utf8_string();
        if (std::regex_match(text, match, final)) {
            count = std::stoul(match[1]);
            return true;
        }
    }
    return false;
}

// Types the key with Alt once the window is active, as a user reaches a button by its letter.
bool typeWithAlt(wxDialog* dialog, int letter) {
    if (!waitFor([&] { return dialog->IsActive(); }, 10000))
        return false;
    wxUIActionSimulator().Char(letter, wxMOD_ALT);
    return true;
}

// The text the web view shows once it holds the words.
bool showsText(wxDialog* dialog, const std::string& words, long milliseconds = 60000) {
    const auto views = controlsOf<wxWebView>(dialog);
    if (views.size() != 1)
        return false;
    return waitFor(
        [&] {
            wxString text;
            return !views[0]->IsBusy() &&
                   views[0]->RunScript("document.body ? document.body.textContent : ''", &text) &&
                   text.utf8_string().find(words) != std::string::npos;
        },
        milliseconds);
}

} // namespace

// A report far larger than a page, from the file the program hands over: its first page shown
// at once, the program's memory growing by far less than the report's text would take, the last
// page reached by the keys, with every page reopening the table under its header row.
TEST_F(ReportHtmlInHost, AReportOfManyThousandRowsIsShownByPagesInBoundedMemory) {
    TemporaryFolder folder("tavelon-report-pages");
    const fs::path file = folder / "raport.html";
    constexpr int rowCount = 150000;
    // About 45 MB, as a balance report of a hundred thousand assets.
    writeRows(file, rowCount, std::string(230, 'x'));
    ASSERT_GT(fs::file_size(file), 40u << 20);

    std::string firstPage, thirdPage, lastPage;
    std::size_t pages = 0;
    wxString pageField;
    ExpectedModals answers;
    answers.add([&](wxDialog* window) {
        return whenRunning(window, [&](wxDialog* dialog) {
            EXPECT_TRUE(showsText(dialog, "Środek trwały nr 1 "));
            firstPage = shownText(dialog);
            EXPECT_TRUE(waitFor([&] { return pagesCounted(dialog, pages); }, 120000));
            // A page number typed into its field, then the last page by its key letter, the
            // field still holding the keyboard and showing the page.
            auto* field = static_cast<wxTextCtrl*>(dialog->FindWindow(pageFieldId));
            // The field reached by its label's letter ("Pa&ge").
            EXPECT_TRUE(typeWithAlt(dialog, 'g'));
            ASSERT_TRUE(waitFor([&] { return field->HasFocus(); }, 10000));
            field->SelectAll();
            wxUIActionSimulator().Text("3");
            wxUIActionSimulator().Char(WXK_RETURN);
            EXPECT_TRUE(showsText(dialog, "Środek trwały nr 801 "));
            thirdPage = shownText(dialog);
            EXPECT_TRUE(typeWithAlt(dialog, 't'));
            EXPECT_TRUE(showsText(dialog, "Środek trwały nr " + std::to_string(rowCount) + " "));
            lastPage = shownText(dialog);
            pageField = static_cast<wxTextCtrl*>(dialog->FindWindow(pageFieldId))->GetValue();
            clickButton(dialog->FindWindow(closeId));
        });
    });
    start();
    const long long before = tavelon::bench::statusBytes("VmRSS");
    // The peak from here on.
    ASSERT_TRUE(tavelon::bench::resetPeakRss());
    ASSERT_LT(tavelon::bench::statusBytes("VmHWM"), before + (8 << 20));
    bound<decltype(report_dialog_html_file)>("report_dialog_html_file")(file.c_str(), 0);
    const long long growth = tavelon::bench::statusBytes("VmHWM") - before;
    stop();

    // A page holds a few hundred rows; each shows the table's header.
    const std::multiset<int> first = rowNumbers(firstPage);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(*first.begin(), 1);
    EXPECT_LT(first.size(), 1000u);
    EXPECT_NE(firstPage.find("Wartość"), std::string::npos);
    const std::multiset<int> third = rowNumbers(thirdPage);
    ASSERT_FALSE(third.empty());
    EXPECT_EQ(*third.begin(), 801);
    EXPECT_LT(*third.rbegin(), 1600);
    const std::multiset<int> last = rowNumbers(lastPage);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(*last.rbegin(), rowCount);
    EXPECT_LT(last.size(), 1000u);
    EXPECT_NE(lastPage.find("Wartość"), std::string::npos);
    EXPECT_GT(pages, 150u);
    EXPECT_EQ(pageField, std::to_string(pages));
    // The report's text alone would be four times the file as wide text.
    EXPECT_LT(growth, 200ll << 20) << "the peak grew by " << (growth >> 20) << " MB";
    std::cout << "rows " << rowCount << ", file " << (fs::file_size(file) >> 20) << " MB, " << pages
              << " pages, peak growth " << (growth >> 20) << " MB\n";
}

// A report of some thousand rows saved and printed whole, page by page: the saved file, read
// by python's own HTML reader, and the printout hold every row once, under the page header
// counting every printed page.
TEST_F(ReportHtmlInHost, AReportOfManyPagesIsSavedAndPrintedWhole) {
    TemporaryFolder folder("tavelon-report-pages");
    const fs::path file = folder / "raport.html";
    const fs::path saved = folder / "zapisany.html";
    const fs::path pdf = folder / "wydruk.pdf";
    constexpr int rowCount = 2000;
    writeRows(file, rowCount, "");

    std::size_t pages = 0;
    bool printed = false;
    ExpectedModals answers;
    answers.add([&](wxDialog* window) {
        return whenRunning(window, [&](wxDialog* dialog) {
            EXPECT_TRUE(showsText(dialog, "Środek trwały nr 1 "));
            EXPECT_TRUE(waitFor([&] { return pagesCounted(dialog, pages); }, 60000));
            // Moved on first: the whole report is saved and printed, not the page shown.
            clickButton(dialog->FindWindow(nextId));
            answers.add([&](wxDialog* chooser) {
                return whenRunning(chooser, [&](wxDialog* shown) {
                    tavelon::test::saveWithChooser(*shown, saved);
                });
            });
            clickButton(dialog->FindWindow(saveId));
            printed = printThroughButton(dialog, answers, pdf, std::chrono::seconds(300));
            clickButton(dialog->FindWindow(closeId));
        });
    });
    start();
    bound<decltype(report_dialog_html_file)>("report_dialog_html_file")(file.c_str(), 1);
    stop();
    EXPECT_GT(pages, 3u);

    // Every row once in the saved document, which is one document as the file was.
    const std::string read = tavelon::test::runPython(
        "import sys, html.parser\n"
        "class Rows(html.parser.HTMLParser):\n"
        "    def __init__(self):\n"
        "        super().__init__(); self.rows = []; self.cell = None; self.tags = {}\n"
        "    def handle_starttag(self, tag, attrs):\n"
        "        self.tags[tag] = self.tags.get(tag, 0) + 1\n"
        "        if tag == 'td': self.cell = ''\n"
        "    def handle_data(self, data):\n"
        "        if self.cell is not None: self.cell += data\n"
        "    def handle_endtag(self, tag):\n"
        "        if tag == 'td':\n"
        "            if self.cell.startswith('Środek'): self.rows.append(self.cell.strip())\n"
        "            self.cell = None\n"
        "p = Rows(); p.feed(open(sys.argv[1], encoding='utf-8').read())\n"
        "print(len(p.rows), len(set(p.rows)), p.tags.get('html'), p.tags.get('table'),\n"
        "      p.tags.get('thead'), p.rows[0], p.rows[-1])\n",
        saved.string());
    EXPECT_EQ(read, "2000 2000 1 1 1 Środek trwały nr 1 Środek trwały nr 2000\n");

    ASSERT_TRUE(printed);
    const std::vector<std::string> paper = tavelon::test::pdfPages(pdf);
    std::string text;
    for (const std::string& page : paper)
        text += page;
    EXPECT_EQ(rowNumbers(text), everyRow(rowCount));
    ASSERT_GT(paper.size(), pages);
    const std::string total = " of " + std::to_string(paper.size());
    EXPECT_NE(paper.front().find("page 1" + total), std::string::npos) << paper.front();
    EXPECT_NE(paper.back().find("page " + std::to_string(paper.size()) + total), std::string::npos)
        << paper.back();
    for (const std::string& page : paper)
        EXPECT_NE(page.find("Wartość"), std::string::npos) << page;
}

// A report of many pages printed whole: the files its pages wait in for the printer take about
// the room of the printout itself, not the web engine's own files of each page, ten times as
// large, which a report of thousands of pages would pile up in the runtime folder (a part of
// memory on most desktops). Nothing stays there after the print.
TEST_F(ReportHtmlInHost, AReportPrintedWholeWaitsInLittleRoom) {
    TemporaryFolder folder("tavelon-report-room");
    const fs::path file = folder / "raport.html";
    const fs::path pdf = folder / "wydruk.pdf";
    constexpr int rowCount = 6000;
    writeRows(file, rowCount, "");
    const fs::path runtime = tavelon::platform::runtimeFolder();
    const auto used = [&] {
        std::uintmax_t sum = 0;
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(runtime, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored))
            if (it->is_regular_file(ignored) && it->path().extension() == ".pdf")
                sum += it->file_size(ignored);
        return sum;
    };
    std::uintmax_t peak = 0;
    wxTimer sampler;
    sampler.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { peak = std::max(peak, used()); });

    std::size_t pages = 0;
    bool printed = false;
    ExpectedModals answers;
    answers.add([&](wxDialog* window) {
        return whenRunning(window, [&](wxDialog* dialog) {
            EXPECT_TRUE(waitFor([&] { return pagesCounted(dialog, pages); }, 60000));
            sampler.Start(20);
            printed = printThroughButton(dialog, answers, pdf, std::chrono::seconds(600));
            sampler.Stop();
            clickButton(dialog->FindWindow(closeId));
        });
    });
    start();
    bound<decltype(report_dialog_html_file)>("report_dialog_html_file")(file.c_str(), 1);
    stop();
    ASSERT_TRUE(printed);
    EXPECT_GT(pages, 10u);
    std::string text;
    for (const std::string& page : tavelon::test::pdfPages(pdf))
        text += page;
    EXPECT_EQ(rowNumbers(text), everyRow(rowCount));
    // The engine's file of the page being written, beside the others' kept ones.
    EXPECT_LT(peak, 2 * fs::file_size(pdf) + (1u << 20))
        << "the pages waited in " << (peak >> 10) << " KB for a printout of "
        << (fs::file_size(pdf) >> 10) << " KB";
    EXPECT_EQ(used(), 0u);
}
