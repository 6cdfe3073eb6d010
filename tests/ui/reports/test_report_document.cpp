// A report page completed into a document a browser shows as the report window did, and the
// folder the save dialog starts in.
#include "tavelon/test/temporary_folder.h"
#include "ui/reports/report_document.h"

#include <gtest/gtest.h>

#include <string>

using tavelon::test::TemporaryFolder;
using tavelon::ui::completeHtmlDocument;
using tavelon::ui::reportSaveFolder;
using tavelon::ui::reportSavePath;

namespace {

// Both ways through UTF-8, so the cases compare bytes. FromUTF8 gives an empty string for bytes
// that are not valid UTF-8, so a page in the tables must be valid or it would be tested as an
// empty one.
std::string completed(const std::string& page) {
    return completeHtmlDocument(wxString::FromUTF8(page)).utf8_string();
}

} // namespace

// The table fixes where each addition goes: the type in front when there is none, the character
// set straight after the opening head tag, ahead of a title or an older declaration, and a head or
// body made around what is there when it is missing. The title "Raport" appears only for pages
// without an html element; "<HTML><BODY>" gets a head but no title.
TEST(ReportDocument, EveryPageBecomesACompleteDocumentDeclaringItsCharacterSet) {
    const std::string meta = "<meta charset=\"utf-8\">";
    const struct {
        const char* name;
        std::string page;
        std::string document;
    } cases[] = {
        {"a fragment, as the balance reports are", "<p>Nagłówek</p><h3>Środki</h3><table></table>",
         "<!DOCTYPE html>\n<html><head>" + meta +
             "<title>Raport</title></head><body><p>Nagłówek</p><h3>Środki</h3><table></table>"
             "</body></html>"},
        {"a fragment's style goes into the head", "<style>td { color: red }</style><p>x</p>",
         "<!DOCTYPE html>\n<html><head>" + meta +
             "<title>Raport</title><style>td { color: red }</style></head><body><p>x</p>"
             "</body></html>"},
        {"an empty page", "",
         "<!DOCTYPE html>\n<html><head>" + meta +
             "<title>Raport</title></head><body></body></html>"},
        {"a document without a type, declaring its set the old way",
         "<html><head><meta http-equiv=\"Content-type\" content=\"text/html;charset=UTF-8\" />"
         "<title>Wydruk</title><style>p {}</style></head><body>b</body></html>",
         "<!DOCTYPE html>\n<html><head>" + meta +
             "<meta http-equiv=\"Content-type\" content=\"text/html;charset=UTF-8\" />"
             "<title>Wydruk</title><style>p {}</style></head><body>b</body></html>"},
        {"a document's own type is kept",
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" \"x.dtd\">\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n<title>T</title>\n</head>\n"
         "<body>b</body>\n</html>\n",
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" \"x.dtd\">\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>" +
             meta + "\n<title>T</title>\n</head>\n<body>b</body>\n</html>\n"},
        {"a complete document stays as it is",
         "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>Ż</body></html>",
         "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>Ż</body></html>"},
        {"capitals and no head", "<HTML><BODY>Zażółć</BODY></HTML>",
         "<!DOCTYPE html>\n<HTML><head>" + meta + "</head><BODY>Zażółć</BODY></HTML>"},
        {"no body", "<html><head><title>T</title></head><p>x</p></html>",
         "<!DOCTYPE html>\n<html><head>" + meta +
             "<title>T</title></head><body><p>x</p></body>"
             "</html>"},
        {"a byte-order mark goes", "\xEF\xBB\xBF<p>x</p>",
         "<!DOCTYPE html>\n<html><head>" + meta +
             "<title>Raport</title></head><body><p>x</p></body></html>"},
        {"a header element is not the head", "<html><header>h</header><body>b</body></html>",
         "<!DOCTYPE html>\n<html><head>" + meta + "</head><header>h</header><body>b</body></html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(completed(c.page), c.document);
        // Completing a complete document changes nothing.
        EXPECT_EQ(completed(c.document), c.document);
    }
}

TEST(ReportDocument, AHeadIsCompletedAsItsWholeDocumentWouldBe) {
    // The document saved a block at a time: the head completed, the content as it is, then what
    // closes the document, as completing the whole document gives.
    const struct {
        // The cut falls where a block of a report may end: after a style, after a byte-order mark
        // alone, or inside an open body. The head by itself must be enough to decide what goes
        // before the content.
        std::string head;
        std::string content;
    } cases[] = {
        {"<style>td { color: red }</style>", "<table><tr><td>Łódź</td></tr></table>"},
        {"\xEF\xBB\xBF", "<p>x</p>"},
        {"<!DOCTYPE html><html><head><title>T</title></head><body>", "<p>Ż</p></body></html>"},
        {"<HTML><BODY>", "Zażółć</BODY></HTML>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        const tavelon::ui::HtmlDocumentFrame frame =
            tavelon::ui::completeHtmlFrame(wxString::FromUTF8(c.head));
        // What goes after depends on what the head left open. After a style alone the frame has to
        // close the body and the document itself; when the content brings its own
        // "</body></html>", nothing may be added, or the tags would come twice.
        EXPECT_EQ(frame.before.utf8_string() + c.content + frame.after.utf8_string(),
                  completed(c.head + c.content));
    }
}

// The order is the remembered folder, then the documents, then home. An empty path counts as no
// folder, and one that is named but not on the disk is passed over in the same way.
TEST(ReportDocument, TheSaveFolderIsTheFirstThatExists) {
    TemporaryFolder folder("tavelon-report-folder");
    // Only a path so far: the folder is made further down, so the same call is seen first falling
    // back to the documents and then taking the remembered folder.
    const auto remembered = folder / "ostatni";
    const auto documents = folder / "Dokumenty";
    const auto home = folder.path();
    std::filesystem::create_directory(documents);
    EXPECT_EQ(reportSaveFolder({}, documents, home), documents);
    EXPECT_EQ(reportSaveFolder(remembered, documents, home), documents) << "remembered, gone";
    std::filesystem::create_directory(remembered);
    EXPECT_EQ(reportSaveFolder(remembered, documents, home), remembered);
    EXPECT_EQ(reportSaveFolder({}, folder / "brak", home), home);
}

// A name typed without an extension is saved as an internet page; one the user gave with an
// extension is kept as given.
TEST(ReportDocument, ANameWithoutAnExtensionIsSavedAsHtml) {
    // A dot does not always start an extension. The year in "31.12.2024", a part with a blank such
    // as "wersja 2", and a name that begins with its only dot all get ".html" added. A dot at the
    // very end is used up, so "raport." gives "raport.html" with one dot. Capitals in an extension
    // are kept.
    const struct {
        const char* chosen;
        const char* saved;
    } cases[] = {
        {"/home/ksiegowa/raport", "/home/ksiegowa/raport.html"},
        {"/home/ksiegowa/raport.html", "/home/ksiegowa/raport.html"},
        {"/home/ksiegowa/raport.htm", "/home/ksiegowa/raport.htm"},
        {"/home/ksiegowa/raport.HTML", "/home/ksiegowa/raport.HTML"},
        {"/home/ksiegowa/zestawienie.txt", "/home/ksiegowa/zestawienie.txt"},
        {"/home/ksiegowa/Środki trwałe", "/home/ksiegowa/Środki trwałe.html"},
        {"/home/ksiegowa/Raport 31.12.2024", "/home/ksiegowa/Raport 31.12.2024.html"},
        {"/home/ksiegowa/raport.wersja 2", "/home/ksiegowa/raport.wersja 2.html"},
        {"/home/ksiegowa/.raport", "/home/ksiegowa/.raport.html"},
        {"/home/ksiegowa/raport.", "/home/ksiegowa/raport.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reportSavePath(c.chosen).string(), c.saved) << c.chosen;
}
