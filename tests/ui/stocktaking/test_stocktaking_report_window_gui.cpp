// The report window the stocktaking reports make, looked at before it runs: the web browser, the
// page header with the program's signature, the page the template made.

#include "tavelon/test/log_capture.h"
#include "tavelon/test/modal_hook.h"
#include "tavelon/test/temporary_folder.h"
#include "tests/ui/stocktaking/stocktaking_history_fixture.h"
#include "ui/core/file_helpers.h"
#include "ui/reports/html_browser_web.h"
#include "ui/reports/report_document_dialog.h"
#include "ui/stocktaking/stocktaking_reports_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using tavelon::test::ExpectedModals;
using namespace tavelon::ui;

namespace {

struct Seen {
    bool reportWindow = false;
    bool webBrowser = false;
    wxString header;
    std::string page;
};

class StocktakingReportWindow : public tavelon::test::StocktakingHistoryTest {
protected:
    // The window as it is about to run; it is cancelled before it shows.
    ExpectedModals::Step look(Seen& seen) {
        return [&seen](wxDialog* window) {
            auto* report = dynamic_cast<ReportDialog*>(window);
            seen.reportWindow = report != nullptr;
            if (report) {
                seen.webBrowser = dynamic_cast<HtmlBrowser_web*>(report->browser()) != nullptr;
                seen.header = report->pageHeader();
                seen.page = report->page().utf8_string();
            }
            return static_cast<int>(wxID_CANCEL);
        };
    }
};

TEST_F(StocktakingReportWindow, BothReportsShowTheirPageInTheWebBrowserUnderTheSignature) {
    // The suite's Database is the library's global one, as in the library.
    ASSERT_EQ(Database::get(), &database());
    for (const bool differences : {false, true}) {
        SCOPED_TRACE(differences ? "differences" : "stocktaking");
        Seen seen;
        {
            ExpectedModals answers;
            answers.add(look(seen));
            if (differences)
                showDifferencesReport(nullptr, "Spis 2024", "\"Budynek\" = 'B'", true,
                                      applicationDir());
            else
                showInventoryReport(nullptr, "Spis 2024", "", "Komisja 1", false, applicationDir());
        }
        EXPECT_TRUE(seen.reportWindow);
        EXPECT_TRUE(seen.webBrowser);
        EXPECT_EQ(seen.header, "page &p of &P, printed &d, Tavelon v1.9.30");
        EXPECT_NE(seen.page.find(differences ? "Niedobory: <b>1</b>, nadwyżki: <b>1</b>"
                                             : "Liczba spisanych pozycji: <b>2</b>"),
                  std::string::npos)
            << seen.page;
    }
}

TEST_F(StocktakingReportWindow, NoWindowWhenTheStocktakingCannotBeRead) {
    db().execute("ALTER TABLE \"Spisy\" RENAME TO \"Spisy_x\"");
    tavelon::test::LogCapture log;
    {
        // No step: a window that opens fails the test.
        ExpectedModals answers;
        showInventoryReport(nullptr, "Spis 2024", "", "", false, applicationDir());
    }
    EXPECT_TRUE(log.contains(wxLOG_Error, "Spis 2024"));
    db().execute("ALTER TABLE \"Spisy_x\" RENAME TO \"Spisy\"");
}

// The templates come from the program's folder the window is given: one that is not there or
// whose script fails shows no window, and why is logged.
TEST_F(StocktakingReportWindow, ATemplateThatCannotBeReadOrRunShowsNoWindow) {
    tavelon::test::TemporaryFolder folder("tavelon-stocktaking-templates");
    std::filesystem::create_directories(folder / "resources/Reports");
    std::ofstream(folder / "resources/ReportHeader.txt") << "<p>Nagłówek</p>";
    std::ofstream(folder / "resources/Reports/differences_report.html.zrv")
        << "{error('szablon zepsuty')}";
    const wxString programDir = wxString::FromUTF8(folder.path().string());
    tavelon::test::LogCapture log;
    {
        // No step: a window that opens fails the test.
        ExpectedModals answers;
        showDifferencesReport(nullptr, "Spis 2024", "", true, programDir);
        showInventoryReport(nullptr, "Spis 2024", "", "", false, programDir);
    }
    EXPECT_TRUE(log.anyContains("szablon zepsuty"));
    EXPECT_TRUE(log.anyContains("inventory_report.html.zrv"));
}

} // namespace
