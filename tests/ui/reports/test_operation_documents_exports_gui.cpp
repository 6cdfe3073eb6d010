// document_dialog and print_documents as the program calls them: the built library in a toolkit
// host, on the statements the program's document commands build, with the shipped templates.
#include "main/register/item_commands.h"
#include "main/register/register_context.h"
#include "tavelon/test/library_host_fixture.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/window_controls.h"
#include "ui/tavelon_ui.h"

#include <gtest/gtest.h>

#include <wx/radiobut.h>
#include <wx/webview.h>

#include <algorithm>
#include <string>
#include <vector>

using tavelon::assets::itemQueryByLiteralId;
using tavelon::assets::viewQuery;
using tavelon::test::clickButton;
using tavelon::test::controlsOf;
using tavelon::test::waitFor;

namespace {

// The report window's Close button.
constexpr int reportCloseId = 6004;

// Counts matches that don't overlap, since each search resumes just past the last hit: "aa" occurs
// twice in "aaaa". The piece must not be empty, because the search would then resume where it
// stood and never reach the end.
std::size_t occurrences(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

bool contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

// The page the web view holds, once its documents are in.
std::string shownPage(wxDialog* dialog) {
    // A dialog without exactly one web view gives a text such as "(0 web views)" in place of the
    // page. The tests' searches for documents then fail and print that text, which tells why.
    const auto views = controlsOf<wxWebView>(dialog);
    if (views.size() != 1)
        return "(" + std::to_string(views.size()) + " web views)";
    wxWebView* view = views[0];
    wxString html;
    // The page loads asynchronously, so being idle is not enough: the word "dokument" must also be
    // in the markup, or a still blank page could be taken for the result. If the wait runs out,
    // the markup last read is returned and the caller's checks fail on it.
    waitFor(
        [&] {
            return !view->IsBusy() &&
                   view->RunScript("document.documentElement.outerHTML", &html) &&
                   html.Contains("dokument");
        },
        30000);
    return html.utf8_string();
}

// The dialogs are modal, so a test queues its steps with chooseAndPrint and readReport first, in
// the order the windows will open, and only then calls documentDialog or printDocuments. The
// checks afterwards read what those steps stored in the fields.
class DocumentsInHost : public tavelon::test::LibraryHostTest {
protected:
    static void SetUpTestSuite() {
        LibraryHostTest::SetUpTestSuite();
        keepTables({"Tavelon", "Dokumenty"});
    }
    std::filesystem::path libraryPath() const override {
        return tavelon::test::builtFile("libtavelon_ui.so");
    }

    void SetUp() override {
        LibraryHostTest::SetUp();
        // Items 1, 3 and 4 share a department and item 2 is in another, which lets a query on the
        // department leave one document out. Items 1 and 3 both have number 1 and differ by type,
        // OT and LT. Item 4 has neither type nor number, so it yields no document. The angle
        // brackets in item 1's name show whether the page escapes markup.
        db().execute(
            "INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Ozn Inwent\", \"Nazwa\", "
            "\"Kategoria\", \"Wydzial\", \"Wartosc Poczatkowa\", \"Typ Operacji\", "
            "\"Typ Dokumentu\", \"Nr Dokumentu\", \"Data Danych\") VALUES "
            "(1, 'INW/1', 'Biurko <dębowe>', 'tavelon', 'Księgowość', 1234.5, 'zakup', 'OT', 1, "
            "'2024-03-01'), "
            "(2, 'INW/2', 'Szafa', 'tavelon', 'Kadry', 99, 'zakup', 'OT', 2, '2024-03-02'), "
            "(3, 'INW/3', 'Drukarka', 'tavelon', 'Księgowość', 10, 'likwidacja', 'LT', 1, "
            "'2024-04-10'), "
            "(4, 'INW/4', 'Agregat', 'tavelon', 'Księgowość', 500, 'użyczenie k.', NULL, NULL, "
            "'2024-04-10')");
        // The key joins the year, type and number of item 3's document, so this text belongs on LT
        // nr 1/2024.
        db().execute("INSERT INTO \"Dokumenty\" VALUES ('2024#LT#1', 'Na podstawie', "
                     "'Protokół 7/2024')");
    }

    void documentDialog(const std::string& itemId) {
        // A failed ASSERT returns from this helper only; the test body carries on with its own
        // checks.
        ASSERT_EQ(bound<decltype(init_wx)>("init_wx")(), 1);
        // The first query picks the current entry, the second the whole view, here items 1, 3 and
        // 4. The user's choice in the dialog decides which of them is printed.
        bound<decltype(document_dialog)>("document_dialog")(
            itemQueryByLiteralId(itemId).c_str(),
            viewQuery("Tavelon", "\"Wydzial\" = 'Księgowość'").c_str());
        bound<decltype(close_wx)>("close_wx")();
    }

    void printDocuments(const std::string& itemId, int reportWhenEmpty) {
        ASSERT_EQ(bound<decltype(init_wx)>("init_wx")(), 1);
        bound<decltype(print_documents)>("print_documents")(itemQueryByLiteralId(itemId).c_str(),
                                                            reportWhenEmpty);
        bound<decltype(close_wx)>("close_wx")();
    }

    // The document dialog: the choice made and OK pressed; what it showed noted.
    void chooseAndPrint(const wxString& choice) {
        script_.add([this, choice](wxDialog* dialog) {
            dialogTitle_ = dialog->GetTitle();
            for (wxRadioButton* radio : controlsOf<wxRadioButton>(dialog)) {
                choices_.push_back(radio->GetLabel());
                // The label is compared with its "&" mnemonic mark, so the choice must be passed
                // with it. If no label matches, OK is still pressed with the dialog's own
                // selection.
                if (radio->GetLabel() == choice)
                    radio->SetValue(true);
            }
            clickButton(dialog, wxID_OK);
        });
    }

    // The report window: its page read, then closed.
    void readReport() {
        script_.add([this](wxDialog* dialog) {
            // The page has to be read before Close is pressed, as the web view belongs to this
            // dialog.
            page_ = shownPage(dialog);
            clickButton(dialog, reportCloseId);
        });
    }

    // Nothing for the user to see; the debug log's lines are for support.
    void expectNothingLogged() {
        for (std::size_t i = 0; i < log_.records.size(); ++i)
            if (log_.levels[i] != wxLOG_Debug)
                ADD_FAILURE() << log_.records[i];
    }

    tavelon::test::HostFrame host_;
    tavelon::test::QuietHostLog log_;
    // Its counts run on through a test: after two windows, one more dialog makes three.
    tavelon::test::ModalScript script_;
    wxString dialogTitle_;
    // Labels are appended for each dialog answered through chooseAndPrint and not cleared in
    // between.
    std::vector<wxString> choices_;
    std::string page_;
};

TEST_F(DocumentsInHost, ManyDocumentsPrintsTheDocumentsOfTheView) {
    chooseAndPrint(wxString::FromUTF8("&Wiele dokumentów"));
    readReport();
    documentDialog("1");

    EXPECT_EQ(script_.windows, 2);
    EXPECT_FALSE(script_.timedOut);
    EXPECT_TRUE(script_.boxes.empty());
    expectNothingLogged();
    // Support reads how many documents the run filled.
    EXPECT_NE(std::find(log_.records.begin(), log_.records.end(),
                        wxString("Documents: 2 filled, page shown")),
              log_.records.end())
        << ::testing::PrintToString(log_.records);
    EXPECT_EQ(dialogTitle_, wxString::FromUTF8("Podgląd i wydruk dokumentów"));
    EXPECT_EQ(choices_, (std::vector<wxString>{wxString::FromUTF8("&Pojedynczy dokument"),
                                               wxString::FromUTF8("&Wiele dokumentów")}));
    // The two documents of the view, item 4 having none; not the other department's.
    EXPECT_EQ(occurrences(page_, "class=\"dokument\""), 2u) << page_;
    // Two documents need one page break between them, not one each.
    EXPECT_EQ(occurrences(page_, "page-break-after: always"), 1u) << page_;
    EXPECT_TRUE(contains(page_, "OT nr 1/2024")) << page_;
    EXPECT_TRUE(contains(page_, "Biurko &lt;dębowe&gt;")) << page_;
    EXPECT_TRUE(contains(page_, "LT nr 1/2024")) << page_;
    EXPECT_TRUE(contains(page_, "Protokół 7/2024")) << page_;
    EXPECT_FALSE(contains(page_, "OT nr 2/2024")) << page_;
}

TEST_F(DocumentsInHost, TheSingleDocumentIsTheCurrentEntrysAndCancelPrintsNothing) {
    chooseAndPrint(wxString::FromUTF8("&Pojedynczy dokument"));
    readReport();
    documentDialog("3");
    EXPECT_EQ(script_.windows, 2);
    EXPECT_EQ(occurrences(page_, "class=\"dokument\""), 1u) << page_;
    EXPECT_TRUE(contains(page_, "LT nr 1/2024")) << page_;
    // The tag ends on both sides pin the whole amount; a bare "10,00" would also match within
    // "110,00".
    EXPECT_TRUE(contains(page_, ">10,00<")) << page_;
    EXPECT_FALSE(contains(page_, "Biurko")) << page_;

    // Cancel: the dialog closes and nothing follows it.
    script_.add([](wxDialog* dialog) { clickButton(dialog, wxID_CANCEL); });
    documentDialog("1");
    EXPECT_EQ(script_.windows, 3);
    EXPECT_FALSE(script_.timedOut);
    EXPECT_TRUE(script_.boxes.empty());
    expectNothingLogged();
}

TEST_F(DocumentsInHost, AnEntryWithoutADocumentIsToldOnlyFromTheDialog) {
    // After an operation that gives no document: nothing at all.
    printDocuments("4", 0);
    EXPECT_EQ(script_.windows, 0);
    EXPECT_TRUE(script_.boxes.empty());

    // From the dialog: the message.
    chooseAndPrint(wxString::FromUTF8("&Pojedynczy dokument"));
    documentDialog("4");
    // The message is counted among the boxes, so the document dialog is the only window.
    EXPECT_EQ(script_.windows, 1);
    EXPECT_EQ(script_.boxes,
              std::vector<wxString>{wxString::FromUTF8("Brak dokumentów do wydruku.")});
    expectNothingLogged();
}

TEST_F(DocumentsInHost, AfterAnOperationTheItemsDocumentIsShown) {
    readReport();
    printDocuments("1", 0);
    // Here the report opens directly, with no document dialog before it.
    EXPECT_EQ(script_.windows, 1);
    EXPECT_TRUE(script_.boxes.empty());
    expectNothingLogged();
    EXPECT_EQ(occurrences(page_, "class=\"dokument\""), 1u) << page_;
    EXPECT_TRUE(contains(page_, "OT nr 1/2024")) << page_;
    // The page as the browser writes it back: the amount's blank as an entity.
    EXPECT_TRUE(contains(page_, "1&nbsp;234,50")) << page_;
}

} // namespace
