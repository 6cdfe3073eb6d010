// The documents of recorded operations without a database: which document a row belongs to,
// which types may name a template file, the style and body taken from a filled template, the
// values as templates receive them, and the documents joined into one page.
#include "ui/reports/operation_documents.h"

#include <gtest/gtest.h>

#include <wx/datetime.h>

#include <string>

using namespace tavelon::ui;

namespace {

wxString u8(const char* text) {
    return wxString::FromUTF8(text);
}

TEST(DocumentKey, IsTheYearTypeAndNumberOfTheRow) {
    const wxVariant date(wxDateTime(5, wxDateTime::Mar, 2011));
    EXPECT_EQ(documentKey(date, "PT", "5"), "2011#PT#5");
    // The last and the first day of a year stay in their year.
    EXPECT_EQ(documentKey(wxVariant(wxDateTime(31, wxDateTime::Dec, 2023)), "LT", "12"),
              "2023#LT#12");
    EXPECT_EQ(documentKey(wxVariant(wxDateTime(1, wxDateTime::Jan, 2024)), "LT", "1"), "2024#LT#1");
    // A row without a date names its document all the same.
    EXPECT_EQ(documentKey(wxVariant(), "PT", "5"), "#PT#5");
    EXPECT_EQ(documentKey(date, "PT", ""), "2011#PT#");
}

TEST(DocumentTypeNamesTemplate, AllowsOnlyNamesThatStayInTheTemplatesFolder) {
    struct Case {
        const char* type;
        bool allowed;
    };
    const Case cases[] = {
        {"PT", true},           {"OT", true},     {"pt-2", true},
        {"Zmiana_MT", true},    {"Łódź 1", true}, {"", false},
        {"../x", false},        {"..", false},    {"a/b", false},
        {"/etc/passwd", false}, {"a\\b", false},  {"PT.wrt", false},
        {"PT\n", false},        {"P\"T", false},  {"PT*", false},
        {"~", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(documentTypeNamesTemplate(u8(c.type)), c.allowed) << c.type;
}

TEST(TagContent, TakesTheFirstElementOfTheNameWhateverItsCase) {
    struct Case {
        const char* html;
        const char* tag;
        const char* content;
    };
    const Case cases[] = {
        {"<html><body>Treść</body></html>", "body", "Treść"},
        // Attributes on the opening tag; the first element only.
        {"<body class=\"a\">1</body><body>2</body>", "body", "1"},
        // Capitals in the markup are found; the content keeps its own case.
        {"<HTML><HEAD><STYLE>P { Color: Red }</STYLE></HEAD></HTML>", "style", "P { Color: Red }"},
        {"<Body>Ala</BODY>", "body", "Ala"},
        // No closing tag: up to the end.
        {"<body>bez końca", "body", "bez końca"},
        // No opening tag, or one never closed by ">".
        {"<html><p>nic</p></html>", "body", ""},
        {"<body", "body", ""},
        {"", "style", ""},
        // A longer name that begins with the tag matches too.
        {"<bodyx>x</bodyx><body>y</body>", "body", "x</bodyx><body>y"},
        // Empty element.
        {"<style></style><body></body>", "style", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tagContent(u8(c.html), c.tag), u8(c.content)) << c.html;
}

TEST(DocumentValueText, GivesDatesTimesAndAmountsInTheirFixedForms) {
    const wxDateTime date(7, wxDateTime::Feb, 2024);
    const wxDateTime time(14, 5, 9);
    EXPECT_EQ(documentValueText(wxVariant(), ftString), "");
    EXPECT_EQ(documentValueText(wxVariant(), ftDate), "");
    EXPECT_EQ(documentValueText(wxVariant(date), ftDate), "07.02.2024");
    EXPECT_EQ(documentValueText(wxVariant(time), ftTime), "14:05:09");
    // Amounts keep their grosze; other numbers are written as short as they read back.
    EXPECT_EQ(documentValueText(wxVariant(1234.5), ftCurrency), "1234.50");
    EXPECT_EQ(documentValueText(wxVariant(1234567890123.45), ftCurrency), "1234567890123.45");
    EXPECT_EQ(documentValueText(wxVariant(-0.1), ftCurrency), "-0.10");
    EXPECT_EQ(documentValueText(wxVariant(0.1), ftFloat), "0.1");
    EXPECT_EQ(documentValueText(wxVariant(42L), ftInteger), "42");
    EXPECT_EQ(documentValueText(wxVariant(u8("<Zarząd & Co>")), ftString), u8("<Zarząd & Co>"));
}

TEST(DocumentPages, JoinsStylesAndBodiesWithOneBreakBetweenDocuments) {
    DocumentPages pages;
    pages.add("<html><head><style>.a{}</style></head><body>pierwszy</body></html>");
    pages.add("<html><head><STYLE>.B{}</STYLE></head><BODY>drugi</BODY></html>");
    EXPECT_EQ(pages.count(), 2);
    EXPECT_EQ(pages.page(),
              u8("<html><head><meta http-equiv=\"Content-type\" "
                 "content=\"text/html;charset=UTF-8\" /><title>Wydruk dokumentów</title>"
                 "<style>.a{}.B{}</style></head><body>pierwszy"
                 "<br style=\"page-break-after: always\">drugi</body></html>"));
}

TEST(DocumentPages, ADocumentWithoutABodyAddsOnlyTheBreakAfterAnother) {
    // First: it adds nothing, and the next one follows without a break.
    DocumentPages first;
    first.add("<style>s1</style>");
    first.add("<body>b2</body>");
    EXPECT_EQ(tagContent(first.page(), "body"), "b2");
    EXPECT_EQ(tagContent(first.page(), "style"), "s1");

    // After another: only the break.
    DocumentPages later;
    later.add("<body>b1</body>");
    later.add("<style>s2</style>");
    later.add("<body>b3</body>");
    EXPECT_EQ(tagContent(later.page(), "body"),
              "b1<br style=\"page-break-after: always\"><br style=\"page-break-after: "
              "always\">b3");
}

} // namespace
