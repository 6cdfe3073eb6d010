// inventory_report_dialog and differences_report_dialog as the program calls them: the built
// library in a toolkit host runs the shipped templates on the suite's stocktaking history and
// shows the page in the report window (a template that cannot be read or run is tried where the
// window is given the program's folder).

#include "tavelon/test/library_host_fixture.h"
#include "tavelon/test/modal_hook.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/window_controls.h"
#include "tests/ui/stocktaking/stocktaking_history.h"
#include "tests/ui/widgets/gui_support.h"
#include "ui/tavelon_ui.h"

#include <gtest/gtest.h>

#include <wx/webview.h>

#include <filesystem>
#include <string>

using tavelon::test::clickButton;
using tavelon::test::controlsOf;
using tavelon::test::ExpectedModals;
using tavelon::test::whenRunning;
using tavelon::ui::testing::waitFor;

namespace {

// The id by which readAndClose finds the Close button; it has to equal the id the report window
// gives that button, or FindWindow returns null.
enum { closeId = 6004 };

// A test queues a step in ExpectedModals, calls an exported dialog function, and the step copies
// the page's text into a string the test owns while the window is up. The checks then work on that
// string, after the window is closed.
class StocktakingReportsInHost : public tavelon::test::LibraryHostTest {
protected:
    static void SetUpTestSuite() {
        LibraryHostTest::SetUpTestSuite();
        keepTables({"Historia", "Spisy"});
    }
    void SetUp() override {
        LibraryHostTest::SetUp();
        tavelon::test::fillStocktakingHistory(db());
        // The type comes from the declaration in the header, while the string picks the function,
        // so the two have to change together: the compiler cannot notice a wrong string. When this
        // assertion fails, GoogleTest skips the test body.
        ASSERT_EQ(bound<decltype(init_wx)>("init_wx")(), 1);
    }
    void TearDown() override {
        bound<decltype(close_wx)>("close_wx")();
        LibraryHostTest::TearDown();
    }

    std::filesystem::path libraryPath() const override {
        return tavelon::test::builtFile("libtavelon_ui.so");
    }

    void inventory(const char* name, const char* filter, const char* commission) {
        bound<decltype(inventory_report_dialog)>("inventory_report_dialog")(name, filter,
                                                                            commission, 0);
    }
    void differences(const char* name, const char* filter) {
        bound<decltype(differences_report_dialog)>("differences_report_dialog")(name, filter, 1);
    }

    // The window's text, then the window closed by its Close button.
    ExpectedModals::Step readAndClose(std::string& text) {
        // The step keeps a reference to the caller's string, so that string has to outlive the
        // ExpectedModals object holding the step.
        return [&text](wxDialog* window) {
            return whenRunning(window, [&text](wxDialog* dialog) {
                // The text is read before the click, because closing the window ends the page it
                // comes from.
                text = shownText(dialog);
                clickButton(dialog->FindWindow(closeId));
            });
        };
    }

    static std::string shownText(wxDialog* dialog) {
        const auto views = controlsOf<wxWebView>(dialog);
        // The placeholder ends up in the failure messages, which print the text, so a window
        // without exactly one web view explains itself there.
        if (views.size() != 1)
            return "(" + std::to_string(views.size()) + " web views)";
        wxWebView* view = views[0];
        wxString text;
        // The result of waitFor is not checked: if the page never gets ready, text keeps what the
        // last script run left and the test's own expectations fail on it.
        waitFor(
            [&] {
                // The order matters: no script runs while the view is loading, and the label
                // "Spis:" tells the report from a blank page. Both templates therefore have to
                // keep that label in their visible text.
                return !view->IsBusy() &&
                       view->RunScript("document.body ? document.body.innerText : ''", &text) &&
                       text.Contains("Spis:");
            },
            30000);
        return text.utf8_string();
    }

    bool logged(const wxString& piece) const {
        for (const wxString& record : log_.records)
            if (record.Contains(piece))
                return true;
        return false;
    }
    std::string allLogged() const {
        std::string all;
        for (const wxString& record : log_.records)
            all += record.utf8_string() + "\n";
        return all;
    }

    tavelon::test::HostFrame host_;
    tavelon::test::QuietHostLog log_;
};

// A plain, case-sensitive byte search, so both sides have to be UTF-8.
bool contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

} // namespace

TEST_F(StocktakingReportsInHost, TheStocktakingReportShowsTheItemsFound) {
    std::string text;
    {
        ExpectedModals answers;
        answers.add(readAndClose(text));
        inventory("Spis 2024", "\"Budynek\" = 'A'", "");
    }
    EXPECT_TRUE(contains(text, "Raport ze spisu z natury")) << text;
    EXPECT_TRUE(contains(text, "Rozpoczęty: 05.03.2024 08:00:00")) << text;
    EXPECT_TRUE(contains(text, "Krzesło")) << text;
    EXPECT_TRUE(contains(text, "Szafa")) << text;
    EXPECT_FALSE(contains(text, "Stół")) << text;
    // The number follows the label directly because innerText gives the rendered text without
    // tags; in the page's source it stands inside a b element.
    EXPECT_TRUE(contains(text, "Liczba spisanych pozycji: 2")) << text;
    EXPECT_TRUE(contains(text, "Ewidencja środków trwałych")) << text;

    // Without this, the checks below could pass on the first page's text if the second step never
    // ran.
    text.clear();
    {
        ExpectedModals answers;
        answers.add(readAndClose(text));
        inventory("Spis 2024", "", "Komisja 2");
    }
    // The thousands are set off by a no-break space, so 1234.50 reads "1 234,50" and a piece typed
    // with an ordinary space would not match.
    EXPECT_TRUE(contains(text, "1\u00a0234,50")) << text;
    EXPECT_TRUE(contains(text, "Liczba spisanych pozycji: 1")) << text;
}

TEST_F(StocktakingReportsInHost, TheDifferencesReportShowsShortagesAndSurpluses) {
    std::string text;
    {
        ExpectedModals answers;
        answers.add(readAndClose(text));
        // Building B brings up both items, although the test above finds Szafa in building A: here
        // Szafa is the shortage and Stół the surplus.
        differences("Spis 2024", "\"Budynek\" = 'B'");
    }
    EXPECT_TRUE(contains(text, "Raport różnic spisu z natury")) << text;
    EXPECT_TRUE(contains(text, "Stół")) << text;
    EXPECT_TRUE(contains(text, "Szafa")) << text;
    EXPECT_TRUE(contains(text, "Niedobory: 1, nadwyżki: 1")) << text;
}
