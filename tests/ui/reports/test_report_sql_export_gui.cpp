// report_dialog_sql as the table editor's print calls it: the built library in a toolkit host
// runs the SQL list report on the server and shows its page, without the columns the print
// masks; a failing statement shows no window, only its error.

#include "Kestrel/KestrelSqlGui/dbeditorlogic.h"
#include "tests/support/library_host_fixture.h"
#include "tests/support/modal_hook.h"
#include "tests/support/test_paths.h"
#include "tests/support/window_controls.h"
#include "tests/ui/widgets/gui_support.h"
#include "ui/tavelon_ui.h"

#include <gtest/gtest.h>

#include <wx/webview.h>

#include <filesystem>
#include <string>
#include <vector>

using tavelon::test::clickButton;
using tavelon::test::controlsOf;
using tavelon::test::ExpectedModals;
using tavelon::test::whenRunning;
using tavelon::ui::testing::waitFor;

namespace {

enum { settingsId = 6003, closeId = 6004 };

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

    void show(const std::string& sql, const tavelon::kestrel::TTablePrintArguments& arguments) {
        bound<decltype(report_dialog_sql)>("report_dialog_sql")(
            sql.c_str(), "TAVELON", "Widok główny", arguments.constants(),
            arguments.arrayConstants(), "", "", 0);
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
