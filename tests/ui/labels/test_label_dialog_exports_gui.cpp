// label_dialog as the program calls it: the built library in a toolkit host prints the current
// item's label with the shipped template on the sheet printer, and the sheet's barcode reads
// back as the item prefix followed by the item's ID.
#include "tavelon/test/library_host_fixture.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/window_controls.h"
#include "tests/ui/labels/code128_page_reader.h"
#include "ui/tavelon_ui.h"

#include <gtest/gtest.h>

#include <wx/webview.h>

#include <string>
#include <vector>

using tavelon::test::clickButton;
using tavelon::test::controlsOf;
using tavelon::test::waitFor;

namespace {

// The report window's Close button.
constexpr int reportCloseId = 6004;

class LabelDialogInHost : public tavelon::test::LibraryHostTest {
protected:
    static void SetUpTestSuite() {
        LibraryHostTest::SetUpTestSuite();
        keepTables({"Tavelon"});
    }
    std::filesystem::path libraryPath() const override {
        return tavelon::test::builtFile("libtavelon_ui.so");
    }

    void SetUp() override {
        LibraryHostTest::SetUp();
        db().execute("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Ozn Inwent\", \"Nazwa\", "
                     "\"Kategoria\") VALUES (4711, 'INW/7', 'Biurko <dębowe>', 'tavelon')");
    }

    tavelon::test::HostFrame host_;
    tavelon::test::QuietHostLog log_;
    tavelon::test::ModalScript script_;
};

// The page the web view holds, as its document now stands.
std::string shownPage(wxDialog* dialog) {
    const auto views = controlsOf<wxWebView>(dialog);
    if (views.size() != 1)
        return "(" + std::to_string(views.size()) + " web views)";
    wxWebView* view = views[0];
    wxString html;
    waitFor(
        [&] {
            return !view->IsBusy() &&
                   view->RunScript("document.documentElement.outerHTML", &html) &&
                   html.Contains("<table");
        },
        30000);
    return html.utf8_string();
}

TEST_F(LabelDialogInHost, TheItemsLabelShowsABarcodeOfThePrefixAndId) {
    wxString title;
    std::string page;
    // The label dialog: the current item's label, first position.
    script_.add([](wxDialog* dialog) { clickButton(dialog, wxID_OK); });
    // The report window with the sheet.
    script_.add([&](wxDialog* dialog) {
        title = dialog->GetTitle();
        page = shownPage(dialog);
        clickButton(dialog, reportCloseId);
    });

    ASSERT_EQ(bound<decltype(init_wx)>("init_wx")(), 1);
    bound<decltype(label_dialog)>("label_dialog")("SELECT * FROM \"Tavelon\"", 4711);
    bound<decltype(close_wx)>("close_wx")();

    EXPECT_EQ(script_.windows, 2);
    EXPECT_FALSE(script_.timedOut);
    EXPECT_TRUE(script_.boxes.empty());
    // Nothing for the user to see; the debug log has the run from its start to its count.
    std::vector<wxString> debug;
    for (std::size_t i = 0; i < log_.records.size(); ++i) {
        if (log_.levels[i] == wxLOG_Debug)
            debug.push_back(log_.records[i]);
        else
            ADD_FAILURE() << log_.records[i];
    }
    EXPECT_EQ(debug, (std::vector<wxString>{
                         "Labels \"Ink or laser default\" on ink_laser \"sheet\": 1 items",
                         "Labels: 1 printed"}));
    EXPECT_EQ(title, "Wydruk etykiet");
    EXPECT_EQ(tavelon::test::barcodesInPage(page, 0.3), (std::vector<std::string>{"it4711"}));
    // The name as text of the page, not as its markup.
    EXPECT_NE(page.find("Biurko &lt;dębowe&gt;"), std::string::npos) << page;
    EXPECT_NE(page.find("INW/7"), std::string::npos);
}

} // namespace
